#pragma once

#include <random>
#include <string>
#include <utility>

#include "text/Replace.h"

class TCodePage;

// The replacement pass written straight from its rules, as a yardstick for the fast roads
// of the real one: the line split, std::string::find, the code page's own upper-casing and
// character rule. Answers whether any pair's test succeeded and the text a save writes.
std::pair<bool, std::string> ReferencePass(const std::string& bytes, const TReplacePairs& pairs,
                                           const TCodePage& page);

// Random texts and rules drawn from pieces that make the rules' edge cases likely: line ends
// of every kind, NUL, case pairs, GB2312 and UTF-8 characters and their loose halves.
class TRandomRules {
public:
    explicit TRandomRules(unsigned seed) : FEngine(seed) {}
    std::size_t Below(std::size_t n);
    std::string Text(std::size_t pieces);
    TReplacePairs Pairs();

private:
    std::mt19937 FEngine;
};

struct TEquivalence {
    long Rounds = 0;
    long Mismatches = 0;
    // What the first mismatches were, for the reader.
    std::string Report;
};

// The real pass (over the whole text, line by line, and its dry run) against the reference
// on rounds random texts and rules, in turn under UTF-8, GB2312 and ISO-8859-1; it stops
// after ten mismatches.
TEquivalence CompareWithReference(long rounds, unsigned seed);
