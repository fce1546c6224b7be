/*
 * Opens the file behind fd anew through /proc, with new flags and close-on-exec.
 */
#include "platform/ProcFd.h"

#include <cstdio>

#include <fcntl.h>

TFd ReopenThroughProc(int fd, int flags) {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    return TFd(::open(path, flags | O_CLOEXEC));
}
