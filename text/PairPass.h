#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "text/Replace.h"

class TCodePage;

// The replacement rule as both passes apply it to one line: the line pass over the list, and
// the pass over a whole loaded text.

// A pair with what every replacement of it needs, worked out once per pass.
struct TPreparedPair {
    std::string_view Search;
    std::string_view Replacement;
    std::string UpperSearch;
    bool CaseMatters = true;
};

using TPreparedPairs = std::array<TPreparedPair, kPairCount>;

TPreparedPairs PreparePairs(const TReplacePairs& pairs, const TCodePage& codePage);
// One pair; the prepared pair views search and replacement, which must outlive it.
TPreparedPair PreparePair(std::string_view search, std::string_view replacement,
                          const TCodePage& codePage);

// Scratch room that one pass reuses from line to line.
struct TLineScratch {
    std::string Working;
    std::string Next;
    std::string Upper;
};

// The pairs on one line: each pair tests the text the one before it left, and replaces only
// where its test succeeded. The result views line or scratch; changed tells whether any
// test succeeded.
std::string_view ApplyPairs(std::string_view line, std::span<const TPreparedPair> pairs,
                            const TCodePage& codePage, TLineScratch& scratch, bool& changed);
