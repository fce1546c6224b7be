#include "platform/Processes.h"

#include <bit>
#include <thread>

#include "platform/win32/Native.h"

unsigned AvailableProcessors() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0) {
        return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

std::size_t RaiseOpenFileLimit() {
    // Windows sets no small limit on a process's handles.
    return std::size_t{1} << 20;
}

void GrowHandleTable(std::size_t) {}

void IgnoreBrokenPipe() {
    // A write to a pipe whose reader went away fails; no signal ends the program.
}
