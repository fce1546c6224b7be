/*
 * Builds the rules a run uses from what the command line gives and what the window saved.
 * GivenPairs reads the pair sources into terminal text, and SavedRulesTaken decides which saved
 * rules fill the gaps. RulesOfRun then merges them, converts every text into the run's code page
 * and compiles the matching where it is needed. It produces two rule sets, one for directory walks
 * and one for files named, which share their pairs and may differ in filters. Conversion and
 * compilation errors become EUsage messages that number the pair as the user counts it and quote
 * the text as typed.
 */
#include "cli/CliRules.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "batch/BatchMatching.h"
#include "cli/CliErrors.h"
#include "cli/CodePageRules.h"
#include "cli/InputFiles.h"
#include "cli/Messages.h"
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
    // Pairs beyond the fields' count are dropped, and fewer pairs leave the remaining fields as
    // constructed. Only the compiled matching sees every pair.
    TReplacePairs fields;
    std::copy_n(pairs.begin(), std::min(pairs.size(), fields.size()), fields.begin());
    return fields;
}

// The matching is compiled only when this is true: any matching option, more pairs than
// kPairCount, a search text holding a carriage return or line feed, or a code page chosen page by
// page. Otherwise the rules carry no compiled matching.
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

// The fields after those given stay empty.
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
                                     TInputFiles& input, const TCodePage& filePage,
                                     const TCodePage& terminal) {
    using TKind = TCommandLine::TPairSource::TKind;
    // Conversion is skipped when both code pages have the same name, so file texts then pass
    // unchanged and unchecked.
    const bool convert = filePage.Name() != terminal.Name();
    // A text of a file in the terminal's code page; what names the file in a refusal.
    const auto fromFile = [&](std::string text, const std::string& what) {
        if (!convert) {
            return text;
        }
        // A file text that is not of filePage, or that the terminal's code page cannot hold whole,
        // is refused with the file named.
        std::optional<std::string> converted = FileTextInCodePage(text, filePage, terminal);
        if (!converted) {
            throw EUsage(what + " is not text of the code page " + filePage.Name());
        }
        return std::move(*converted);
    };
    std::vector<TReplacePair> pairs;
    for (const TCommandLine::TPairSource& source : sources) {
        switch (source.Kind) {
        // Texts given as arguments are already the terminal's and are taken as typed.
        case TKind::Texts:
            pairs.push_back({source.First, source.Second});
            break;
        case TKind::Files: {
            // Each of the two files gives one side of a single pair. Each side is converted on its
            // own, so the refusal names the file at fault.
            TReplacePair pair = input.PairOfFiles(source.First, source.Second);
            pairs.push_back(
                {fromFile(std::move(pair.Search), "the pair file " + ShellEscaped(source.First)),
                 fromFile(std::move(pair.Replacement),
                          "the pair file " + ShellEscaped(source.Second))});
            break;
        }
        case TKind::List:
            // A list gives any number of pairs, and each is converted as read. A refusal names the
            // list, with "(standard input)" for "-".
            for (TReplacePair& pair : input.PairList(source.First)) {
                const std::string what =
                    "the pair list " + (source.First == "-" ? std::string("(standard input)")
                                                            : ShellEscaped(source.First));
                pairs.push_back({fromFile(std::move(pair.Search), what),
                                 fromFile(std::move(pair.Replacement), what)});
            }
            break;
        }
    }
    return pairs;
}

TSavedRulesTaken SavedRulesTaken(const TCommandLine& line, bool pairsGiven) {
    // Filters are taken only when none are given and at least one directory is walked, so a run
    // naming only files never reads the saved filters.
    return {!pairsGiven, line.Filters.empty() && !line.Directories.empty()};
}

namespace {

// What a pair that cannot be used is told as, with the text at fault (as typed).
std::string RuleErrorText(const ERuleError& failure, const std::vector<TReplacePair>& pairs,
                          const std::vector<std::size_t>& numbers) {
    // The index is mapped back through numbers, so a pair keeps its field number after empty saved
    // pairs are dropped. If saved pair 1 was dropped, index 0 is shown as 2. An index out of range
    // falls back to index plus one and quotes no text.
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
    std::string where;
    // No position gives no place. A search position at or past the text's length is its end: with
    // length 3, position 3 reads "at its end". Otherwise the position counts from 1, so position 0
    // is character 1.
    if (at == ERuleError::npos) {
        where = "";
    } else if (!failure.InReplacement() && failure.Length() != ERuleError::npos &&
               at >= failure.Length()) {
        where = Text(" (at its end)");
    } else {
        where = Text(" (at character {1})", {std::to_string(at + 1)});
    }
    return failure.InReplacement() ? Text("the replacement of pair {1} cannot be used: {2}{3}: {4}",
                                          {number, reason, where, text})
                                   : Text("the search text of pair {1} cannot be used: {2}{3}: {4}",
                                          {number, reason, where, text});
}

} // namespace

TRunRules RulesOfRun(const TCommandLine& line, std::vector<TReplacePair> pairs,
                     const TRuleFields& saved, const TSavedRulesTaken& taken,
                     const TCodePage& terminal, const TCodePage& locale) {
    // Saved pairs replace any given ones, one per pair field of the window, empty ones included.
    if (taken.Pairs) {
        pairs.clear();
        for (const TPairFields& fields : kPairFields) {
            pairs.push_back({saved.GetText(fields.Search), saved.GetText(fields.Replacement)});
        }
    }
    TFileFilters filters = GivenFilters(line.Filters);
    // Saved filters fill every filter field, replacing the empty given ones.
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
    // Kept in the code page typed, so a refusal quotes the text before any conversion.
    const std::vector<TReplacePair> typed = pairs;
    // Files named are filtered only by the given filters, never by the saved ones.
    const TFileFilters namedFilters = GivenFilters(line.Filters);
    const std::optional<std::string> fallback = ByPageFallback(line.CodePage);
    // The code pages the texts are in: the saved ones in the locale's, the given ones in the
    // terminal's (the same but on Windows, where the terminal's is UTF-8).
    const TCodePage& pairsPage = taken.Pairs ? locale : terminal;
    const TCodePage& filtersPage = taken.Filters ? locale : terminal;
    // Wraps the filters in rules whose pairs are empty; empty texts convert to themselves, so only
    // the filters change.
    const auto filtersIn = [](const TFileFilters& texts, const TCodePage& from,
                              const TCodePage& to) {
        TBatchRules converted;
        converted.Filters = texts;
        return RulesInCodePage(converted, from, to).Filters;
    };
    TRunRules run;
    try {
        // Page by page, the main matching works on UTF-8 pairs, and the fallback page's pairs are
        // compiled only when every pair fits into it. Otherwise unusable holds the reason reported
        // for each page passed over.
        if (fallback) {
            const std::shared_ptr<const TCodePage> fallbackPage = CodePageOption(*fallback);
            const std::shared_ptr<const TCodePage> utf8 = TCodePage::Named("UTF-8");
            // A pair that cannot be held in UTF-8 is refused here, before the fallback is tried.
            const std::vector<TReplacePair> utf8Pairs = PairsInCodePage(pairs, pairsPage, *utf8);
            std::string unusable;
            std::optional<TMatchRules> fallbackRules;
            if (std::optional<std::vector<TReplacePair>> converted =
                    PairsForPages(pairs, pairsPage, *fallbackPage, unusable)) {
                fallbackRules = TMatchRules{std::move(*converted), line.Options};
            }
            // Paths are not pages: the filters stay as typed, the saved ones in the
            // terminal's code page too.
            if (filtersPage.Name() != terminal.Name()) {
                filters = filtersIn(filters, filtersPage, terminal);
            }
            // One matching per set of filters; the pairs and the fallback are the same in both.
            const auto byPage = [&](const TFileFilters& recorded) {
                return std::make_shared<const TBatchMatching>(TMatchRules{utf8Pairs, line.Options},
                                                              fallbackPage, fallbackRules, unusable,
                                                              recorded);
            };
            run.Walked.Pairs = WindowPairs(utf8Pairs);
            run.Walked.Filters = filters;
            run.Walked.Matching = byPage(filters);
            run.Named = run.Walked;
            // A second matching is built only when the named files' filters differ from the walked
            // ones, as when saved filters were taken for the walks.
            if (namedFilters != filters) {
                run.Named.Filters = namedFilters;
                run.Named.Matching = byPage(namedFilters);
            }
            // With the choice page by page, the run's code page is the terminal's, looked up again
            // by its name.
            run.CodePage = TCodePage::Named(terminal.Name());
        } else {
            TFileFilters named = namedFilters;
            const bool namedPage = !line.CodePage.empty();
            run.CodePage =
                namedPage ? CodePageOption(line.CodePage) : TCodePage::Named(locale.Name());
            // Pairs first, then filters, as a refusal names the first text at fault.
            if (namedPage || pairsPage.Name() != run.CodePage->Name()) {
                pairs = PairsInCodePage(pairs, pairsPage, *run.CodePage);
            }
            if (namedPage || filtersPage.Name() != run.CodePage->Name()) {
                filters = filtersIn(filters, filtersPage, *run.CodePage);
            }
            if (namedPage || terminal.Name() != run.CodePage->Name()) {
                // The named files' filters are always typed, so they come from the terminal's code
                // page.
                named = filtersIn(named, terminal, *run.CodePage);
            }
            const auto onePage = [&](const TFileFilters& recorded) {
                return std::make_shared<const TBatchMatching>(TMatchRules{pairs, line.Options},
                                                              run.CodePage, recorded);
            };
            run.Walked.Pairs = WindowPairs(pairs);
            run.Walked.Filters = filters;
            // Without the matching modes, the walked and named rules carry no compiled matching.
            run.Walked.Matching = matching ? onePage(filters) : nullptr;
            run.Named = run.Walked;
            if (named != filters) {
                run.Named.Filters = named;
                run.Named.Matching = matching ? onePage(named) : nullptr;
            }
        }
    } catch (const ERuleError& failure) {
        // Any rule error from either branch becomes a usage error that quotes the typed text and
        // the user's pair number.
        throw EUsage(RuleErrorText(failure, typed, numbers));
    }
    // A file named is filtered only by the filters given.
    run.Named.Unfiltered = line.Filters.empty();
    return run;
}

// HOME is used only when it is absolute, and its directory prefix must start the path: with HOME
// /home/u, the path /home/u/x is shown as ~/x. A HOME of / gives the prefix / and is never
// shortened. Otherwise the whole path is quoted.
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
