#include <array>

#include "platform/CodePage.h"
#include "text/PageChars.h"
#include "text/PairMatcher.h"
#include "text/PairPass.h"
#include "text/Search.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;

// A plain pair as the window's pass applies it: a line changes only where it holds the
// search text in exactly the typed case, and then every occurrence in it is replaced,
// whatever its case (the code page's upper-casing, never inside a character).
class TWindowRulePair : public TPairMatcher {
public:
    TWindowRulePair(const TReplacePair& pair, const TPairContext& context)
        : FSearch(pair.Search), FPage(context.Page), FKeepLineEnds(context.Options.KeepLineEnds) {
        // The replacement as inserted, for each line end it may have to take: CR LF, LF, CR.
        const TReplacementText replacement = TReplacementText::Literal(pair.Replacement);
        FLineEndMatters = replacement.HoldsLineEnd();
        static constexpr std::array<std::string_view, 3> kLineEnds = {"\r\n", "\n", "\r"};
        for (std::size_t k = 0; k < kLineEnds.size(); ++k) {
            replacement.AppendTo(
                [&](std::string_view piece) { AppendPiece(FReplacements[k], piece); }, kLineEnds[k],
                {}, {});
            FPrepared[k] = PreparePair(FSearch, FReplacements[k], FPage);
        }
    }

    TWindowRulePair(const TWindowRulePair&) = delete; // the prepared pairs view the members
    TWindowRulePair& operator=(const TWindowRulePair&) = delete;

    bool Apply(std::string_view text, std::string& out) const override {
        std::size_t hit = FindBytes(text, FSearch);
        if (hit == npos) {
            return false;
        }
        out.clear();
        out.reserve(text.size() + text.size() / 8);
        TLineEndOfLine lineEnds(text);
        TLineScratch scratch;
        const char* const base = text.data();
        const char* const end = base + text.size();
        std::size_t done = 0; // text before done is in out
        while (hit != npos) {
            std::size_t lineStart = hit;
            while (lineStart > done && text[lineStart - 1] != '\n' && text[lineStart - 1] != '\r') {
                --lineStart;
            }
            const auto lineEnd = static_cast<std::size_t>(FindLineEnd(base + hit, end) - base);
            AppendPiece(out, text.substr(done, lineStart - done));
            bool changed = false;
            const TPreparedPair& pair = FPrepared[FLineEndMatters ? Which(lineEnds.At(hit)) : 0];
            AppendPiece(out, ApplyPairs(text.substr(lineStart, lineEnd - lineStart), {&pair, 1},
                                        FPage, scratch, changed));
            done = lineEnd;
            hit = FindBytes(text, FSearch,
                            static_cast<std::size_t>(SkipLineEnd(base + lineEnd, end) - base));
        }
        AppendPiece(out, text.substr(done));
        return true;
    }

private:
    std::size_t Which(std::string_view lineEnd) const {
        if (!FKeepLineEnds || lineEnd == "\r\n") {
            return 0;
        }
        return lineEnd == "\n" ? 1 : 2;
    }

    std::string FSearch;
    const TCodePage& FPage;
    bool FKeepLineEnds;
    bool FLineEndMatters = false;
    std::array<std::string, 3> FReplacements;
    std::array<TPreparedPair, 3> FPrepared;
};

} // namespace

std::unique_ptr<TPairMatcher> MakeWindowRulePair(const TReplacePair& pair,
                                                 const TPairContext& context) {
    return std::make_unique<TWindowRulePair>(pair, context);
}
