/*
 * Reads the system clock once and formats that same instant as UTC in a readable form and a
 * sortable form, plus its microseconds, so all three agree. ProcessNumber gives the process id.
 */
#include "platform/Clock.h"

#include <chrono>
#include <ctime>

#include <unistd.h>

TUtcNow UtcNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char readable[32];
    std::strftime(readable, sizeof readable, "%Y-%m-%d %H:%M:%S UTC", &utc);
    char sortable[32];
    std::strftime(sortable, sizeof sortable, "%Y%m%d-%H%M%S", &utc);
    // The remainder keeps only the part below one second. For example, a count ending in …250000
    // microseconds gives 250000.
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() %
        1000000;
    return {readable, sortable, static_cast<long>(micros)};
}

long ProcessNumber() {
    return static_cast<long>(::getpid());
}
