#pragma once

#include <vector>

#include "text/Replace.h"

// The rules of the command line's matching modes, as plain data: what a batch was asked to
// do, enough to do it again (the journal records it; TCompiledRules compiles it).

struct TMatchOptions {
    // Search texts are regular expressions (Perl syntax), replacements may name groups.
    bool Regex = false;
    // A match must stand between non-word characters (or the ends of the text).
    bool WholeWord = false;
    // Every occurrence whatever its case, by the code page's case rules.
    bool IgnoreCase = false;
    // Each line keeps its own line end instead of CR LF after every line.
    bool KeepLineEnds = false;

    bool operator==(const TMatchOptions&) const = default;
};

struct TMatchRules {
    // Applied in this order, each to the text the ones before it left. An empty search text
    // matches nothing (outside regular expressions, where it is refused).
    std::vector<TReplacePair> Pairs;
    TMatchOptions Options;

    bool operator==(const TMatchRules&) const = default;
};
