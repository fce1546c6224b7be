// The progress line: drawn over itself, never wrapping, never left inside another line.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/ProgressLine.h"

namespace {

// A stream that is no terminal (80 columns then), and what was written to it.
class TCapture {
public:
    TCapture() : FFile(std::tmpfile()) {}
    ~TCapture() { std::fclose(FFile); }
    TCapture(const TCapture&) = delete;
    TCapture& operator=(const TCapture&) = delete;

    std::FILE* File() const { return FFile; }
    std::string Written() const {
        std::fflush(FFile);
        std::string bytes;
        std::rewind(FFile);
        for (int c = std::fgetc(FFile); c != EOF; c = std::fgetc(FFile)) {
            bytes += static_cast<char>(c);
        }
        return bytes;
    }

private:
    std::FILE* FFile;
};

const std::string kErase = "\r\033[K";

} // namespace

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
