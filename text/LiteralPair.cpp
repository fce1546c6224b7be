#include <array>
#include <optional>
#include <vector>

#include "platform/CodePage.h"
#include "platform/CodePoints.h"
#include "text/FoldedSearch.h"
#include "text/PageChars.h"
#include "text/PairMatcher.h"
#include "text/Search.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;

// The parts of a search text between its line ends (CR LF, a lone CR or a lone LF): a text
// without line ends is one part, "a\nb" two, "\n" two empty ones.
std::vector<std::string> SplitAtLineEnds(std::string_view text) {
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            parts.emplace_back();
        } else {
            parts.back().push_back(text[i]);
        }
    }
    return parts;
}

// A search text matched character by character: a match begins and ends where characters
// of the code page begin, a line end in the search text matches any line end of the page,
// with exact case or (ignoring case) wherever the code page's upper case of the page and of
// the search text agree, and with whole words between non-word characters.
class TLiteralPair : public TPairMatcher {
public:
    TLiteralPair(std::string_view search, TReplacementText replacement, const TPairContext& context)
        : FPage(context.Page), FPoints(context.Points), FOptions(context.Options),
          FReplacement(std::move(replacement)) {
        if (!search.empty()) {
            FParts = SplitAtLineEnds(search);
        }
        if (!FOptions.IgnoreCase) {
            return;
        }
        bool foldsWhole = true;
        for (std::string& part : FParts) {
            part = FPage.UpperCase(part);
            TFoldedRun run = MakeFoldedRun(part, FPoints);
            if (run.Bytes.size() > FRun.Bytes.size()) {
                FRun = std::move(run);
            }
            std::optional<TFoldedRun> whole = FoldWhole(part, FPoints);
            foldsWhole = foldsWhole && whole;
            if (whole) {
                FFoldedParts.push_back(std::move(*whole));
            }
        }
        if (!foldsWhole) {
            FFoldedParts.clear();
        }
    }

    bool Apply(std::string_view text, std::string& out) const override {
        if (FParts.empty()) {
            return false;
        }
        if (!FOptions.IgnoreCase) {
            return *Replace(text, out, TExact{FParts, text});
        }
        // Ignoring case: where every character of the search text has its other-case forms
        // known to the byte, the page is matched as it stands; a page that keeps almost
        // matching a long text is matched on its upper case instead, which keeps every byte
        // where it was. A page without the run that every match holds is left at once.
        if (!FFoldedParts.empty()) {
            std::size_t budget = text.size() / 4 + 256;
            if (const std::optional<bool> done =
                    Replace(text, out, TFolded{FFoldedParts, text, budget})) {
                return *done;
            }
        }
        if (!MayHoldFolded(text, FRun)) {
            return false;
        }
        std::string upper;
        FPage.UpperCase(text, upper);
        return *Replace(text, out, TExact{FParts, upper});
    }

private:
    // Matching on the text, or on its upper case, byte for byte.
    struct TExact {
        const std::vector<std::string>& Parts;
        std::string_view Hay;
        std::size_t Find(std::size_t from) const { return FindBytes(Hay, Parts.front(), from); }
        bool Agrees(std::size_t k, std::size_t at) const {
            return Hay.size() - at >= Parts[k].size() &&
                   Hay.compare(at, Parts[k].size(), Parts[k]) == 0;
        }
        std::size_t Size(std::size_t k) const { return Parts[k].size(); }
    };
    // Matching on the text with ASCII letters in either case.
    struct TFolded {
        const std::vector<TFoldedRun>& Parts;
        std::string_view Hay;
        std::size_t& Budget;
        std::size_t Find(std::size_t from) const {
            return FindFolded(Hay, Parts.front(), from, Budget);
        }
        bool Agrees(std::size_t k, std::size_t at) const { return AgreesAt(Hay, at, Parts[k]); }
        std::size_t Size(std::size_t k) const { return Parts[k].Bytes.size(); }
    };

    // Every match replaced, into out; whether there was one, or nothing where the search
    // gave up.
    template <class Matcher>
    std::optional<bool> Replace(std::string_view text, std::string& out, Matcher matcher) const {
        TPageChars chars(FPoints, text);
        TLineEndOfLine lineEnds(text);
        bool any = false;
        std::size_t done = 0;
        std::size_t from = 0;
        while (true) {
            const std::size_t start = NextCandidate(matcher, text, from);
            if (start == kGaveUp) {
                return std::nullopt;
            }
            if (start == npos) {
                break;
            }
            const std::size_t end = MatchAt(matcher, text, start);
            if (end == npos || !chars.IsStart(start) || !chars.IsStart(end) ||
                (FOptions.WholeWord && !IsWholeWord(chars, text, start, end))) {
                from = start + 1;
                continue;
            }
            if (!any) {
                out.clear();
                out.reserve(text.size() + text.size() / 8);
                any = true;
            }
            AppendPiece(out, text.substr(done, start - done));
            const std::array<std::pair<std::size_t, std::size_t>, 1> match = {{{start, end}}};
            FReplacement.AppendTo([&](std::string_view piece) { AppendPiece(out, piece); },
                                  FOptions.KeepLineEnds ? lineEnds.At(start) : "\r\n", text, match);
            done = from = end;
        }
        if (any) {
            AppendPiece(out, text.substr(done));
        }
        return any;
    }

    // The next place at or after from where the first part may begin a match. Line ends
    // are the same bytes in the text and in its upper case.
    template <class Matcher>
    std::size_t NextCandidate(const Matcher& matcher, std::string_view text,
                              std::size_t from) const {
        if (matcher.Size(0) != 0) {
            return matcher.Find(from);
        }
        if (from >= text.size()) {
            return npos;
        }
        const char* const at = FindLineEnd(text.data() + from, text.data() + text.size());
        return at == text.data() + text.size() ? npos : static_cast<std::size_t>(at - text.data());
    }

    // The end of the match that begins at start, or npos.
    template <class Matcher>
    std::size_t MatchAt(const Matcher& matcher, std::string_view text, std::size_t start) const {
        std::size_t p = start;
        for (std::size_t k = 0; k < FParts.size(); ++k) {
            if (!matcher.Agrees(k, p)) {
                return npos;
            }
            p += matcher.Size(k);
            if (k + 1 == FParts.size()) {
                break;
            }
            if (p < text.size() && text[p] == '\r') {
                p += p + 1 < text.size() && text[p + 1] == '\n' ? 2 : 1;
            } else if (p < text.size() && text[p] == '\n') {
                ++p;
            } else {
                return npos;
            }
        }
        return p;
    }

    static bool IsWord(char32_t cp) { return (TCodePoints::Classes(cp) & TCodePoints::kWord) != 0; }

    static bool IsWholeWord(TPageChars& chars, std::string_view text, std::size_t start,
                            std::size_t end) {
        return (start == 0 || !IsWord(chars.Before(start))) &&
               (end >= text.size() || !IsWord(chars.At(end)));
    }

    const TCodePage& FPage;
    const TCodePoints& FPoints;
    TMatchOptions FOptions;
    TReplacementText FReplacement;
    std::vector<std::string> FParts;      // upper-cased where case is ignored
    TFoldedRun FRun;                      // bytes every match holds, where case is ignored
    std::vector<TFoldedRun> FFoldedParts; // the parts as runs, where they all can be
};

} // namespace

std::unique_ptr<TPairMatcher> MakeLiteralPair(std::string_view search, TReplacementText replacement,
                                              const TPairContext& context) {
    return std::make_unique<TLiteralPair>(search, std::move(replacement), context);
}
