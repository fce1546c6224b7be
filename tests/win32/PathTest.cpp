// Names and paths as the port meets them: every name of a directory listed with
// FindFirstFileExW, paths beyond MAX_PATH through \\?\, the drives Wine offers, and how names
// are matched and stored.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <windows.h>

#include "tests/win32/Win32TestSupport.h"

namespace {

// Collects every entry name of dir, "." and ".." included, as a set, so the order of enumeration
// does not matter. The search goes through LongForm, so dir may be longer than MAX_PATH. If the
// search cannot be opened, that is recorded as a test failure and an empty set is returned.
std::set<std::wstring> ListNames(const std::wstring& dir, DWORD flags) {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW entry;
    const HANDLE find = ::FindFirstFileExW(LongForm(dir + L"\\*").c_str(), FindExInfoBasic, &entry,
                                           FindExSearchNameMatch, nullptr, flags);
    EXPECT_NE(find, INVALID_HANDLE_VALUE) << ::GetLastError();
    if (find == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        // FindExInfoBasic leaves out the short (8.3) name.
        EXPECT_EQ(entry.cAlternateFileName[0], L'\0');
        names.insert(entry.cFileName);
    } while (::FindNextFileW(find, &entry));
    // FindNextFileW answers false both at the end and on an error partway through; the last error
    // tells the two apart.
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    ::FindClose(find);
    return names;
}

// Any attributes count, so a directory exists as much as a file. The path goes in as given,
// without LongForm.
bool Exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The drive letters GetLogicalDriveStringsW names: "C:\", "Z:\".
std::vector<std::wstring> Drives() {
    // The answer is a run of NUL-terminated strings ended by an empty one, and size leaves out
    // that last NUL. For example, "C:\" NUL "Z:\" NUL NUL gives a size of 8 and two drives. The
    // loop stops at size or at an empty string, whichever comes first.
    wchar_t buffer[512];
    const DWORD size = ::GetLogicalDriveStringsW(512, buffer);
    std::vector<std::wstring> drives;
    for (const wchar_t* drive = buffer; drive < buffer + size && *drive;
         drive += wcslen(drive) + 1) {
        drives.emplace_back(drive);
    }
    return drives;
}

} // namespace

// Odd i gives the first prefix and even i the second (i = 4 gives "page 4.html"). That makes 300
// files plus the subdirectory. Listing with the large-fetch flag and without it must give the same
// full set, with nothing dropped.
TEST(FindFirstFileExW, BasicLargeFetchListsEveryName) {
    TTempDirW dir;
    std::set<std::wstring> expected{L".", L"..", L"子目录"};
    ASSERT_TRUE(::CreateDirectoryW((dir / L"子目录").c_str(), nullptr));
    for (int i = 0; i < 300; ++i) {
        const std::wstring name = (i % 2 ? L"页面" : L"page ") + std::to_wstring(i) + L".html";
        dir.Write(name, "x");
        expected.insert(name);
    }
    EXPECT_EQ(ListNames(dir.Path(), FIND_FIRST_EX_LARGE_FETCH), expected);
    EXPECT_EQ(ListNames(dir.Path(), 0), expected);
}

// Each level adds 101 characters: a backslash, two characters, then 98 x's. The first file goes at
// the first depth past 260 characters and the second at the deepest level, which stops once the
// path reaches 1100. From a 40-character temp path, for example, the first file lands at 343.
TEST(LongPaths, PrefixedPathsBeyond260And1000Characters) {
    TTempDirW dir;
    std::wstring path = dir.Path();
    const std::wstring part = L"目录" + std::wstring(98, L'x');
    std::vector<std::wstring> files;
    while (path.size() < 1100) {
        path += L"\\" + part;
        ASSERT_TRUE(::CreateDirectoryW(LongForm(path).c_str(), nullptr))
            << path.size() << ": " << ::GetLastError();
        if (path.size() > 260 && files.empty()) {
            files.push_back(path + L"\\页.html");
        }
    }
    files.push_back(path + L"\\页.html");
    for (const std::wstring& file : files) {
        SCOPED_TRACE(file.size());
        THandle handle(::CreateFileW(LongForm(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(handle.Valid()) << ::GetLastError();
        DWORD written = 0;
        EXPECT_TRUE(::WriteFile(handle.Get(), "long", 4, &written, nullptr));
        handle.Close();
        EXPECT_EQ(ReadFileBytes(file), "long");
        // Listing the parent shows that the name was stored as given, not only that the bytes can
        // be read back.
        EXPECT_EQ(ListNames(file.substr(0, file.rfind(L'\\')), 0).count(L"页.html"), 1u);
    }
    EXPECT_GT(files.back().size(), 1000u);
}

// The directory is made through LongForm and the file is opened without it, so only the
// CreateFileW call tests an unprefixed path. With 200 plus 100 characters, the path is past
// MAX_PATH whatever the temp directory is.
TEST(LongPaths, UnprefixedPathBeyondMaxPathWorksUnderWine) {
    if (!RunsUnderWine()) {
        GTEST_SKIP() << "records Wine's behaviour: Windows needs \\\\?\\ or a long-path-aware "
                        "program on a system that allows long paths";
    }
    TTempDirW dir;
    const std::wstring deep = dir / std::wstring(200, L'd');
    ASSERT_TRUE(::CreateDirectoryW(LongForm(deep).c_str(), nullptr));
    const std::wstring file = deep + L"\\" + std::wstring(100, L'f') + L".html";
    ASSERT_GT(file.size(), static_cast<size_t>(MAX_PATH));
    THandle handle(::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_TRUE(handle.Valid()) << ::GetLastError();
}

TEST(Names, MatchedWithoutCaseAsOnWindows) {
    TTempDirW dir;
    dir.Write(L"Page.html", "x");
    dir.Write(L"ａ页.html", "x");
    // Both lookups differ from the stored names only by case.
    EXPECT_TRUE(Exists(dir / L"PAGE.HTML"));
    EXPECT_TRUE(Exists(dir / L"Ａ页.html")); // full-width letters have a case too
}

TEST(Names, NameOver255BytesIsCutUnderWine) {
    if (!RunsUnderWine()) {
        GTEST_SKIP() << "records Wine's behaviour: Windows takes 255 UTF-16 units";
    }
    // A Linux name holds 255 bytes: Wine cuts a longer one there (85 Chinese characters are
    // 255 bytes of UTF-8), so two long names become one file. Tests of the port keep names short.
    TTempDirW dir;
    // The 100-character name is written, and lookups with 85 and with 90 characters both find it.
    // The listing holds the name at exactly 85 characters.
    dir.Write(std::wstring(100, L'中'), "x");
    EXPECT_TRUE(Exists(dir / std::wstring(85, L'中')));
    EXPECT_TRUE(Exists(dir / std::wstring(90, L'中')));
    EXPECT_EQ(ListNames(dir.Path(), 0).count(std::wstring(85, L'中')), 1u);
}

TEST(Names, AlternateDataStreamIsAPlainFileUnderWine) {
    if (!RunsUnderWine()) {
        GTEST_SKIP() << "records Wine's behaviour: Windows keeps a stream inside the file";
    }
    TTempDirW dir;
    dir.Write(L"page.html", "x");
    dir.Write(L"page.html:meta", "stream");
    // The colon stays in the listed name; no stream is hidden inside page.html.
    EXPECT_EQ(ListNames(dir.Path(), 0).count(L"page.html:meta"), 1u);
}

TEST(Drives, UnderWineCIsThePrefixAndZIsTheUnixRoot) {
    if (!RunsUnderWine()) {
        GTEST_SKIP() << "records Wine's set-up";
    }
    // Exactly two drives, in this order.
    EXPECT_EQ(Drives(), (std::vector<std::wstring>{L"C:\\", L"Z:\\"}));
    EXPECT_EQ(::GetDriveTypeW(L"C:\\"), static_cast<UINT>(DRIVE_FIXED));
    EXPECT_EQ(::GetDriveTypeW(L"Z:\\"), static_cast<UINT>(DRIVE_FIXED));
    EXPECT_EQ(::GetDriveTypeW(L"Q:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
    // Z: is / itself: the build tree is there under its Linux path.
    const std::string binaryDir = std::getenv("ZR_TEST_BINARY_DIR");
    // The Linux path starts with '/', so "Z:" joins it directly. For example, "/build" becomes
    // Z:\build\CMakeCache.txt once the slashes are turned into backslashes.
    std::wstring there = L"Z:" + ToWide(binaryDir) + L"/CMakeCache.txt";
    for (wchar_t& c : there) {
        c = c == L'/' ? L'\\' : c;
    }
    EXPECT_TRUE(Exists(there)) << ToUtf8(there);
}

TEST(Drives, EveryDriveHasAVolumeSerial) {
    // Every drive Drives() names must answer GetVolumeInformationW with a serial other than zero.
    for (const std::wstring& drive : Drives()) {
        DWORD serial = 0;
        EXPECT_TRUE(::GetVolumeInformationW(drive.c_str(), nullptr, 0, &serial, nullptr, nullptr,
                                            nullptr, 0))
            << ToUtf8(drive);
        EXPECT_NE(serial, 0u) << ToUtf8(drive);
    }
}
