#include "cli/CliRules.h"

#include <algorithm>
#include <cstdlib>

#include "batch/BatchMatching.h"
#include "cli/CliErrors.h"
#include "cli/CodePageRules.h"
#include "cli/InputFiles.h"
#include "cli/ShellQuote.h"
#include "platform/CodePage.h"
#include "platform/PathText.h"
#include "platform/ProfileService.h"
#include "rules/RuleLayout.h"
#include "settings/Settings.h"
#include "text/RuleErrors.h"

namespace {

// The first pairs, as many as the window's fields hold.
TReplacePairs WindowPairs(const std::vector<TReplacePair>& pairs) {
    TReplacePairs fields;
    std::copy_n(pairs.begin(), std::min(pairs.size(), fields.size()), fields.begin());
    return fields;
}

bool NeedsMatchingModes(const TCommandLine& line, const std::vector<TReplacePair>& pairs) {
    const TMatchOptions& options = line.Options;
    return options.Regex || options.WholeWord || options.IgnoreCase || options.KeepLineEnds ||
           pairs.size() > kPairCount ||
           std::any_of(pairs.begin(), pairs.end(),
                       [](const TReplacePair& pair) {
                           return pair.Search.find_first_of("\r\n") != std::string::npos;
                       }) ||
           ByPageFallback(line.CodePage).has_value();
}

// filters converted from the code page from into to. Raises EUsage as RulesInCodePage does.
TFileFilters FiltersInCodePage(const TFileFilters& filters, const TCodePage& from,
                               const TCodePage& to) {
    TBatchRules rules;
    rules.Filters = filters;
    return RulesInCodePage(rules, from, to).Filters;
}

TFileFilters GivenFilters(const std::vector<std::string>& given) {
    TFileFilters filters;
    std::copy(given.begin(), given.end(), filters.begin());
    return filters;
}

} // namespace

TRuleFieldTexts SavedRules(const std::string& iniFileName) {
    TRuleFieldTexts rules;
    ReadSettings(iniFileName, rules);
    return rules;
}

std::vector<TReplacePair> GivenPairs(const std::vector<TCommandLine::TPairSource>& sources,
                                     TInputFiles& input) {
    using TKind = TCommandLine::TPairSource::TKind;
    std::vector<TReplacePair> pairs;
    for (const TCommandLine::TPairSource& source : sources) {
        switch (source.Kind) {
        case TKind::Texts:
            pairs.push_back({source.First, source.Second});
            break;
        case TKind::Files:
            pairs.push_back(input.PairOfFiles(source.First, source.Second));
            break;
        case TKind::List:
            for (TReplacePair& pair : input.PairList(source.First)) {
                pairs.push_back(std::move(pair));
            }
            break;
        }
    }
    return pairs;
}

TSavedRulesTaken SavedRulesTaken(const TCommandLine& line, bool pairsGiven) {
    return {!pairsGiven, line.Filters.empty() && !line.Directories.empty()};
}

namespace {

// What a pair that cannot be used is told as, with the text at fault (as typed).
std::string RuleErrorText(const ERuleError& failure, const std::vector<TReplacePair>& pairs,
                          const std::vector<std::size_t>& numbers) {
    const std::size_t k = failure.Pair();
    const std::string number = std::to_string(k < numbers.size() ? numbers[k] : k + 1);
    const std::string text =
        k < pairs.size()
            ? ShellEscaped(failure.InReplacement() ? pairs[k].Replacement : pairs[k].Search)
            : std::string();
    const std::size_t at = failure.Position();
    std::string reason = failure.Reason();
    if (reason.ends_with('.')) {
        reason.pop_back(); // the library's sentences end in one; the message goes on
    }
    if (failure.InReplacement()) {
        if (at == ERuleError::npos) {
            return "the replacement of pair " + number + " cannot be used: " + reason + ": " + text;
        }
        return "the replacement of pair " + number + " cannot be used: " + reason +
               " (at character " + std::to_string(at + 1) + "): " + text;
    }
    if (at == ERuleError::npos) {
        return "the search text of pair " + number + " cannot be used: " + reason + ": " + text;
    }
    if (failure.Length() != ERuleError::npos && at >= failure.Length()) {
        return "the search text of pair " + number + " cannot be used: " + reason +
               " (at its end): " + text;
    }
    return "the search text of pair " + number + " cannot be used: " + reason + " (at character " +
           std::to_string(at + 1) + "): " + text;
}

} // namespace

TRunRules RulesOfRun(const TCommandLine& line, std::vector<TReplacePair> pairs,
                     const TRuleFields& saved, const TSavedRulesTaken& taken,
                     const TCodePage& terminal, const TCodePage& locale) {
    if (taken.Pairs) {
        pairs.clear();
        for (const TPairFields& fields : kPairFields) {
            pairs.push_back({saved.GetText(fields.Search), saved.GetText(fields.Replacement)});
        }
    }
    TFileFilters filters = GivenFilters(line.Filters);
    if (taken.Filters) {
        for (std::size_t i = 0; i < filters.size(); ++i) {
            filters[i] = saved.GetText(kFilterFields[i]);
        }
    }
    // Each pair's number as the user counts them, for its errors.
    std::vector<std::size_t> numbers(pairs.size());
    for (std::size_t k = 0; k < numbers.size(); ++k) {
        numbers[k] = k + 1;
    }
    const bool matching = NeedsMatchingModes(line, pairs);
    if (matching && taken.Pairs) {
        // The saved pairs without a search text never match; the matching modes take only
        // those that can (a regular expression would refuse an empty one).
        for (std::size_t k = pairs.size(); k-- > 0;) {
            if (pairs[k].Search.empty()) {
                pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(k));
                numbers.erase(numbers.begin() + static_cast<std::ptrdiff_t>(k));
            }
        }
    }
    const std::vector<TReplacePair> typed = pairs;
    const TFileFilters namedFilters = GivenFilters(line.Filters);
    // The texts given are in the terminal's code page, the saved ones in the locale's (the
    // window's); on Windows the two differ (UTF-8 and ANSI).
    const TCodePage& pairsIn = taken.Pairs ? locale : terminal;
    const TCodePage& filtersIn = taken.Filters ? locale : terminal;
    const std::optional<std::string> fallback = ByPageFallback(line.CodePage);
    TRunRules run;
    try {
        if (fallback) {
            const std::shared_ptr<const TCodePage> fallbackPage = CodePageOption(*fallback);
            const std::shared_ptr<const TCodePage> utf8 = TCodePage::Named("UTF-8");
            const std::vector<TReplacePair> utf8Pairs = PairsInCodePage(pairs, pairsIn, *utf8);
            std::string unusable;
            std::optional<TMatchRules> fallbackRules;
            if (std::optional<std::vector<TReplacePair>> converted =
                    PairsForPages(pairs, pairsIn, *fallbackPage, unusable)) {
                fallbackRules = TMatchRules{std::move(*converted), line.Options};
            }
            // Paths are bytes: the filters stay as typed, the saved ones brought into the
            // terminal's code page, which is the batch's.
            if (filtersIn.Name() != terminal.Name()) {
                filters = FiltersInCodePage(filters, filtersIn, terminal);
            }
            const auto byPage = [&](const TFileFilters& recorded) {
                return std::make_shared<const TBatchMatching>(TMatchRules{utf8Pairs, line.Options},
                                                              fallbackPage, fallbackRules, unusable,
                                                              recorded);
            };
            run.Walked.Pairs = WindowPairs(utf8Pairs);
            run.Walked.Filters = filters;
            run.Walked.Matching = byPage(filters);
            run.Named = run.Walked;
            if (namedFilters != filters) {
                run.Named.Filters = namedFilters;
                run.Named.Matching = byPage(namedFilters);
            }
            run.CodePage = TCodePage::Named(terminal.Name());
        } else {
            TFileFilters named = namedFilters;
            run.CodePage = line.CodePage.empty() ? TCodePage::Named(locale.Name())
                                                 : CodePageOption(line.CodePage);
            // Each kind of text goes into the pages' code page where one is named (which
            // checks it) or where its own is another; pairs first, so that a text that will
            // not convert is the first one named.
            const auto convert = [&](const TCodePage& from) {
                return !line.CodePage.empty() || from.Name() != run.CodePage->Name();
            };
            if (convert(pairsIn)) {
                pairs = PairsInCodePage(pairs, pairsIn, *run.CodePage);
            }
            if (convert(filtersIn)) {
                filters = FiltersInCodePage(filters, filtersIn, *run.CodePage);
            }
            if (convert(terminal)) {
                named = FiltersInCodePage(named, terminal, *run.CodePage);
            }
            const auto onePage = [&](const TFileFilters& recorded) {
                return std::make_shared<const TBatchMatching>(TMatchRules{pairs, line.Options},
                                                              run.CodePage, recorded);
            };
            run.Walked.Pairs = WindowPairs(pairs);
            run.Walked.Filters = filters;
            run.Walked.Matching = matching ? onePage(filters) : nullptr;
            run.Named = run.Walked;
            if (named != filters) {
                run.Named.Filters = named;
                run.Named.Matching = matching ? onePage(named) : nullptr;
            }
        }
    } catch (const ERuleError& failure) {
        throw EUsage(RuleErrorText(failure, typed, numbers));
    }
    // A file named is filtered only by the filters given.
    run.Named.Unfiltered = line.Filters.empty();
    return run;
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
