#pragma once

#include <array>
#include <string>
#include <string_view>

#include "rules/RuleLayout.h"

class TCodePage;
class TStringList;

// One search text and the text that replaces it.
struct TReplacePair {
    std::string Search;
    std::string Replacement;

    bool operator==(const TReplacePair&) const = default;
};

// The pairs, applied in this order, each to the text the one before it left.
using TReplacePairs = std::array<TReplacePair, kPairCount>;

// The exact-case test: does search occur in text, byte for byte? An empty search text
// never occurs.
bool ContainsExact(std::string_view text, std::string_view search);

// The pairs on every line of the list, storing a line only where a pair's test
// succeeded on it. Answers whether any test succeeded (the changed flag).
bool ReplaceInLines(TStringList& lines, const TReplacePairs& pairs, const TCodePage& codePage);

// What ReplaceInLines would answer, leaving the list as it is. A line changes first where a
// pair's test succeeds on the line as it stands, so this is whether any search text occurs
// in any line.
bool WouldReplaceInLines(const TStringList& lines, const TReplacePairs& pairs);
