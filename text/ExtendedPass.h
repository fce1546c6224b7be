#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/MatchRules.h"

class TCodePage;
class TCodePoints;
class TPairMatcher;

// The command line's matching modes over one file's whole loaded text (its bytes up to the
// first NUL, as the line list holds them): any number of pairs, chained in order, each over
// the whole text the ones before it left; regular expressions, whole words, any case, search
// texts of several lines, and the file's own line ends kept.
//
// Which rule a pair follows:
//  - a plain search text without line ends, without -E, -w and -i: the window's rule (a line
//    changes only where it holds the search text in exactly the typed case, and then every
//    occurrence in it is replaced whatever its case);
//  - -E: a regular expression (Perl syntax) matched on the code page's characters; one
//    without metacharacters (or with only escaped punctuation) is matched as a plain text;
//  - otherwise (-w, -i, or line ends in the search text): the text itself, character by
//    character.
// Regular expressions, whole words and several-line texts match with exact case unless -i.
// A line end in a search text (CR LF, CR or LF) matches any line end of the page.

// The rules compiled for one code page: patterns compiled and texts prepared once, then used
// read-only by any number of threads at once. The rule texts are in that code page's
// encoding; with several code pages in one batch, compile the rules once for each.
class TCompiledRules {
public:
    // Raises ERuleError for the first pair that cannot be used. codePage must outlive this.
    TCompiledRules(TMatchRules rules, const TCodePage& codePage);
    ~TCompiledRules();
    TCompiledRules(TCompiledRules&&) noexcept;
    TCompiledRules& operator=(TCompiledRules&&) noexcept;

    const TMatchRules& Rules() const { return FRules; }
    const TCodePage& CodePage() const { return *FCodePage; }

    // The compiled pairs, in order.
    const std::vector<std::unique_ptr<TPairMatcher>>& Pairs() const { return FPairs; }

private:
    TMatchRules FRules;
    const TCodePage* FCodePage;
    std::shared_ptr<const TCodePoints> FPoints;
    std::vector<std::unique_ptr<TPairMatcher>> FPairs;
};

struct TExtendedResult {
    // Whether any pair matched (for a plain pair under the window's rule: whether its test
    // succeeded on some line). Only then is Text filled.
    bool Changed = false;
    // The bytes to write: the lines with CR LF after each, as the line list saves them, or
    // with --keep-line-ends each line with its own line end (none after a last line that had
    // none); a line end inside a replacement takes that of the line where the match began.
    std::string Text;
};

// The rules over text, with the code page they were compiled for. Raises EMatchLimit when
// the regular expression library gives up on the text; nothing is replaced then.
TExtendedResult ReplaceExtended(std::string_view text, const TCompiledRules& rules);
