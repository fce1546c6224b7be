// The safe write on its own: a file keeps what it is, a failure leaves it whole, and what may
// not be written is refused before its first byte. (The batch's tests drive it through the
// write-back; these drive it directly, on Linux's own files: links, modes, FIFOs.)

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/Exceptions.h"
#include "platform/SafeWrite.h"
#include "platform/WholeFile.h"
#include "platform/WriteFaults.h"
#include "tests/common/TempDir.h"

namespace fs = std::filesystem;

namespace {

struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

} // namespace

// Written through a plain name, a second hard link and a symbolic link, the file stays the same
// file (inode, links, mode) and every name sees the new content.
TEST(SafeWrite, TheFileStaysWhatItIs) {
    struct TCase {
        const char* Name;
        // Makes the file (dir/page.html, "old\n") and answers the name to write through.
        std::function<std::string(const TTempDir&)> Setup;
        bool Loaded; // written as the batch writes it: into the very file it read
    };
    const std::vector<TCase> cases = {
        {"a plain file", [](const TTempDir& dir) { return dir / "page.html"; }, false},
        {"a plain file, as read", [](const TTempDir& dir) { return dir / "page.html"; }, true},
        {"a second hard link",
         [](const TTempDir& dir) {
             fs::create_hard_link(dir / "page.html", dir / "other.html");
             return dir / "other.html";
         },
         true},
        {"a symbolic link",
         [](const TTempDir& dir) {
             fs::create_symlink("page.html", dir / "link.html");
             return dir / "link.html";
         },
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string page = dir.Write("page.html", "old\n");
        ::chmod(page.c_str(), 0640);
        const std::string name = c.Setup(dir);
        const struct stat before = StatOf(page);
        const bool wasLink = fs::is_symlink(name);

        const std::string content(100000, 'n');
        if (c.Loaded) {
            const TFileContent loaded = ReadWholeFile(name);
            WriteFileSafely(name, content, &loaded);
        } else {
            WriteFileSafely(name, content);
        }
        const struct stat after = StatOf(page);
        EXPECT_EQ(ReadBytes(page), content);
        EXPECT_EQ(ReadBytes(name), content);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, not a new one";
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        EXPECT_EQ(after.st_mode & 07777, 0640u);
        EXPECT_EQ(fs::is_symlink(name), wasLink);
    }
}

// A write that fails at any step leaves the former content whole, and says so with the
// system's error; growing and shrinking alike.
TEST(SafeWrite, AFailedWriteLeavesTheFormerContentWhole) {
    struct TCase {
        const char* Name;
        TWriteStep Step;
        int Error;
        std::string Content;
    };
    const std::string old(50000, 'o');
    const std::vector<TCase> cases = {
        {"no room reserved for a longer content", TWriteStep::Reserve, ENOSPC,
         std::string(80000, 'n')},
        {"a write that fails half-way", TWriteStep::Write, EIO, std::string(80000, 'n')},
        {"a full disk half-way through a shorter content", TWriteStep::Write, ENOSPC,
         std::string(30000, 'n')},
        {"a cut that fails", TWriteStep::Truncate, EIO, std::string(30000, 'n')},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string page = dir.Write("page.html", old);
        const TFileContent loaded = ReadWholeFile(page);
        TWriteFaults faults;
        faults.MaxWriteChunk = 4096;
        int writes = 0;
        faults.Fail = [&](TWriteStep step) {
            // A failing write strikes after a few chunks went out, so that there is something
            // to put back.
            if (step != c.Step || (step == TWriteStep::Write && ++writes < 3)) {
                return 0;
            }
            return c.Error;
        };
        bool failed = false;
        {
            const TScopedWriteFaults scoped(faults);
            try {
                WriteFileSafely(page, c.Content, &loaded);
            } catch (const EWriteError& failure) {
                failed = true;
                EXPECT_EQ(failure.Error().Native, c.Error);
                EXPECT_FALSE(failure.Damaged());
            }
        }
        EXPECT_TRUE(failed) << "the step was never taken";
        EXPECT_EQ(ReadBytes(page), old);
    }
}

// What may not be written is refused before anything is touched: a file without write bits
// (for root too), a FIFO named like a page, a file someone changed since it was read.
TEST(SafeWrite, RefusesWhatItMayNotWriteAndTouchesNothing) {
    {
        SCOPED_TRACE("read-only");
        TTempDir dir;
        const std::string page = dir.Write("page.html", "old\n");
        ::chmod(page.c_str(), 0444);
        const TFileContent loaded = ReadWholeFile(page);
        EXPECT_THROW(WriteFileSafely(page, "new\n", &loaded), EFCreateError);
        EXPECT_EQ(ReadBytes(page), "old\n");
        EXPECT_EQ(WriteBackRefusal(loaded), TErrorCode::AccessDenied);
    }
    {
        SCOPED_TRACE("a FIFO");
        TTempDir dir;
        ASSERT_EQ(::mkfifo((dir / "pipe.html").c_str(), 0666), 0);
        EXPECT_THROW(WriteFileSafely(dir / "pipe.html", "new\n"), EFCreateError);
        EXPECT_TRUE(fs::is_fifo(dir / "pipe.html"));
    }
    {
        SCOPED_TRACE("changed since it was read");
        TTempDir dir;
        const std::string page = dir.Write("page.html", "old\n");
        const TFileContent loaded = ReadWholeFile(page);
        dir.Write("page.html", "someone else's\n");
        EXPECT_THROW(WriteFileSafely(page, "new\n", &loaded), EFileChanged);
        EXPECT_EQ(ReadBytes(page), "someone else's\n") << "their change is kept";
    }
}

TEST(SafeWrite, WithoutAReadFileAMissingOneIsMade) {
    TTempDir dir;
    const std::string page = dir / "new.html";
    WriteFileSafely(page, "made\n");
    EXPECT_EQ(ReadBytes(page), "made\n");
}
