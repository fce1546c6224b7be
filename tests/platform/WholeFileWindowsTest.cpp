// Reading a page and writing it back on Windows: the page is read through a handle that lets
// others read it and nobody write it until its write-back ends; it is written in place, so it
// keeps its identity (volume serial and file index), its hard links, its attributes and its
// access list; the read-only attribute means read-only; a write that fails on the way leaves it
// whole.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <windows.h>
#include <aclapi.h>

#include "platform/Exceptions.h"
#include "platform/FileAccess.h"
#include "platform/SafeWrite.h"
#include "platform/WholeFile.h"
#include "platform/WriteFaults.h"
#include "tests/common/ExpectFailure.h"
#include "tests/common/TempDir.h"

namespace {

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::wstring Wide(const std::string& path) {
    return FsPath(path).wstring();
}

// The error of opening path with this access and sharing; ERROR_SUCCESS when it opens.
DWORD OpenError(const std::string& path, DWORD access, DWORD share) {
    const HANDLE file = ::CreateFileW(Wide(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return ::GetLastError();
    }
    ::CloseHandle(file);
    return ERROR_SUCCESS;
}

// A handle another program might hold on path.
class THeld {
public:
    THeld(const std::string& path, DWORD access, DWORD share)
        : FHandle(::CreateFileW(Wide(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~THeld() { Close(); }
    THeld(const THeld&) = delete;
    THeld& operator=(const THeld&) = delete;
    bool Valid() const { return FHandle != INVALID_HANDLE_VALUE; }
    void Close() {
        if (Valid()) {
            ::CloseHandle(FHandle);
            FHandle = INVALID_HANDLE_VALUE;
        }
    }

private:
    HANDLE FHandle;
};

DWORD Attributes(const std::string& path) {
    return ::GetFileAttributesW(Wide(path).c_str());
}

// The access list of path, as text.
std::string AccessList(const std::string& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(Wide(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                nullptr, nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return "?";
    }
    const DWORD size = ::GetSecurityDescriptorLength(descriptor);
    std::string bytes(static_cast<const char*>(descriptor), size);
    ::LocalFree(descriptor);
    return bytes;
}

} // namespace

TEST(WholeFileWindows, ReadsEveryByteOfAFileByItsUtf8Name) {
    TTempDir dir;
    const std::string page = dir.Write("中文 页.html", std::string("a\0b\r\n", 5));
    const TFileContent read = ReadWholeFile(page);
    EXPECT_EQ(read.Bytes, std::string("a\0b\r\n", 5));
    EXPECT_EQ(read.Problem, TReadProblem::None);
    EXPECT_EQ(read.Mode, 0666u);
    EXPECT_FALSE(read.ViaLink);
    EXPECT_EQ(ReadWholeFile(dir.Path() + "\\").Problem, TReadProblem::NotRegular);
    try {
        ReadWholeFile(dir / "missing.html");
        ADD_FAILURE() << "a missing file was read";
    } catch (const EFOpenError& failure) {
        EXPECT_EQ(failure.Message(), "Cannot open file " + (dir / "missing.html"));
        EXPECT_EQ(failure.Error(), TErrorCode::NotFound);
    }
}

// While the page is held, nobody else may write, rename or delete it; readers are welcome.
TEST(WholeFileWindows, APageReadIsHeldAgainstWritersUntilItIsLetGo) {
    TTempDir dir;
    const std::string page = dir.Write("page.html", "old");
    {
        const TFileContent read = ReadWholeFile(page);
        EXPECT_EQ(OpenError(page, GENERIC_WRITE, kShareAll),
                  static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_EQ(OpenError(page, DELETE, kShareAll), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_EQ(OpenError(page, GENERIC_READ, kShareAll), static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_FALSE(::MoveFileExW(Wide(page).c_str(), Wide(dir / "moved.html").c_str(), 0));
        WriteFileSafely(page, "new", &read);
    }
    EXPECT_EQ(ReadBytes(page), "new");
    EXPECT_EQ(OpenError(page, GENERIC_WRITE, 0), static_cast<DWORD>(ERROR_SUCCESS));
}

// A page another program holds open for writing, or without letting others read it, cannot be
// opened: "Cannot open file", as the description says (the batch ends there).
TEST(WholeFileWindows, APageAWriterHoldsCannotBeOpened) {
    TTempDir dir;
    const std::string page = dir.Write("page.html", "old");
    for (const auto& [access, share] : {std::pair<DWORD, DWORD>{GENERIC_WRITE, kShareAll},
                                        {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ},
                                        {GENERIC_READ, FILE_SHARE_WRITE}}) {
        SCOPED_TRACE(testing::Message() << access << " " << share);
        const THeld writer(page, access, share);
        ASSERT_TRUE(writer.Valid());
        EXPECT_THROW(ReadWholeFile(page), EFOpenError);
    }
    EXPECT_EQ(ReadBytes(page), "old");
}

// A reader that lets nobody write keeps the page from being written back: it is read, and
// passed over, whole.
TEST(WholeFileWindows, APageAnotherReaderKeepsFromWritersIsReadButNotWritten) {
    TTempDir dir;
    const std::string page = dir.Write("page.html", "old");
    THeld reader(page, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(reader.Valid());
    const TFileContent read = ReadWholeFile(page);
    EXPECT_EQ(read.Bytes, "old");
    EXPECT_EQ(WriteBackRefusal(read).Native, ERROR_SHARING_VIOLATION);
    EXPECT_THROW(WriteFileSafely(page, "new", &read), EFCreateError);
    reader.Close();
    EXPECT_EQ(ReadBytes(page), "old");
}

// Written in place: the same file (volume serial and file index), its hard links seeing the new
// content, its attributes and access list kept.
TEST(WholeFileWindows, AWriteBackKeepsWhatThePageIs) {
    TTempDir dir;
    const std::string page = dir.Write("page.html", "old content");
    const std::string link = dir / "link.html";
    ASSERT_TRUE(::CreateHardLinkW(Wide(link).c_str(), Wide(page).c_str(), nullptr));
    ASSERT_TRUE(
        ::SetFileAttributesW(Wide(page).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    const std::string accessList = AccessList(page);
    TFileInfo before;
    ASSERT_TRUE(InfoOfPath(page, before));
    BY_HANDLE_FILE_INFORMATION native{};
    {
        const HANDLE file = ::CreateFileW(Wide(page).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                          nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        ::GetFileInformationByHandle(file, &native);
        ::CloseHandle(file);
    }
    EXPECT_EQ(before.Stamp.Device, native.dwVolumeSerialNumber);
    EXPECT_EQ(before.Stamp.Inode,
              static_cast<std::uint64_t>(native.nFileIndexHigh) << 32 | native.nFileIndexLow);
    EXPECT_EQ(before.Stamp.Links, 2u);

    TFileStamp written;
    {
        const TFileContent read = ReadWholeFile(page);
        EXPECT_TRUE(read.Stamp.SameFile(before.Stamp));
        written = WriteFileSafely(page, "new", &read);
    }
    TFileInfo after;
    ASSERT_TRUE(InfoOfPath(page, after));
    EXPECT_TRUE(after.Stamp.SameFile(before.Stamp));
    EXPECT_TRUE(written.SameFile(before.Stamp));
    EXPECT_EQ(written.Size, 3);
    EXPECT_EQ(ReadBytes(page), "new");
    EXPECT_EQ(ReadBytes(link), "new");
    EXPECT_EQ(Attributes(page) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE),
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(AccessList(page), accessList);
}

TEST(WholeFileWindows, AlternateDataStreamsStay) {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    if (ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr) {
        GTEST_SKIP()
            << "Wine 8 has no alternate data streams (page.html:meta is a file of its own)";
    }
    TTempDir dir;
    const std::string page = dir.Write("page.html", "old");
    dir.Write("page.html:meta", "kept");
    {
        const TFileContent read = ReadWholeFile(page);
        WriteFileSafely(page, "new", &read);
    }
    EXPECT_EQ(ReadBytes(page), "new");
    EXPECT_EQ(ReadBytes(page + ":meta"), "kept");
}

// The read-only attribute is read-only: never written, also when it was set after the read
// (attributes change whatever a handle shares).
TEST(WholeFileWindows, TheReadOnlyAttributeMeansReadOnly) {
    TTempDir dir;
    const std::string page = dir.Write("page.html", "old");
    ASSERT_TRUE(::SetFileAttributesW(Wide(page).c_str(), FILE_ATTRIBUTE_READONLY));
    {
        const TFileContent read = ReadWholeFile(page);
        EXPECT_EQ(read.Mode, 0444u);
        EXPECT_EQ(WriteBackRefusal(read), TErrorCode::AccessDenied);
        EXPECT_THROW(WriteFileSafely(page, "new", &read), EFCreateError);
    }
    EXPECT_THROW(WriteFileSafely(page, "new"), EFCreateError);
    ASSERT_TRUE(::SetFileAttributesW(Wide(page).c_str(), FILE_ATTRIBUTE_NORMAL));
    {
        const TFileContent read = ReadWholeFile(page);
        EXPECT_FALSE(WriteBackRefusal(read));
        ASSERT_TRUE(::SetFileAttributesW(Wide(page).c_str(), FILE_ATTRIBUTE_READONLY));
        EXPECT_THROW(WriteFileSafely(page, "new", &read), EFCreateError);
    }
    ::SetFileAttributesW(Wide(page).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadBytes(page), "old");
}

// A failure at any step of the write leaves the former content whole; where even putting it
// back fails, the page is reported damaged.
TEST(WholeFileWindows, AFailureAtAnyStepLeavesTheFormerContentWhole) {
    TTempDir dir;
    const std::string old(10000, 'o');
    for (const TWriteStep step : {TWriteStep::Open, TWriteStep::Reserve, TWriteStep::Write,
                                  TWriteStep::Truncate, TWriteStep::Close}) {
        SCOPED_TRACE(static_cast<int>(step));
        const std::string page = dir.Write("page.html", old);
        const TFileContent read = ReadWholeFile(page);
        int writes = 0;
        TWriteFaults faults;
        faults.MaxWriteChunk = 1000;
        faults.Fail = [&](TWriteStep at) {
            // A write fails midway, after some of the new content went in.
            return at == step && (at != TWriteStep::Write || ++writes == 3) ? ENOSPC : 0;
        };
        const std::string content =
            step == TWriteStep::Truncate ? "short" : std::string(20000, 'n');
        {
            const TScopedWriteFaults scoped(faults);
            try {
                WriteFileSafely(page, content, &read);
                ADD_FAILURE() << "the write went through";
            } catch (const EWriteError& failure) {
                EXPECT_FALSE(failure.Damaged());
                EXPECT_EQ(failure.Error(), TErrorCode::NoSpace);
            } catch (const EFCreateError& failure) {
                EXPECT_EQ(step, TWriteStep::Open);
                EXPECT_EQ(failure.Error(), TErrorCode::NoSpace);
            }
        }
        EXPECT_EQ(read.Bytes, old);
    }
    // Read once the page is let go.
    EXPECT_EQ(ReadBytes(dir / "page.html"), old);

    const std::string page = dir.Write("damaged.html", old);
    {
        const TFileContent read = ReadWholeFile(page);
        int writes = 0;
        TWriteFaults faults;
        faults.MaxWriteChunk = 1000;
        faults.Fail = [&](TWriteStep at) {
            return (at == TWriteStep::Write && ++writes == 3) || at == TWriteStep::PutBack ? EIO
                                                                                           : 0;
        };
        const TScopedWriteFaults scoped(faults);
        try {
            WriteFileSafely(page, std::string(20000, 'n'), &read);
            ADD_FAILURE() << "the write went through";
        } catch (const EWriteError& failure) {
            EXPECT_TRUE(failure.Damaged());
            EXPECT_TRUE(failure.Left().SameFile(read.Stamp));
        }
    }
}

// Without a page read before, the path is opened (or made) and written the same way.
TEST(WholeFileWindows, APathNotReadBeforeIsWrittenWhole) {
    TTempDir dir;
    WriteFileSafely(dir / "new.html", "made");
    EXPECT_EQ(ReadBytes(dir / "new.html"), "made");
    WriteFileSafely(dir / "new.html", "");
    EXPECT_EQ(ReadBytes(dir / "new.html"), "");
    EXPECT_THROW(WriteFileSafely(dir.Path() + "\\", "x"), EFCreateError);
    EXPECT_THROW(WriteFileSafely(dir / "missing/new.html", "x"), EFCreateError);
}

// What the listing says is no file is never opened.
TEST(WholeFileWindows, WhatIsListedAsNoFileIsNotOpened) {
    TTempDir dir;
    dir.Write("page.html", "x");
    const TFileHandle directory = OpenDirectory(dir.Path());
    const TFileContent read =
        ReadWholeFileAt(directory, "page.html", dir / "page.html", TEntryKind::Other);
    EXPECT_EQ(read.Problem, TReadProblem::NotRegular);
    EXPECT_FALSE(read.File.Valid());
    EXPECT_EQ(OpenError(dir / "page.html", GENERIC_WRITE, 0), static_cast<DWORD>(ERROR_SUCCESS));
}
