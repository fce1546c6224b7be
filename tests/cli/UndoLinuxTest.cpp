// Batches taken back through the command line: --undo puts back the tree as it was, byte for
// byte, whatever ended the batch; --diff shows what a batch would write.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "batch/JournalStore.h"
#include "cli/CliBatch.h"
#include "platform/CodePage.h"
#include "platform/WriteFaults.h"
#include "tests/cli/ChildRuns.h"
#include "tests/cli/CliRun.h"
#include "tests/common/TempDir.h"

namespace fs = std::filesystem;

namespace {

TRun Cli(const TTempDir& dir, const std::vector<std::string>& args) {
    return RunCli(dir, args);
}

// A tree with what a batch must keep: modes, a symbolic link, hard links, GB2312 and UTF-8.
void MakeTree(const TTempDir& dir) {
    dir.Write("site/a.html", "one foo\ntwo\n");
    dir.Write("site/gb.html", "\xD6\xD0 foo \xCE\xC4\r\n");
    dir.Write("site/utf8.html", "中 foo 文\n");
    dir.Write("site/sub/b.html", "foo\rfoo\r");
    dir.Write("site/untouched.html", "nothing\n");
    ::chmod((dir / "site/a.html").c_str(), 0640);
    ::chmod((dir / "site/gb.html").c_str(), 0600);
    if (::geteuid() == 0) {
        // A page of another user keeps its owner.
        [[maybe_unused]] const int ignored =
            ::chown((dir / "site/utf8.html").c_str(), 65534, 65534);
    }
    fs::create_symlink("a.html", dir / "site/link.html");
    dir.Write("elsewhere/target.html", "linked foo\n");
    fs::create_symlink(dir / "elsewhere/target.html", dir / "site/to-elsewhere.html");
    fs::create_hard_link(dir / "site/sub/b.html", dir / "site/second-name.html");
}

const std::vector<std::string> kBatch = {"-p", "foo", "bar", "-f", ".html"};

// The batch foo -> bar over dir/site, one file at a time, in a child process that the write
// step kill (given the step and how many of them came before) ends with SIGKILL; answers
// the child's status.
int BatchKilledAt(const TTempDir& dir, TWriteStep kill, int nth,
                  std::size_t writeChunk = static_cast<std::size_t>(-1)) {
    return BatchInChild(dir, KillAt(kill, nth), writeChunk);
}

std::vector<std::string> With(std::vector<std::string> args, const std::string& last) {
    args.push_back(last);
    return args;
}

} // namespace

TEST(UndoLinux, ABatchTakenBackLeavesTheTreeAsItWas) {
    TTempDir dir;
    MakeTree(dir);
    const auto before = Snapshot(dir / "site");
    const auto elsewhere = ReadBytes(dir / "elsewhere/target.html");
    ASSERT_EQ(Cli(dir, With(kBatch, dir / "site")).Status, 0);
    ASSERT_NE(Snapshot(dir / "site"), before);

    const TRun undo = Cli(dir, {"--undo"});
    EXPECT_EQ(undo.Status, 0) << undo.Err;
    EXPECT_EQ(Snapshot(dir / "site"), before);
    EXPECT_EQ(ReadBytes(dir / "elsewhere/target.html"), elsewhere);
    EXPECT_NE(undo.Err.find("5 files put back"), std::string::npos) << undo.Err;

    // A second time changes nothing.
    const TRun again = Cli(dir, {"--undo"});
    EXPECT_EQ(again.Status, 0);
    EXPECT_NE(again.Err.find("taken back already"), std::string::npos) << again.Err;
    EXPECT_EQ(Snapshot(dir / "site"), before);
}

TEST(UndoLinux, AFileChangedAfterTheBatchIsNamedAndKept) {
    TTempDir dir;
    dir.Write("site/a.html", "foo\n");
    dir.Write("site/b.html", "foo\n");
    ASSERT_EQ(Cli(dir, With(kBatch, dir / "site")).Status, 0);
    dir.Write("site/b.html", "edited since\n");
    fs::remove(dir / "site/a.html");

    const TRun history = Cli(dir, {"--history"});
    EXPECT_NE(history.Out.find("2 files  complete  " + (dir / "site")), std::string::npos)
        << history.Out;
    const TRun undo = Cli(dir, {"--undo"});
    EXPECT_EQ(undo.Status, 0);
    EXPECT_NE(undo.Err.find("left alone (changed since the batch): " + (dir / "site/b.html")),
              std::string::npos)
        << undo.Err;
    EXPECT_NE(undo.Err.find("left alone (gone): " + (dir / "site/a.html")), std::string::npos);
    EXPECT_EQ(ReadBytes(dir / "site/b.html"), "edited since\n");
    EXPECT_FALSE(fs::exists(dir / "site/a.html"));
}

// A batch killed at a chosen moment: in the middle of writing a file, after its journal
// record was made. The file is neither old nor new then; the undo puts it back.
TEST(UndoLinux, ABatchKilledInTheMiddleOfAWriteIsTakenBack) {
    TTempDir dir;
    for (int i = 0; i < 4; ++i) {
        dir.Write("site/p" + std::to_string(i) + ".html", std::string(20000, 'x') + "foo\n");
    }
    const auto before = Snapshot(dir / "site");
    // The second file, half-way.
    const int status = BatchKilledAt(dir, TWriteStep::Write, 8, 4096);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_NE(Snapshot(dir / "site"), before) << "the kill came before any write";

    const TRun history = Cli(dir, {"--history"});
    EXPECT_NE(history.Out.find("interrupted"), std::string::npos) << history.Out;
    const TRun undo = Cli(dir, {"--undo"});
    EXPECT_EQ(undo.Status, 0) << undo.Err;
    EXPECT_EQ(Snapshot(dir / "site"), before);
}

// Batches over large files killed at random moments, a few dozen times: every time the undo
// gives back the tree as it was, whatever the moment was.
TEST(UndoLinux, BatchesKilledAtRandomMomentsAreTakenBack) {
    TTempDir dir;
    for (int i = 0; i < 4; ++i) {
        std::string page;
        for (int line = 0; line < 200000; ++line) {
            page += "a line foo of text\n";
        }
        dir.Write("site/p" + std::to_string(i) + ".html", page);
    }
    const auto before = Snapshot(dir / "site");
    std::mt19937 random(20261211);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = ::fork();
        if (child == 0) {
            ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execl(ZERORAZ_CLI, ZERORAZ_CLI, "-p", "foo", "bar", "-f", ".html",
                    (dir / "site").c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::usleep(std::uniform_int_distribution<useconds_t>(0, 150000)(random));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const TRun undo = Cli(dir, {"--undo"});
        EXPECT_NE(undo.Status, 1) << undo.Err;
        ASSERT_EQ(Snapshot(dir / "site"), before) << undo.Err;
    }
}

// The patch --diff shows, applied by patch or by git apply in a copy of the tree, leaves the
// copy as the batch itself leaves the tree, byte for byte.
TEST(UndoLinux, TheDiffIsAPatchOfWhatTheBatchWrites) {
    TTempDir dir;
    const auto pages = [&](const std::string& tree) {
        dir.Write(tree + "/a.html", "<p>foo</p>\nsame 1\nsame 2\nsame 3\nsame 4\nsame 5\n"
                                    "same 6\nsame 7\nlast foo<br>tail");
        dir.Write(tree + "/crlf.html", "foo\r\n");
        dir.Write(tree + "/sub dir/\xD6\xD0 \"q\".html", "\xB9\xFA foo\r\n");
        dir.Write(tree + "/untouched.html", "nothing here\n");
    };
    for (const std::string tree : {"site", "by-patch", "by-git"}) {
        pages(tree);
    }
    const std::vector<std::string> rules = {"-p", "foo", "bar", "-p", "<br>", "\n", "-f", ".html"};
    std::vector<std::string> args = {"--diff", "--color=always"};
    args.insert(args.end(), rules.begin(), rules.end());
    args.push_back("site");
    const TRun coloured = Cli(dir, args);
    EXPECT_EQ(coloured.Status, 0) << coloured.Err;
    EXPECT_NE(coloured.Out.find("\033[31m"), std::string::npos) << "colour was asked for";

    args[1] = "--color=never";
    const TRun diff = Cli(dir, args);
    ASSERT_EQ(diff.Status, 0) << diff.Err;
    EXPECT_EQ(diff.Out.find('\033'), std::string::npos) << "no colour into a file";
    EXPECT_NE(diff.Out.find("diff --git a/site/a.html b/site/a.html\n"), std::string::npos)
        << diff.Out;
    EXPECT_EQ(ReadBytes(dir / "site/a.html").substr(0, 10), "<p>foo</p>");
    EXPECT_FALSE(fs::exists(dir / "state/zeroraz")) << "a dry run keeps no journal";
    dir.Write("batch.diff", diff.Out);

    std::vector<std::string> batch = rules;
    batch.push_back("site");
    ASSERT_EQ(Cli(dir, batch).Status, 0);
    // The patch names site/...: each copy is applied where its files bear that name.
    for (const auto& [tree, tool] :
         {std::pair<std::string, std::string>{"by-patch", "patch -p1 -s"},
          {"by-git", "git apply --whitespace=nowarn"}}) {
        SCOPED_TRACE(tool);
        const std::string place = dir / ("apply-" + tree);
        fs::create_directories(place);
        fs::rename(dir / tree, place + "/site");
        ASSERT_EQ(std::system(("cd '" + place + "' && " + tool + " < ../batch.diff").c_str()), 0);
        for (const char* page :
             {"a.html", "crlf.html", "sub dir/\xD6\xD0 \"q\".html", "untouched.html"}) {
            EXPECT_EQ(ReadBytes(place + "/site/" + page), ReadBytes(dir / "site/" + page)) << page;
        }
    }
}

// A batch killed between the end of a file's write and the journal's note of that end: the
// undo cannot tell from the journal whether the write finished, so it looks at the file. As
// the batch left it, it is put back; changed by its user since, it is left alone.
TEST(UndoLinux, AFileWhoseWriteWasNotSeenToEndIsPutBackOnlyAsTheBatchLeftIt) {
    for (const bool editedSince : {false, true}) {
        SCOPED_TRACE(editedSince ? "edited since" : "as the batch left it");
        TTempDir dir;
        for (int i = 0; i < 3; ++i) {
            dir.Write("site/d" + std::to_string(i) + "/p.html", "a foo line\n");
        }
        const auto before = Snapshot(dir / "site");
        // The second file is whole; the journal has not heard of it yet.
        const int status = BatchKilledAt(dir, TWriteStep::Close, 2);
        ASSERT_TRUE(WIFSIGNALED(status));
        std::vector<std::string> rewritten;
        for (int i = 0; i < 3; ++i) {
            const std::string page = dir / ("site/d" + std::to_string(i) + "/p.html");
            if (ReadBytes(page) == "a bar line\r\n") {
                rewritten.push_back(page);
            }
        }
        ASSERT_EQ(rewritten.size(), 2u);
        if (editedSince) {
            // Which of the two was written last is the walk's order: both are edited, the
            // one whose end went unrecorded among them.
            for (const std::string& page : rewritten) {
                std::ofstream(page, std::ios::app) << "the user's own line\n";
            }
        }
        const TRun undo = Cli(dir, {"--undo"});
        if (editedSince) {
            EXPECT_NE(undo.Err.find("left alone (changed since the batch)"), std::string::npos)
                << undo.Err;
            for (const std::string& page : rewritten) {
                EXPECT_EQ(ReadBytes(page), "a bar line\r\nthe user's own line\n");
            }
        } else {
            EXPECT_EQ(undo.Status, 0) << undo.Err;
            EXPECT_EQ(Snapshot(dir / "site"), before);
        }
    }
}

// An undo that could not put a file back leaves the batch to be taken back: a further undo,
// once the cause is gone, puts that file back and tells the others are back already.
TEST(UndoLinux, AnUndoThatFailedCanBeDoneAgain) {
    TTempDir dir;
    dir.Write("site/a.html", "foo\n");
    dir.Write("site/b.html", "foo\n");
    ASSERT_EQ(Cli(dir, With(kBatch, dir / "site")).Status, 0);
    ::chmod((dir / "site/b.html").c_str(), 0444);

    const TRun failed = Cli(dir, {"--undo"});
    EXPECT_EQ(failed.Status, 1);
    EXPECT_NE(failed.Err.find("not put back (Permission denied): " + (dir / "site/b.html")),
              std::string::npos)
        << failed.Err;
    EXPECT_EQ(ReadBytes(dir / "site/a.html"), "foo\n");
    EXPECT_EQ(ReadBytes(dir / "site/b.html"), "bar\r\n");

    ::chmod((dir / "site/b.html").c_str(), 0644);
    const TRun again = Cli(dir, {"--undo"});
    EXPECT_EQ(again.Status, 0) << again.Err;
    EXPECT_EQ(again.Out, dir / "site/b.html\n");
    EXPECT_NE(again.Err.find("1 file put back, 1 already as before"), std::string::npos)
        << again.Err;
    EXPECT_EQ(ReadBytes(dir / "site/b.html"), "foo\n");
    EXPECT_NE(Cli(dir, {"--undo"}).Err.find("taken back already"), std::string::npos);
}
