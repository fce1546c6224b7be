// zeroraz-cli on several threads gives what it gives on one: the same tree, byte for byte,
// the same output in the same order, and the same end at a file that cannot be read.

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "batch/JournalStore.h"
#include "cli/CliBatch.h"
#include "cli/CliErrors.h"
#include "platform/FileHandle.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/Signals.h"
#include "platform/WriteFaults.h"
#include "tests/common/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A tree with what a batch meets: nested directories, pages to change and pages without a
// search text, a read-only page, a page holding a NUL byte, a second path to one page.
void MakeTree(const TTempDir& dir, const std::string& site, bool unreadable) {
    for (int d = 0; d < 6; ++d) {
        for (int f = 0; f < 25; ++f) {
            const std::string name = site + "/d" + std::to_string(d) + "/sub" +
                                     std::to_string(f % 3) + "/p" + std::to_string(f) + ".html";
            dir.Write(name, f % 4 == 0 ? "nothing here\n" : "x foo " + std::to_string(f) + "\n");
        }
    }
    ::chmod(dir.Write(site + "/d2/ro.html", "foo\n").c_str(), 0444);
    dir.Write(site + "/d3/nul.html", std::string("foo\0bar", 7));
    fs::create_symlink("p1.html", dir / (site + "/d1/sub1/again.html"));
    if (unreadable) {
        fs::create_symlink(dir / "nowhere", dir / (site + "/d3/sub0/broken.html"));
    }
}

std::map<std::string, std::string> Files(const std::string& tree) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(tree)) {
        if (entry.is_regular_file() && !entry.is_symlink()) {
            files[fs::relative(entry.path(), tree).string()] = ReadBytes(entry.path());
        }
    }
    return files;
}

struct TOutcome {
    std::string Out;
    std::string Reports;
    std::string Ended;
    std::map<std::string, std::string> Tree;
};

// One batch in this process over dir/site, with jobs threads, its journal kept; paths
// printed relative.
TOutcome RunBatch(const TTempDir& dir, const std::string& site, unsigned jobs, bool dryRun) {
    std::FILE* out = std::tmpfile();
    std::FILE* reports = std::tmpfile();
    TCliBatch::TOptions options;
    options.Rules.Pairs[0] = {"foo", "bar"};
    options.Rules.Filters[0] = ".html";
    options.DryRun = dryRun;
    options.Output = out;
    options.Reports = reports;
    options.Jobs = jobs;
    const TJournalStore journal(dir / ("journal-" + site),
                                true); // written from several threads too
    options.Journal = &journal;
    TOutcome outcome;
    {
        TCliBatch batch(std::move(options), TCodePage::FromLocale());
        try {
            batch.Run(dir / site);
        } catch (const Exception& ended) {
            outcome.Ended = ended.Message();
        }
        outcome.Ended += " | " + batch.Summary();
    }
    auto text = [&](std::FILE* file) {
        std::fflush(file);
        std::rewind(file);
        std::string bytes;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
            bytes.append(buffer, n);
        }
        std::fclose(file);
        // The two trees lie in directories of their own names.
        for (std::size_t at; (at = bytes.find(dir / site)) != std::string::npos;) {
            bytes.replace(at, (dir / site).size(), "SITE");
        }
        return bytes;
    };
    outcome.Out = text(out);
    outcome.Reports = text(reports);
    for (std::size_t at; (at = outcome.Ended.find(dir / site)) != std::string::npos;) {
        outcome.Ended.replace(at, (dir / site).size(), "SITE");
    }
    outcome.Tree = Files(dir / site);
    return outcome;
}

} // namespace

TEST(ParallelLinux, SeveralThreadsGiveWhatOneGives) {
    for (const bool unreadable : {false, true}) {
        for (const bool dryRun : {false, true}) {
            SCOPED_TRACE(std::string(unreadable ? "with" : "without") + " an unreadable file" +
                         (dryRun ? ", dry run" : ""));
            TTempDir dir;
            MakeTree(dir, "one", unreadable);
            MakeTree(dir, "four", unreadable);
            const TOutcome one = RunBatch(dir, "one", 1, dryRun);
            const TOutcome four = RunBatch(dir, "four", 4, dryRun);
            EXPECT_FALSE(one.Out.empty());
            EXPECT_EQ(four.Out, one.Out);
            EXPECT_EQ(four.Reports, one.Reports);
            EXPECT_EQ(four.Ended, one.Ended);
            EXPECT_EQ(four.Tree, one.Tree);
            if (unreadable) {
                EXPECT_NE(one.Ended.find("Cannot open file SITE/d3/sub0/broken.html"),
                          std::string::npos)
                    << one.Ended;
            }
        }
    }
}

namespace {

// The pages of a tree that hold "bar", by path below it.
std::set<std::string> Rewritten(const std::string& tree) {
    std::set<std::string> paths;
    for (const auto& [path, bytes] : Files(tree)) {
        if (bytes.find("bar") != std::string::npos) {
            paths.insert(path);
        }
    }
    return paths;
}

std::set<std::string> ListedLines(const std::string& text, const std::string& tree) {
    std::set<std::string> paths;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        paths.insert(fs::relative(text.substr(start, end - start), tree).string());
    }
    return paths;
}

struct TEnded {
    int Status;
    std::string Out;
    std::string Summary;
};

// A batch over tree in a child process (a caught signal stays caught for the process), with
// jobs threads; with signal, that signal arrives in the middle of the 40th file written; with
// listing, the paths go there instead of to a file. The child's exit status is what
// zeroraz-cli's would be.
TEnded RunEnding(const TTempDir& dir, const std::string& tree, unsigned jobs, int signal,
                 const std::string& listing = {}) {
    const std::string out = listing.empty() ? dir / "out.txt" : listing;
    const std::string summary = dir / "summary.txt";
    const pid_t child = ::fork();
    if (child == 0) {
        CatchInterruptions();
        // Called on every worker thread.
        std::atomic<int> writes{0};
        TScopedWriteFaults faults({[&](TWriteStep step) {
                                       if (step == TWriteStep::Write && ++writes == 40 &&
                                           signal != 0) {
                                           ::kill(::getpid(), signal);
                                       }
                                       return 0;
                                   },
                                   static_cast<std::size_t>(-1)});
        TCliBatch::TOptions options;
        options.Rules.Pairs[0] = {"foo", "bar"};
        options.Rules.Filters[0] = ".html";
        options.Output = std::fopen(out.c_str(), "w");
        options.Reports = std::fopen((dir / "reports.txt").c_str(), "w");
        options.Jobs = jobs;
        const TJournalStore journal(dir / "journal", true);
        options.Journal = &journal;
        int status = 0;
        TCliBatch batch(std::move(options), TCodePage::FromLocale());
        try {
            batch.Run(tree);
        } catch (const EInterrupted& ended) {
            status = InterruptedExitStatus(ended.Signal());
        } catch (const EBatchEnded&) {
            status = 1;
        }
        std::FILE* told = std::fopen(summary.c_str(), "w");
        std::fputs(batch.Summary().c_str(), told);
        std::fclose(told);
        ::_exit(status);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, listing.empty() ? ReadBytes(out) : "",
            ReadBytes(summary)};
}

} // namespace

// A signal, or a listing that fails, ends the batch early: every file written back is counted
// (and, where the listing works, listed), and no other file is touched, on one thread or four.
TEST(ParallelLinux, ABatchEndedEarlyCountsAndListsWhatItWrote) {
    for (const unsigned jobs : {1u, 4u}) {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, 0}) {
            SCOPED_TRACE("jobs " + std::to_string(jobs) + ", signal " + std::to_string(signal));
            TTempDir dir;
            for (int i = 0; i < 400; ++i) {
                dir.Write("site/d" + std::to_string(i % 7) + "/p" + std::to_string(i) + ".html",
                          "foo " + std::to_string(i) + "\n");
            }
            const std::string tree = dir / "site";
            const TEnded ended = RunEnding(dir, tree, jobs, signal, signal ? "" : "/dev/full");
            const std::set<std::string> written = Rewritten(tree);
            EXPECT_EQ(ended.Summary, std::to_string(written.size()) +
                                         (written.size() == 1 ? " file" : " files") +
                                         " written back");
            if (signal != 0) {
                EXPECT_EQ(ended.Status, 128 + signal);
                EXPECT_GE(written.size(), 40u);
                EXPECT_LT(written.size(), 400u) << "the batch did not stop";
                EXPECT_EQ(ListedLines(ended.Out, tree), written);
            } else {
                EXPECT_EQ(ended.Status, 1);
                EXPECT_GE(written.size(), 1u);
            }
        }
    }
}
