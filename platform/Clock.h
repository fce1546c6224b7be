#pragma once

#include <string>

// The time now, in UTC, as texts for what the program records: "2026-12-13 06:51:36 UTC" to
// read, "20261213-065136" to sort, and the microseconds within the second.
struct TUtcNow {
    std::string Readable;
    std::string Sortable;
    long Microseconds = 0;
};

TUtcNow UtcNow();

// The running process's number.
long ProcessNumber();
