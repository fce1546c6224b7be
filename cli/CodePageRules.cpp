#include "cli/CodePageRules.h"

#include "cli/CliErrors.h"
#include "cli/CliRules.h"
#include "cli/ShellQuote.h"
#include "platform/CodePage.h"

namespace {

std::string Converted(const std::string& text, const TCodePage& from, const TCodePage& to) {
    if (text.empty()) {
        return text;
    }
    const std::string utf8 = from.ToUtf8(text);
    if (from.FromUtf8(utf8) != text) {
        throw EUsage(ShellEscaped(text) + " is not text of the terminal's code page " +
                     from.Name());
    }
    std::string converted = to.FromUtf8(utf8);
    if (to.ToUtf8(converted) != utf8) {
        throw EUsage("the code page " + to.Name() + " cannot hold every character of " +
                     ShellEscaped(text));
    }
    return converted;
}

} // namespace

std::shared_ptr<const TCodePage> CodePageOption(const std::string& name) {
    const TCodePageSupport support = CodePageSupport(name);
    if (support == TCodePageSupport::Unknown) {
        throw EUsage("unknown code page: " + ShellEscaped(name));
    }
    if (support == TCodePageSupport::NotSupported) {
        throw EUsage("code page " + ShellEscaped(name) +
                     " is not supported: of the code pages with characters of several bytes "
                     "only UTF-8 and GB2312, GBK, GB18030 (CP936) are");
    }
    return TCodePage::Named(name);
}

namespace {

TReplacePairs PairsInCodePage(const TReplacePairs& pairs, const TCodePage& from,
                              const TCodePage& to) {
    TReplacePairs converted;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        converted[i] = {Converted(pairs[i].Search, from, to),
                        Converted(pairs[i].Replacement, from, to)};
    }
    return converted;
}

TFileFilters FiltersInCodePage(const TFileFilters& filters, const TCodePage& from,
                               const TCodePage& to) {
    TFileFilters converted;
    for (std::size_t i = 0; i < filters.size(); ++i) {
        converted[i] = Converted(filters[i], from, to);
    }
    return converted;
}

} // namespace

TBatchRules RulesInCodePage(const TBatchRules& rules, const TCodePage& from, const TCodePage& to) {
    TBatchRules converted;
    converted.Pairs = PairsInCodePage(rules.Pairs, from, to);
    converted.Filters = FiltersInCodePage(rules.Filters, from, to);
    return converted;
}

TBatchRules RulesOfRunIn(const std::vector<std::pair<std::string, std::string>>& givenPairs,
                         const std::vector<std::string>& givenFilters, const TCodePage& typed,
                         const TCodePage& run, bool named) {
    TBatchRules rules = RulesOfRun(givenPairs, givenFilters);
    const TCodePage& saved = TCodePage::FromLocale();
    const bool convertGiven = named || typed.Name() != run.Name();
    // Pairs first, then filters, as a message about a text that will not convert names the
    // first such text.
    if (givenPairs.empty() ? named : convertGiven) {
        rules.Pairs = PairsInCodePage(rules.Pairs, givenPairs.empty() ? saved : typed, run);
    }
    if (givenFilters.empty() ? named : convertGiven) {
        rules.Filters = FiltersInCodePage(rules.Filters, givenFilters.empty() ? saved : typed, run);
    }
    return rules;
}
