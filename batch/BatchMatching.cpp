/*
 * Sets up, for each code page a matching batch's pages can be read in, the rules compiled for it
 * and the form in which the journal records them. One constructor makes a single entry; the other
 * makes UTF-8 first and a fallback second, and leaves the fallback uncompiled, with a reason, when
 * no fallback rules are given. For picks an entry by a page's text: the first when there is only
 * one entry or the text is valid UTF-8, otherwise the second.
 */
#include "batch/BatchMatching.h"

#include <algorithm>

#include "platform/CodePage.h"
#include "platform/Utf8.h"
#include "text/ExtendedPass.h"

namespace {

// The rule fields of a page's rules as the window's fields would hold them: the first four
// pairs, and the filters.
std::array<std::string, kRuleFieldCount> FieldsOf(const TMatchRules& rules,
                                                  const TFileFilters& filters) {
    TBatchRules fields;
    // Only as many pairs as the field set holds are copied; rule pairs beyond that are still
    // compiled but left out of the recorded field texts.
    for (std::size_t k = 0; k < std::min(rules.Pairs.size(), fields.Pairs.size()); ++k) {
        fields.Pairs[k] = rules.Pairs[k];
    }
    fields.Filters = filters;
    return RuleFieldTexts(fields);
}

TPageRules PageRules(TMatchRules rules, std::shared_ptr<const TCodePage> codePage,
                     const TFileFilters& filters, std::string recordedCodePage) {
    TPageRules page;
    page.Recorded = {FieldsOf(rules, filters), rules, std::move(recordedCodePage)};
    // Recorded is filled before rules is moved into the compiled set; the other order would record
    // moved-from rules.
    page.Compiled = std::make_shared<const TCompiledRules>(std::move(rules), *codePage);
    page.CodePage = std::move(codePage);
    return page;
}

} // namespace

std::string ByPageName(std::string_view fallback) {
    return "auto:" + std::string(fallback);
}

TBatchMatching::TBatchMatching(TMatchRules rules, std::shared_ptr<const TCodePage> codePage,
                               const TFileFilters& filters)
    : FName(codePage->Name()) {
    FPages.push_back(PageRules(std::move(rules), std::move(codePage), filters, {}));
}

TBatchMatching::TBatchMatching(TMatchRules utf8Rules, std::shared_ptr<const TCodePage> fallback,
                               std::optional<TMatchRules> fallbackRules, std::string unusable,
                               const TFileFilters& filters)
    : FName(ByPageName(fallback->Name())) {
    std::shared_ptr<const TCodePage> utf8 = TCodePage::Named("UTF-8");
    const std::string utf8Name = utf8->Name();
    FPages.push_back(PageRules(std::move(utf8Rules), std::move(utf8), filters, utf8Name));
    if (fallbackRules) {
        const std::string name = fallback->Name();
        FPages.push_back(PageRules(std::move(*fallbackRules), std::move(fallback), filters, name));
    } else {
        // Compiled stays null, which PassMatching takes as the sign to pass such pages over,
        // giving Unusable as the reason.
        TPageRules page;
        page.Recorded.CodePage = fallback->Name();
        page.CodePage = std::move(fallback);
        page.Unusable = std::move(unusable);
        FPages.push_back(std::move(page));
    }
}

TBatchMatching::~TBatchMatching() = default;

const TPageRules& TBatchMatching::For(std::string_view text) const {
    // With a single entry every text goes to it, so FPages[1] is read only when the by-page
    // constructor made two entries.
    if (FPages.size() == 1 || IsValidUtf8(text)) {
        return FPages.front();
    }
    return FPages[1];
}
