// The progress line: drawn over itself, never wrapping, never left inside another line.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "cli/ProgressLine.h"
#include "tests/cli/StreamCapture.h"

TEST(ProgressLineLinux, StaysWithinOneLineOfTheTerminal) {
    const std::string former = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    struct TCase {
        std::string Text;
        std::string Drawn;
    };
    const std::string chinese = "\xE4\xB8\xAD"; // two columns wide
    std::string wideText;
    std::string wideDrawn;
    for (int i = 0; i < 50; ++i) {
        wideText += chinese;
        wideDrawn += i < 39 ? chinese : "";
    }
    const TCase cases[] = {
        {std::string(100, 'x'), std::string(79, 'x')},
        {wideText, wideDrawn}, // 39 characters take 78 columns; a 40th would reach the last
        {"a b", "'a b'"},      // quoted as the listing quotes it
        {"new\nline", "'new'$'\\n''line'"},
    };
    for (const TCase& c : cases) {
        TCapture terminal;
        TProgressLine line(terminal.File());
        line.Show(c.Text);
        EXPECT_EQ(terminal.Written(), kErase + c.Drawn);
    }
    std::setlocale(LC_CTYPE, former.c_str());
}
