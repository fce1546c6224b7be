#include "text/ExtendedPass.h"

#include "platform/CodePage.h"
#include "platform/CodePoints.h"
#include "text/CrLfLines.h"
#include "text/PairMatcher.h"

namespace {

// Which rule a pair follows (see the header).
std::unique_ptr<TPairMatcher> CompilePair(const TReplacePair& pair, const TPairContext& context) {
    const TMatchOptions& options = context.Options;
    if (options.Regex) {
        return MakeRegexPair(pair, context);
    }
    if (!options.WholeWord && !options.IgnoreCase &&
        pair.Search.find_first_of("\r\n") == std::string::npos) {
        return MakeWindowRulePair(pair, context);
    }
    return MakeLiteralPair(pair.Search, TReplacementText::Literal(pair.Replacement), context);
}

} // namespace

TCompiledRules::TCompiledRules(TMatchRules rules, const TCodePage& codePage)
    : FRules(std::move(rules)), FCodePage(&codePage), FPoints(TCodePoints::For(codePage)) {
    for (std::size_t k = 0; k < FRules.Pairs.size(); ++k) {
        const TPairContext context{codePage, *FPoints, FRules.Options, k};
        FPairs.push_back(CompilePair(FRules.Pairs[k], context));
    }
}

TCompiledRules::~TCompiledRules() = default;
TCompiledRules::TCompiledRules(TCompiledRules&&) noexcept = default;
TCompiledRules& TCompiledRules::operator=(TCompiledRules&&) noexcept = default;

TExtendedResult ReplaceExtended(std::string_view text, const TCompiledRules& rules) {
    TExtendedResult result;
    // Each pair that matches leaves a new text; the two buffers take turns.
    std::string current;
    std::string next;
    std::string_view working = text;
    for (const std::unique_ptr<TPairMatcher>& pair : rules.Pairs()) {
        if (pair->Apply(working, next)) {
            std::swap(current, next);
            working = current;
            result.Changed = true;
        }
    }
    if (!result.Changed) {
        return result;
    }
    if (rules.Rules().Options.KeepLineEnds) {
        result.Text = std::move(current); // a pair matched, so current holds the text
        return result;
    }
    result.Text.reserve(SizeWithCrLf(working) + 2);
    const char* const end = working.data() + working.size();
    AppendLines(result.Text, working.data(), working.data(), end, end);
    // A last line without a line end is a line of the list however the pairs left it: emptied,
    // or ending in a line end that a replacement put there, it still gets its CR LF.
    const auto endsLine = [](std::string_view t) {
        return !t.empty() && (t.back() == '\r' || t.back() == '\n');
    };
    if (!text.empty() && !endsLine(text) && (working.empty() || endsLine(working))) {
        result.Text.append("\r\n");
    }
    return result;
}
