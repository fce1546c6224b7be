#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "text/MatchRules.h"
#include "text/ReplacementText.h"

class TCodePage;
class TCodePoints;

// One pair of the matching modes, compiled: it replaces its matches in a whole text. The
// kinds: the plain pair under the line rule of the window's pass (TWindowRulePair), a literal
// text matched character by character (TLiteralPair), a regular expression (TRegexPair).
// Compiled once, used read-only by any number of threads at once.
class TPairMatcher {
public:
    virtual ~TPairMatcher() = default;
    // Whether the pair matched text; if so, out holds the text with its matches replaced.
    // Line ends stay as they are; a line end inside the replacement is CR LF, or with
    // keepLineEnds that of the line where the match began.
    virtual bool Apply(std::string_view text, std::string& out) const = 0;
};

// What every kind of pair is compiled with.
struct TPairContext {
    const TCodePage& Page;
    const TCodePoints& Points;
    TMatchOptions Options;
    std::size_t Index; // of the pair, from 0, for its errors
};

// Appends pieces to a text so that two line ends never run together: a piece that begins
// with LF after a text that ends with a lone CR would make one CR LF of two line ends (where
// a match between them was removed, or a replacement put one next to the other), so the LF
// becomes CR LF. Pieces never part an original CR LF: matches begin and end only where a
// character begins.
inline void AppendPiece(std::string& out, std::string_view piece) {
    if (!piece.empty() && piece.front() == '\n' && !out.empty() && out.back() == '\r') {
        out.push_back('\r');
    }
    out.append(piece);
}

std::unique_ptr<TPairMatcher> MakeWindowRulePair(const TReplacePair& pair,
                                                 const TPairContext& context);
// search: the text to find, as bytes of the page (a line end in it matches any line end);
// replacement: ready-made. Without search, nothing ever matches.
std::unique_ptr<TPairMatcher> MakeLiteralPair(std::string_view search, TReplacementText replacement,
                                              const TPairContext& context);
// Raises ERuleError.
std::unique_ptr<TPairMatcher> MakeRegexPair(const TReplacePair& pair, const TPairContext& context);
