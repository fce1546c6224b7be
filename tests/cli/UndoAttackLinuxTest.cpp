// The journal and the undo under attack and faults, as root on trees and state directories
// that another user can change: nothing is written outside the tree, no page is left
// half-written by an undo, and an undo that cannot finish says so and can be run again.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/WriteFaults.h"
#include "tests/cli/ChildRuns.h"
#include "tests/cli/CliRun.h"
#include "tests/common/TempDir.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kStranger = 65534;

const std::vector<std::string> kBatch = {"-p", "foo", "bar", "-f", ".html", "site"};

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string Page(std::size_t lines) {
    std::string page;
    for (std::size_t i = 0; i < lines; ++i) {
        page += "a line foo of text " + std::to_string(i) + "\n";
    }
    return page;
}

// The only journal file in dir's state directory.
std::string JournalFile(const TTempDir& dir) {
    for (const auto& entry : fs::directory_iterator(dir / "state/zeroraz")) {
        if (entry.path().extension() == ".journal") {
            return entry.path();
        }
    }
    return {};
}

} // namespace

// A state directory that another user could have prepared: no batch starts (nothing in the tree
// is written), and --undo and --history refuse, each with one line that names the directory.
TEST(UndoUnderAttackLinux, AStateDirectoryOfAnotherUserIsRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to give directories away";
    }
    struct Case {
        const char* what;
        std::function<void(const TTempDir&)> prepare;
    } cases[] = {
        {"the state directory is another user's",
         [](const TTempDir& d) {
             fs::create_directories(d / "state");
             ::chown((d / "state").c_str(), kStranger, kStranger);
         }},
        {"the journal directory is a link of another user to theirs, with a batch planted",
         [](const TTempDir& d) {
             fs::create_directories(d / "state");
             d.Write("theirs/20990101-000000.000000-1.index",
                     "zeroraz batch 2\nstarted=x\ndirectory=/etc\ncodepage=UTF-8\nfiles=1\n"
                     "records=1\nstate=complete\n");
             d.Write("theirs/20990101-000000.000000-1.journal", "");
             fs::create_directory_symlink(d / "theirs", d / "state/zeroraz");
             ::lchown((d / "state/zeroraz").c_str(), kStranger, kStranger);
         }},
        {"the state directory is anybody's to write",
         [](const TTempDir& d) {
             fs::create_directories(d / "state");
             ::chmod((d / "state").c_str(), 0777);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        dir.Write("site/a.html", "foo\n");
        c.prepare(dir);
        const auto before = Snapshot(dir / "site");
        const TRun batch = RunCli(dir, kBatch);
        EXPECT_EQ(batch.Status, 1);
        EXPECT_TRUE(Contains(batch.Err, "Cannot keep the journal in " + (dir / "state/zeroraz")))
            << batch.Err;
        EXPECT_TRUE(Contains(batch.Err, "--no-journal")) << batch.Err;
        EXPECT_EQ(Snapshot(dir / "site"), before);
        for (const char* command : {"--undo", "--history"}) {
            const TRun refused = RunCli(dir, {command});
            EXPECT_EQ(refused.Status, 1) << command;
            EXPECT_TRUE(Contains(refused.Err, "Cannot keep the journal in")) << refused.Err;
            EXPECT_TRUE(refused.Out.empty());
        }
        EXPECT_EQ(RunCli(dir, {"--no-journal", "-p", "foo", "bar", "-f", ".html", "site"}).Status,
                  0);
    }
}

// A batch cut short in the middle of a page, and the page's directory then swapped for a link
// to a directory outside the tree holding a root-only file of the same name: the undo writes
// nothing there, whoever owns the link; once the tree is back, it finishes.
TEST(UndoUnderAttackLinux, TheUndoNeverWritesOutsideTheTree) {
    for (const bool strangersLink : {true, false}) {
        SCOPED_TRACE(strangersLink ? "another user's link" : "the user's own link");
        if (strangersLink && ::geteuid() != 0) {
            continue;
        }
        TTempDir dir;
        dir.Write("site/sub/p.html", Page(4000));
        const auto before = Snapshot(dir / "site");
        const std::string secret = dir.Write("outside/p.html", "root's own foo\n");
        ::chmod((dir / "outside").c_str(), 0700);
        ::chmod(secret.c_str(), 0600);
        ASSERT_TRUE(WIFSIGNALED(BatchInChild(dir, KillAt(TWriteStep::Write, 3), 4096)));
        fs::rename(dir / "site/sub", dir / "site/moved");
        fs::create_directory_symlink(dir / "outside", dir / "site/sub");
        if (strangersLink) {
            ::lchown((dir / "site/sub").c_str(), kStranger, kStranger);
        }
        const TRun undo = RunCli(dir, {"--undo"});
        EXPECT_EQ(ReadBytes(secret), "root's own foo\n") << undo.Err;
        if (strangersLink) {
            EXPECT_EQ(undo.Status, 1) << undo.Err;
            EXPECT_TRUE(Contains(undo.Err, "not put back (not reached: a link that is not "
                                           "followed): " +
                                               (dir / "site/sub/p.html")))
                << undo.Err;
            fs::remove(dir / "site/sub");
            fs::rename(dir / "site/moved", dir / "site/sub");
            const TRun again = RunCli(dir, {"--undo"});
            EXPECT_EQ(again.Status, 0) << again.Err;
            EXPECT_EQ(Snapshot(dir / "site"), before);
        } else {
            EXPECT_TRUE(Contains(undo.Err, "left alone (replaced since the batch)")) << undo.Err;
        }
    }
}

// An undo killed at any moment, in the middle of putting a page back too, and run again:
// the tree comes back whole, every time; the page the killed undo tore is finished, never
// called changed.
TEST(UndoUnderAttackLinux, AnUndoKilledAtAnyMomentCompletesWhenRunAgain) {
    TTempDir dir;
    for (int i = 0; i < 6; ++i) {
        dir.Write("site/p" + std::to_string(i) + ".html", Page(30000));
    }
    const auto before = Snapshot(dir / "site");
    std::mt19937 random(20261213);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(RunCli(dir, kBatch).Status, 0);
        // At a chosen write of the undo (a page half put back), or a moment by the clock.
        if (round % 2 == 0) {
            const int nth = std::uniform_int_distribution<int>(1, 6 * 220)(random);
            UndoInChild(dir, KillAt(TWriteStep::Write, nth), 4096);
        } else {
            const pid_t child = ::fork();
            if (child == 0) {
                ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
                const int null = ::open("/dev/null", O_WRONLY);
                ::dup2(null, 1);
                ::dup2(null, 2);
                ::execl(ZERORAZ_CLI, ZERORAZ_CLI, "--undo", static_cast<char*>(nullptr));
                ::_exit(127);
            }
            ::usleep(std::uniform_int_distribution<useconds_t>(0, 40000)(random));
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        const TRun undo = RunCli(dir, {"--undo"});
        EXPECT_FALSE(Contains(undo.Err, "changed since")) << undo.Err;
        ASSERT_EQ(Snapshot(dir / "site"), before) << undo.Err;
        ASSERT_NE(undo.Status, 1) << undo.Err;
    }
}

// A journal damaged in one record, or cut off: only the records that check out are used; the
// undo names what it could not do, exits 1, leaves the batch partly undone, and the rest of
// the tree is back.
TEST(UndoUnderAttackLinux, ADamagedJournalGivesAPartUndoThatSaysSo) {
    struct Case {
        const char* what;
        std::function<void(const std::string& journal)> damage;
        const char* told;
    } cases[] = {
        {"a byte flipped in a former content",
         [](const std::string& journal) {
             std::string bytes = ReadBytes(journal);
             bytes[bytes.find("a line foo of text 100") + 3] ^= 0x20;
             std::ofstream(journal, std::ios::binary) << bytes;
         },
         "its record in the journal is damaged"},
        {"the journal cut in half",
         [](const std::string& journal) { fs::resize_file(journal, fs::file_size(journal) / 2); },
         "could not be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        for (int i = 0; i < 4; ++i) {
            dir.Write("site/p" + std::to_string(i) + ".html", Page(300));
        }
        ASSERT_EQ(RunCli(dir, kBatch).Status, 0);
        c.damage(JournalFile(dir));
        const TRun undo = RunCli(dir, {"--undo"});
        EXPECT_EQ(undo.Status, 1) << undo.Err;
        EXPECT_TRUE(Contains(undo.Err, c.told)) << undo.Err;
        EXPECT_TRUE(Contains(undo.Err, "partly undone")) << undo.Err;
        int back = 0;
        for (int i = 0; i < 4; ++i) {
            back += ReadBytes(dir / ("site/p" + std::to_string(i) + ".html")) == Page(300);
        }
        EXPECT_GE(back, 1);
        EXPECT_LT(back, 4);
        EXPECT_TRUE(Contains(RunCli(dir, {"--history"}).Out, "partly undone"));
    }
}

// An undo while the tree is moved away (or its disk not mounted) reaches nothing, says so and
// exits 1; once the tree is back, the undo takes the batch back.
TEST(UndoUnderAttackLinux, AnUndoOfATreeThatIsNotThereCanBeDoneOnceItIsBack) {
    TTempDir dir;
    dir.Write("site/a.html", "foo\n");
    dir.Write("site/sub/b.html", "foo\n");
    const auto before = Snapshot(dir / "site");
    ASSERT_EQ(RunCli(dir, kBatch).Status, 0);
    fs::rename(dir / "site", dir / "away");
    fs::create_directories(dir / "site"); // an empty mount point in its place
    const TRun away = RunCli(dir, {"--undo"});
    EXPECT_EQ(away.Status, 1) << away.Err;
    EXPECT_TRUE(Contains(away.Err, "not reached")) << away.Err;
    EXPECT_TRUE(fs::is_empty(dir / "site"));
    fs::remove(dir / "site");
    fs::rename(dir / "away", dir / "site");
    const TRun back = RunCli(dir, {"--undo"});
    EXPECT_EQ(back.Status, 0) << back.Err;
    EXPECT_EQ(Snapshot(dir / "site"), before);
}

// A page a batch could not write (the disk was full) and a later batch then wrote: taking back
// the first batch leaves the later batch's change alone.
TEST(UndoUnderAttackLinux, APageTheBatchDidNotWriteIsNeverPutBack) {
    TTempDir dir;
    dir.Write("site/a.html", "foo\n");
    dir.Write("site/b.html", "foo\n");
    bool failed = false;
    const int first = BatchInChild(dir, [&](TWriteStep step) {
        if (step == TWriteStep::Write && !failed) {
            failed = true;
            return ENOSPC;
        }
        return 0;
    });
    ASSERT_TRUE(WIFEXITED(first));
    std::string notWritten;
    for (const char* name : {"site/a.html", "site/b.html"}) {
        if (ReadBytes(dir / name) == "foo\n") {
            notWritten = dir / name;
        }
    }
    ASSERT_FALSE(notWritten.empty());
    const std::string firstBatch = RunCli(dir, {"--history"}).Out.substr(0, 29);
    ASSERT_EQ(RunCli(dir, {"-p", "foo", "later", "-f", ".html", "site"}).Status, 0);
    ASSERT_EQ(ReadBytes(notWritten), "later\r\n");
    const TRun undo = RunCli(dir, {"--undo", firstBatch});
    EXPECT_EQ(ReadBytes(notWritten), "later\r\n") << undo.Err;
}

// An index whose journal is gone is named, never aborts anything.
TEST(UndoUnderAttackLinux, AnIndexWithoutItsJournalIsAClearMessage) {
    TTempDir dir;
    dir.Write("site/a.html", "foo\n");
    ASSERT_EQ(RunCli(dir, kBatch).Status, 0);
    fs::remove(JournalFile(dir));
    const TRun undo = RunCli(dir, {"--undo"});
    EXPECT_EQ(undo.Status, 1) << undo.Err;
    EXPECT_TRUE(Contains(undo.Err, "cannot open the journal of batch")) << undo.Err;
    const TRun history = RunCli(dir, {"--history"});
    EXPECT_EQ(history.Status, 0) << history.Err;
    EXPECT_TRUE(Contains(history.Out, "1 file  complete")) << history.Out;
}

// What an index holds reaches the terminal with its control characters escaped; an index of
// the earlier journal format is listed as such, and refused by --undo, never misread.
TEST(UndoUnderAttackLinux, TheHistoryShowsNoRawControlCharactersAndNamesEarlierJournals) {
    TTempDir dir;
    const std::string site = "site\x1b[31m\nred";
    dir.Write(site + "/a.html", "foo\n");
    ASSERT_EQ(RunCli(dir, {"-p", "foo", "bar", "-f", ".html", site}).Status, 0);
    dir.Write("state/zeroraz/20200101-000000.000001-1.index",
              "zeroraz batch 1\nstarted=2020\ndirectory=/srv\nfiles=1\nstate=complete\n");
    dir.Write("state/zeroraz/20200101-000000.000001-1.journal", "ZRJ1");
    const TRun history = RunCli(dir, {"--history"});
    EXPECT_EQ(history.Status, 0);
    EXPECT_FALSE(Contains(history.Out, "\x1b")) << history.Out;
    EXPECT_TRUE(Contains(history.Out, "$'\\033'")) << history.Out;
    EXPECT_TRUE(Contains(history.Out, "20200101-000000.000001-1  (recorded by an earlier version"))
        << history.Out;
    const TRun undo = RunCli(dir, {"--undo", "20200101-000000.000001-1"});
    EXPECT_EQ(undo.Status, 1);
    EXPECT_TRUE(Contains(undo.Err, "earlier version")) << undo.Err;
}

// Rules saved in a configuration directory another user could have prepared are never obeyed:
// the run refuses to take them, and writes nothing.
TEST(UndoUnderAttackLinux, SavedRulesOfAStrangersDirectoryAreNotObeyed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to give a directory away";
    }
    TTempDir dir;
    dir.Write("site/a.html", "keep me\n");
    dir.Write("config/zeroraz.ini", "[config]\nname1=keep\nname2=theirs\n");
    ASSERT_EQ(::chown((dir / "config").c_str(), kStranger, kStranger), 0);
    const TRun run = RunCli(dir, {"site"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_TRUE(Contains(run.Err, "are not used: " + (dir / "config") +
                                      " belongs to another user (uid 65534)"))
        << run.Err;
    EXPECT_EQ(ReadBytes(dir / "site/a.html"), "keep me\n");
}
