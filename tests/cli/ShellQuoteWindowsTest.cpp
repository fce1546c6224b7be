// Paths shown on Windows: UTF-8, whose characters are printable as they stand; "\" separates
// names and needs no quotes; what a shell would take for something else is quoted as on Linux.
#include <gtest/gtest.h>

#include <string>

#include "cli/ShellQuote.h"

TEST(ShellQuoteWindows, PathsAreShownAsTheyAreUnlessSomethingNeedsQuotes) {
    const struct {
        std::string Path;
        std::string Shown;
    } cases[] = {
        {"C:\\site\\a.html", "C:\\site\\a.html"},
        {"C:\\中文\\页.html", "C:\\中文\\页.html"},
        {"\\\\server\\share\\a.html", "\\\\server\\share\\a.html"},
        {"C:\\site\\a b.html", "'C:\\site\\a b.html'"},
        {"C:\\site\\it's.html", "\"C:\\site\\it's.html\""},
        {"C:\\a$b.html", "'C:\\a$b.html'"},
        // Bytes that are no character of UTF-8 (a name with a lone surrogate, as Windows allows,
        // is kept in the program as three such bytes): escaped, so that the line stays one.
        {"C:\\a\xED\xA0\x80.html", "'C:\\a'$'\\355\\240\\200''.html'"},
        {"C:\\a\xFF.html", "'C:\\a'$'\\377''.html'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShellEscaped(c.Path), c.Shown) << c.Path;
    }
    EXPECT_EQ(ShellEscapedText("C:\\中文\\a b\x1b[1m"), "C:\\中文\\a b\\033[1m");
}
