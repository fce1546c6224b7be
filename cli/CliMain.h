#pragma once

#include <cstdio>

// zeroraz-cli's run from its arguments to its exit status, with the streams it reads ("-" of
// the lists of files and pairs) and writes (the listing, the reports); the process's own set-up
// (locale, signals) is the caller's.
struct TCliStreams {
    std::FILE* In = stdin;
    std::FILE* Out = stdout;
    std::FILE* Err = stderr;
};

int RunCommandLine(int argc, const char* const* argv, const TCliStreams& streams);
