#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/Exceptions.h"
#include "platform/FileHandle.h"
#include "platform/FileReads.h"
#include "platform/SafeWrite.h"
#include "platform/WholeFile.h"
#include "tests/common/ExpectFailure.h"
#include "tests/common/SmallFilesystem.h"
#include "tests/common/FileStat.h"
#include "tests/common/TempDir.h"

namespace fs = std::filesystem;

namespace {

bool HasTempLeftovers(const std::string& dir) {
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().starts_with(kTempFilePrefix)) {
            return true;
        }
    }
    return false;
}

const std::string kOld = "old content that is longer than the new one\r\n";
const std::string kNew = "new content\r\n";
// Content that grows the file past the blocks it has: only then must room be reserved for it.
const std::string kLonger = kOld + "and more new content\r\n" + std::string(8192, 'x') + "\r\n";

} // namespace

TEST(ReadWholeFileLinux, ReadsEveryByteAndOpensNothingButARegularFile) {
    TTempDir dir;
    std::string bytes(300000, 'x');
    bytes[12345] = '\0';
    const std::string path = dir.Write("a.html", bytes);
    EXPECT_EQ(ReadWholeFile(path).Bytes, bytes);

    // What is no regular file is not read, and says so.
    ::mkfifo((dir / "fifo.html").c_str(), 0644);
    for (const char* name : {"fifo.html", ""}) {
        SCOPED_TRACE(name);
        const TFileContent content = ReadWholeFile(dir / name);
        EXPECT_EQ(content.Problem, TReadProblem::NotRegular);
        EXPECT_TRUE(content.Bytes.empty());
        EXPECT_FALSE(content.File.Valid());
    }
    fs::create_symlink(dir / "missing", dir / "dangling.html");
    const struct {
        const char* Name;
        const char* Reason;
    } refused[] = {{"dangling.html", "No such file or directory"},
                   {"missing.html", "No such file or directory"}};
    for (const auto& file : refused) {
        SCOPED_TRACE(file.Name);
        EXPECT_EQ(FailureMessage<EFOpenError>([&] { ReadWholeFile(dir / file.Name); }),
                  "Cannot open file " + (dir / file.Name));
        try {
            ReadWholeFile(dir / file.Name);
        } catch (const EFOpenError& failure) {
            EXPECT_EQ(failure.Reason(), file.Reason);
        }
    }
}

TEST(ReadExactlyAtLinux, ReadsWhatIsAskedOrSaysTheFileEndsBefore) {
    TTempDir dir;
    const std::string path = dir.Write("short", "abcdef");
    const TFileHandle fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    char got[8] = {};
    EXPECT_TRUE(ReadExactlyAt(fd, 2, got, 4));
    EXPECT_EQ(std::string(got, 4), "cdef");
    errno = 0;
    EXPECT_FALSE(ReadExactlyAt(fd, 4, got, 3));
    EXPECT_EQ(errno, ENODATA) << "an early end must not leave an unrelated errno behind";
}

TEST(WriteFileSafelyLinux, RewritesInPlaceKeepingInodeLinksModeAndXattrs) {
    TTempDir dir;
    const std::string path = dir.Write("a.html", kOld);
    ::chmod(path.c_str(), 0640);
    fs::create_hard_link(path, dir / "b.html");
    const bool xattr = ::setxattr(path.c_str(), "user.note", "kept", 4, 0) == 0;
    const ino_t inode = StatOf(path).st_ino;

    WriteFileSafely(path, kNew);

    EXPECT_EQ(ReadBytes(path), kNew);
    EXPECT_EQ(ReadBytes(dir / "b.html"), kNew);
    EXPECT_EQ(StatOf(path).st_ino, inode);
    EXPECT_EQ(StatOf(path).st_mode & 07777, 0640u);
    if (xattr) {
        char value[8] = {};
        EXPECT_EQ(::getxattr(path.c_str(), "user.note", value, sizeof value), 4);
        EXPECT_STREQ(value, "kept");
    }
}

TEST(WriteFileSafelyLinux, ASymbolicLinkStaysALinkAndItsTargetIsRewritten) {
    TTempDir dir;
    const std::string target = dir.Write("real/a.html", kOld);
    fs::create_symlink("real/a.html", dir / "link.html");
    WriteFileSafely(dir / "link.html", kNew);
    EXPECT_TRUE(fs::is_symlink(dir / "link.html"));
    EXPECT_EQ(ReadBytes(target), kNew);
}

TEST(WriteFileSafelyLinux, ReadOnlyMeansNoWriteBitForRootToo) {
    TTempDir dir;
    const std::string path = dir.Write("a.html", kOld);
    ::chmod(path.c_str(), 0444);
    EXPECT_TRUE(IsReadOnlyFile(path));
    EXPECT_EQ(FailureMessage<EFCreateError>([&] { WriteFileSafely(path, kNew); }),
              "Cannot create file " + path);
    EXPECT_EQ(ReadBytes(path), kOld);
}

TEST(WriteFileSafelyLinux, AVanishedFileIsCreatedAndZeroBytesWriteAnEmptyFile) {
    TTempDir dir;
    WriteFileSafely(dir / "new.html", kNew);
    EXPECT_EQ(ReadBytes(dir / "new.html"), kNew);
    WriteFileSafely(dir / "new.html", "");
    EXPECT_EQ(fs::file_size(dir / "new.html"), 0u);
}

// A file that grows within the blocks it has needs no room reserved, so a full disk does not
// stop it; one that grows past them does.
TEST(WriteFileSafelyLinux, OnlyAFileThatGrowsPastItsBlocksNeedsRoom) {
    TTempDir dir;
    TWriteFaults faults;
    faults.Fail = [](TWriteStep step) { return step == TWriteStep::Reserve ? ENOSPC : 0; };
    const TScopedWriteFaults full(faults);
    const std::string small = dir.Write("small.html", kOld);
    WriteFileSafely(small, kOld + "a little more\r\n");
    EXPECT_EQ(ReadBytes(small), kOld + "a little more\r\n");
    const std::string large = dir.Write("large.html", kOld);
    EXPECT_THROW(WriteFileSafely(large, kLonger), EWriteError);
    EXPECT_EQ(ReadBytes(large), kOld);
}

// Every step that can fail, in place and through the rename fallback: the file keeps its
// former content, its mode and its inode, and no temporary file is left.
TEST(WriteFileSafelyLinux, AFailureAtAnyStepLeavesTheFormerContentWhole) {
    struct Case {
        const char* name;
        TWriteStep step;
        bool renameFallback;
        bool rewrites; // the fallback may still write in place when renaming is not possible
        const std::string& content;
    } cases[] = {
        {"open", TWriteStep::Open, false, false, kNew},
        {"reserve", TWriteStep::Reserve, false, false, kLonger},
        {"write", TWriteStep::Write, false, false, kNew},
        {"write of a file that grows", TWriteStep::Write, false, false, kLonger},
        {"truncate", TWriteStep::Truncate, false, false, kNew},
        {"close", TWriteStep::Close, false, false, kNew},
        {"temp write", TWriteStep::TempWrite, true, false, kLonger},
        {"rename", TWriteStep::Rename, true, false, kLonger},
        {"temp create", TWriteStep::TempCreate, true, true, kLonger},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        const std::string path = dir.Write("a.html", kOld);
        ::chmod(path.c_str(), 0604);
        const ino_t inode = StatOf(path).st_ino;
        int writes = 0;
        TWriteFaults faults;
        faults.MaxWriteChunk = 4; // so that a write failure strikes after some bytes moved
        faults.Fail = [&](TWriteStep step) {
            if (c.renameFallback && step == TWriteStep::Reserve) {
                return EOPNOTSUPP;
            }
            if (step == TWriteStep::Write || step == TWriteStep::TempWrite) {
                ++writes;
                return step == c.step && writes == 2 ? EIO : 0;
            }
            return step == c.step ? ENOSPC : 0;
        };
        TScopedWriteFaults scoped(faults);
        bool failed = false;
        try {
            WriteFileSafely(path, c.content);
        } catch (const EStreamError&) {
            failed = true;
        }
        EXPECT_EQ(failed, !c.rewrites);
        EXPECT_EQ(ReadBytes(path), c.rewrites ? c.content : kOld);
        EXPECT_EQ(StatOf(path).st_mode & 07777, 0604u);
        if (!c.renameFallback || !failed) {
            EXPECT_EQ(StatOf(path).st_ino, inode);
        }
        EXPECT_FALSE(HasTempLeftovers(dir.Path()));
    }
}

TEST(WriteFileSafelyLinux, WithoutReservationARenameReplacesALoneFileKeepingItsMode) {
    TTempDir dir;
    const std::string path = dir.Write("a.html", kOld);
    ::chmod(path.c_str(), 0640);
    fs::create_symlink("a.html", dir / "link.html");
    TWriteFaults faults;
    faults.Fail = [](TWriteStep step) { return step == TWriteStep::Reserve ? EOPNOTSUPP : 0; };
    TScopedWriteFaults scoped(faults);

    WriteFileSafely(dir / "link.html", kNew);
    EXPECT_TRUE(fs::is_symlink(dir / "link.html"));
    EXPECT_EQ(ReadBytes(path), kNew);
    EXPECT_EQ(StatOf(path).st_mode & 07777, 0640u);
    EXPECT_FALSE(HasTempLeftovers(dir.Path()));

    // Its own name, and a content that needs more room: a new file takes its place.
    const ino_t inode = StatOf(path).st_ino;
    WriteFileSafely(path, kLonger);
    EXPECT_EQ(ReadBytes(path), kLonger);
    EXPECT_NE(StatOf(path).st_ino, inode);
    EXPECT_EQ(StatOf(path).st_mode & 07777, 0640u);
    EXPECT_FALSE(HasTempLeftovers(dir.Path()));

    // Two names for one file: a rename would split them, so the write stays in place.
    fs::create_hard_link(path, dir / "b.html");
    WriteFileSafely(path, kOld);
    EXPECT_EQ(ReadBytes(dir / "b.html"), kOld);
}

// A real full filesystem: a small tmpfs in a private mount namespace, where permitted.
TEST(WriteFileSafelyLinux, AFullFilesystemLeavesTheFileWhole) {
    TTempDir dir;
    const auto status = RunOnSmallFilesystem(dir.Path(), [&] {
        const std::string path = dir.Write("a.html", std::string(16 * 1024, 'o'));
        dir.Write("filler", std::string(40 * 1024, 'f'));
        try {
            WriteFileSafely(path, std::string(32 * 1024, 'n'));
            return 1; // there was no room: the write must have failed
        } catch (const EWriteError&) {
            return ReadBytes(path) == std::string(16 * 1024, 'o') && !HasTempLeftovers(dir.Path())
                       ? 0
                       : 2;
        }
    });
    if (!status) {
        GTEST_SKIP() << kNoMountNamespace;
    }
    EXPECT_EQ(*status, 0) << "1: the write succeeded; 2: the file was damaged";
}

namespace {

constexpr uid_t kNobody = 65534;

// A symbolic link at link to target, belonging to owner.
void MakeLink(const std::string& target, const std::string& link, uid_t owner) {
    fs::create_directories(fs::path(link).parent_path());
    fs::create_symlink(target, link);
    ASSERT_EQ(::lchown(link.c_str(), owner, owner), 0) << link;
}

} // namespace

// Every link met on the way is judged, the name's own and those in the targets of links alike:
// another user's link, wherever it stands in the chain, leads nowhere but to what they own.
TEST(ReadWholeFileLinux, EveryLinkOfAChainIsJudged) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to give links away";
    }
    struct Link {
        const char* At;
        std::string Target;
        uid_t Owner;
    };
    struct Case {
        const char* Name;
        std::vector<Link> Links;
        bool Followed;
    };
    TTempDir dir;
    const std::string root = dir.Path();
    const Case cases[] = {
        {"root's link to another user's link to root's file",
         {{"site/page.html", "../users/bob/page.html", 0},
          {"users/bob/page.html", "../../rootonly/secret.html", kNobody}},
         false},
        {"root's link through another user's link to root's directory",
         {{"site/page.html", "../users/bob/dirlink/secret.html", 0},
          {"users/bob/dirlink", "../../rootonly", kNobody}},
         false},
        {"the same with absolute targets",
         {{"site/page.html", root + "/users/bob/dirlink/secret.html", 0},
          {"users/bob/dirlink", root + "/rootonly", kNobody}},
         false},
        {"another user's link to root's link to root's file",
         {{"site/page.html", "../users/bob/page.html", kNobody},
          {"users/bob/page.html", "../../rootonly/secret.html", 0}},
         false},
        {"root's link to another user's link to their own file",
         {{"site/page.html", "../users/bob/page.html", 0}, {"users/bob/page.html", "own", kNobody}},
         true},
        {"root's link through another user's link to their own directory",
         {{"site/page.html", "../users/bob/dirlink/own", 0}, {"users/bob/dirlink", ".", kNobody}},
         true},
        {"root's links all the way",
         {{"site/page.html", "../users/bob/page.html", 0},
          {"users/bob/page.html", "../../rootonly/secret.html", 0}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(dir / "site");
        fs::remove_all(dir / "users");
        dir.Write("rootonly/secret.html", kOld);
        const std::string own = dir.Write("users/bob/own", kOld);
        ASSERT_EQ(::chown(own.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown((dir / "users/bob").c_str(), kNobody, kNobody), 0);
        for (const Link& link : c.Links) {
            MakeLink(link.Target, dir / link.At, link.Owner);
        }
        const TFileContent content = ReadWholeFile(dir / "site/page.html");
        EXPECT_EQ(content.Problem, c.Followed ? TReadProblem::None : TReadProblem::LinkNotFollowed);
        EXPECT_EQ(content.Bytes, c.Followed ? kOld : "");
        EXPECT_EQ(content.File.Valid(), c.Followed);
    }
}

// Links are followed as far as the kernel would follow them in one lookup, and no further.
TEST(ReadWholeFileLinux, AChainOfMoreThanFortyLinksIsALoop) {
    TTempDir dir;
    dir.Write("page.html", kOld);
    std::string target = "page.html";
    for (int i = 1; i <= 41; ++i) {
        const std::string name = "link" + std::to_string(i);
        fs::create_symlink(target, dir / name);
        target = name;
    }
    fs::create_symlink("self", dir / "self");
    EXPECT_EQ(ReadWholeFile(dir / "link40").Bytes, kOld);
    for (const char* name : {"link41", "self"}) {
        SCOPED_TRACE(name);
        try {
            ReadWholeFile(dir / name);
            ADD_FAILURE() << "read through a loop";
        } catch (const EFOpenError& failure) {
            EXPECT_EQ(failure.Reason(), std::strerror(ELOOP));
        }
    }
}

// The kernel's pseudo-files hold no pages, and some never end or have effects when read:
// a link that leads to one is not followed, however it gets there.
TEST(ReadWholeFileLinux, ALinkIntoAKernelPseudoFilesystemIsNotFollowed) {
    TTempDir dir;
    fs::create_symlink("/proc/self/status", dir / "status.html");
    fs::create_symlink("/sys/kernel/uevent_seqnum", dir / "seqnum.html");
    fs::create_symlink("status.html", dir / "chain.html");
    fs::create_symlink("/proc/self", dir / "self");
    fs::create_symlink("self/status", dir / "through.html");
    for (const char* name : {"status.html", "seqnum.html", "chain.html", "through.html"}) {
        SCOPED_TRACE(name);
        const TFileContent content = ReadWholeFile(dir / name);
        EXPECT_EQ(content.Problem, TReadProblem::LinkNotFollowed);
        EXPECT_EQ(content.Bytes, "");
    }
}

// A file that grows while it is read is read no further than one byte past the size it had:
// it is not taken whole anyway. A /proc file claims no size at all.
TEST(ReadWholeFileLinux, AFileThatGrowsIsReadOneByteFurtherAtMost) {
    const TFileContent content = ReadWholeFile("/proc/self/status");
    EXPECT_EQ(content.Stamp.Size, 0);
    EXPECT_EQ(content.Bytes.size(), 1u);
    EXPECT_EQ(content.Problem, TReadProblem::ChangedWhileRead);
}

// A name the listing called a regular file, in a directory where others may put anything in
// its place: what is there now is looked at before it is opened, and a FIFO never is.
TEST(ReadWholeFileLinux, WhatHasBecomeAFifoSinceItWasListedIsNotOpened) {
    TTempDir dir;
    fs::create_directories(dir / "site");
    ::chmod((dir / "site").c_str(), 0777);
    const std::string fifo = dir / "site/page.html";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const TFileHandle watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    ASSERT_GE(::inotify_add_watch(watch.Get(), fifo.c_str(), IN_OPEN), 0);
    const TFileHandle site(::open((dir / "site").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    EXPECT_EQ(ReadWholeFileAt(site, "page.html", fifo, TEntryKind::Regular).Problem,
              TReadProblem::NotRegular);
    char event[4096];
    EXPECT_LT(::read(watch.Get(), event, sizeof event), 0) << "the FIFO was opened";
}
