/*
 * Reads the two journal limits from the "journal" section of a settings file; each limit keeps its
 * default when its value is missing or is not a positive whole number.
 */
#include "batch/JournalSettings.h"

#include <cstdlib>

#include "settings/IniFile.h"

namespace {

constexpr const char* kSection = "journal";

// A whole number of at least one, or fallback.
unsigned long long PositiveOr(const std::string& text, unsigned long long fallback) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    // A value is accepted only if strtoull reads the whole text, it has no leading '-', and it is
    // above zero. This rejects "-1" (which would wrap to a huge value), "12abc" and "0".
    return !text.empty() && *end == '\0' && text[0] != '-' && value > 0 ? value : fallback;
}

} // namespace

TJournalLimits ReadJournalLimits(const std::string& iniFileName) {
    TJournalLimits limits;
    // With no settings file name, the defaults stand and no file is opened.
    if (iniFileName.empty()) {
        return limits;
    }
    const TIniFile file(iniFileName);
    limits.Batches = static_cast<std::size_t>(
        PositiveOr(file.ReadString(kSection, "batches", ""), limits.Batches));
    // The default in megabytes comes from the byte default: 1 GiB >> 20 = 1024.
    const unsigned long long megabytes =
        PositiveOr(file.ReadString(kSection, "megabytes", ""), limits.Bytes >> 20);
    // Any value whose shift by 20 would overflow 64 bits is held at the largest value instead.
    limits.Bytes = megabytes > (~0ULL >> 20) ? ~0ULL : megabytes << 20;
    return limits;
}
