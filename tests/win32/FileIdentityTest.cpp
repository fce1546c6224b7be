// File identity by volume serial number and file index, which the port records in the journal
// and compares before an undo: the same for every handle and name of a file, kept across a
// rename, different for another file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <windows.h>

#include "tests/win32/Win32TestSupport.h"

namespace {

struct TIdentity {
    DWORD Volume = 0;
    ULONGLONG Index = 0;
    DWORD Links = 0;
    bool operator==(const TIdentity& other) const {
        return Volume == other.Volume && Index == other.Index;
    }
};

TIdentity IdentityOf(const std::wstring& path) {
    THandle file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    EXPECT_TRUE(file.Valid() && ::GetFileInformationByHandle(file.Get(), &info)) << ToUtf8(path);
    return {info.dwVolumeSerialNumber,
            (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
            info.nNumberOfLinks};
}

} // namespace

TEST(FileIdentity, SameForEveryNameAndHandleOfAFile) {
    TTempDirW dir;
    const std::wstring page = dir.Write(L"页.html", "a");
    const std::wstring other = dir.Write(L"other.html", "b");
    const TIdentity identity = IdentityOf(page);
    EXPECT_NE(identity.Index, 0u);
    EXPECT_EQ(identity.Links, 1u);
    EXPECT_EQ(IdentityOf(page), identity);
    EXPECT_FALSE(IdentityOf(other) == identity);
    EXPECT_EQ(IdentityOf(other).Volume, identity.Volume);

    ASSERT_TRUE(::CreateHardLinkW((dir / L"link.html").c_str(), page.c_str(), nullptr));
    EXPECT_EQ(IdentityOf(dir / L"link.html"), identity);
    EXPECT_EQ(IdentityOf(page).Links, 2u);

    ASSERT_TRUE(::MoveFileExW(page.c_str(), (dir / L"moved.html").c_str(), 0));
    EXPECT_EQ(IdentityOf(dir / L"moved.html"), identity);
}

TEST(FileIdentity, FileIdInfoAgreesWithTheFileIndex) {
    TTempDirW dir;
    const std::wstring page = dir.Write(L"page.html", "a");
    THandle file(::CreateFileW(page.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file.Valid());
    FILE_ID_INFO id{};
    ASSERT_TRUE(::GetFileInformationByHandleEx(file.Get(), FileIdInfo, &id, sizeof id))
        << ::GetLastError();
    const TIdentity identity = IdentityOf(page);
    EXPECT_EQ(id.VolumeSerialNumber, identity.Volume);
    ULONGLONG low = 0;
    std::memcpy(&low, id.FileId.Identifier, sizeof low);
    EXPECT_EQ(low, identity.Index);
}

TEST(FileIdentity, DirectoriesHaveOneToo) {
    TTempDirW dir;
    ASSERT_TRUE(::CreateDirectoryW((dir / L"目录").c_str(), nullptr));
    const TIdentity identity = IdentityOf(dir / L"目录");
    EXPECT_NE(identity.Index, 0u);
    EXPECT_FALSE(IdentityOf(dir.Path()) == identity);
}

TEST(FileIdentity, SameThroughTheCDriveAndThroughZUnderWine) {
    if (!RunsUnderWine()) {
        GTEST_SKIP() << "records Wine's set-up";
    }
    // Wine names a volume by the drive letter whose folder holds the file ("C" << 24, "Z" << 24:
    // two drives on one Linux filesystem have two serials, two Linux filesystems below Z: share
    // one) and takes the file index from the inode; reached through either drive, a file of the
    // prefix is one identity.
    TTempDirW dir;
    const std::wstring page = dir.Write(L"page.html", "a");
    const char* prefix = std::getenv("WINEPREFIX");
    ASSERT_NE(prefix, nullptr);
    std::wstring throughZ = L"Z:" + ToWide(prefix) + L"/drive_c" + page.substr(2);
    for (wchar_t& c : throughZ) {
        c = c == L'/' ? L'\\' : c;
    }
    EXPECT_EQ(IdentityOf(throughZ), IdentityOf(page)) << ToUtf8(throughZ);
    EXPECT_EQ(IdentityOf(page).Volume, static_cast<DWORD>('C') << 24);
}
