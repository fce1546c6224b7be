// The console the command line writes to: a pipe is no console; a console (Wine gives one to a
// program started in a Linux terminal) takes the virtual terminal mode for colours and UTF-16
// text, and sends Ctrl-C to the control handler. ctest runs the console cases a second time in
// a pseudo-terminal (cp*.win32_tests.console, ZR_TEST_CONSOLE=1), where they must not skip.
#include <gtest/gtest.h>

#include <cstdlib>

#include <windows.h>

#include "tests/win32/Win32TestSupport.h"

namespace {

HANDLE gControlEvent = nullptr;
DWORD gControlEventType = ~DWORD{0};

BOOL WINAPI OnControlEvent(DWORD type) {
    gControlEventType = type;
    ::SetEvent(gControlEvent);
    return TRUE;
}

THandle OpenConsoleOutput() {
    return THandle(::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                 nullptr));
}

} // namespace

#define SKIP_WITHOUT_CONSOLE(console)                                                              \
    if (!(console).Valid()) {                                                                      \
        ASSERT_EQ(std::getenv("ZR_TEST_CONSOLE"), nullptr) << "no console in a terminal";          \
        GTEST_SKIP() << "no console: cp*.win32_tests.console runs this in a terminal";             \
    }

TEST(Console, PipeIsNoConsole) {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    ASSERT_TRUE(::CreatePipe(&read, &write, nullptr, 0));
    const THandle readEnd(read);
    const THandle writeEnd(write);
    DWORD mode = 0;
    EXPECT_FALSE(::GetConsoleMode(write, &mode));
    EXPECT_EQ(::GetFileType(write), static_cast<DWORD>(FILE_TYPE_PIPE));
}

TEST(Console, TakesTheVirtualTerminalModeAndUtf16Text) {
    const THandle console = OpenConsoleOutput();
    SKIP_WITHOUT_CONSOLE(console);
    DWORD mode = 0;
    ASSERT_TRUE(::GetConsoleMode(console.Get(), &mode));
    EXPECT_EQ(::GetFileType(console.Get()), static_cast<DWORD>(FILE_TYPE_CHAR));
    ASSERT_TRUE(::SetConsoleMode(console.Get(), mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING));
    DWORD now = 0;
    ASSERT_TRUE(::GetConsoleMode(console.Get(), &now));
    EXPECT_NE(now & ENABLE_VIRTUAL_TERMINAL_PROCESSING, 0u);
    DWORD written = 0;
    EXPECT_TRUE(
        ::WriteConsoleW(console.Get(), L"中文 \x1b[1mbold\x1b[0m\r\n", 18, &written, nullptr));
    EXPECT_EQ(written, 18u);
    ::SetConsoleMode(console.Get(), mode);
}

TEST(Console, CtrlCReachesTheControlHandler) {
    const THandle console = OpenConsoleOutput();
    SKIP_WITHOUT_CONSOLE(console);
    gControlEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(::SetConsoleCtrlHandler(OnControlEvent, TRUE));
    ASSERT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    EXPECT_EQ(::WaitForSingleObject(gControlEvent, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(gControlEventType, static_cast<DWORD>(CTRL_C_EVENT));
    ::SetConsoleCtrlHandler(OnControlEvent, FALSE);
    ::CloseHandle(gControlEvent);
}

TEST(Console, CtrlBreakCannotBeGeneratedUnderWine) {
    const THandle console = OpenConsoleOutput();
    SKIP_WITHOUT_CONSOLE(console);
    if (!RunsUnderWine()) {
        GTEST_SKIP() << "records Wine's behaviour";
    }
    EXPECT_FALSE(::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0));
}
