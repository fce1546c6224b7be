// Sharing and byte-range locks, which let the port hold a page so that no other program writes
// it between the read and the write-back: within one process and between two Wine processes.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "tests/win32/Win32TestSupport.h"

namespace {

// The error of opening a file with this access and sharing; ERROR_SUCCESS when it opens.
DWORD OpenError(const std::wstring& path, DWORD access, DWORD share) {
    // The handle is only a probe and goes out of scope on return, so it never affects a later
    // call.
    THandle file(::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.Valid() ? ERROR_SUCCESS : ::GetLastError();
}

// Probes share everything, so a refusal always comes from the holder's sharing and never from the
// probe's own.
const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

} // namespace

TEST(FileSharing, ReaderThatSharesOnlyReadingKeepsWritersOut) {
    TTempDirW dir;
    const std::wstring page = dir.Write(L"页.html", "old");
    // This reader shares only reading, so any later open asking for write or delete access
    // conflicts with it.
    THandle reader(::CreateFileW(page.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(reader.Valid());

    EXPECT_EQ(OpenError(page, GENERIC_WRITE, kShareAll),
              static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(OpenError(page, GENERIC_READ | GENERIC_WRITE, kShareAll),
              static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // Delete access is refused too, and DeleteFileW fails the same way.
    EXPECT_EQ(OpenError(page, DELETE, kShareAll), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(::DeleteFileW(page.c_str()));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // Other readers are welcome, as long as they let this reader keep reading.
    EXPECT_EQ(OpenError(page, GENERIC_READ, kShareAll), static_cast<DWORD>(ERROR_SUCCESS));
    // This reader would share only writing, but the first reader already has read access, so the
    // two cannot coexist.
    EXPECT_EQ(OpenError(page, GENERIC_READ, FILE_SHARE_WRITE),
              static_cast<DWORD>(ERROR_SHARING_VIOLATION));

    reader.Close();
    // With the reader closed, even an open that shares nothing succeeds.
    EXPECT_EQ(OpenError(page, GENERIC_WRITE, 0), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST(FileSharing, WriterThatSharesNothingKeepsEveryoneOut) {
    TTempDirW dir;
    const std::wstring page = dir.Write(L"page.html", "old");
    THandle writer(::CreateFileW(page.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(writer.Valid());
    // A writer that shares nothing refuses any open that asks for data access, whatever sharing
    // the new open offers.
    EXPECT_EQ(OpenError(page, GENERIC_READ, kShareAll),
              static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // Attributes and times may still be read: that open asks for no data access.
    EXPECT_EQ(OpenError(page, FILE_READ_ATTRIBUTES, kShareAll), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST(FileSharing, SharingHoldsBetweenTwoWineProcesses) {
    TTempDirW dir;
    const std::wstring page = dir.Write(L"页.html", "old");
    // The test waits for the "held" line, so the other process holds the page before the probes
    // run.
    TProbe holder({L"hold", page, L"r", L"r"});
    ASSERT_EQ(holder.ReadLine(), "held");
    EXPECT_EQ(OpenError(page, GENERIC_WRITE, kShareAll),
              static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(OpenError(page, GENERIC_READ, kShareAll), static_cast<DWORD>(ERROR_SUCCESS));
    // After the holding process finishes with 0, writing is allowed again, so its hold ended along
    // with it.
    EXPECT_EQ(holder.Finish(), 0u);
    EXPECT_EQ(OpenError(page, GENERIC_WRITE, kShareAll), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST(FileSharing, OpenWithoutReadSharingFailsForTheOtherProcess) {
    TTempDirW dir;
    const std::wstring page = dir.Write(L"page.html", "old");
    // This writer shares only writing, so a reader in another process is refused: the probe
    // reports the sharing error and exits with 1.
    THandle writer(::CreateFileW(page.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(writer.Valid());
    TProbe reader({L"hold", page, L"r", L"rwd"});
    EXPECT_EQ(reader.ReadLine(), "failed " + std::to_string(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(reader.Finish(), 1u);
}

TEST(LockFileEx, ExclusiveLockKeepsOtherHandlesAndProcessesOut) {
    TTempDirW dir;
    const std::wstring page = dir.Write(L"page.html", std::string(64, 'x'));
    // The test waits for the "locked" line, so the other process's lock is in place before any
    // probe.
    TProbe locker({L"lock", page});
    ASSERT_EQ(locker.ReadLine(), "locked");

    THandle file(::CreateFileW(page.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file.Valid());
    OVERLAPPED at{};
    // FAIL_IMMEDIATELY makes a conflicting lock fail at once with ERROR_LOCK_VIOLATION instead of
    // waiting, here for one byte at offset 0.
    EXPECT_FALSE(::LockFileEx(file.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1,
                              0, &at));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_LOCK_VIOLATION));
    // Beyond the locked range the file is free.
    at.Offset = 32;
    EXPECT_TRUE(::LockFileEx(file.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1,
                             0, &at));
    EXPECT_TRUE(::UnlockFileEx(file.Get(), 0, 1, 0, &at));

    // The locking process has exited and its lock is gone, so 16 bytes from offset 0 can now be
    // locked.
    EXPECT_EQ(locker.Finish(), 0u);
    at.Offset = 0;
    EXPECT_TRUE(::LockFileEx(file.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 16,
                             0, &at));
}

TEST(LockFileEx, LockedRangeIsMandatoryOnWindowsNotUnderWine) {
    TTempDirW dir;
    const std::wstring page = dir.Write(L"page.html", std::string(64, 'x'));
    TProbe locker({L"lock", page});
    ASSERT_EQ(locker.ReadLine(), "locked");
    THandle file(::CreateFileW(page.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file.Valid());
    char buffer[8];
    DWORD done = 0;
    // The read and the write both target offset 0, inside the locked range; the rewind puts the
    // write back at the start after the read moved the pointer.
    const BOOL read = ::ReadFile(file.Get(), buffer, sizeof buffer, &done, nullptr);
    ::SetFilePointer(file.Get(), 0, nullptr, FILE_BEGIN);
    const BOOL written = ::WriteFile(file.Get(), "y", 1, &done, nullptr);
    if (RunsUnderWine()) {
        // Wine checks locks only against other locks: reads and writes go through.
        EXPECT_TRUE(read);
        EXPECT_TRUE(written);
    } else {
        EXPECT_FALSE(read);
        EXPECT_FALSE(written);
        // GetLastError reports the last failing call, which here is the WriteFile.
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_LOCK_VIOLATION));
    }
}
