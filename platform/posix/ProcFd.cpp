/*
 * Builds the descriptor's /proc/self/fd entry and opens it with the given flags and O_CLOEXEC.
 */
#include "platform/posix/ProcFd.h"

#include <cstdio>

#include <fcntl.h>

#include "platform/posix/Native.h"

TFileHandle ReopenThroughProc(const TFileHandle& file, int flags) {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", Fd(file));
    return TFileHandle(::open(path, flags | O_CLOEXEC));
}
