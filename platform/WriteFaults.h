#pragma once

#include <cstddef>
#include <functional>

// A seam for tests: fail a chosen step of the write path with a chosen errno.
// PutBack: putting the former content back after a failed write.
enum class TWriteStep {
    Open,
    Reserve,
    Write,
    Truncate,
    Close,
    TempCreate,
    TempWrite,
    Rename,
    PutBack
};

struct TWriteFaults {
    // Called before each step (and before each write request); a non-zero result is the
    // errno with which that step fails.
    std::function<int(TWriteStep step)> Fail;
    // Largest single write request, so that a failure can strike in the middle of a file.
    std::size_t MaxWriteChunk = static_cast<std::size_t>(-1);
};

// Installs faults for the lifetime of the object.
class TScopedWriteFaults {
public:
    explicit TScopedWriteFaults(TWriteFaults faults);
    ~TScopedWriteFaults();
    TScopedWriteFaults(const TScopedWriteFaults&) = delete;
    TScopedWriteFaults& operator=(const TScopedWriteFaults&) = delete;
};

// The errno with which the installed faults fail step, 0 to go on.
int InjectedFault(TWriteStep step);
// The largest write request the installed faults allow.
std::size_t MaxWriteChunk();
