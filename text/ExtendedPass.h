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
//
// Characters: matches begin and end only where a character of the code page begins (see
// TCodePoints for how bytes split). Bytes that are no character of the page are opaque units:
// copied as they are, never changed unless a search text holds the very same bytes, matched
// by "." and negated classes but by no class and no case. Word characters (-w, \w, \b) are
// the letters and digits of Unicode (Chinese characters, kana, full-width letters and digits
// included) and the underscore, in every code page; -i folds by the code page's upper case.
//
// Regular expressions: Perl syntax as Boost.Regex reads it, on code points. A line end of the
// page (CR LF, CR, LF) is one character, \n; \r never matches. "." stops at line ends unless
// (?s); ^ and $ match at every line, \A and \z at the ends of the page. An expression that
// matches the empty text is refused; a match of no length met later is skipped. Replacement
// syntax: TReplacementText. An expression that the library gives up on for a text (too many
// steps, a few seconds at most even on ten million characters; or too much backtracking
// room) raises EMatchLimit for that text.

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
