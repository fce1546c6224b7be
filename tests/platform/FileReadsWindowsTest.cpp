// A file the user names for the program to read (a list of files, a text of the rules), on
// Windows: reached by its UTF-8 name whatever the code page, read whole while another program
// writes it, and a folder or a missing file said as such.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "platform/FileReads.h"
#include "platform/SystemError.h"
#include "tests/common/TempDir.h"

TEST(FileReadsWindows, ANamedFileIsReadWholeOrItsFailureSaid) {
    TTempDir dir;
    const std::string bytes = std::string("旧\t新\r\n", 9) + std::string(100000, 'x');
    const std::string list = dir.Write("规则 列表.tsv", bytes);
    std::string content = "stale";
    ASSERT_TRUE(ReadNamedFile(list, content));
    EXPECT_EQ(content, bytes);

    // Another program writing it does not keep it from being read.
    const HANDLE writer = ::CreateFileW(FsPath(list).wstring().c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(ReadNamedFile(list, content));
    ::CloseHandle(writer);
    EXPECT_EQ(content, bytes);

    EXPECT_FALSE(ReadNamedFile(dir.Path(), content));
    EXPECT_EQ(LastError(), TErrorCode::IsDirectory);
    EXPECT_FALSE(ReadNamedFile(dir / "missing.tsv", content));
    EXPECT_EQ(LastError(), TErrorCode::NotFound);
}
