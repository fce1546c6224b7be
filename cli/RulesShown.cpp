/*
 * Rebuilds, as command-line words for --history, the rules a journalled batch ran with. These are
 * the option flags, --code-page when needed, each -p pair and each distinct -f filter. TShown
 * collects the words, escaping each one and re-encoding rule texts from the code page they were
 * kept in to the terminal's.
 */
#include "cli/RulesShown.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "cli/CodePageRules.h"
#include "cli/ShellQuote.h"
#include "platform/CodePage.h"
#include "rules/RuleLayout.h"

namespace {

class TShown {
public:
    TShown(const std::string& keptIn, const TCodePage& terminal) : FTerminal(terminal) {
        // Texts are converted only when their code page differs from the terminal's by name and is
        // supported; otherwise their bytes are shown unchanged.
        if (keptIn != terminal.Name() && CodePageSupport(keptIn) == TCodePageSupport::Supported) {
            FKeptIn = TCodePage::Named(keptIn);
        }
    }

    void Word(const std::string& word) { FText += (FText.empty() ? "" : " ") + word; }
    void Text(const std::string& text) {
        Word(ShellEscaped(FKeptIn ? FTerminal.FromUtf8(FKeptIn->ToUtf8(text)) : text));
    }
    const std::string& Words() const { return FText; }

private:
    const TCodePage& FTerminal;
    std::shared_ptr<const TCodePage> FKeptIn;
    std::string FText;
};

} // namespace

std::string RulesShown(const TBatchIndex& index, const TCodePage& terminal,
                       const TCodePage& locale) {
    const TRecordedRules& rules = index.Rules;
    const bool byPage = ByPageFallback(index.CodePage).has_value();
    // The rules' own code page is preferred; when it is empty, the batch's code page is used.
    TShown shown(rules.CodePage.empty() ? index.CodePage : rules.CodePage, terminal);
    if (rules.Matching) {
        const TMatchOptions& options = rules.Matching->Options;
        for (const auto& [on, option] : {std::pair{options.Regex, "-E"},
                                         {options.WholeWord, "-w"},
                                         {options.IgnoreCase, "-i"},
                                         {options.KeepLineEnds, "--keep-line-ends"}}) {
            if (on) {
                shown.Word(option);
            }
        }
    }
    // --code-page is shown when the batch used a by-page fallback or a code page other than the
    // locale's.
    if (byPage || index.CodePage != locale.Name()) {
        shown.Word("--code-page");
        shown.Word(ShellEscaped(index.CodePage));
    }
    const auto pair = [&](const std::string& search, const std::string& replacement) {
        shown.Word("-p");
        shown.Text(search);
        shown.Text(replacement);
    };
    if (rules.Matching) {
        for (const TReplacePair& given : rules.Matching->Pairs) {
            pair(given.Search, given.Replacement);
        }
    } else {
        // Without matching rules, the pairs come from the fixed rule fields, and a pair with both
        // sides empty is left out.
        for (const TPairFields& fields : kPairFields) {
            const std::string& search = rules.Fields[RuleFieldIndex(fields.Search)];
            const std::string& replacement = rules.Fields[RuleFieldIndex(fields.Replacement)];
            if (!search.empty() || !replacement.empty()) {
                pair(search, replacement);
            }
        }
    }
    std::vector<std::string> filters; // each once: the same filter twice takes no more files
    // For example, two filter fields holding the same pattern give a single -f.
    for (const int field : kFilterFields) {
        const std::string& filter = rules.Fields[RuleFieldIndex(field)];
        if (!filter.empty() && std::find(filters.begin(), filters.end(), filter) == filters.end()) {
            filters.push_back(filter);
            shown.Word("-f");
            shown.Text(filter);
        }
    }
    return shown.Words();
}
