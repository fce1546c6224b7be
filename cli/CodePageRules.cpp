#include "cli/CodePageRules.h"

#include "cli/CliErrors.h"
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

TBatchRules RulesInCodePage(const TBatchRules& rules, const TCodePage& from, const TCodePage& to) {
    TBatchRules converted;
    for (std::size_t i = 0; i < rules.Pairs.size(); ++i) {
        converted.Pairs[i] = {Converted(rules.Pairs[i].Search, from, to),
                              Converted(rules.Pairs[i].Replacement, from, to)};
    }
    for (std::size_t i = 0; i < rules.Filters.size(); ++i) {
        converted.Filters[i] = Converted(rules.Filters[i], from, to);
    }
    return converted;
}
