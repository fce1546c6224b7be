#include <array>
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
        if (FOptions.IgnoreCase) {
            for (std::string& part : FParts) {
                part = FPage.UpperCase(part);
                TFoldedRun run = MakeFoldedRun(part, FPoints);
                if (run.Bytes.size() > FRun.Bytes.size()) {
                    FRun = std::move(run);
                }
            }
        }
    }

    bool Apply(std::string_view text, std::string& out) const override {
        if (FParts.empty()) {
            return false;
        }
        // With case ignored, the parts are matched on the upper case of the text, which
        // keeps every byte where it was; a page without the run is left at once.
        std::string upper;
        std::string_view hay = text;
        if (FOptions.IgnoreCase) {
            if (!MayHoldFolded(text, FRun)) {
                return false;
            }
            FPage.UpperCase(text, upper);
            hay = upper;
        }
        TPageChars chars(FPoints, text);
        TLineEndOfLine lineEnds(text);
        bool any = false;
        std::size_t done = 0;
        std::size_t from = 0;
        while (true) {
            const std::size_t start = NextCandidate(hay, from);
            if (start == npos) {
                break;
            }
            const std::size_t end = MatchAt(hay, start);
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

private:
    // The next place at or after from where the first part may begin a match.
    std::size_t NextCandidate(std::string_view hay, std::size_t from) const {
        if (!FParts.front().empty()) {
            return FindBytes(hay, FParts.front(), from);
        }
        if (from >= hay.size()) {
            return npos;
        }
        const char* const at = FindLineEnd(hay.data() + from, hay.data() + hay.size());
        return at == hay.data() + hay.size() ? npos : static_cast<std::size_t>(at - hay.data());
    }

    // The end of the match that begins at start, or npos.
    std::size_t MatchAt(std::string_view hay, std::size_t start) const {
        std::size_t p = start;
        for (std::size_t k = 0; k < FParts.size(); ++k) {
            const std::string& part = FParts[k];
            if (hay.size() - p < part.size() || hay.compare(p, part.size(), part) != 0) {
                return npos;
            }
            p += part.size();
            if (k + 1 == FParts.size()) {
                break;
            }
            if (p < hay.size() && hay[p] == '\r') {
                p += p + 1 < hay.size() && hay[p + 1] == '\n' ? 2 : 1;
            } else if (p < hay.size() && hay[p] == '\n') {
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
    std::vector<std::string> FParts; // upper-cased where case is ignored
    TFoldedRun FRun;
};

} // namespace

std::unique_ptr<TPairMatcher> MakeLiteralPair(std::string_view search, TReplacementText replacement,
                                              const TPairContext& context) {
    return std::make_unique<TLiteralPair>(search, std::move(replacement), context);
}
