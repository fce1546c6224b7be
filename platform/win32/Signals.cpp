#include "platform/Signals.h"

#include <atomic>
#include <mutex>

#include "platform/win32/Native.h"

// Windows has no signals: Ctrl-C, Ctrl-Break, a closed console window, a logoff and a shutdown
// reach the program as console control events, on a thread of their own. Each is recorded as
// the signal it stands for on Linux (Ctrl-Break as SIGBREAK), for the program to act on
// between files. A closed console, a logoff or a shutdown end the program as soon as the
// handler returns, so the handler waits first until no file is being written.

namespace {

constexpr int kSigHup = 1;
constexpr int kSigInt = 2;
constexpr int kSigTerm = 15;
constexpr int kSigBreak = 21;

std::atomic<int> gInterruption{0};
std::mutex gWritingLock;
int gWriting = 0; // files being written now, on every thread
std::atomic<HANDLE> gWakeup{nullptr};
// Signalled whenever no file is being written.
HANDLE gIdle = ::CreateEventW(nullptr, TRUE, TRUE, nullptr);

int SignalOf(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
        return kSigInt;
    case CTRL_BREAK_EVENT:
        return kSigBreak;
    case CTRL_CLOSE_EVENT:
        return kSigHup;
    default:
        return kSigTerm;
    }
}

BOOL WINAPI OnControlEvent(DWORD event) {
    int none = 0;
    gInterruption.compare_exchange_strong(none, SignalOf(event));
    if (HANDLE wakeup = gWakeup.load()) {
        ::SetEvent(wakeup);
    }
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // The system ends the program when this returns (or a few seconds on): not in the
        // middle of a file.
        ::WaitForSingleObject(gIdle, 4500);
    }
    return TRUE;
}

} // namespace

TInterruptionsHeld::TInterruptionsHeld() {
    const std::lock_guard<std::mutex> locked(gWritingLock);
    if (gWriting++ == 0) {
        ::ResetEvent(gIdle);
    }
}

TInterruptionsHeld::~TInterruptionsHeld() {
    const std::lock_guard<std::mutex> locked(gWritingLock);
    if (--gWriting == 0) {
        ::SetEvent(gIdle);
    }
}

void CatchInterruptions() {
    if (gWakeup.load() == nullptr) {
        gWakeup.store(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    }
    ::SetConsoleCtrlHandler(OnControlEvent, TRUE);
}

int Interruption() {
    return gInterruption.load();
}

TFileHandle::TNative InterruptionWakeup() {
    const HANDLE wakeup = gWakeup.load();
    return wakeup == nullptr ? TFileHandle::kInvalid
                             : reinterpret_cast<TFileHandle::TNative>(wakeup);
}

void DrainInterruptionWakeup() {
    if (HANDLE wakeup = gWakeup.load()) {
        ::ResetEvent(wakeup);
    }
}
