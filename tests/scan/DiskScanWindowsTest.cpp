// The scanner on Windows: a drive's root as letter and colon, "\" between names, junctions
// judged as links are (through the platform's seam: Wine has none), the fixed drives the system
// names, and paths far beyond MAX_PATH.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <windows.h>

#include "platform/FileAccess.h"
#include "platform/FixedDrives.h"
#include "platform/PseudoFilesystems.h"
#include "platform/win32/ReparseSeam.h"
#include "platform/win32/Security.h"
#include "scan/DiskScan.h"
#include "tests/common/TempDir.h"

namespace {

bool RunsUnderWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::size_t Count(const std::vector<std::string>& events, const std::string& event) {
    return static_cast<std::size_t>(std::count(events.begin(), events.end(), event));
}

} // namespace

// A drive given as letter and colon walks its root; its entries are "C:\name".
TEST(DiskScanWindows, ADriveIsWalkedFromItsRoot) {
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
    scan.SetStartDirectory("C:");
    try {
        scan.Execute();
    } catch (const Enough&) {
    }
    ASSERT_GT(paths.size(), 1u);
    EXPECT_EQ(paths.front(), "C:");
    for (std::size_t i = 1; i < paths.size(); ++i) {
        EXPECT_TRUE(paths[i].starts_with("C:\\")) << paths[i];
        EXPECT_EQ(paths[i].find("\\\\"), std::string::npos) << paths[i];
    }
}

// A junction (or a link to a folder) is entered where the user may follow it, and reported
// as not followed where another user's leads to what is not theirs.
TEST(DiskScanWindows, JunctionsAreEnteredAsTheyAreJudged) {
    TTempDir dir;
    dir.Write("w/a.html", "x");
    dir.Write("w/own/placeholder.txt", "x");
    dir.Write("w/strangers/placeholder.txt", "x");
    dir.Write("w/up/placeholder.txt", "x");
    dir.Write("other/b.html", "x");
    const std::wstring other = L"\\??\\" + FsPath(dir / "other").wstring();
    const std::wstring w = L"\\??\\" + FsPath(dir / "w").wstring();
    const TScopedPretendedLinks links({
        {dir / "w/own", IO_REPARSE_TAG_MOUNT_POINT, UserSidText(), other, false},
        {dir / "w/strangers", IO_REPARSE_TAG_MOUNT_POINT, "S-1-5-21-1111-2222-3333-1001", other,
         false},
        {dir / "w/up", IO_REPARSE_TAG_MOUNT_POINT, UserSidText(), w, false}, // a loop
    });
    TDiskScan scan;
    std::vector<std::string> events;
    scan.OnDirFound = [&](TObject*, const std::string& path) { events.push_back("D " + path); };
    scan.OnFileFound = [&](TObject*, const std::string& path) { events.push_back("F " + path); };
    scan.OnLinkNotFollowed = [&](TObject*, const std::string& path) {
        events.push_back("L " + path);
    };
    scan.SetStartDirectory(dir / "w");
    scan.Execute();
    EXPECT_EQ(Count(events, "F " + (dir / "w/own/b.html")), 1u);
    EXPECT_EQ(Count(events, "F " + (dir / "w/own/placeholder.txt")), 0u);
    EXPECT_EQ(Count(events, "L " + (dir / "w/strangers")), 1u);
    EXPECT_EQ(Count(events, "D " + (dir / "w/strangers")), 0u);
    // The loop back up is reported, not entered again.
    EXPECT_EQ(Count(events, "D " + (dir / "w/up")), 1u);
    EXPECT_EQ(Count(events, "F " + (dir / "w/up/a.html")), 0u);
}

// Every name is reached, however long its path.
TEST(DiskScanWindows, PathsBeyondMaxPathAreWalked) {
    TTempDir dir;
    std::string deep = dir / "w";
    while (deep.size() < 700) {
        deep += "\\" + std::string(100, 'd');
    }
    std::filesystem::create_directories(FsPath("\\\\?\\" + deep));
    std::ofstream(FsPath("\\\\?\\" + deep + "\\deep.html")) << "x";
    TDiskScan scan;
    std::vector<std::string> files;
    scan.OnFileFound = [&](TObject*, const std::string& path) { files.push_back(path); };
    scan.SetStartDirectory(dir / "w");
    scan.Execute();
    EXPECT_EQ(files, (std::vector<std::string>{deep + "\\deep.html"}));
}

// With no start directory the walk takes every fixed drive the system lists, in its order, each
// from its root and each on its own: nothing of another drive comes up inside one's walk.
TEST(DiskScanWindows, EveryFixedDriveIsWalkedInTheSystemsOrder) {
    const std::vector<std::string> roots = FixedDriveRoots();
    ASSERT_FALSE(roots.empty());
    for (const std::string& root : roots) {
        EXPECT_EQ(::GetDriveTypeW(FsPath(root + "\\").wstring().c_str()),
                  static_cast<UINT>(DRIVE_FIXED))
            << root;
    }
    // The walk of the first drive whole (a small one under Wine: the prefix), and the second
    // drive's root; what lies beyond is not needed.
    struct Enough {};
    std::vector<std::string> directories;
    TDiskScan scan;
    scan.OnDirFound = [&](TObject*, const std::string& path) {
        directories.push_back(path);
        if (roots.size() > 1 && path == roots[1]) {
            throw Enough{};
        }
    };
    scan.SetStartDirectory("");
    try {
        scan.Execute();
    } catch (const Enough&) {
    }
    ASSERT_GT(directories.size(), 1u);
    EXPECT_EQ(directories.front(), roots.front());
    const auto second = std::find(directories.begin(), directories.end(),
                                  roots.size() > 1 ? roots[1] : std::string("none"));
    EXPECT_EQ(second == directories.end(), roots.size() == 1);
    for (auto path = directories.begin() + 1; path != second; ++path) {
        EXPECT_TRUE(path->starts_with(roots.front() + "\\")) << *path;
    }
}

// Under Wine the fixed drives are C: (the prefix) and Z: (Linux's "/"); walking Z: never
// enters Linux's kernel pseudo-filesystems, which Wine shows as volumes of their own without
// any room.
TEST(DiskScanWindows, TheFixedDrivesAndWhatTheWalkOfZNeverEntersUnderWine) {
    if (!RunsUnderWine()) {
        GTEST_SKIP() << "records Wine's drives";
    }
    EXPECT_EQ(FixedDriveRoots(), (std::vector<std::string>{"C:", "Z:"}));
    TFileInfo root;
    ASSERT_TRUE(InfoOfPath("Z:", root));
    for (const char* pseudo : {"Z:\\proc", "Z:\\sys"}) {
        const TFileHandle folder = OpenDirectory(pseudo);
        ASSERT_TRUE(folder.Valid()) << pseudo;
        TFileInfo info;
        ASSERT_TRUE(InfoOf(folder, info));
        EXPECT_NE(info.Stamp.Device, root.Stamp.Device) << pseudo;
        EXPECT_TRUE(IsPseudoFilesystem(folder)) << pseudo;
    }
    TTempDir dir;
    EXPECT_FALSE(IsPseudoFilesystem(OpenDirectory(dir.Path())));
}
