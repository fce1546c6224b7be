// Replacing a page by a file written beside it (ReplaceFileW, a rename over it), as a
// whole-or-nothing write-back would: what holds the page open stops it, what a holder then reads,
// and what the replaced file keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "tests/win32/Win32TestSupport.h"

namespace {

// Full sharing means a helper's own handle never causes a refusal, so any refusal a test sees
// comes from the handle it holds open.
const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// mingw-w64's minwinbase.h hides FileRenameInfoEx behind a test that never holds
// (_WIN32_WINNT >= 0x0A000002); its value is 22 in Windows' own headers.
const auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// Joins the two halves of the file index into one 64-bit value; for example, high 0x1 and low 0x2
// give 0x100000002. If the open fails, info stays zeroed and the result is 0.
ULONGLONG FileIndex(const std::wstring& path) {
    THandle file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                               OPEN_EXISTING, 0, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    ::GetFileInformationByHandle(file.Get(), &info);
    return (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

// The returned handle is the holder whose sharing decides whether a later replace or rename is
// allowed. It may be invalid, so callers assert Valid before relying on it.
THandle Hold(const std::wstring& path, DWORD share) {
    return THandle(
        ::CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr));
}

// Rewinds first, so a holder's earlier reads do not shift what it sees. At most 16 bytes are read,
// and got stays 0 on failure, which gives an empty string.
std::string ReadFromStart(const THandle& file) {
    char buffer[16];
    DWORD got = 0;
    ::SetFilePointer(file.Get(), 0, nullptr, FILE_BEGIN);
    ::ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr);
    return std::string(buffer, got);
}

bool Exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Renames a file through a handle of its own (SetFileInformationByHandle); the error, or
// ERROR_SUCCESS.
DWORD RenameByHandle(const std::wstring& from, const std::wstring& to,
                     FILE_INFO_BY_HANDLE_CLASS infoClass, DWORD flags) {
    // DELETE access is what a rename through the handle requires. Full sharing lets this open
    // succeed beside a holder, so a refusal comes from the rename itself rather than from the
    // open.
    THandle file(::CreateFileW(from.c_str(), DELETE | SYNCHRONIZE, kShareAll, nullptr,
                               OPEN_EXISTING, 0, nullptr));
    if (!file.Valid()) {
        return ::GetLastError();
    }
    const DWORD nameBytes = static_cast<DWORD>(to.size() * sizeof(wchar_t));
    // FileNameLength counts bytes without a terminating null, so the buffer is the fixed part plus
    // the name's bytes. For example, a 10-character path adds 20 bytes.
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->Flags = flags; // ReplaceIfExists for FileRenameInfo, shares its place
    // A null root directory means the target name is read as a full path.
    info->RootDirectory = nullptr;
    info->FileNameLength = nameBytes;
    std::memcpy(info->FileName, to.c_str(), nameBytes);
    return ::SetFileInformationByHandle(file.Get(), infoClass, info,
                                        static_cast<DWORD>(buffer.size()))
               ? ERROR_SUCCESS
               : ::GetLastError();
}

} // namespace

TEST(ReplaceFileW, PutsTheReplacementInThePagesPlace) {
    TTempDirW dir;
    const std::wstring page = dir.Write(L"页.html", "old");
    const std::wstring replacement = dir.Write(L"页.html.new", "new");
    // The index is taken before the replace because the replacement's name is gone afterwards.
    const ULONGLONG replacementIndex = FileIndex(replacement);
    ASSERT_TRUE(::ReplaceFileW(page.c_str(), replacement.c_str(), nullptr, 0, nullptr, nullptr))
        << ::GetLastError();
    EXPECT_EQ(ReadFileBytes(page), "new");
    EXPECT_FALSE(Exists(replacement));
    // The page is now the replacement's file: its identity is the replacement's.
    EXPECT_EQ(FileIndex(page), replacementIndex);
}

TEST(ReplaceFileW, RefusedWhileTheOldPageIsOpenWithoutDeleteSharing) {
    TTempDirW dir;
    const std::wstring page = dir.Write(L"page.html", "old");
    // Neither sharing value includes FILE_SHARE_DELETE, and a holder without it blocks the
    // replace.
    for (const DWORD share : {DWORD{0}, DWORD{FILE_SHARE_READ}}) {
        const std::wstring replacement = dir.Write(L"page.html.new", "new");
        THandle holder = Hold(page, share);
        ASSERT_TRUE(holder.Valid());
        EXPECT_FALSE(
            ::ReplaceFileW(page.c_str(), replacement.c_str(), nullptr, 0, nullptr, nullptr));
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << share;
        // After the refusal, both files are as they were: the page keeps its old content, and the
        // replacement is still there, to be rewritten in the next round.
        holder.Close();
        EXPECT_EQ(ReadFileBytes(page), "old");
        EXPECT_TRUE(Exists(replacement));
    }
}

TEST(ReplaceFileW, HolderSharingDeleteKeepsReadingTheOldContent) {
    TTempDirW dir;
    const std::wstring page = dir.Write(L"page.html", "old");
    const std::wstring replacement = dir.Write(L"page.html.new", "new");
    // This holder shares deleting, so the replace goes through, yet the holder's handle still
    // reads the old content.
    const THandle holder = Hold(page, FILE_SHARE_READ | FILE_SHARE_DELETE);
    ASSERT_TRUE(::ReplaceFileW(page.c_str(), replacement.c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(ReadFileBytes(page), "new");
    EXPECT_EQ(ReadFromStart(holder), "old");
}

TEST(ReplaceFileW, BackupIsTheOldPage) {
    TTempDirW dir;
    const std::wstring page = dir.Write(L"page.html", "old");
    const ULONGLONG pageIndex = FileIndex(page);
    const std::wstring replacement = dir.Write(L"page.html.new", "new");
    ASSERT_TRUE(::ReplaceFileW(page.c_str(), replacement.c_str(), (dir / L"page.bak").c_str(), 0,
                               nullptr, nullptr));
    // The backup has the old page's file index, so the old page was moved to the backup name
    // rather than copied.
    EXPECT_EQ(ReadFileBytes(dir / L"page.bak"), "old");
    EXPECT_EQ(FileIndex(dir / L"page.bak"), pageIndex);
}

TEST(ReplaceFileW, KeepsNoAttributeNorCreationTimeUnderWine) {
    if (!RunsUnderWine()) {
        GTEST_SKIP() << "records Wine's behaviour: Windows keeps both";
    }
    TTempDirW dir;
    const std::wstring page = dir.Write(L"page.html", "old");
    ASSERT_TRUE(::SetFileAttributesW(page.c_str(), FILE_ATTRIBUTE_HIDDEN));
    const std::wstring replacement = dir.Write(L"page.html.new", "new");
    ASSERT_TRUE(::ReplaceFileW(page.c_str(), replacement.c_str(), nullptr, 0, nullptr, nullptr));
    // The page now carries the replacement's attributes, without the hidden bit that was set on
    // the old page.
    EXPECT_EQ(::GetFileAttributesW(page.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST(ReplaceFileW, RefusedOverAReadOnlyPage) {
    TTempDirW dir;
    const std::wstring page = dir.Write(L"page.html", "old");
    ASSERT_TRUE(::SetFileAttributesW(page.c_str(), FILE_ATTRIBUTE_READONLY));
    const std::wstring replacement = dir.Write(L"page.html.new", "new");
    // A read-only page is refused with ERROR_ACCESS_DENIED, and its content is untouched.
    EXPECT_FALSE(::ReplaceFileW(page.c_str(), replacement.c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(ReadFileBytes(page), "old");
}

TEST(Rename, OverAnOpenPageIsRefusedWhateverItsSharing) {
    TTempDirW dir;
    const std::wstring page = dir.Write(L"page.html", "old");
    const std::wstring replacement = dir.Write(L"page.html.new", "new");
    // Unlike ReplaceFileW, a rename over the page is refused even when the holder shares
    // everything, including deleting.
    for (const DWORD share : {DWORD{0}, DWORD{FILE_SHARE_READ}, kShareAll}) {
        THandle holder = Hold(page, share);
        ASSERT_TRUE(holder.Valid());
        EXPECT_FALSE(::MoveFileExW(replacement.c_str(), page.c_str(), MOVEFILE_REPLACE_EXISTING));
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << share;
        // With FileRenameInfo, TRUE sits in the ReplaceIfExists position.
        EXPECT_EQ(RenameByHandle(replacement, page, FileRenameInfo, TRUE),
                  static_cast<DWORD>(ERROR_ACCESS_DENIED))
            << share;
        holder.Close();
        EXPECT_EQ(ReadFileBytes(page), "old");
    }
    // Once the last holder has closed, the same rename succeeds, which shows that the refusals
    // came from the open handle.
    EXPECT_EQ(RenameByHandle(replacement, page, FileRenameInfo, TRUE),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(ReadFileBytes(page), "new");
}

TEST(Rename, PosixSemanticsMissingUnderWine) {
    TTempDirW dir;
    const std::wstring page = dir.Write(L"page.html", "old");
    const std::wstring replacement = dir.Write(L"page.html.new", "new");
    const THandle holder = Hold(page, kShareAll);
    // The extended class is reached through its numeric value; POSIX semantics ask for the name to
    // be replaced despite the open handle.
    const DWORD error =
        RenameByHandle(replacement, page, kFileRenameInfoEx,
                       FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS);
    // Only this exact error under Wine skips the test; any other result falls through to the
    // expectations below.
    if (RunsUnderWine() && error == ERROR_INVALID_PARAMETER) {
        GTEST_SKIP() << "Wine 8 has no FileRenameInfoEx: ERROR_INVALID_PARAMETER";
    }
    // A POSIX rename replaces the name even while a handle that shares deleting holds it.
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(ReadFileBytes(page), "new");
    // The holder keeps the file it opened, so it still reads the old content.
    EXPECT_EQ(ReadFromStart(holder), "old");
}

TEST(Rename, MoveFileExReplacesAReadOnlyFileUnderWine) {
    if (!RunsUnderWine()) {
        GTEST_SKIP() << "records Wine's behaviour: Windows refuses (ERROR_ACCESS_DENIED)";
    }
    // So the port must look at the read-only attribute itself before it replaces a page.
    TTempDirW dir;
    const std::wstring page = dir.Write(L"page.html", "old");
    ASSERT_TRUE(::SetFileAttributesW(page.c_str(), FILE_ATTRIBUTE_READONLY));
    const std::wstring replacement = dir.Write(L"page.html.new", "new");
    // The rename over the read-only page goes through under Wine, and the page takes the new
    // content.
    EXPECT_TRUE(::MoveFileExW(replacement.c_str(), page.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(ReadFileBytes(page), "new");
}
