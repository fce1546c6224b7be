/*
 * Checks and converts rule texts between code pages by a round trip through UTF-8. A text is of a
 * code page when decoding and re-encoding gives it back. A code page holds a text when encoding
 * and decoding gives back the same UTF-8. Converted is the core step: the rule and pair converters
 * refuse with EUsage where the target cannot hold a text, while PairsForPages records the reason
 * instead. FileTextInCodePage turns both faults into nothing and throws none. CodePageOption and
 * ByPageFallback read the --code-page option.
 */
#include "cli/CodePageRules.h"

#include "cli/CliErrors.h"
#include "cli/Messages.h"
#include "cli/ShellQuote.h"
#include "platform/CodePage.h"

namespace {

// text in to's encoding, nothing where to cannot hold it whole. Raises EUsage where text is
// not text of from.
std::optional<std::string> Converted(const std::string& text, const TCodePage& from,
                                     const TCodePage& to) {
    // An empty text passes with no round trip, so empty fields never fail a conversion.
    if (text.empty()) {
        return text;
    }
    const std::string utf8 = from.ToUtf8(text);
    // A text not of from loses bytes when decoded, and re-encoding shows the difference.
    if (from.FromUtf8(utf8) != text) {
        throw EUsage(Text("{1} is not text of the terminal's code page {2}",
                          {ShellEscaped(text), from.Name()}));
    }
    std::string converted = to.FromUtf8(utf8);
    if (to.ToUtf8(converted) != utf8) {
        return std::nullopt;
    }
    return converted;
}

std::string ConvertedOrRefused(const std::string& text, const TCodePage& from,
                               const TCodePage& to) {
    // Nothing from Converted only means that to cannot hold the text; a text not of from has
    // already thrown.
    std::optional<std::string> converted = Converted(text, from, to);
    if (!converted) {
        throw EUsage(Text("the code page {1} cannot hold every character of {2}",
                          {to.Name(), ShellEscaped(text)}));
    }
    return std::move(*converted);
}

} // namespace

std::shared_ptr<const TCodePage> CodePageOption(const std::string& name) {
    const TCodePageSupport support = CodePageSupport(name);
    // Unknown and unsupported code pages are told apart, so the message says which fault applies.
    if (support == TCodePageSupport::Unknown) {
        throw EUsage(Text("unknown code page: {1}", {ShellEscaped(name)}));
    }
    if (support == TCodePageSupport::NotSupported) {
        throw EUsage(Text("code page {1} is not supported: of the code pages with characters of "
                          "several bytes only UTF-8 and GB2312, GBK, GB18030 (CP936) are",
                          {ShellEscaped(name)}));
    }
    return TCodePage::Named(name);
}

std::optional<std::string> ByPageFallback(const std::string& option) {
    if (option == "auto") {
        return "GB18030";
    }
    // "auto:GBK" gives "GBK": the five characters of "auto:" are cut.
    if (option.starts_with("auto:")) {
        return option.substr(5);
    }
    return std::nullopt;
}

TBatchRules RulesInCodePage(const TBatchRules& rules, const TCodePage& from, const TCodePage& to) {
    TBatchRules converted = rules;
    for (std::size_t i = 0; i < rules.Pairs.size(); ++i) {
        converted.Pairs[i] = {ConvertedOrRefused(rules.Pairs[i].Search, from, to),
                              ConvertedOrRefused(rules.Pairs[i].Replacement, from, to)};
    }
    for (std::size_t i = 0; i < rules.Filters.size(); ++i) {
        converted.Filters[i] = ConvertedOrRefused(rules.Filters[i], from, to);
    }
    return converted;
}

std::vector<TReplacePair> PairsInCodePage(const std::vector<TReplacePair>& pairs,
                                          const TCodePage& from, const TCodePage& to) {
    std::vector<TReplacePair> converted;
    for (const TReplacePair& pair : pairs) {
        converted.push_back({ConvertedOrRefused(pair.Search, from, to),
                             ConvertedOrRefused(pair.Replacement, from, to)});
    }
    return converted;
}

std::optional<std::vector<TReplacePair>> PairsForPages(const std::vector<TReplacePair>& pairs,
                                                       const TCodePage& from, const TCodePage& to,
                                                       std::string& unusable) {
    std::vector<TReplacePair> converted;
    for (const TReplacePair& pair : pairs) {
        std::optional<std::string> search = Converted(pair.Search, from, to);
        std::optional<std::string> replacement = Converted(pair.Replacement, from, to);
        // The first pair that does not fit ends the conversion. unusable names its search text, or
        // its replacement when only that failed.
        if (!search || !replacement) {
            unusable = Text("read as {1}, which cannot hold every character of {2}",
                            {to.Name(), ShellEscaped(search ? pair.Replacement : pair.Search)});
            return std::nullopt;
        }
        converted.push_back({std::move(*search), std::move(*replacement)});
    }
    return converted;
}

// Unlike Converted, this throws nothing, so the caller words the refusal and names the file at
// fault.
std::optional<std::string> FileTextInCodePage(const std::string& text, const TCodePage& from,
                                              const TCodePage& to) {
    const std::string utf8 = from.ToUtf8(text);
    if (from.FromUtf8(utf8) != text) {
        return std::nullopt;
    }
    std::string converted = to.FromUtf8(utf8);
    if (to.ToUtf8(converted) != utf8) {
        return std::nullopt;
    }
    return converted;
}
