#pragma once

#include "platform/Exceptions.h"

// A signal (SIGINT, SIGTERM, SIGHUP; on Windows a console control event) asked for the end: the
// batch stopped between two files. The exit status is the one a shell reports for a program
// ended by that signal.
class EInterrupted : public Exception {
public:
    explicit EInterrupted(int signal) : Exception("interrupted"), FSignal(signal) {}
    int Signal() const noexcept { return FSignal; }

private:
    int FSignal;
};
