#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// The rule set and where it is kept: how many search/replacement pairs and file-name filters
// there are, which of the window's edit fields (Edit1, Edit2, ... by number) holds which of
// them, and their settings keys and defaults. Everything that counts or numbers the rules takes
// it from here: a further pair is a change to this header alone, and every array sized by
// these counts fails to compile, rather than overruns, until its initialisers agree.

inline constexpr std::size_t kPairCount = 4;
inline constexpr std::size_t kFilterCount = 4;
inline constexpr std::size_t kRuleFieldCount = 2 * kPairCount + kFilterCount;

// The fields of one pair, by edit number.
struct TPairFields {
    int Search;
    int Replacement;
};

// In the order the pass applies the pairs and the filter test tries the filters.
inline constexpr std::array<TPairFields, kPairCount> kPairFields = {
    {{1, 2}, {4, 5}, {6, 7}, {8, 9}}};
inline constexpr std::array<int, kFilterCount> kFilterFields = {3, 10, 11, 12};

// What a field holds when the settings file has no value for it.
inline constexpr std::string_view kSearchDefault = "$#$";
inline constexpr std::string_view kReplacementDefault = "";
inline constexpr std::string_view kFilterDefault = ".html";

// The settings file's section; a field's key is "name" followed by its edit number.
inline constexpr std::string_view kSettingsSection = "config";
inline constexpr std::string_view kSettingsKeyPrefix = "name";

enum class TRuleRole { Search, Replacement, Filter };

struct TRuleField {
    int EditNumber;
    TRuleRole Role;
    std::string_view Default;
    std::size_t Index; // its pair's or its filter's place in the order above
};

// Every field once, grouped by role: the search texts, the replacement texts, the filters,
// each in pair or filter order. The settings file is read and written in this order.
inline constexpr std::array<TRuleField, kRuleFieldCount> kRuleFieldsByRole = [] {
    std::array<TRuleField, kRuleFieldCount> fields{};
    std::size_t i = 0;
    for (std::size_t k = 0; k < kPairCount; ++k) {
        fields[i++] = {kPairFields[k].Search, TRuleRole::Search, kSearchDefault, k};
    }
    for (std::size_t k = 0; k < kPairCount; ++k) {
        fields[i++] = {kPairFields[k].Replacement, TRuleRole::Replacement, kReplacementDefault, k};
    }
    for (std::size_t k = 0; k < kFilterCount; ++k) {
        fields[i++] = {kFilterFields[k], TRuleRole::Filter, kFilterDefault, k};
    }
    return fields;
}();

// Where a field's text lies in a rule set: rules.Pairs[k].Search, rules.Pairs[k].Replacement
// or rules.Filters[k]. A template, as the rule sets' types belong to the layers above; a const
// rule set gives a const text.
template <class TRules> auto& RuleText(TRules& rules, const TRuleField& field) {
    switch (field.Role) {
    case TRuleRole::Search:
        return rules.Pairs[field.Index].Search;
    case TRuleRole::Replacement:
        return rules.Pairs[field.Index].Replacement;
    case TRuleRole::Filter:
        break;
    }
    return rules.Filters[field.Index];
}

// Index of a field in arrays that hold the fields by number (Edit1 first).
constexpr std::size_t RuleFieldIndex(int editNumber) {
    return static_cast<std::size_t>(editNumber - 1);
}

namespace RuleLayoutCheck {
// The field numbers are 1 .. kRuleFieldCount, each used exactly once.
constexpr bool NumbersFieldsOnce() {
    std::array<int, kRuleFieldCount + 1> uses{};
    for (const TRuleField& field : kRuleFieldsByRole) {
        if (field.EditNumber < 1 || field.EditNumber > static_cast<int>(kRuleFieldCount)) {
            return false;
        }
        ++uses[static_cast<std::size_t>(field.EditNumber)];
    }
    for (std::size_t n = 1; n <= kRuleFieldCount; ++n) {
        if (uses[n] != 1) {
            return false;
        }
    }
    return true;
}
static_assert(NumbersFieldsOnce(), "every rule field needs its own edit number, 1 .. count");
} // namespace RuleLayoutCheck

// The settings key of a field ("name7" for Edit7).
std::string RuleSettingsKey(int editNumber);
