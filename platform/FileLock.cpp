/*
 * Takes an exclusive flock without waiting, retrying only when a signal interrupts.
 */
#include "platform/FileLock.h"

#include <cerrno>

#include <sys/file.h>

bool TryLockFile(int fd) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}
