/*
 * Tests TDiskScan by recording each callback as one line of text and comparing the whole sequence
 * with an expected one. TRecorder::Bind installs the handlers, and ExpectedWalk builds the
 * expected order from std::filesystem's own listing, so no test depends on how a file system
 * orders names. The walk is depth first: a directory's "D" and "P" come before any of its entries,
 * directories whose names begin with "." are not entered, and "END" comes last. Other tests cover
 * starts that can't be listed, a missing file handler, a throwing handler, and the hidden and
 * exclude settings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>

#include "scan/DiskScan.h"
#include "scan/PathGlobs.h"
#include "tests/common/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Every event of a walk as one line: "D path", "F path", "P" (messages let run), "END".
struct TRecorder {
    // Filled by the handlers in call order; tests clear it before running the same scanner again.
    std::vector<std::string> Events;
    // The handlers capture this and the scanner by reference, so both must outlive every Execute
    // that fires them; with files false OnFileFound is not set, so a test can walk without a file
    // handler.
    void Bind(TDiskScan& scan, bool files = true) {
        scan.OnDirFound = [this, &scan](TObject* sender, const std::string& dir) {
            // The scanner must pass itself as the sender.
            EXPECT_EQ(sender, &scan);
            Events.push_back("D " + dir);
        };
        if (files) {
            scan.OnFileFound = [this](TObject*, const std::string& file) {
                Events.push_back("F " + file);
            };
        }
        scan.OnScanFinish = [this](TObject*) { Events.push_back("END"); };
        scan.ProcessMessages = [this] { Events.push_back("P"); };
    }
};

// The walk the scanner must make, from the system's own listing order.
void ExpectedWalk(const std::string& dir, std::vector<std::string>& events) {
    events.push_back("D " + dir);
    events.push_back("P");
    // directory_iterator promises no order, so the expected events follow the same listing the
    // scanner should follow instead of being written out by hand.
    for (const auto& entry : fs::directory_iterator(FsPath(dir))) {
        const std::string name = PathText(entry.path().filename());
        if (entry.is_directory()) {
            // A listed filename is never empty, so name[0] is in range; only directories are
            // tested for the dot, so dot files still reach the "F" branch.
            if (name[0] != '.') {
                ExpectedWalk(dir + kSeparator + name, events);
            }
        } else {
            events.push_back("F " + dir + kSeparator + name);
        }
    }
}

} // namespace

TEST(DiskScan, WalksDepthFirstInListingOrderPassingOverDotDirectories) {
    TTempDir dir;
    dir.Write("w/.cache/inside.html", "x");
    dir.Write("w/a.html", "x");
    dir.Write("w/img/b.gif", "x");
    dir.Write("w/img/deeper/c.html", "x");
    dir.Write("w/z.html", "x");
    dir.Write("w/.hidden.html", "x");
    // An empty directory must still give its "D" and "P", with nothing after them.
    fs::create_directory(FsPath(dir / "w/empty"));

    TDiskScan scan;
    TRecorder recorder;
    recorder.Bind(scan);
    scan.SetStartDirectory(dir / "w");
    EXPECT_TRUE(scan.Execute());

    std::vector<std::string> expected;
    ExpectedWalk(dir / "w", expected);
    expected.push_back("END");
    EXPECT_EQ(recorder.Events, expected);
    // This checks the expected list itself, so the comparison above proves that a dot file is
    // reported while the file inside .cache is not.
    EXPECT_NE(std::find(expected.begin(), expected.end(), "F " + (dir / "w/.hidden.html")),
              expected.end());

    // A second run reports everything again.
    recorder.Events.clear();
    scan.Execute();
    EXPECT_EQ(recorder.Events, expected);
}

TEST(DiskScan, AStartThatCannotBeListedGivesOneDirectoryEvent) {
    TTempDir dir;
    dir.Write("file.html", "x");
    // One start that doesn't exist and one that is a file; each gives its directory event, one "P"
    // and the end.
    for (const std::string& start : {dir / "missing", dir / "file.html"}) {
        TDiskScan scan;
        TRecorder recorder;
        recorder.Bind(scan);
        scan.SetStartDirectory(start);
        scan.Execute();
        EXPECT_EQ(recorder.Events, (std::vector<std::string>{"D " + start, "P", "END"}));
    }
}

TEST(DiskScan, WithoutAFileHandlerDirectoriesAreStillWalked) {
    TTempDir dir;
    dir.Write("w/a.html", "x");
    dir.Write("w/sub/b.html", "x");
    TDiskScan scan;
    TRecorder recorder;
    recorder.Bind(scan, false);
    scan.SetStartDirectory(dir / "w");
    scan.Execute();
    EXPECT_EQ(recorder.Events, (std::vector<std::string>{"D " + (dir / "w"), "P",
                                                         "D " + (dir / "w/sub"), "P", "END"}));
}

TEST(DiskScan, AnExceptionFromAHandlerEndsTheWalkAtEveryLevel) {
    TTempDir dir;
    dir.Write("w/sub/deep/a.html", "x");
    dir.Write("w/sub/deep/b.html", "x");
    dir.Write("w/sub/c.html", "x");
    dir.Write("w/d.html", "x");
    TDiskScan scan;
    TRecorder recorder;
    recorder.Bind(scan);
    int files = 0;
    // Replaces the handler Bind set; the second file throws from whatever depth it lies at.
    scan.OnFileFound = [&](TObject*, const std::string& file) {
        recorder.Events.push_back("F " + file);
        if (++files == 2) {
            throw std::runtime_error("stop");
        }
    };
    scan.SetStartDirectory(dir / "w");
    EXPECT_THROW(scan.Execute(), std::runtime_error);
    EXPECT_EQ(std::count_if(recorder.Events.begin(), recorder.Events.end(),
                            [](const std::string& e) { return e[0] == 'F'; }),
              2);
    // The throw left Execute before OnScanFinish ran, so "END" is missing.
    EXPECT_NE(recorder.Events.back(), "END");

    // The scanner can run again, from the start.
    files = -100;
    recorder.Events.clear();
    scan.Execute();
    EXPECT_EQ(recorder.Events.back(), "END");
    // All four files, a, b, c and d, are reported again, so the aborted walk left nothing behind.
    EXPECT_EQ(std::count_if(recorder.Events.begin(), recorder.Events.end(),
                            [](const std::string& e) { return e[0] == 'F'; }),
              4);
}

namespace {

// The files a walk reports, below start.
std::set<std::string> FilesFound(TDiskScan& scan, const std::string& start) {
    // Cutting off start and its separator and writing '/' makes results compare the same on every
    // platform: start "/t/w" and file "/t/w/lib/keep.html" give "lib/keep.html".
    std::set<std::string> found;
    scan.OnFileFound = [&](TObject*, const std::string& file) {
        std::string name = file.substr(start.size() + 1);
        std::replace(name.begin(), name.end(), kSeparator, '/');
        found.insert(name);
    };
    scan.SetStartDirectory(start);
    scan.Execute();
    return found;
}

} // namespace

TEST(DiskScan, DotDirectoriesAreEnteredWhenAskedAndPatternsLeaveOutPaths) {
    TTempDir dir;
    for (const char* file :
         {"w/a.html", "w/.well-known/security.html", "w/node_modules/x/index.html",
          "w/lib/node_modules/y.html", "w/lib/keep.html", "w/lib/app.min.js", "w/.git/HEAD",
          "w/doc/old/a.html", "w/lib/doc/old/b.html"}) {
        dir.Write(file, "x");
    }
    TDiskScan scan;
    EXPECT_EQ(FilesFound(scan, dir / "w"),
              (std::set<std::string>{"a.html", "node_modules/x/index.html",
                                     "lib/node_modules/y.html", "lib/keep.html", "lib/app.min.js",
                                     "doc/old/a.html", "lib/doc/old/b.html"}))
        << "by default dot directories are passed over and nothing else";

    auto globs = std::make_shared<TPathGlobs>();
    // "node_modules" drops both node_modules trees, "*.min.js" drops app.min.js, the anchored
    // "/doc/old/" drops w/doc/old but not lib/doc/old, and ".git" keeps .git out even though dot
    // directories are now entered, which lets .well-known in.
    for (const char* pattern : {"node_modules", "*.min.js", "/doc/old/", ".git"}) {
        globs->Add(pattern);
    }
    scan.SetExcludes(globs);
    scan.SetEnterHidden(true);
    EXPECT_EQ(FilesFound(scan, dir / "w"),
              (std::set<std::string>{"a.html", ".well-known/security.html", "lib/keep.html",
                                     "lib/doc/old/b.html"}));
}
