#include "cli/CodePageRules.h"

#include <cerrno>

#include <iconv.h>

#include "cli/CliErrors.h"
#include "cli/ShellQuote.h"
#include "platform/CodePage.h"

namespace {

// Whether iconv converts name to UTF-32 and back; singleByte: whether every byte alone is a
// whole character or none, so that no character takes more than one byte.
bool KnownToIconv(const std::string& name, bool& singleByte) {
    const iconv_t encode = ::iconv_open(name.c_str(), "UTF-32LE");
    if (encode == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    ::iconv_close(encode);
    const iconv_t decode = ::iconv_open("UTF-32LE", name.c_str());
    if (decode == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    singleByte = true;
    for (int b = 0; b < 256 && singleByte; ++b) {
        char byte = static_cast<char>(b);
        char out[16];
        char* in = &byte;
        std::size_t inLeft = 1;
        char* dst = out;
        std::size_t dstLeft = sizeof out;
        ::iconv(decode, nullptr, nullptr, nullptr, nullptr);
        if (::iconv(decode, &in, &inLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) {
            // EILSEQ: a byte that is no character; EINVAL: one that begins a longer one.
            singleByte = errno != EINVAL;
        } else {
            singleByte = dstLeft == sizeof out - 4;
        }
    }
    ::iconv_close(decode);
    return true;
}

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
    bool singleByte = false;
    if (name.empty() || !KnownToIconv(name, singleByte)) {
        throw EUsage("unknown code page: " + ShellEscaped(name));
    }
    if (CodePageKindOf(name) == TCodePage::TKind::SingleByte && !singleByte) {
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
