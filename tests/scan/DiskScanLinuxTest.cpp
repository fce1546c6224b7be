/*
 * Tests the directory walk on Linux, plus the parsing of mount tables into fixed drive roots. Each
 * test builds a tree in a temporary directory, sometimes with symlinks, very deep nesting or
 * mounts made in a child process. It runs TDiskScan from a start directory or over a list of given
 * files, then checks which callbacks fired and in what order. TRecorder turns those callbacks into
 * event lines, so a test can look for an exact line or count the lines that mention a path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Exceptions.h"
#include "platform/FileAccess.h"
#include "scan/DiskScan.h"
#include "platform/posix/MountDrives.h"
#include "tests/common/SmallFilesystem.h"
#include "tests/common/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Every event of a walk as one line: "D path", "F path", "P" (messages let run), "END".
struct TRecorder {
    // Lines are kept in the order the scan fired its callbacks. The tests expect "END" to be the
    // last one.
    std::vector<std::string> Events;
    // With files set to false, OnFileFound stays unset, so only directories, message pumps and the
    // end are recorded. The directory callback also checks that the scan passes itself as the
    // sender.
    void Bind(TDiskScan& scan, bool files = true) {
        scan.OnDirFound = [this, &scan](TObject* sender, const std::string& dir) {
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

} // namespace

// "up" points at w, which is an ancestor on the walk path. It is reported once as a directory, but
// nothing inside it (such as up/sub) is ever reported. "there" points outside the walk, and its
// file is reported under the link's path. The dangling link is still reported as a file.
TEST(DiskScanLinux, DirectoryLinksAreEnteredButALoopIsNotFollowed) {
    TTempDir dir;
    dir.Write("w/sub/a.html", "x");
    dir.Write("other/b.html", "x");
    fs::create_directory_symlink("..", dir / "w/sub/up");         // back up the walk path
    fs::create_directory_symlink(dir / "other", dir / "w/there"); // elsewhere: entered
    fs::create_symlink(dir / "nowhere", dir / "w/dangling.html"); // a file that cannot be read
    TDiskScan scan;
    TRecorder recorder;
    recorder.Bind(scan);
    scan.SetStartDirectory(dir / "w");
    scan.Execute();
    // std::count gives the number of matching lines, so 1 means exactly once and 0 means never.
    auto has = [&](const std::string& e) {
        return std::count(recorder.Events.begin(), recorder.Events.end(), e);
    };
    EXPECT_EQ(has("D " + (dir / "w/sub/up")), 1);
    EXPECT_EQ(has("D " + (dir / "w/sub/up/sub")), 0);
    EXPECT_EQ(has("F " + (dir / "w/there/b.html")), 1);
    EXPECT_EQ(has("F " + (dir / "w/dangling.html")), 1);
    EXPECT_EQ(recorder.Events.back(), "END");
}

// The callback throws after 20 paths, and EXPECT_THROW shows the exception leaves Execute, so the
// disk is not walked in full. The first path must be "/" itself, and no child path may be joined
// as "//".
TEST(DiskScanLinux, TheRootGetsNoDoubleSlash) {
    TDiskScan scan;
    std::vector<std::string> paths;
    struct Enough {};
    auto record = [&](TObject*, const std::string& path) {
        paths.push_back(path);
        if (paths.size() == 20) {
            throw Enough{};
        }
    };
    scan.OnDirFound = record;
    scan.OnFileFound = record;
    scan.SetStartDirectory("/");
    EXPECT_THROW(scan.Execute(), Enough);
    EXPECT_EQ(paths.front(), "/");
    for (const std::string& path : paths) {
        EXPECT_EQ(path.find("//"), std::string::npos) << path;
    }
}

TEST(DiskScanLinux, PathsLongerThanTheSystemTakesArePassedOver) {
    TTempDir dir;
    const std::string name(200, 'd');
    int fd = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
    std::size_t length = dir.Path().size();
    // openat and mkdirat work relative to the open descriptor, so building the chain never passes
    // a long path to the system. Each level adds 201 characters (name plus separator) and holds
    // one a.html. For example, a 20-character temporary path with PATH_MAX 4096 needs 23 levels
    // before the length reaches 4496.
    while (length < PATH_MAX + 400) {
        ::mkdirat(fd, name.c_str(), 0755);
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(::openat(next, "a.html", O_WRONLY | O_CREAT, 0644));
        ::close(fd);
        fd = next;
        length += name.size() + 1;
    }
    ::close(fd);
    TDiskScan scan;
    std::size_t longest = 0;
    int files = 0;
    scan.OnFileFound = [&](TObject*, const std::string& path) {
        longest = std::max(longest, path.size());
        ++files;
    };
    scan.SetStartDirectory(dir.Path());
    scan.Execute();
    // Only files whose full path fits below PATH_MAX are reported, and the deeper ones are passed
    // over without ending the walk.
    EXPECT_GT(files, 10);
    EXPECT_LT(longest, static_cast<std::size_t>(PATH_MAX));
    std::error_code ignored;
    // remove_all cannot reach so deep by path; let the shell clean up after us.
    EXPECT_EQ(std::system(("cd " + dir.Path() + " && rm -rf " + name).c_str()), 0);
}

TEST(FixedDrivesLinux, EveryBlockDeviceOnceInMountOrder) {
    // In each line, the text after " - " gives the filesystem type and the source. The fields
    // before it give the device number and the mount point, and "\040" in a mount point is an
    // escaped space.
    const std::string mountinfo = "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
                                  "28 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
                                  "29 28 254:1 / /home\\040dir rw - ext4 /dev/vdb rw\n"
                                  "30 28 0:26 / /tmp rw - tmpfs tmpfs rw\n"
                                  "31 28 254:0 /srv /srv rw - ext4 /dev/vda rw\n"
                                  "32 28 11:0 / /media/cd ro - iso9660 /dev/sr0 ro\n";
    const auto roots =
        FixedDriveRoots(mountinfo, [](const std::string& source, const std::string& device) {
            return (source == "/dev/vda" || source == "/dev/vdb" || source == "/dev/sr0") &&
                   device != "11:0"; // the CD-ROM is removable
        });
    EXPECT_EQ(roots, (std::vector<std::string>{"/", "/home dir"}));
}

namespace {

// This is a substring count. Any event at or below the directory matches, and so does any other
// path that contains the same text.
std::size_t EventsBelow(const std::vector<std::string>& events, const std::string& directory) {
    return std::count_if(events.begin(), events.end(), [&](const std::string& event) {
        return event.find(directory) != std::string::npos;
    });
}

} // namespace

// The kernel's pseudo-filesystems hold its interfaces, not pages: a link into one is not
// followed, and it is reported as such.
TEST(DiskScanLinux, ADirectoryLinkIntoAKernelPseudoFilesystemIsNotFollowed) {
    TTempDir dir;
    dir.Write("w/a.html", "x");
    fs::create_directory_symlink("/proc/self", dir / "w/self");
    fs::create_directory_symlink("/sys/kernel", dir / "w/kernel");
    TDiskScan scan;
    TRecorder recorder;
    recorder.Bind(scan);
    std::vector<std::string> notFollowed;
    // This receives the link paths that were not followed. They are sorted because the test does
    // not depend on the walk order.
    scan.OnLinkNotFollowed = [&](TObject*, const std::string& path) {
        notFollowed.push_back(path);
    };
    scan.SetStartDirectory(dir / "w");
    scan.Execute();
    std::sort(notFollowed.begin(), notFollowed.end());
    EXPECT_EQ(notFollowed, (std::vector<std::string>{dir / "w/kernel", dir / "w/self"}));
    EXPECT_EQ(EventsBelow(recorder.Events, dir / "w/self"), 0u);
    EXPECT_EQ(EventsBelow(recorder.Events, dir / "w/kernel"), 0u);
    EXPECT_EQ(recorder.Events.back(), "END");
}

// A proc and a sysfs mounted below the start (in a private mount namespace, where the test
// may mount) are passed over without a word; a tmpfs there is walked like any directory.
TEST(DiskScanLinux, KernelPseudoFilesystemsMountedBelowTheStartAreNotEntered) {
    TTempDir dir;
    dir.Write("w/a.html", "x");
    for (const char* mountPoint : {"w/proc", "w/sys", "w/tmp"}) {
        fs::create_directories(dir / mountPoint);
    }
    // The mounts are made in a child process. The child returns kNotPermitted when a namespace or
    // mount cannot be set up, and otherwise returns the number of checks that failed. The parent
    // skips when no status comes back and expects a count of zero.
    const auto status = RunInChild([&] {
        if (!EnterPrivateMounts() ||
            ::mount("proc", (dir / "w/proc").c_str(), "proc", 0, nullptr) != 0 ||
            ::mount("sysfs", (dir / "w/sys").c_str(), "sysfs", 0, nullptr) != 0 ||
            ::mount("tmpfs", (dir / "w/tmp").c_str(), "tmpfs", 0, "size=64k") != 0) {
            return kNotPermitted;
        }
        // This is written after the tmpfs is mounted, so b.html lives on the tmpfs and not in the
        // directory beneath it.
        dir.Write("w/tmp/b.html", "x");
        TDiskScan scan;
        TRecorder recorder;
        recorder.Bind(scan);
        scan.SetStartDirectory(dir / "w");
        scan.Execute();
        const auto has = [&](const std::string& event) {
            return std::count(recorder.Events.begin(), recorder.Events.end(), event) == 1;
        };
        int failures = 0;
        failures += EventsBelow(recorder.Events, dir / "w/proc") != 0;
        failures += EventsBelow(recorder.Events, dir / "w/sys") != 0;
        failures += !has("F " + (dir / "w/a.html"));
        failures += !has("F " + (dir / "w/tmp/b.html"));
        failures += recorder.Events.back() != "END";
        return failures;
    });
    if (!status) {
        GTEST_SKIP() << kNoMountNamespace;
    }
    EXPECT_EQ(*status, 0) << "a pseudo-filesystem was entered, or the walk missed a file";
}

// Given files are reported in list order, and a D event comes before a file only when its
// directory differs from the previous file's directory. So w is reported, then sub for c.html,
// then w again for link.html. d.html matches the node_modules exclude and is dropped. The link is
// not followed and is reported as a link. The fifo and the directory given as a file are reported
// as "other".
TEST(DiskScan, GivenFilesAreReportedAsTheWalkOfTheirDirectoryWouldReportThem) {
    TTempDir dir;
    dir.Write("w/a.html", "x");
    dir.Write("w/b.html", "x");
    dir.Write("w/sub/c.html", "x");
    dir.Write("w/node_modules/d.html", "x");
    fs::create_symlink(dir / "w/a.html", dir / "w/link.html");
    ::mkfifo((dir / "w/pipe.html").c_str(), 0644);

    TDiskScan scan;
    auto globs = std::make_shared<TPathGlobs>();
    globs->Add("node_modules");
    scan.SetExcludes(globs);
    std::vector<std::string> events;
    scan.OnDirFound = [&](TObject*, const std::string& directory) {
        events.push_back("D " + directory);
    };
    scan.OnFileFound = [&](TObject*, const std::string& file) {
        // ASSERT in this lambda only returns from the lambda, which skips this event line so that
        // the list comparison fails.
        ASSERT_NE(scan.FoundFileDirectory(), nullptr);
        TFileInfo info;
        // The name is looked up in the very directory reported.
        EXPECT_TRUE(InfoAt(*scan.FoundFileDirectory(), scan.FoundFileName(), info)) << file;
        // Indexed by FoundFileKind, so this order must match that enum.
        const char* kinds[] = {"unknown", "regular", "link", "other"};
        events.push_back("F " + file + " " + kinds[static_cast<int>(scan.FoundFileKind())]);
    };
    scan.SetGivenFiles({dir / "w/a.html", dir / "w/b.html", dir / "w/sub/c.html",
                        dir / "w/node_modules/d.html", dir / "w/link.html", dir / "w/pipe.html",
                        dir / "w/sub"});
    scan.Execute();
    EXPECT_EQ(events,
              (std::vector<std::string>{
                  "D " + (dir / "w"), "F " + (dir / "w/a.html") + " regular",
                  "F " + (dir / "w/b.html") + " regular", "D " + (dir / "w/sub"),
                  "F " + (dir / "w/sub/c.html") + " regular", "D " + (dir / "w"),
                  "F " + (dir / "w/link.html") + " link", "F " + (dir / "w/pipe.html") + " other",
                  "F " + (dir / "w/sub") + " other"}));

    // A bare name lies in the working directory.
    const std::string here = fs::current_path();
    fs::current_path(dir / "w");
    events.clear();
    // Relative names stay relative. A bare name's directory is reported as "." and "./sub/c.html"
    // keeps its "./sub" prefix.
    scan.SetGivenFiles({"b.html", "./sub/c.html"});
    scan.Execute();
    fs::current_path(here);
    EXPECT_EQ(events, (std::vector<std::string>{"D .", "F b.html regular", "D ./sub",
                                                "F ./sub/c.html regular"}));
}

// The second entry's directory is a regular file, so opening it throws EFOpenError carrying that
// file name and the reason "Not a directory". The throw ends Execute, so only the first a.html is
// reported and the third entry is never reached.
TEST(DiskScan, AGivenFileInADirectoryThatCannotBeOpenedEndsTheWalk) {
    TTempDir dir;
    dir.Write("w/a.html", "x");
    TDiskScan scan;
    std::vector<std::string> found;
    scan.OnFileFound = [&](TObject*, const std::string& file) { found.push_back(file); };
    // Its "directory" is a file (a directory gone since, or one without read permission, fails
    // the same way).
    scan.SetGivenFiles({dir / "w/a.html", dir / "w/a.html/b.html", dir / "w/a.html"});
    try {
        scan.Execute();
        ADD_FAILURE() << "no failure";
    } catch (const EFOpenError& failure) {
        EXPECT_EQ(failure.FileName(), dir / "w/a.html/b.html");
        EXPECT_EQ(failure.Reason(), "Not a directory");
    }
    EXPECT_EQ(found, std::vector<std::string>{dir / "w/a.html"});
}
