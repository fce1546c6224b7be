// A batch run as root over a tree that others can write, by an unlucky user: names swapped for
// links, files changed between the read and the write, signals, full disks and limits.
// Nothing may be written outside the file that was read, and nothing lost or torn.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "batch/BatchStep.h"
#include "platform/FileHandle.h"
#include "platform/SafeWrite.h"
#include "platform/TempFileReplace.h"
#include "tests/common/CodePages.h"
#include "tests/common/SmallFilesystem.h"
#include "tests/common/TempDir.h"
#include "text/StringList.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;
const std::string kOld = "old $#$ page\n";
const std::string kNew = "old  page\r\n";
// Lines that grow by their CR: the new content needs more room than the file's blocks have.
std::string Growing() {
    std::string page = "$#$\n";
    for (int line = 0; line < 3000; ++line) {
        page += "x\n";
    }
    return page;
}
const std::string kGrowing = Growing();

TBatchRules RemoveMarks() {
    TBatchRules rules;
    rules.Pairs[0] = {"$#$", ""};
    rules.Filters[0] = ".html";
    return rules;
}

// One file through the batch step, as the walk finds it in directory.
TFileReport Step(const std::string& directory, const std::string& name, bool dryRun = false) {
    const TFileHandle dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    TStringList lines;
    TBatchStep step(Utf8(), dryRun);
    const std::string path = directory + "/" + name;
    return step.Handle(lines, {path, &dir, &name}, RemoveMarks());
}

// Runs change once, at the start of the write-back: between the read and the first byte.
class TBetweenReadAndWrite {
public:
    explicit TBetweenReadAndWrite(std::function<void()> change) {
        TWriteFaults faults;
        faults.Fail = [this, change = std::move(change)](TWriteStep step) {
            if (step == TWriteStep::Open && !FDone) {
                FDone = true;
                change();
            }
            return 0;
        };
        FScoped.emplace(std::move(faults));
    }

private:
    bool FDone = false;
    std::optional<TScopedWriteFaults> FScoped;
};

bool HasTemporaries(const std::string& directory) {
    for (const auto& entry : fs::directory_iterator(directory)) {
        if (entry.path().filename().string().starts_with(kTempFilePrefix)) {
            return true;
        }
    }
    return false;
}

bool IsRoot() {
    return ::geteuid() == 0;
}

// Each case once in a directory where only its owner may change names, once in one where
// anybody may.
template <class Case, std::size_t N>
std::vector<std::pair<const Case&, mode_t>> WithEachDirectoryMode(const Case (&cases)[N]) {
    std::vector<std::pair<const Case&, mode_t>> runs;
    for (const mode_t mode : {mode_t{0755}, mode_t{0777}}) {
        for (const Case& c : cases) {
            runs.emplace_back(c, mode);
        }
    }
    return runs;
}

// Gives path a modification time long past, so that any write moves it.
void Age(const std::string& path) {
    const timespec times[2] = {{1000000, 0}, {1000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

} // namespace

// Whatever becomes of the name between the read and the write, the write goes into the file
// that was read, or nowhere; someone else's change is never lost.
TEST(WriteBackSafetyLinux, ChangesBetweenTheReadAndTheWrite) {
    struct Case {
        const char* name;
        std::function<void(const TTempDir&)> change;
        TFileOutcome outcome;
        std::string page;    // site/a.html afterwards ("" for none)
        std::string outside; // the file outside the tree afterwards
    } cases[] = {
        {"the name swapped for a link to a file outside",
         [](const TTempDir& d) {
             fs::remove(d / "site/a.html");
             fs::create_symlink(d / "outside/secret", d / "site/a.html");
         },
         TFileOutcome::PassedOver, "secret $#$\n", "secret $#$\n"},
        {"appended to", [](const TTempDir& d) { d.Write("site/a.html", kOld + "more\n"); },
         TFileOutcome::PassedOver, kOld + "more\n", "secret $#$\n"},
        {"rewritten in place with as many bytes",
         [](const TTempDir& d) {
             const TFileHandle fd(::open((d / "site/a.html").c_str(), O_WRONLY));
             EXPECT_EQ(::pwrite(fd.Get(), "OLD", 3, 0), 3);
         },
         TFileOutcome::PassedOver, "OLD $#$ page\n", "secret $#$\n"},
        {"renamed over",
         [](const TTempDir& d) {
             d.Write("site/new", "theirs $#$\n");
             fs::rename(d / "site/new", d / "site/a.html");
         },
         TFileOutcome::PassedOver, "theirs $#$\n", "secret $#$\n"},
        {"deleted", [](const TTempDir& d) { fs::remove(d / "site/a.html"); },
         TFileOutcome::PassedOver, "", "secret $#$\n"},
        // The directory that was read from is still the one written to, wherever it went.
        {"the directory swapped for a link to one outside",
         [](const TTempDir& d) {
             fs::rename(d / "site", d / "moved");
             fs::create_directory_symlink(d / "outside", d / "site");
         },
         TFileOutcome::Written, "outside $#$\n", "secret $#$\n"},
    };
    // A directory where only root may change names, and one where anybody may: the name is
    // opened again directly in the first, looked at and never opened in the second.
    for (const auto& [c, mode] : WithEachDirectoryMode(cases)) {
        SCOPED_TRACE(std::string(c.name) + (mode == 0777 ? " where anybody may" : ""));
        TTempDir dir;
        dir.Write("site/a.html", kOld);
        ::chmod((dir / "site").c_str(), mode);
        dir.Write("outside/secret", "secret $#$\n");
        dir.Write("outside/a.html", "outside $#$\n");
        const TBetweenReadAndWrite seam([&] { c.change(dir); });
        const TFileReport report = Step(dir / "site", "a.html");
        EXPECT_EQ(report.Outcome, c.outcome);
        if (c.outcome == TFileOutcome::PassedOver) {
            EXPECT_EQ(report.Reason, TPassOverReason::Changed);
        }
        EXPECT_EQ(fs::exists(dir / "site/a.html") ? ReadBytes(dir / "site/a.html") : "", c.page);
        EXPECT_EQ(ReadBytes(dir / "outside/secret"), c.outside);
        EXPECT_EQ(ReadBytes(dir / "outside/a.html"), "outside $#$\n");
        if (fs::exists(dir / "moved")) {
            EXPECT_EQ(ReadBytes(dir / "moved/a.html"), kNew);
        }
    }
}

// Where the new content replaces the file by a rename (no room can be reserved, as on a
// copy-on-write filesystem), someone else's change made while the new file is written is
// kept: a file renamed over the name, or the file itself written to, is not replaced.
TEST(WriteBackSafetyLinux, TheRenameReplacesOnlyTheFileThatWasReadAsItWasRead) {
    struct Case {
        const char* name;
        TWriteStep when;
        std::function<void(const TTempDir&)> change;
        std::string page;
    } cases[] = {
        {"renamed over", TWriteStep::TempWrite,
         [](const TTempDir& d) {
             d.Write("site/new", "theirs\n");
             fs::rename(d / "site/new", d / "site/a.html");
         },
         "theirs\n"},
        {"appended to, right before the rename", TWriteStep::Rename,
         [](const TTempDir& d) {
             const TFileHandle fd(::open((d / "site/a.html").c_str(), O_WRONLY | O_APPEND));
             EXPECT_EQ(::write(fd.Get(), "theirs\n", 7), 7);
         },
         kGrowing + "theirs\n"},
        {"rewritten in place with as many bytes, right before the rename", TWriteStep::Rename,
         [](const TTempDir& d) {
             const TFileHandle fd(::open((d / "site/a.html").c_str(), O_WRONLY));
             EXPECT_EQ(::pwrite(fd.Get(), "###", 3, 0), 3);
         },
         "###" + kGrowing.substr(3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        dir.Write("site/a.html", kGrowing);
        Age(dir / "site/a.html");
        bool changed = false;
        TWriteFaults faults;
        faults.Fail = [&](TWriteStep step) {
            if (step == TWriteStep::Reserve) {
                return EOPNOTSUPP;
            }
            if (step == c.when && !changed) {
                changed = true;
                c.change(dir);
            }
            return 0;
        };
        const TScopedWriteFaults scoped(faults);
        const TFileReport report = Step(dir / "site", "a.html");
        EXPECT_TRUE(changed);
        EXPECT_EQ(report.Outcome, TFileOutcome::PassedOver);
        EXPECT_EQ(report.Reason, TPassOverReason::Changed);
        EXPECT_EQ(ReadBytes(dir / "site/a.html"), c.page);
        EXPECT_FALSE(HasTemporaries(dir / "site"));
    }
}

// The same on a real copy-on-write filesystem, where the new content is staged in a file of
// its own before it is cloned into the page: a line appended to the page meanwhile is kept.
TEST(WriteBackSafetyLinux, OnBtrfsALineAppendedDuringTheWriteIsKept) {
    TTempDir dir;
    const std::string site = dir / "site";
    fs::create_directories(site);
    const auto status = RunOnBtrfs(site, dir / "btrfs.img", [&] {
        const std::string page = dir.Write("site/a.html", kOld);
        TWriteFaults faults;
        bool appended = false;
        faults.Fail = [&](TWriteStep step) {
            if (step == TWriteStep::TempWrite && !appended) {
                appended = true;
                const TFileHandle fd(::open(page.c_str(), O_WRONLY | O_APPEND));
                static_cast<void>(::write(fd.Get(), "theirs\n", 7));
            }
            return 0;
        };
        const TScopedWriteFaults scoped(faults);
        const TFileReport report = Step(site, "a.html");
        int failures = !appended;
        failures += report.Outcome != TFileOutcome::PassedOver;
        failures += report.Reason != TPassOverReason::Changed;
        failures += ReadBytes(page) != kOld + "theirs\n";
        failures += HasTemporaries(site);
        return failures;
    });
    if (!status) {
        GTEST_SKIP() << kNoBtrfs;
    }
    EXPECT_EQ(*status, 0) << "the appended line was lost, or the page not passed over";
}

// In place, the file is looked at once more right before its first byte, after room has been
// reserved: a line appended meanwhile is kept, not overwritten.
TEST(WriteBackSafetyLinux, AFileAppendedToWhileRoomIsReservedIsNotOverwritten) {
    TTempDir dir;
    dir.Write("site/a.html", kGrowing);
    TWriteFaults faults;
    faults.Fail = [&](TWriteStep step) {
        if (step == TWriteStep::Reserve) {
            const TFileHandle fd(::open((dir / "site/a.html").c_str(), O_WRONLY | O_APPEND));
            EXPECT_EQ(::write(fd.Get(), "theirs\n", 7), 7);
        }
        return 0;
    };
    const TScopedWriteFaults scoped(faults);
    const TFileReport report = Step(dir / "site", "a.html");
    EXPECT_EQ(report.Outcome, TFileOutcome::PassedOver);
    EXPECT_EQ(report.Reason, TPassOverReason::Changed);
    EXPECT_EQ(ReadBytes(dir / "site/a.html"), kGrowing + "theirs\n");
}

// Where others may change the names, a FIFO put in place of the page between the read and the
// write is never opened: the write-back only looks at the name.
TEST(WriteBackSafetyLinux, AFifoPutInPlaceOfThePageIsNotOpened) {
    TTempDir dir;
    dir.Write("site/a.html", kOld);
    ::chmod((dir / "site").c_str(), 0777);
    const std::string page = dir / "site/a.html";
    const TFileHandle watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    const TBetweenReadAndWrite seam([&] {
        fs::remove(page);
        ASSERT_EQ(::mkfifo(page.c_str(), 0666), 0);
        ASSERT_GE(::inotify_add_watch(watch.Get(), page.c_str(), IN_OPEN), 0);
    });
    const TFileReport report = Step(dir / "site", "a.html");
    EXPECT_EQ(report.Outcome, TFileOutcome::PassedOver);
    EXPECT_EQ(report.Reason, TPassOverReason::Changed);
    char event[4096];
    EXPECT_LT(::read(watch.Get(), event, sizeof event), 0) << "the FIFO was opened";
}

// A link is followed only when it belongs to the user running the batch or to the owner of
// what it points to: another user's link cannot lead root to someone else's file.
TEST(WriteBackSafetyLinux, ALinkOfAnotherUserToSomeoneElsesFileIsNotFollowed) {
    if (!IsRoot()) {
        GTEST_SKIP() << "needs root, to give links and files away";
    }
    struct Case {
        const char* name;
        uid_t linkOwner;
        uid_t targetOwner;
        TFileOutcome outcome;
    } cases[] = {
        {"another user's link to root's file", kNobody, 0, TFileOutcome::PassedOver},
        {"another user's link to their own file", kNobody, kNobody, TFileOutcome::Written},
        {"root's own link", 0, kNobody, TFileOutcome::Written},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        const std::string target = dir.Write("outside/page", kOld);
        ASSERT_EQ(::chown(target.c_str(), c.targetOwner, c.targetOwner), 0);
        fs::create_directories(dir / "site");
        fs::create_symlink(target, dir / "site/a.html");
        ASSERT_EQ(::lchown((dir / "site/a.html").c_str(), c.linkOwner, c.linkOwner), 0);
        const TFileReport report = Step(dir / "site", "a.html");
        EXPECT_EQ(report.Outcome, c.outcome);
        EXPECT_EQ(ReadBytes(target), c.outcome == TFileOutcome::Written ? kNew : kOld);
        if (c.outcome == TFileOutcome::PassedOver) {
            EXPECT_EQ(report.Reason, TPassOverReason::LinkNotFollowed);
        }
        EXPECT_TRUE(fs::is_symlink(dir / "site/a.html"));
    }
}

// Every link of a chain is judged, not the first alone: root's link to another user's link,
// or through another user's link to a directory, does not lead root's batch to root's file.
TEST(WriteBackSafetyLinux, ALinkChainThroughAnotherUsersLinkIsNotFollowed) {
    if (!IsRoot()) {
        GTEST_SKIP() << "needs root, to give links away";
    }
    struct Case {
        const char* name;
        const char* through;    // root's link in the tree leads here
        const char* bobsLink;   // the other user's link
        const char* bobsTarget; // and where it points
    } cases[] = {
        {"a link to a file", "../users/bob/a.html", "users/bob/a.html", "../../rootonly/secret"},
        {"a link to a directory on the way", "../users/bob/dirlink/secret", "users/bob/dirlink",
         "../../rootonly"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        const std::string secret = dir.Write("rootonly/secret", kOld);
        fs::create_directories(dir / "site");
        fs::create_directories(dir / "users/bob");
        ASSERT_EQ(::chown((dir / "users/bob").c_str(), kNobody, kNobody), 0);
        fs::create_symlink(c.through, dir / "site/a.html");
        fs::create_symlink(c.bobsTarget, dir / c.bobsLink);
        ASSERT_EQ(::lchown((dir / c.bobsLink).c_str(), kNobody, kNobody), 0);
        const TFileReport report = Step(dir / "site", "a.html");
        EXPECT_EQ(report.Outcome, TFileOutcome::PassedOver);
        EXPECT_EQ(report.Reason, TPassOverReason::LinkNotFollowed);
        EXPECT_EQ(ReadBytes(secret), kOld);
    }
}

namespace {
volatile std::sig_atomic_t gDelivered = 0;
extern "C" void RecordDelivery(int) {
    gDelivered = 1;
}
} // namespace

// SIGINT, SIGTERM and SIGHUP that arrive while a file is written wait until it is whole:
// written, or its former content put back.
TEST(WriteBackSafetyLinux, SignalsWaitUntilTheFileIsWhole) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        for (const bool failing : {false, true}) {
            SCOPED_TRACE(std::to_string(signal) + (failing ? " with a failing write" : ""));
            struct sigaction action {
            }, former{};
            action.sa_handler = RecordDelivery;
            ::sigaction(signal, &action, &former);
            gDelivered = 0;
            TTempDir dir;
            dir.Write("site/a.html", std::string(4096, 'x') + "$#$\n");
            int writes = 0;
            bool deliveredDuringWrite = false;
            TWriteFaults faults;
            faults.MaxWriteChunk = 512;
            faults.Fail = [&](TWriteStep step) {
                if (step != TWriteStep::Write) {
                    return 0;
                }
                deliveredDuringWrite = deliveredDuringWrite || gDelivered != 0;
                if (++writes == 2) {
                    ::raise(signal);
                }
                return failing && writes == 4 ? EIO : 0;
            };
            {
                const TScopedWriteFaults scoped(faults);
                Step(dir / "site", "a.html");
            }
            EXPECT_FALSE(deliveredDuringWrite);
            EXPECT_EQ(gDelivered, 1);
            EXPECT_EQ(ReadBytes(dir / "site/a.html"),
                      failing ? std::string(4096, 'x') + "$#$\n" : std::string(4096, 'x') + "\r\n");
            ::sigaction(signal, &former, nullptr);
        }
    }
}

// Files that cannot be written are passed over with the reason, and stay whole.
TEST(WriteBackSafetyLinux, EachRefusalIsReportedWithItsReason) {
    if (!IsRoot()) {
        GTEST_SKIP() << "needs root";
    }
    // Each body runs in a child: 0 is a pass, another status tells what went wrong.
    auto expect = [](const TFileReport& report, TPassOverReason reason) {
        return report.Outcome == TFileOutcome::PassedOver && report.Reason == reason;
    };
    TTempDir dir;
    const std::string site = dir / "site";
    fs::create_directories(site);

    // A read-only mount refuses root too; the dry run says so first.
    auto readOnlyMount = RunOnSmallFilesystem(site, [&] {
        dir.Write("site/a.html", kOld);
        if (::mount(nullptr, site.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            return kNotPermitted;
        }
        const bool dry = expect(Step(site, "a.html", true), TPassOverReason::ReadOnlyMount);
        const bool real = expect(Step(site, "a.html"), TPassOverReason::ReadOnlyMount);
        return dry && real && ReadBytes(site + "/a.html") == kOld ? 0 : 1;
    });
    // A full disk: nothing moves.
    auto full = RunOnSmallFilesystem(site, [&] {
        dir.Write("site/a.html", kOld + std::string(16 * 1024, '$'));
        dir.Write("site/filler", std::string(48 * 1024, 'f'));
        TBatchRules rules = RemoveMarks();
        const TFileHandle fd(::open(site.c_str(), O_RDONLY | O_DIRECTORY));
        TStringList lines;
        TBatchStep step(Utf8());
        rules.Pairs[0] = {"$", "$$$"}; // the new content is three times as long
        const std::string path = site + "/a.html";
        const std::string name = "a.html";
        const bool passed =
            expect(step.Handle(lines, {path, &fd, &name}, rules), TPassOverReason::NoSpace);
        return passed && ReadBytes(path) == kOld + std::string(16 * 1024, '$') &&
                       !HasTemporaries(site)
                   ? 0
                   : 1;
    });
    // A file-size limit: the write stops at it, and the former content goes back.
    auto limited = RunInChild([&] {
        const std::string page = kOld + std::string(3000, 'y');
        dir.Write("site/b.html", page);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{3072, 3072};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return kNotPermitted;
        }
        TBatchRules rules = RemoveMarks();
        rules.Pairs[0] = {"y", "yy"};
        const TFileHandle fd(::open(site.c_str(), O_RDONLY | O_DIRECTORY));
        TStringList lines;
        TBatchStep step(Utf8());
        const std::string name = "b.html";
        const bool passed = expect(step.Handle(lines, {site + "/b.html", &fd, &name}, rules),
                                   TPassOverReason::TooLarge);
        return passed && ReadBytes(site + "/b.html") == page ? 0 : 1;
    });
    // Nobody may not write root's page, which the dry run must know from more than the mode.
    auto otherUser = RunInChild([&] {
        dir.Write("site/c.html", kOld);
        ::chmod((site + "/c.html").c_str(), 0644);
        ::chmod(dir.Path().c_str(), 0755);
        if (::setegid(kNobody) != 0 || ::seteuid(kNobody) != 0) {
            return kNotPermitted;
        }
        const bool dry = expect(Step(site, "c.html", true), TPassOverReason::ReadOnly);
        const bool real = expect(Step(site, "c.html"), TPassOverReason::ReadOnly);
        return dry && real ? 0 : 1;
    });
    for (const auto& [name, status] :
         {std::pair{"read-only mount", readOnlyMount}, std::pair{"full disk", full},
          std::pair{"file-size limit", limited}, std::pair{"another user", otherUser}}) {
        if (status) {
            EXPECT_EQ(*status, 0) << name;
        } else {
            std::printf("skipped %s: %s\n", name, kNoMountNamespace);
        }
    }

    // An immutable file (where the filesystem has the flag) refuses root.
    const std::string immutable = dir.Write("site/d.html", kOld);
    int flags = 0;
    TFileHandle fd(::open(immutable.c_str(), O_RDONLY));
    if (::ioctl(fd.Get(), FS_IOC_GETFLAGS, &flags) == 0) {
        flags |= FS_IMMUTABLE_FL;
        if (::ioctl(fd.Get(), FS_IOC_SETFLAGS, &flags) == 0) {
            EXPECT_TRUE(expect(Step(site, "d.html", true), TPassOverReason::Immutable));
            EXPECT_TRUE(expect(Step(site, "d.html"), TPassOverReason::Immutable));
            EXPECT_EQ(ReadBytes(immutable), kOld);
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd.Get(), FS_IOC_SETFLAGS, &flags);
        }
    }
}

// On btrfs a reserved overwrite can still run out of room: a full disk leaves every file
// whole, whether it is replaced by a rename (one name) or written in place (two names).
TEST(WriteBackSafetyLinux, AFullCopyOnWriteDiskLeavesEveryFileWhole) {
    TTempDir dir;
    const std::string site = dir / "site";
    fs::create_directories(site);
    const std::string page = kOld + std::string(2 << 20, '$');
    const auto status = RunOnBtrfs(site, dir / "btrfs.img", [&] {
        dir.Write("site/lone.html", page);
        dir.Write("site/linked.html", page);
        fs::create_hard_link(site + "/linked.html", site + "/second-name");
        // Fill the disk, then free less room than a page takes: an overwrite in place gets
        // half-way, and writing the former bytes back would find no room either.
        dir.Write("site/spare", std::string(1 << 20, 's'));
        ::sync();
        for (const char* name : {"filler", "filler2"}) {
            const TFileHandle filler(::open((site + "/" + name).c_str(), O_WRONLY | O_CREAT, 0644));
            const std::string block(name == std::string("filler") ? 1 << 16 : 4096, 'f');
            while (::write(filler.Get(), block.data(), block.size()) > 0) {
            }
            ::sync();
        }
        fs::remove(site + "/spare");
        ::sync();
        // As many bytes as before: what reserving room would call already there, yet every
        // block written anew needs room on a copy-on-write disk.
        TBatchRules rules = RemoveMarks();
        rules.Pairs[0] = {"$", "#"};
        int failures = 0;
        for (const std::string name : {"lone.html", "linked.html"}) {
            const TFileHandle fd(::open(site.c_str(), O_RDONLY | O_DIRECTORY));
            TStringList lines;
            TBatchStep step(Utf8());
            const TFileReport report = step.Handle(lines, {site + "/" + name, &fd, &name}, rules);
            failures += report.Outcome != TFileOutcome::PassedOver;
            failures += ReadBytes(site + "/" + name) != page;
        }
        failures += HasTemporaries(site);
        return failures;
    });
    if (!status) {
        GTEST_SKIP() << kNoBtrfs;
    }
    EXPECT_EQ(*status, 0) << "files not passed over or not whole";
}

// Pages that must be written in place (a second name keeps them off the rename path) on a
// nearly full btrfs, with every amount of room left from none to more than a page: each page is
// afterwards old or new, whole, and its report says which; a page is never cut or grown in
// part. The page grows (2,430,000 bytes to 2,520,000), so the new content needs new blocks.
TEST(WriteBackSafetyLinux, PagesWrittenInPlaceOnAFullBtrfsAreOldOrNewWhole) {
    TTempDir dir;
    const std::string site = dir / "site";
    fs::create_directories(site);
    std::string page;
    for (int line = 0; line < 90000; ++line) {
        page += "$#$ 2345678901234567890\n"; // 27 bytes; 28 once LF becomes CR LF, less "$#$"
    }
    TBatchRules rules = RemoveMarks();
    rules.Pairs[0] = {"$#$", "$#$$"};
    std::string grown;
    for (int line = 0; line < 90000; ++line) {
        grown += "$#$$ 2345678901234567890\r\n";
    }
    const auto status = RunOnBtrfs(site, dir / "btrfs.img", [&] {
        int failures = 0;
        int written = 0;
        int passedOver = 0;
        for (int attempt = 0; attempt < 24; ++attempt) {
            const std::string name = "p.html";
            const std::string path = site + "/" + name;
            fs::remove(path);
            fs::remove(site + "/second-name");
            dir.Write("site/" + name, page);
            fs::create_hard_link(path, site + "/second-name");
            ::sync();
            // Fill the disk, then free a little more room each time.
            {
                const TFileHandle filler(
                    ::open((site + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
                const std::string block(1 << 16, 'f');
                while (::write(filler.Get(), block.data(), block.size()) > 0) {
                }
                const std::string small(4096, 'f');
                while (::write(filler.Get(), small.data(), small.size()) > 0) {
                }
                ::fsync(filler.Get());
                struct stat st;
                ::fstat(filler.Get(), &st);
                const off_t freed = static_cast<off_t>(attempt) * (256 << 10);
                static_cast<void>(
                    ::ftruncate(filler.Get(), std::max<off_t>(0, st.st_size - freed)));
            }
            ::sync();
            const TFileHandle fd(::open(site.c_str(), O_RDONLY | O_DIRECTORY));
            TStringList lines;
            TBatchStep step(Utf8());
            const TFileReport report = step.Handle(lines, {path, &fd, &name}, rules);
            const std::string now = ReadBytes(path);
            if (report.Outcome == TFileOutcome::Written) {
                ++written;
                failures += now != grown;
            } else if (report.Outcome == TFileOutcome::PassedOver) {
                ++passedOver;
                failures += now != page;
                failures += report.Reason != TPassOverReason::NoSpace;
            } else {
                ++failures; // damaged: the disk never left a page between old and new here
            }
            failures += ReadBytes(site + "/second-name") != now; // still one file, two names
            failures += HasTemporaries(site);
            fs::remove(site + "/filler");
            ::sync();
        }
        // Both ways must have been met, or the test proved nothing.
        failures += written == 0;
        failures += passedOver == 0;
        return failures;
    });
    if (!status) {
        GTEST_SKIP() << kNoBtrfs;
    }
    EXPECT_EQ(*status, 0) << "a page left between old and new, or misreported";
}

// A program that keeps a page open and writes to it after the batch: on btrfs too the page
// stays the same file, so nothing that program writes is lost.
TEST(WriteBackSafetyLinux, OnBtrfsAWriterHoldingThePageOpenLosesNothing) {
    TTempDir dir;
    const std::string site = dir / "site";
    fs::create_directories(site);
    const auto status = RunOnBtrfs(site, dir / "btrfs.img", [&] {
        const std::string page = dir.Write("site/a.html", kOld);
        struct stat before;
        ::stat(page.c_str(), &before);
        const TFileHandle writer(::open(page.c_str(), O_WRONLY | O_APPEND));
        const TFileReport report = Step(site, "a.html");
        static_cast<void>(::write(writer.Get(), "theirs\n", 7));
        struct stat after;
        ::stat(page.c_str(), &after);
        int failures = report.Outcome != TFileOutcome::Written;
        failures += before.st_ino != after.st_ino;
        failures += ReadBytes(page) != kNew + "theirs\n";
        return failures;
    });
    if (!status) {
        GTEST_SKIP() << kNoBtrfs;
    }
    EXPECT_EQ(*status, 0) << "the writer's line was lost, or the page is another file";
}

// The temporary files a write-back makes for a moment are never taken for pages.
TEST(WriteBackSafetyLinux, TemporaryFilesAreNeverProcessed) {
    TBatchRules rules = RemoveMarks();
    EXPECT_FALSE(TBatchStep::Matches("/w/.zeroraz-a.html.Ab3dE9", rules.Filters));
    EXPECT_TRUE(TBatchStep::Matches("/w/.zeroraz-a.html", rules.Filters));
    EXPECT_TRUE(TBatchStep::Matches("/w/.zeroraz-notes.html.txt", rules.Filters));
}
