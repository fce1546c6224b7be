// Prints the rule layout as shell variables, for the scripts that drive the program:
//   eval "$(zr-rule-layout)"
// ZR_SEARCH_FIELDS, ZR_REPLACEMENT_FIELDS and ZR_FILTER_FIELDS list edit numbers in pair and
// filter order; the defaults are single-quoted.

#include <cstdio>
#include <string>
#include <string_view>

#include "rules/RuleLayout.h"

namespace {

std::string ShellQuoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

void PrintFields(const char* name, TRuleRole role) {
    std::string numbers;
    for (const TRuleField& field : kRuleFieldsByRole) {
        if (field.Role == role) {
            // Two appends: GCC 12 at -O3 warns (-Wrestrict) about `" " + std::to_string(...)`.
            numbers += numbers.empty() ? "" : " ";
            numbers += std::to_string(field.EditNumber);
        }
    }
    std::printf("%s=(%s)\n", name, numbers.c_str());
}

} // namespace

int main() {
    std::printf("ZR_PAIR_COUNT=%zu\nZR_FILTER_COUNT=%zu\n", kPairCount, kFilterCount);
    PrintFields("ZR_SEARCH_FIELDS", TRuleRole::Search);
    PrintFields("ZR_REPLACEMENT_FIELDS", TRuleRole::Replacement);
    PrintFields("ZR_FILTER_FIELDS", TRuleRole::Filter);
    std::printf("ZR_SEARCH_DEFAULT=%s\n", ShellQuoted(kSearchDefault).c_str());
    std::printf("ZR_REPLACEMENT_DEFAULT=%s\n", ShellQuoted(kReplacementDefault).c_str());
    std::printf("ZR_FILTER_DEFAULT=%s\n", ShellQuoted(kFilterDefault).c_str());
    std::printf("ZR_SETTINGS_SECTION=%s\nZR_SETTINGS_KEY_PREFIX=%s\n",
                ShellQuoted(kSettingsSection).c_str(), ShellQuoted(kSettingsKeyPrefix).c_str());
    return 0;
}
