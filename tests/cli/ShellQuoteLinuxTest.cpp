// Paths quoted as GNU ls quotes names on a terminal, and texts made safe to show.

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "cli/ShellQuote.h"

namespace {

// The character rules of a locale while it lives.
class TCharacterLocale {
public:
    explicit TCharacterLocale(const char* name) : FFormer(std::setlocale(LC_CTYPE, nullptr)) {
        FTaken = std::setlocale(LC_CTYPE, name) != nullptr;
    }
    ~TCharacterLocale() { std::setlocale(LC_CTYPE, FFormer.c_str()); }
    TCharacterLocale(const TCharacterLocale&) = delete;
    TCharacterLocale& operator=(const TCharacterLocale&) = delete;
    bool Taken() const { return FTaken; }

private:
    std::string FFormer;
    bool FTaken = false;
};

} // namespace

// What `LC_ALL=C.UTF-8 ls --quoting-style=shell-escape` prints for each name.
TEST(ShellQuoteLinux, QuotesAsLsDoesUnderUtf8) {
    const TCharacterLocale utf8("C.UTF-8");
    ASSERT_TRUE(utf8.Taken());
    const std::pair<std::string, std::string> cases[] = {
        {"plain.html", "plain.html"},
        {"site/a.html", "site/a.html"},
        {"a b.html", "'a b.html'"},
        {"it's", "\"it's\""},
        {"say \"hi\"", "'say \"hi\"'"},
        {"a$b", "'a$b'"},
        {"a=b", "'a=b'"},
        {"!bang", "'!bang'"},
        {"#tag", "'#tag'"},
        {"mid#tag", "mid#tag"},
        {"~home", "'~home'"},
        {"x~", "x~"},
        {"{", "'{'"},
        {"a{b}", "a{b}"},
        {"tab\tx", "'tab'$'\\t''x'"},
        {"nl\nx", "'nl'$'\\n''x'"},
        {"quote'and\nnl", "'quote'\\''and'$'\\n''nl'"},
        {"\x7f", "''$'\\177'"},
        {"\xE4\xB8\xAD\xE6\x96\x87.html", "\xE4\xB8\xAD\xE6\x96\x87.html"},
        {"\xD6\xD0.html", "''$'\\326\\320''.html'"},
        {"", "''"},
    };
    for (const auto& [name, shown] : cases) {
        EXPECT_EQ(ShellEscaped(name), shown) << name;
    }
}

// GB2312 bytes are characters where the locale's code page is GB2312.
TEST(ShellQuoteLinux, TakesTheLocalesCharacters) {
    const TCharacterLocale gb2312("zh_CN.GB2312");
    if (!gb2312.Taken()) {
        GTEST_SKIP() << "no zh_CN.GB2312 locale here";
    }
    EXPECT_EQ(ShellEscaped("\xD6\xD0.html"), "\xD6\xD0.html");
    // As ls shows it there: E4 B8 reads as one GB2312 character, AD as none.
    EXPECT_EQ(ShellEscaped("\xE4\xB8\xAD.html"), "'\xE4\xB8'$'\\255''.html'");
}

TEST(ShellQuoteLinux, TextsToShowKeepNothingThatActsOnATerminal) {
    const TCharacterLocale utf8("C.UTF-8");
    ASSERT_TRUE(utf8.Taken());
    const std::pair<std::string, std::string> cases[] = {
        {"a b 'c' \"d\"", "a b 'c' \"d\""}, {"line\nbreak", "line\\nbreak"},
        {"\033[31mred", "\\033[31mred"},    {"cr\r", "cr\\r"},
        {"\xE4\xB8\xAD", "\xE4\xB8\xAD"},   {"\xD6\xD0", "\\326\\320"},
    };
    for (const auto& [text, shown] : cases) {
        EXPECT_EQ(ShellEscapedText(text), shown) << text;
    }
}
