#pragma once

#include <csignal>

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

private:
    sigset_t FFormer;
};

// From now on SIGINT, SIGTERM and SIGHUP end nothing by themselves: each is recorded, for the
// program to act on between files (Interruption()), and a byte is written to the descriptor
// InterruptionFd() makes readable, for an event loop to wake on; they are no longer held if
// the program was started with them held. SIGXFSZ is ignored, so that a write beyond the
// file-size limit fails (EFBIG) instead of ending the program.
void CatchInterruptions();

// The first such signal caught, 0 while there has been none.
int Interruption();

// A descriptor that turns readable when a signal is caught; -1 before CatchInterruptions.
int InterruptionFd();

// The exit status a shell reports for a program ended by signal: 128 and its number.
constexpr int InterruptedExitStatus(int signal) {
    return 128 + signal;
}
