// zeroraz-cli.exe as its users on Windows run it: started with CreateProcessW, its arguments in
// UTF-16 whatever the code page; paths are listed as UTF-8 bytes to a pipe, "\" unquoted; rule
// texts go into the ANSI code page, and one that does not fit is bad usage; a page another
// program writes ends the batch; --undo gives the tree back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

#include "platform/UserLanguage.h"
#include "tests/common/EnvironmentValue.h"
#include "tests/common/TempDir.h"

namespace {

struct TRun {
    DWORD Status = 0;
    std::string Out;
    std::string Err;
};

std::wstring Wide(const std::string& utf8) {
    return FsPath(utf8).wstring();
}

// The program of this build, as Windows names it (Wine shows Linux's "/" as Z:).
std::wstring Program() {
    std::string path = ZERORAZ_CLI;
    if (path.starts_with('/')) {
        path = "Z:" + SystemNames(path);
        for (char& c : path) {
            c = c == '/' ? '\\' : c;
        }
    }
    return Wide(path);
}

// A command line that hands each argument to wmain as it is.
std::wstring CommandLine(const std::vector<std::wstring>& arguments) {
    std::wstring line;
    for (const std::wstring& argument : arguments) {
        line += line.empty() ? L"\"" : L" \"";
        std::size_t backslashes = 0;
        for (const wchar_t c : argument) {
            if (c == L'\\') {
                ++backslashes;
                continue;
            }
            line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
            backslashes = 0;
            line += c;
        }
        line.append(backslashes * 2, L'\\');
        line += L'"';
    }
    return line;
}

// Runs zeroraz-cli.exe with arguments (UTF-8 here, UTF-16 on its way), its settings and journal
// in dir; what it writes goes to files, read back whole.
TRun RunCli(const TTempDir& dir, const std::vector<std::string>& arguments) {
    const TEnvironmentValue appData("APPDATA");
    const TEnvironmentValue localAppData("LOCALAPPDATA");
    appData.Set((dir / "config").c_str());
    localAppData.Set((dir / "state").c_str());
    std::vector<std::wstring> line{Program()};
    for (const std::string& argument : arguments) {
        line.push_back(Wide(argument));
    }
    std::wstring commandLine = CommandLine(line);
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    static int runs = 0;
    const std::string outPath = dir / ("stdout-" + std::to_string(++runs) + ".bin");
    const std::string errPath = dir / ("stderr-" + std::to_string(runs) + ".txt");
    HANDLE out = ::CreateFileW(Wide(outPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE err = ::CreateFileW(Wide(errPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    TRun run;
    // No console of its own: one made for it (Wine's conhost) would hold its output a while
    // after it ends.
    if (::CreateProcessW(line.front().c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                         DETACHED_PROCESS, nullptr, nullptr, &startup, &process)) {
        ::WaitForSingleObject(process.hProcess, 60000);
        ::GetExitCodeProcess(process.hProcess, &run.Status);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    } else {
        ADD_FAILURE() << "cannot start zeroraz-cli.exe: " << ::GetLastError();
        run.Status = 255;
    }
    ::CloseHandle(out);
    ::CloseHandle(err);
    run.Out = ReadBytes(outPath);
    run.Err = ReadBytes(errPath);
    return run;
}

bool AnsiIs936() {
    return ::GetACP() == 936;
}

// What the program says in the user's language: English, or Chinese where Windows is (under
// Wine, in code page 936), as the test itself sees it.
std::string Said(const std::string& english, const std::string& chinese) {
    return UserLanguage().starts_with("zh") ? chinese : english;
}

} // namespace

TEST(CliWindows, ChineseTextsGoIntoTheAnsiCodePageOrAreRefused) {
    TTempDir dir;
    const std::string page = dir.Write("site/中文 页.html", "\xBE\xC9\xB9\xAB\xCB\xBE abc\n");
    const TRun run = RunCli(dir, {"-p", "旧公司", "新公司", "-f", ".html", dir / "site"});
    if (AnsiIs936()) {
        EXPECT_EQ(run.Status, 0u) << run.Err;
        EXPECT_EQ(run.Out, "'" + page + "'\n"); // UTF-8 bytes; a blank, so quoted
        EXPECT_EQ(ReadBytes(page), "\xD0\xC2\xB9\xAB\xCB\xBE abc\r\n");
    } else {
        EXPECT_EQ(run.Status, 2u) << run.Err;
        EXPECT_NE(run.Err.find("cannot hold every character of 旧公司"), std::string::npos)
            << run.Err;
        EXPECT_EQ(ReadBytes(page), "\xBE\xC9\xB9\xAB\xCB\xBE abc\n");
    }
}

TEST(CliWindows, PathsAreListedAsUtf8WithTheirOwnSeparators) {
    TTempDir dir;
    dir.Write("site/中文/页.html", "old\n");
    dir.Write("site/a b.html", "old\n");
    dir.Write("site/plain.html", "old\n");
    const TRun run = RunCli(
        dir, {"--code-page", "UTF-8", "-j", "1", "-p", "old", "new", "-f", ".html", dir / "site"});
    EXPECT_EQ(run.Status, 0u) << run.Err;
    EXPECT_NE(run.Out.find((dir / "site/中文/页.html") + "\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find((dir / "site/plain.html") + "\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("'" + (dir / "site/a b.html") + "'\n"), std::string::npos) << run.Out;
    EXPECT_EQ(run.Out.find('\r'), std::string::npos) << "no CR before each LF";
    EXPECT_NE(run.Err.find(Said("3 files written back", "已写回 3 个文件")), std::string::npos)
        << run.Err;

    dir.Write("site/again.html", "old\n");
    const TRun nulls = RunCli(dir, {"-0", "-p", "old", "new", "-f", "again", dir / "site"});
    EXPECT_EQ(nulls.Out, (dir / "site/again.html") + std::string(1, '\0'));
}

TEST(CliWindows, ExitStatusesAsOnLinux) {
    TTempDir dir;
    dir.Write("site/a.html", "old\n");
    EXPECT_EQ(RunCli(dir, {"-p", "old", "new", dir / "missing"}).Status, 2u);
    EXPECT_EQ(RunCli(dir, {"-j", "0", "-p", "old", "new", dir / "site"}).Status, 2u);
    EXPECT_EQ(RunCli(dir, {"--frobnicate", dir / "site"}).Status, 2u);
    const TRun help = RunCli(dir, {"--help"});
    EXPECT_EQ(help.Status, 0u);
    EXPECT_NE(help.Out.find("zeroraz-cli"), std::string::npos);
    const TRun version = RunCli(dir, {"--version"});
    EXPECT_EQ(version.Status, 0u);
    EXPECT_EQ(version.Out, "zeroraz-cli " ZR_VERSION "\n");
    EXPECT_EQ(ReadBytes(dir / "site/a.html"), "old\n");
}

// A page another program holds open for writing cannot be opened: the batch ends there, as the
// description says, with the reason, and exit status 1.
TEST(CliWindows, APageAnotherProgramWritesEndsTheBatch) {
    TTempDir dir;
    const std::string page = dir.Write("site/a.html", "old\n");
    const HANDLE writer =
        ::CreateFileW(Wide(page).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    const TRun run = RunCli(dir, {"-p", "old", "new", "-f", ".html", dir / "site"});
    ::CloseHandle(writer);
    EXPECT_EQ(run.Status, 1u);
    EXPECT_NE(run.Err.find("zeroraz-cli: " + Said("Cannot open file ", "无法打开文件 ") + page),
              std::string::npos)
        << run.Err;
    EXPECT_EQ(ReadBytes(page), "old\n");
}

TEST(CliWindows, UndoGivesTheTreeBack) {
    TTempDir dir;
    const std::string a = dir.Write("site/中文.html", "old a\n");
    const std::string b = dir.Write("site/sub/b.html", "old b\r\n");
    const std::string c = dir.Write("site/c.html", "nothing\n");
    const TRun batch = RunCli(dir, {"-p", "old", "new", "-f", ".html", dir / "site"});
    ASSERT_EQ(batch.Status, 0u) << batch.Err;
    EXPECT_EQ(ReadBytes(a), "new a\r\n");
    const TRun history = RunCli(dir, {"--history"});
    EXPECT_EQ(history.Status, 0u);
    EXPECT_NE(history.Out.find(Said("2 files  complete  ", "2 个文件  已完成  ") + (dir / "site")),
              std::string::npos)
        << history.Out;
    const TRun undo = RunCli(dir, {"--undo"});
    EXPECT_EQ(undo.Status, 0u) << undo.Err;
    EXPECT_EQ(ReadBytes(a), "old a\n");
    EXPECT_EQ(ReadBytes(b), "old b\r\n");
    EXPECT_EQ(ReadBytes(c), "nothing\n");
    EXPECT_NE(undo.Err.find(Said("2 files put back", "已恢复 2 个文件")), std::string::npos)
        << undo.Err;
    const TRun again = RunCli(dir, {"--undo"});
    EXPECT_EQ(again.Status, 0u);
    EXPECT_NE(again.Err.find(Said("taken back already", "已经撤销过了")), std::string::npos)
        << again.Err;
}

// A page another program holds open without sharing its reading cannot be opened either: the
// batch ends there too, and nothing is written.
TEST(CliWindows, APageAnotherProgramKeepsToItselfEndsTheBatch) {
    TTempDir dir;
    const std::string page = dir.Write("site/a.html", "old\n");
    const HANDLE holder = ::CreateFileW(Wide(page).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const TRun run = RunCli(dir, {"-p", "old", "new", "-f", ".html", dir / "site"});
    ::CloseHandle(holder);
    EXPECT_EQ(run.Status, 1u);
    EXPECT_NE(run.Err.find("zeroraz-cli: " + Said("Cannot open file ", "无法打开文件 ") + page),
              std::string::npos)
        << run.Err;
    EXPECT_EQ(ReadBytes(page), "old\n");
}

// A drive that is not there (or not ready) is bad usage, said as such; nothing is written.
TEST(CliWindows, ADriveThatIsNotThereIsRefused) {
    TTempDir dir;
    const std::string page = dir.Write("site/a.html", "old\n");
    const DWORD drives = ::GetLogicalDrives();
    char letter = 'Z';
    while (letter > 'D' && (drives & (1u << (letter - 'A'))) != 0) {
        --letter;
    }
    ASSERT_GT(letter, 'D') << "no drive letter is free";
    const std::string drive = std::string(1, letter) + ":";
    const TRun run = RunCli(dir, {"-p", "old", "new", dir / "site", drive});
    EXPECT_EQ(run.Status, 2u);
    EXPECT_NE(run.Err.find(drive), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find(Said("Run with --help for usage.", "用法请运行 zeroraz-cli --help。")),
              std::string::npos)
        << run.Err;
    EXPECT_EQ(ReadBytes(page), "old\n");
}

// A name Windows allows but no code page can show (a lone UTF-16 surrogate) is reached, written,
// listed with the bytes that stand for it escaped, and taken back.
TEST(CliWindows, ANameNoCodePageCanShowIsWrittenAndListedEscaped) {
    TTempDir dir;
    dir.Write("site/placeholder.txt", "");
    const std::wstring name = Wide(dir / "site") + L"\\a\xD800z.html";
    const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        GTEST_SKIP() << "the file system takes no such name (error " << ::GetLastError() << ")";
    }
    DWORD written = 0;
    ::WriteFile(file, "old\n", 4, &written, nullptr);
    ::CloseHandle(file);
    const auto content = [&] {
        const HANDLE read = ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        char buffer[64];
        DWORD got = 0;
        ::ReadFile(read, buffer, sizeof buffer, &got, nullptr);
        ::CloseHandle(read);
        return std::string(buffer, got);
    };
    const TRun run = RunCli(dir, {"-p", "old", "new", "-f", ".html", dir / "site"});
    EXPECT_EQ(run.Status, 0u) << run.Err;
    EXPECT_EQ(run.Out, "'" + (dir / "site") + "\\a'$'\\355\\240\\200''z.html'\n");
    EXPECT_EQ(content(), "new\r\n");
    const TRun undo = RunCli(dir, {"--undo"});
    EXPECT_EQ(undo.Status, 0u) << undo.Err;
    EXPECT_EQ(content(), "old\n");
}
