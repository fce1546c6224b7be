/*
 * Reads the system clock once, with its precise call, and gives that UTC moment as readable text,
 * as sortable text and as microseconds within the second; it also gives the process's number.
 */
#include "platform/Clock.h"

#include <chrono>
#include <cstdio>

#include "platform/win32/Native.h"

TUtcNow UtcNow() {
    FILETIME now;
    ::GetSystemTimePreciseAsFileTime(&now);
    SYSTEMTIME utc;
    ::FileTimeToSystemTime(&now, &utc);
    char readable[32];
    std::snprintf(readable, sizeof readable, "%04u-%02u-%02u %02u:%02u:%02u UTC", utc.wYear,
                  utc.wMonth, utc.wDay, utc.wHour, utc.wMinute, utc.wSecond);
    char sortable[32];
    std::snprintf(sortable, sizeof sortable, "%04u%02u%02u-%02u%02u%02u", utc.wYear, utc.wMonth,
                  utc.wDay, utc.wHour, utc.wMinute, utc.wSecond);
    const std::uint64_t ticks =
        static_cast<std::uint64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime;
    // FILETIME counts 100-nanosecond ticks, so ticks / 10 is whole microseconds and % 1000000
    // keeps those within the current second; e.g. 1234567 microseconds gives 234567.
    return {readable, sortable, static_cast<long>(ticks / 10 % 1000000)};
}

long ProcessNumber() {
    return static_cast<long>(::GetCurrentProcessId());
}
