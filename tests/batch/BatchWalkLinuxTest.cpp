// Whole walks through the batch step, as the window and the command line run them: however
// links tie a tree together, every file is written at most once and the walk ends at once.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "batch/BatchStep.h"
#include "platform/Exceptions.h"
#include "platform/FileHandle.h"
#include "scan/DiskScan.h"
#include "tests/common/CodePages.h"
#include "tests/common/ExpectFailure.h"
#include "tests/common/TempDir.h"
#include "text/StringList.h"

namespace fs = std::filesystem;

namespace {

struct TWalkResult {
    std::map<TFileOutcome, int> Outcomes;
    std::map<TPassOverReason, int> Reasons;
    int Directories = 0;
    std::vector<std::string> NotFollowed;
};

// One batch over start with the rules, as zeroraz-cli runs it.
TWalkResult Walk(const std::string& start, const TBatchRules& rules) {
    TWalkResult result;
    TDiskScan scan;
    TStringList lines;
    TBatchStep step(Utf8());
    step.BeginBatch();
    scan.OnDirFound = [&](TObject*, const std::string&) { ++result.Directories; };
    scan.OnLinkNotFollowed = [&](TObject*, const std::string& path) {
        result.NotFollowed.push_back(path);
    };
    scan.OnFileFound = [&](TObject*, const std::string& path) {
        const TFileReport report =
            step.Handle(lines,
                        {path, scan.FoundFileDirectory(), &scan.FoundFileName(),
                         scan.FoundFileKind(), scan.FoundFileDirectoryHandle()},
                        rules);
        ++result.Outcomes[report.Outcome];
        ++result.Reasons[report.Reason];
    };
    scan.SetStartDirectory(start);
    scan.Execute();
    return result;
}

TBatchRules Appending() {
    TBatchRules rules;
    rules.Pairs[0] = {"foo", "foo+1"};
    rules.Filters[0] = ".html";
    return rules;
}

} // namespace

TEST(BatchWalkLinux, AFileBehindSeveralDirectoryLinksIsWrittenOnce) {
    TTempDir dir;
    dir.Write("site/real/page.html", "foo\n");
    for (const char* link : {"site/one", "site/two", "site/three"}) {
        fs::create_directory_symlink(dir / "site/real", dir / link);
    }
    fs::create_symlink(dir / "site/real/page.html", dir / "site/also.html");
    TWalkResult result = Walk(dir / "site", Appending());
    EXPECT_EQ(ReadBytes(dir / "site/real/page.html"), "foo+1\r\n");
    EXPECT_EQ(result.Outcomes[TFileOutcome::Written], 1);
}

// Ten directories that each link to all the others: each is entered once, so the walk ends
// after a hundred entries rather than after ten factorial.
TEST(BatchWalkLinux, AMazeOfLinkedDirectoriesIsWalkedOnce) {
    TTempDir dir;
    constexpr int kRooms = 10;
    for (int i = 0; i < kRooms; ++i) {
        dir.Write("maze/d" + std::to_string(i) + "/page.html", "foo\n");
    }
    for (int i = 0; i < kRooms; ++i) {
        for (int j = 0; j < kRooms; ++j) {
            if (i != j) {
                fs::create_directory_symlink(
                    dir / ("maze/d" + std::to_string(j)),
                    dir / ("maze/d" + std::to_string(i) + "/to" + std::to_string(j)));
            }
        }
    }
    TWalkResult result = Walk(dir / "maze", Appending());
    EXPECT_EQ(result.Outcomes[TFileOutcome::Written], kRooms);
    // Each directory name and each link is reported once: the start, the ten rooms, and the
    // ninety links, whether it is the one a room is entered by or one to a room seen before.
    EXPECT_EQ(result.Directories, 1 + kRooms + kRooms * (kRooms - 1));
    for (int i = 0; i < kRooms; ++i) {
        EXPECT_EQ(ReadBytes(dir / ("maze/d" + std::to_string(i) + "/page.html")), "foo+1\r\n");
    }
}

TEST(BatchWalkLinux, AnotherUsersDirectoryLinkToSomeoneElsesDirectoryIsNotEntered) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to give a link away";
    }
    TTempDir dir;
    dir.Write("outside/page.html", "foo\n");
    fs::create_directories(dir / "site");
    fs::create_directory_symlink(dir / "outside", dir / "site/planted");
    ASSERT_EQ(::lchown((dir / "site/planted").c_str(), 65534, 65534), 0);
    TWalkResult result = Walk(dir / "site", Appending());
    EXPECT_EQ(result.NotFollowed, std::vector<std::string>{dir / "site/planted"});
    EXPECT_EQ(ReadBytes(dir / "outside/page.html"), "foo\n");
}

// Every link of a chain is judged: root's link to another user's link to root's directory is
// not entered, and root's link through another user's directory link to root's file is
// passed over.
TEST(BatchWalkLinux, ALinkChainThroughAnotherUsersLinkIsNotFollowed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to give links away";
    }
    TTempDir dir;
    dir.Write("rootonly/page.html", "foo\n");
    fs::create_directories(dir / "site");
    fs::create_directories(dir / "users/bob");
    ASSERT_EQ(::chown((dir / "users/bob").c_str(), 65534, 65534), 0);
    fs::create_directory_symlink("../users/bob/pub", dir / "site/pub");
    fs::create_symlink("../users/bob/dirlink/page.html", dir / "site/x.html");
    for (const char* bobs : {"users/bob/pub", "users/bob/dirlink"}) {
        fs::create_directory_symlink("../../rootonly", dir / bobs);
        ASSERT_EQ(::lchown((dir / bobs).c_str(), 65534, 65534), 0);
    }
    TWalkResult result = Walk(dir / "site", Appending());
    EXPECT_EQ(result.NotFollowed, std::vector<std::string>{dir / "site/pub"});
    EXPECT_EQ(result.Reasons[TPassOverReason::LinkNotFollowed], 1); // x.html
    EXPECT_EQ(result.Outcomes[TFileOutcome::Written], 0);
    EXPECT_EQ(ReadBytes(dir / "rootonly/page.html"), "foo\n");
}

// A link to a kernel pseudo-file is passed over like a link not followed, and the batch goes
// on: it is never read as a page (some are endless, or claim terabytes).
TEST(BatchWalkLinux, ALinkToAKernelPseudoFileIsPassedOver) {
    TTempDir dir;
    dir.Write("site/page.html", "foo\n");
    fs::create_symlink("/proc/self/status", dir / "site/status.html");
    fs::create_symlink("/sys/kernel/uevent_seqnum", dir / "site/seqnum.html");
    TWalkResult result = Walk(dir / "site", Appending());
    EXPECT_EQ(result.Reasons[TPassOverReason::LinkNotFollowed], 2);
    EXPECT_EQ(result.Outcomes[TFileOutcome::Written], 1);
    EXPECT_EQ(ReadBytes(dir / "site/page.html"), "foo+1\r\n");
}

// A FIFO, socket or device node is refused from the listing's word alone: a matching one
// ends the batch, as any file that cannot be read does, but is never opened.
// A FIFO, socket or device node that someone named like a page is passed over unopened and
// reported; it neither ends the batch nor holds it up, and the pages around it are written.
TEST(BatchWalkLinux, ANonRegularFileIsPassedOverWithoutBeingOpened) {
    TTempDir dir;
    dir.Write("site/a.html", "foo\n");
    dir.Write("site/z.html", "foo\n");
    const std::string fifo = dir / "site/pipe.html";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(::symlink("pipe.html", (dir / "site/to-pipe.html").c_str()), 0);
    const TFileHandle watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    ASSERT_GE(::inotify_add_watch(watch.Get(), fifo.c_str(), IN_OPEN), 0);
    const TWalkResult result = Walk(dir / "site", Appending());
    EXPECT_EQ(result.Outcomes.at(TFileOutcome::Written), 2);
    EXPECT_EQ(result.Reasons.at(TPassOverReason::NotRegular), 2) << "the FIFO and the link to it";
    char event[4096];
    EXPECT_LT(::read(watch.Get(), event, sizeof event), 0) << "the FIFO was opened";
}
