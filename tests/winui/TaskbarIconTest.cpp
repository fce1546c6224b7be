#include "winui/TaskbarIcon.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

// The ANSI code page the test runs in (Wine takes it from the locale).
std::string CodePage() {
    const char* codePage = std::getenv("ZR_TEST_CODE_PAGE");
    return codePage != nullptr ? codePage : "";
}

} // namespace

// The notification area keeps at most 63 bytes of a hint, counted in the ANSI code page, and a
// character is never cut in two.
TEST(TrayHintText, TheProductTitleFitsWhole) {
    const std::wstring title = L"『Zeroraz网页批量修改器』V2.0";
    EXPECT_EQ(TrayHintText(title), title);
}

TEST(TrayHintText, ALongerHintKeepsItsFirst63BytesAndNoHalfCharacter) {
    const std::wstring chinese(40, L'网');
    const std::wstring oddStart = L"a" + chinese;
    if (CodePage() == "936") {
        // Two bytes a character: 31 of them (62 bytes), and after one byte 31 more (63).
        EXPECT_EQ(TrayHintText(chinese), chinese.substr(0, 31));
        EXPECT_EQ(TrayHintText(oddStart), oddStart.substr(0, 32));
    } else {
        // Where the code page has no Chinese, each becomes one "?": all 40 fit, and 41.
        EXPECT_EQ(TrayHintText(chinese), chinese);
        EXPECT_EQ(TrayHintText(oddStart), oddStart);
    }
    const std::wstring latin(70, L'x');
    EXPECT_EQ(TrayHintText(latin), latin.substr(0, 63));
    EXPECT_EQ(TrayHintText(latin, 10), latin.substr(0, 10));
}
