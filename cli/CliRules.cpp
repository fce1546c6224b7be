#include "cli/CliRules.h"

#include <cstdlib>

#include "cli/ShellQuote.h"
#include "platform/PathText.h"
#include "platform/ProfileService.h"
#include "rules/RuleLayout.h"
#include "settings/Settings.h"

TRuleFieldTexts SavedRules(const std::string& iniFileName) {
    TRuleFieldTexts rules;
    ReadSettings(iniFileName, rules);
    return rules;
}

TReplacePairs PairsOrSaved(const std::vector<std::pair<std::string, std::string>>& given,
                           const TRuleFields& saved) {
    TReplacePairs pairs;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (given.empty()) {
            pairs[i] = {saved.GetText(kPairFields[i].Search),
                        saved.GetText(kPairFields[i].Replacement)};
        } else if (i < given.size()) {
            pairs[i] = {given[i].first, given[i].second};
        }
    }
    return pairs;
}

TFileFilters FiltersOrSaved(const std::vector<std::string>& given, const TRuleFields& saved) {
    TFileFilters filters;
    for (std::size_t i = 0; i < filters.size(); ++i) {
        if (given.empty()) {
            filters[i] = saved.GetText(kFilterFields[i]);
        } else if (i < given.size()) {
            filters[i] = given[i];
        }
    }
    return filters;
}

bool TakesSavedRules(const std::vector<std::pair<std::string, std::string>>& givenPairs,
                     const std::vector<std::string>& givenFilters) {
    return givenPairs.empty() || givenFilters.empty();
}

TBatchRules RulesOfRun(const std::vector<std::pair<std::string, std::string>>& givenPairs,
                       const std::vector<std::string>& givenFilters) {
    const TRuleFieldTexts saved = TakesSavedRules(givenPairs, givenFilters)
                                      ? SavedRules(kWindowIniFileName)
                                      : TRuleFieldTexts();
    return {PairsOrSaved(givenPairs, saved), FiltersOrSaved(givenFilters, saved)};
}

std::string SavedRulesFileShown() {
    const std::string path = ProfilePathOf(kWindowIniFileName);
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        const std::string prefix = DirectoryPrefix(WithoutTrailingSlashes(home));
        if (prefix != "/" && path.starts_with(prefix)) {
            return "~/" + ShellEscaped(path.substr(prefix.size()));
        }
    }
    return ShellEscaped(path);
}
