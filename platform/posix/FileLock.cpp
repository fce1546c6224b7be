/*
 * Takes an exclusive flock without waiting, retrying when a signal interrupts; false when another
 * holder has it or on any other error.
 */
#include "platform/FileLock.h"

#include <cerrno>

#include <sys/file.h>

#include "platform/posix/Native.h"

bool TryLockFile(const TFileHandle& file) {
    while (::flock(Fd(file), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}
