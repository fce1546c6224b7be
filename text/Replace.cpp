#include "text/Replace.h"

#include <utility>

#include "platform/CodePage.h"
#include "text/PairPass.h"
#include "text/Search.h"
#include "text/StringList.h"
#include "text/WholeTextPass.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;

// Whether upper-casing can make no text match search that does not match it byte for byte:
// a search text of ASCII bytes none of which is a letter. Upper-casing changes ASCII letters
// and characters outside ASCII only, and never turns anything into an ASCII non-letter.
bool CaseCannotMatter(std::string_view search) {
    for (const char c : search) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z')) {
            return false;
        }
    }
    return true;
}

// Every occurrence of the pair's search text in text replaced, matching without regard to
// letter case, leftmost first, never overlapping: the inserted text is never searched again,
// and a match never begins inside a character of the code page. Written to result; upper is
// scratch room for the upper-case copy of text.
void ReplaceAllInto(std::string& result, std::string_view text, const TPreparedPair& pair,
                    const TCodePage& codePage, std::string& upper) {
    result.clear();
    std::string_view copy = text;
    std::string_view search = pair.Search;
    if (pair.CaseMatters) {
        codePage.UpperCase(text, upper);
        copy = upper;
        search = pair.UpperSearch;
    }
    // rest: where the remaining text (and the remaining copy) begins. boundary: a position
    // at or after rest known to begin a character of the remaining copy; it only moves
    // forward, so the character rule costs one pass over the text in all.
    std::size_t rest = 0;
    std::size_t boundary = 0;
    std::size_t from = 0;
    while (rest < copy.size()) {
        const std::size_t hit = FindBytes(copy, search, from);
        if (hit == npos) {
            break;
        }
        bool mayBegin = true;
        if (codePage.Kind() == TCodePage::TKind::DoubleByte) {
            while (boundary < hit) {
                boundary += codePage.CharLength(copy, boundary);
            }
            mayBegin = boundary == hit;
        } else if (codePage.IsContinuationByte(static_cast<unsigned char>(copy[hit]))) {
            mayBegin = false;
        }
        if (!mayBegin) {
            from = hit + 1;
            continue;
        }
        result.append(text.substr(rest, hit - rest));
        result.append(pair.Replacement);
        rest = hit + search.size();
        boundary = rest;
        from = rest;
    }
    if (rest < text.size()) {
        result.append(text.substr(rest));
    }
}

bool HoldsLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != npos;
}

} // namespace

TPreparedPair PreparePair(std::string_view search, std::string_view replacement,
                          const TCodePage& codePage) {
    TPreparedPair pair;
    pair.Search = search;
    pair.Replacement = replacement;
    pair.CaseMatters = !CaseCannotMatter(search);
    if (pair.CaseMatters) {
        pair.UpperSearch = codePage.UpperCase(search);
    }
    return pair;
}

TPreparedPairs PreparePairs(const TReplacePairs& pairs, const TCodePage& codePage) {
    TPreparedPairs prepared;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        prepared[k] = PreparePair(pairs[k].Search, pairs[k].Replacement, codePage);
    }
    return prepared;
}

std::string_view ApplyPairs(std::string_view line, std::span<const TPreparedPair> pairs,
                            const TCodePage& codePage, TLineScratch& scratch, bool& changed) {
    std::string_view current = line;
    changed = false;
    for (const TPreparedPair& pair : pairs) {
        if (!ContainsExact(current, pair.Search)) {
            continue;
        }
        ReplaceAllInto(scratch.Next, current, pair, codePage, scratch.Upper);
        std::swap(scratch.Working, scratch.Next);
        current = scratch.Working;
        changed = true;
    }
    return current;
}

bool ContainsExact(std::string_view text, std::string_view search) {
    return !search.empty() && FindBytes(text, search) != npos;
}

bool ReplaceInLines(TStringList& lines, const TReplacePairs& pairs, const TCodePage& codePage) {
    if (lines.Unchanged()) {
        // Fresh from a file: one pass over the whole text, unless a replacement would put a
        // line break (or a NUL) into a line, which the text written out could not show.
        bool wholeText = true;
        for (const TReplacePair& pair : pairs) {
            wholeText = wholeText && !HoldsLineBreakOrNul(pair.Replacement);
        }
        if (wholeText) {
            std::string text;
            if (!ReplaceInText(lines.LoadedText(), pairs, codePage, text)) {
                return false;
            }
            lines.AdoptText(std::move(text));
            return true;
        }
        // A text in which no search text occurs anywhere holds no line that could change.
        if (!WouldReplaceInLines(lines, pairs)) {
            return false;
        }
    }
    const TPreparedPairs prepared = PreparePairs(pairs, codePage);
    TLineScratch scratch;
    bool changed = false;
    const std::int32_t count = lines.LineCount();
    for (std::int32_t i = 0; i < count; ++i) {
        bool lineChanged = false;
        const std::string_view result =
            ApplyPairs(lines.LineView(i), prepared, codePage, scratch, lineChanged);
        if (lineChanged) {
            lines.PutLine(i, std::string(result));
            changed = true;
        }
    }
    return changed;
}

bool WouldReplaceInLines(const TStringList& lines, const TReplacePairs& pairs) {
    if (lines.Unchanged()) {
        // A line holds no CR or LF, and an occurrence of a search text without them lies
        // inside one line.
        for (const TReplacePair& pair : pairs) {
            if (pair.Search.find_first_of("\r\n") == npos &&
                ContainsExact(lines.LoadedText(), pair.Search)) {
                return true;
            }
        }
        return false;
    }
    const std::int32_t count = lines.LineCount();
    for (std::int32_t i = 0; i < count; ++i) {
        for (const TReplacePair& pair : pairs) {
            if (ContainsExact(lines.LineView(i), pair.Search)) {
                return true;
            }
        }
    }
    return false;
}
