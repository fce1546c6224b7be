/*
 * Compiles one pair whose search text is a regular expression and applies it to pages.
 * MakeRegexPair splits the pattern into code-page characters; a pattern that LiteralOfPattern
 * reduces to plain text goes to MakeLiteralPair, with a replacement parsed without groups.
 * Otherwise TRegexPair compiles the pattern over code points, rejects it if it matches empty text,
 * parses the replacement against its groups, and may wrap it for whole words. It also keeps bytes
 * every match must hold, so pages without them are skipped. Apply decodes a page to code points
 * with a byte offset for each, replaces match after match, and rebuilds the page from the original
 * bytes.
 */
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/CodePage.h"
#include "text/CodePointTraits.h"
#include "text/FoldedSearch.h"
#include "text/PageChars.h"
#include "text/PairMatcher.h"
#include "text/PatternText.h"
#include "text/RuleErrors.h"
#include "text/Search.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;
namespace rc = boost::regex_constants;

// "." stops at a line end, as in Perl; ^ and $ match at the start and end of every line
// (the library's default), \A and \z at those of the page.
const rc::match_flag_type kMatchFlags = rc::match_not_dot_newline | rc::match_not_null;

// Only the two codes raised when a search exceeds the library's limits get a plain reason; any
// other code keeps the library's own message.
std::string WhyGaveUp(const boost::regex_error& failure) {
    switch (failure.code()) {
    case rc::error_complexity:
        return "it took too many steps (the expression keeps trying the same text in many ways)";
    case rc::error_stack:
        return "it needed more memory than a match may take";
    default:
        return failure.what();
    }
}

// The compiled pattern is this code-point string; the bytes kept beside each character are dropped
// here.
std::u32string CodePointsOf(const std::vector<TPatternChar>& chars) {
    std::u32string text;
    text.reserve(chars.size());
    for (const TPatternChar& c : chars) {
        text.push_back(c.Cp);
    }
    return text;
}

// A regular expression of one pair: the page decoded to code points by its code page,
// matched there, and the matches mapped back to the page's bytes.
class TRegexPair : public TPairMatcher {
public:
    // The order matters: the bare expression is compiled first, so errors point into the pattern
    // as typed; the empty-text test and the group count for the replacement both use it, and
    // WholeWords must keep that count.
    TRegexPair(const TReplacePair& pair, const TPairContext& context,
               const std::vector<TPatternChar>& chars)
        : FPage(context.Page), FPoints(context.Points), FOptions(context.Options),
          FIndex(context.Index) {
        const std::u32string pattern = CodePointsOf(chars);
        rc::syntax_option_type syntax = rc::perl;
        if (FOptions.IgnoreCase) {
            syntax |= rc::icase;
        }
        TCodePointRegex bare;
        bare.imbue(&FPoints);
        try {
            bare.assign(pattern.data(), pattern.data() + pattern.size(), syntax);
        } catch (const boost::regex_error& failure) {
            // A position past the pattern's end becomes npos, so the message names no character;
            // with pattern.size() as length, a position equal to it reads "at its end".
            const auto at = static_cast<std::size_t>(failure.position());
            throw ERuleError(FIndex, false, at <= pattern.size() ? at : ERuleError::npos,
                             TCodePointTraits().error_string(failure.code()), pattern.size());
        }
        // Searching the empty range asks whether the expression can match nothing, as "a*" does;
        // it uses the bare expression and no match_not_null.
        static const char32_t kNothing[1] = {0};
        if (boost::regex_search(kNothing, kNothing, bare)) {
            throw ERuleError(FIndex, false, ERuleError::npos,
                             "the expression matches the empty text, so it would insert the "
                             "replacement everywhere");
        }
        try {
            TReplacementText::TGroups groups;
            groups.Count = bare.mark_count();
            // The lambda holds bare by reference; it is called only inside the Regex call below,
            // before bare is moved into FRegex. An expression without named groups answers -1.
            groups.Named = [&bare](std::u32string_view name) {
                const auto named = bare.get_named_subs();
                return named ? named->get_id(name.data(), name.data() + name.size()) : -1;
            };
            FReplacement = TReplacementText::Regex(pair.Replacement, FPoints, groups);
        } catch (const TReplacementText::TSyntaxError& failure) {
            throw ERuleError(FIndex, true, failure.Position, failure.Reason);
        }
        if (FOptions.WholeWord) {
            FRegex = WholeWords(pattern, syntax, bare.mark_count());
        } else {
            FRegex = std::move(bare);
        }
        // Only one pre-filter is set: with IgnoreCase the bytes are upper-cased by the page and
        // turned into a folded run, otherwise they are compared exactly. Empty bytes leave both
        // filters unset.
        const std::string required = RequiredBytes(chars, FPoints.EncodesUniquely());
        if (FOptions.IgnoreCase) {
            FFoldedRun = MakeFoldedRun(FPage.UpperCase(required), FPoints);
        } else {
            FRequired = required;
        }
    }

    // Returns false and leaves out untouched when nothing matched; otherwise out holds the whole
    // rebuilt page.
    bool Apply(std::string_view text, std::string& out) const override {
        // A page without the bytes every match holds is left without being decoded.
        if (!FRequired.empty() && FindBytes(text, FRequired) == npos) {
            return false;
        }
        if (!FFoldedRun.Empty() && !MayHoldFolded(text, FFoldedRun)) {
            return false;
        }
        // Byte offsets are stored as 32-bit values, so the page must be smaller than their range.
        if (text.size() >= UINT32_MAX) {
            throw EMatchLimit(FIndex, "the text is too large to match character by character");
        }
        // Left uninitialised: the decoding writes what is read.
        const auto cps = std::make_unique_for_overwrite<char32_t[]>(text.size() + 1);
        // One slot more than there are bytes: n bytes decode to at most n code points, and
        // offsetOf is also read at last when a match reaches the page's end.
        const auto offsets = std::make_unique_for_overwrite<std::uint32_t[]>(text.size() + 1);
        const std::size_t count = TPageChars(FPoints, text).DecodeAll(cps.get(), offsets.get());

        const char32_t* const base = cps.get();
        const char32_t* const last = base + count;
        auto offsetOf = [&](const char32_t* p) { return std::size_t{offsets[p - base]}; };
        boost::match_results<const char32_t*> match;
        std::vector<std::pair<std::size_t, std::size_t>> spans;
        TLineEndOfLine lineEnds(text);
        bool any = false;
        std::size_t done = 0; // bytes of text before done are in out
        const char32_t* from = base;
        // Each search is given base as the start of the text, with match_prev_avail after the
        // first, so lookbehind and ^ see the characters before from.
        while (from < last) {
            const rc::match_flag_type flags =
                kMatchFlags | (from != base ? rc::match_prev_avail : rc::match_default);
            try {
                if (!boost::regex_search(from, last, match, FRegex, flags, base)) {
                    break;
                }
            } catch (const boost::regex_error& failure) {
                throw EMatchLimit(FIndex, WhyGaveUp(failure));
            }
            if (match[0].first == match[0].second) {
                from = match[0].second + 1; // never, with match_not_null; but never loop
                continue;
            }
            // out is cleared only at the first match, so a page without matches leaves the
            // caller's buffer as it was.
            if (!any) {
                out.clear();
                out.reserve(text.size() + text.size() / 8);
                any = true;
            }
            // The bytes between the previous match's end and this match's start are copied
            // unchanged, whatever their encoding.
            const std::size_t start = offsetOf(match[0].first);
            AppendPiece(out, text.substr(done, start - done));
            spans.clear();
            // Group spans are byte offsets into text; a group that took no part gets (npos, npos),
            // which AppendTo skips because npos exceeds text.size().
            for (std::size_t g = 0; g < match.size(); ++g) {
                spans.emplace_back(match[g].matched ? offsetOf(match[g].first) : npos,
                                   match[g].matched ? offsetOf(match[g].second) : npos);
            }
            // With KeepLineEnds each line end in the replacement takes what lineEnds gives for the
            // match's start byte; otherwise it is CR LF.
            FReplacement.AppendTo([&](std::string_view piece) { AppendPiece(out, piece); },
                                  FOptions.KeepLineEnds ? lineEnds.At(start) : "\r\n", text, spans);
            // A match is never empty here, so from always moves forward and the loop ends.
            done = offsetOf(match[0].second);
            from = match[0].second;
        }
        if (any) {
            AppendPiece(out, text.substr(done));
        }
        return any;
    }

private:
    // The pattern between non-word characters: (?<!\w)(?:pattern)(?!\w), which keeps the
    // numbers of its groups. A pattern that ends inside \Q or an extended-mode comment (it
    // compiled alone, so it is otherwise whole) would swallow the closing parenthesis; it
    // gets \E, or \E and a line end, before it.
    TCodePointRegex WholeWords(const std::u32string& pattern, rc::syntax_option_type syntax,
                               std::size_t groups) const {
        // Each candidate must compile and keep the group count. Example: for a\Q( the first
        // closing ")" falls inside \Q, "(?:" stays open and compiling fails; "\E)" ends the quote
        // and compiles.
        for (const std::u32string_view close : {U")", U"\\E)", U"\\E\n)"}) {
            const std::u32string wrapped =
                U"(?<![[:word:]])(?:" + pattern + std::u32string(close) + U"(?![[:word:]])";
            TCodePointRegex regex;
            regex.imbue(&FPoints);
            try {
                regex.assign(wrapped.data(), wrapped.data() + wrapped.size(), syntax);
            } catch (const boost::regex_error&) {
                continue;
            }
            if (regex.mark_count() == groups) {
                return regex;
            }
        }
        // Reached when all three wrappings failed to compile or changed the group count.
        throw ERuleError(FIndex, false, ERuleError::npos,
                         "the expression cannot be limited to whole words");
    }

    // The page and points are held by reference, so the context's objects must outlive this
    // matcher.
    const TCodePage& FPage;
    const TCodePoints& FPoints;
    TMatchOptions FOptions;
    std::size_t FIndex;
    TCodePointRegex FRegex;
    TReplacementText FReplacement;
    std::string FRequired;
    TFoldedRun FFoldedRun;
};

} // namespace

// On the literal path the replacement gets empty groups: Count 0 still admits group 0 ($0, $&,
// ${0}), but any higher number or ${name} throws.
std::unique_ptr<TPairMatcher> MakeRegexPair(const TReplacePair& pair, const TPairContext& context) {
    const std::vector<TPatternChar> chars = PatternChars(pair.Search, context.Points);
    if (const std::optional<std::string> literal = LiteralOfPattern(chars)) {
        TReplacementText replacement;
        try {
            replacement = TReplacementText::Regex(pair.Replacement, context.Points, {});
        } catch (const TReplacementText::TSyntaxError& failure) {
            throw ERuleError(context.Index, true, failure.Position, failure.Reason);
        }
        return MakeLiteralPair(*literal, std::move(replacement), context);
    }
    return std::make_unique<TRegexPair>(pair, context, chars);
}
