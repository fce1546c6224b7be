// Links: the port judges reparse points (symbolic links, junctions) as it judges links on
// Linux. Wine 8 has none: a Linux symbolic link seen through Z: is its target (a link to a
// directory only carries the reparse attribute, with no tag and no reparse data), and
// CreateSymbolicLinkW makes nothing. These tests record that, so the port's own tests give the
// attributes through its seam instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <windows.h>
#include <winioctl.h>

#include "tests/win32/Win32TestSupport.h"

namespace {

// The Windows path, through Z:, of a fixture the Linux side made (MakeUnixFixtures.cmake).
std::wstring UnixFixture(const wchar_t* name) {
    const char* dir = std::getenv("ZR_TEST_UNIX_FIXTURES");
    std::wstring path = L"Z:" + ToWide(dir == nullptr ? "" : dir) + L"/" + name;
    for (wchar_t& c : path) {
        c = c == L'/' ? L'\\' : c;
    }
    return path;
}

WIN32_FIND_DATAW FindEntry(const std::wstring& path) {
    WIN32_FIND_DATAW entry{};
    const HANDLE find = ::FindFirstFileExW(path.c_str(), FindExInfoBasic, &entry,
                                           FindExSearchNameMatch, nullptr, 0);
    EXPECT_NE(find, INVALID_HANDLE_VALUE) << ToUtf8(path);
    ::FindClose(find);
    return entry;
}

} // namespace

#define SKIP_UNLESS_WINE()                                                                         \
    if (!RunsUnderWine()) {                                                                        \
        GTEST_SKIP() << "records Wine's behaviour; Windows has reparse points";                    \
    }

TEST(ReparsePoints, LinuxLinksShowAsTheirTargetsUnderWine) {
    SKIP_UNLESS_WINE();
    const DWORD file = ::GetFileAttributesW(UnixFixture(L"file-link.html").c_str());
    ASSERT_NE(file, INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(file & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY), 0u);
    const WIN32_FIND_DATAW entry = FindEntry(UnixFixture(L"file-link.html"));
    EXPECT_EQ(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    EXPECT_EQ(ReadFileBytes(UnixFixture(L"file-link.html")), "file");
}

TEST(ReparsePoints, LinuxLinkToADirectoryHasTheAttributeAloneUnderWine) {
    SKIP_UNLESS_WINE();
    // Wine marks it so that a walk does not enter it, yet it has no tag and no reparse data.
    const DWORD both = FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY;
    EXPECT_EQ(::GetFileAttributesW(UnixFixture(L"dir-link").c_str()) & both, both);
    const WIN32_FIND_DATAW entry = FindEntry(UnixFixture(L"dir-link"));
    EXPECT_EQ(entry.dwFileAttributes & both, both);
    EXPECT_EQ(entry.dwReserved0, 0u); // the reparse tag
    EXPECT_EQ(::GetFileAttributesW(UnixFixture(L"dir").c_str()) & both,
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));

    THandle link(::CreateFileW(UnixFixture(L"dir-link").c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    ASSERT_TRUE(link.Valid());
    FILE_ATTRIBUTE_TAG_INFO tag{};
    ASSERT_TRUE(::GetFileInformationByHandleEx(link.Get(), FileAttributeTagInfo, &tag, sizeof tag));
    EXPECT_EQ(tag.FileAttributes & both, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(tag.ReparseTag, 0u);
    char buffer[MAXIMUM_REPARSE_DATA_BUFFER_SIZE];
    DWORD size = 0;
    EXPECT_FALSE(::DeviceIoControl(link.Get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer,
                                   sizeof buffer, &size, nullptr));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_NOT_A_REPARSE_POINT));
}

TEST(ReparsePoints, DanglingLinuxLinkIsNotThereUnderWine) {
    SKIP_UNLESS_WINE();
    EXPECT_EQ(::GetFileAttributesW(UnixFixture(L"dangling.html").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(ReparsePoints, CreateSymbolicLinkSucceedsAndMakesNothingUnderWine) {
    SKIP_UNLESS_WINE();
    TTempDirW dir;
    const std::wstring target = dir.Write(L"target.html", "x");
    EXPECT_TRUE(::CreateSymbolicLinkW((dir / L"link.html").c_str(), target.c_str(),
                                      SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE));
    EXPECT_EQ(::GetFileAttributesW((dir / L"link.html").c_str()), INVALID_FILE_ATTRIBUTES);
}
