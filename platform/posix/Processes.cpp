/*
 * Process-wide settings: a processor count that honours the affinity mask, the open-file soft
 * limit raised to the hard limit, a descriptor table grown ahead of time, and SIGPIPE ignored.
 */
#include "platform/Processes.h"

#include <algorithm>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

unsigned AvailableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask counts only the CPUs this process may run on. hardware_concurrency may
    // answer 0, hence the max with 1.
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

std::size_t RaiseOpenFileLimit() {
    struct rlimit open;
    if (::getrlimit(RLIMIT_NOFILE, &open) != 0) {
        // When the limit cannot be read, 1024 is assumed.
        return 1024;
    }
    if (open.rlim_cur < open.rlim_max) {
        open.rlim_cur = open.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &open);
        ::getrlimit(RLIMIT_NOFILE, &open);
    }
    // The limit is read again after the change, so a failed setrlimit reports the limit that still
    // holds. An unlimited value becomes the largest size_t.
    return open.rlim_cur == RLIM_INFINITY ? static_cast<std::size_t>(-1)
                                          : static_cast<std::size_t>(open.rlim_cur);
}

void GrowHandleTable(std::size_t highest) {
    struct rlimit open;
    if (::getrlimit(RLIMIT_NOFILE, &open) == 0 && open.rlim_cur != RLIM_INFINITY) {
        // Descriptors run from 0 to the limit minus 1, so highest is capped there.
        highest = std::min<std::size_t>(highest, static_cast<std::size_t>(open.rlim_cur) - 1);
    }
    const int probe = ::open("/", O_PATH | O_CLOEXEC);
    if (probe < 0) {
        return;
    }
    // Duplicating onto the lowest free descriptor at or above highest makes the kernel grow its
    // table now. The copy is closed at once.
    const int far = ::fcntl(probe, F_DUPFD_CLOEXEC, static_cast<int>(highest));
    if (far >= 0) {
        ::close(far);
    }
    ::close(probe);
}

void IgnoreBrokenPipe() {
    std::signal(SIGPIPE, SIG_IGN);
}
