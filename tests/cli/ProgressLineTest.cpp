// The progress line: drawn over itself, never wrapping, never left inside another line.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/ProgressLine.h"
#include "tests/cli/StreamCapture.h"

TEST(ProgressLine, IsErasedAroundEveryOtherLineAndAtTheEnd) {
    TCapture terminal;
    TProgressLine line(terminal.File());
    line.Show("site/a.html");
    line.Hide();
    std::fputs("site/a.html\n", terminal.File());
    line.Restore();
    line.End();
    line.Restore(); // nothing to draw once ended
    EXPECT_EQ(terminal.Written(),
              kErase + "site/a.html" + kErase + "site/a.html\n" + kErase + "site/a.html" + kErase);
}
