#pragma once

#include <cstdint>

#include "platform/FileHandle.h"

// The signals that ask a program to end (SIGINT from Ctrl-C, SIGTERM, SIGHUP) never cut a
// file in half: while a file is written back they are held, and acted on once it is whole.

// Holds SIGINT, SIGTERM and SIGHUP for as long as the object lives (on this thread); one that
// arrives meanwhile is delivered when the object goes.
class TInterruptionsHeld {
public:
    TInterruptionsHeld();
    ~TInterruptionsHeld();
    TInterruptionsHeld(const TInterruptionsHeld&) = delete;
    TInterruptionsHeld& operator=(const TInterruptionsHeld&) = delete;

    // Room for what was held before, as the system keeps it.
    using TFormer = unsigned char[128];

private:
    alignas(8) TFormer FFormer;
};

// From now on SIGINT, SIGTERM and SIGHUP end nothing by themselves: each is recorded, for the
// program to act on between files (Interruption()), and a byte is written to the descriptor
// InterruptionFd() makes readable, for an event loop to wake on; they are no longer held if
// the program was started with them held. SIGXFSZ is ignored, so that a write beyond the
// file-size limit fails (EFBIG) instead of ending the program.
void CatchInterruptions();

// The first such signal caught, 0 while there has been none.
int Interruption();

// A handle that turns readable when a signal is caught, for an event loop to watch; invalid
// (TFileHandle::kInvalid) before CatchInterruptions.
TFileHandle::TNative InterruptionWakeup();
// Empties that handle of what made it readable, so that the loop is woken again by the next.
void DrainInterruptionWakeup();

// The exit status a shell reports for a program ended by signal: 128 and its number.
constexpr int InterruptedExitStatus(int signal) {
    return 128 + signal;
}
