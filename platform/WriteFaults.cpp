/*
 * Keeps the faults installed by a test in one global pointer that TScopedWriteFaults owns for its
 * lifetime. InjectedFault and MaxWriteChunk read that pointer, and mean no fault and no size limit
 * when nothing is installed.
 */
#include "platform/WriteFaults.h"

#include <utility>

namespace {
TWriteFaults* gFaults = nullptr;
} // namespace

TScopedWriteFaults::TScopedWriteFaults(TWriteFaults faults) {
    gFaults = new TWriteFaults(std::move(faults));
}

TScopedWriteFaults::~TScopedWriteFaults() {
    delete gFaults;
    gFaults = nullptr;
}

int InjectedFault(TWriteStep step) {
    return gFaults != nullptr && gFaults->Fail ? gFaults->Fail(step) : 0;
}

std::size_t MaxWriteChunk() {
    return gFaults != nullptr ? gFaults->MaxWriteChunk : static_cast<std::size_t>(-1);
}
