// Folders on Windows, by UTF-8 paths: made with their parents, canonical paths, where an
// entry lies, what the chooser lists, and paths longer than MAX_PATH.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Directories.h"
#include "platform/DirectoryListing.h"
#include "platform/DirectoryReader.h"
#include "platform/FileAccess.h"
#include "platform/SafeWrite.h"
#include "platform/WholeFile.h"
#include "tests/common/TempDir.h"

using Names = std::vector<std::string>;

TEST(DirectoriesWindows, MakeDirectoriesWithTheirParents) {
    TTempDir dir;
    // The UTF-8 name reaches the system whatever the code page, and operator/ turns each "/" into
    // "\".
    const std::string deep = dir / "中文/new/deeper";
    EXPECT_TRUE(MakeDirectories(deep));
    EXPECT_TRUE(IsDirectory(deep));
    // A directory that is already there still answers true.
    EXPECT_TRUE(MakeDirectories(deep)); // already there
    const std::string file = dir.Write("file", "x");
    // A file in the way, a path through a file and a relative path all answer false.
    EXPECT_FALSE(MakeDirectories(file));
    EXPECT_FALSE(MakeDirectories(file + "\\sub"));
    EXPECT_FALSE(MakeDirectories("relative\\path"));
    // The ".." is resolved, so both spellings give the same canonical path.
    EXPECT_EQ(CanonicalPath(dir / "中文/new/../new/deeper"), CanonicalPath(deep));
    EXPECT_FALSE(CanonicalPath(deep).empty());
    EXPECT_EQ(CanonicalPath(dir / "missing"), "");
}

TEST(DirectoriesWindows, TheEntryPlaceOfAPath) {
    TTempDir dir;
    dir.Write("sub/a.html", "x");
    TEntryPlace place;
    ASSERT_TRUE(OpenEntryPlace(dir / "sub/a.html", place));
    EXPECT_EQ(place.Name, "a.html");
    TFileInfo opened;
    TFileInfo expected;
    ASSERT_TRUE(InfoOf(place.Directory, opened));
    ASSERT_TRUE(InfoOfPath(dir / "sub", expected));
    // The opened handle is compared with the folder by file identity, not by path text.
    EXPECT_TRUE(opened.Stamp.SameFile(expected.Stamp));
    // A path ending in a separator opens its folder and leaves the name empty.
    EXPECT_TRUE(OpenEntryPlace(dir / "sub\\", place));
    EXPECT_EQ(place.Name, "");
    EXPECT_FALSE(OpenEntryPlace(dir / "missing/a.html", place));
}

TEST(DirectoriesWindows, TheChooserListsFoldersAndFilesByName) {
    TTempDir dir;
    // The ".hidden" and ".git" entries are left out of the expected lists, and names sort without
    // regard to case, so "alpha" comes before "Zeta".
    for (const char* name : {"b.html", "A.txt", "c", "中.htm", ".hidden"}) {
        dir.Write(name, "x");
    }
    for (const char* name : {"Zeta", "alpha", "中文", ".git"}) {
        std::filesystem::create_directories(FsPath(dir / name));
    }
    const TDirectoryListing listing = ListDirectory(dir.Path());
    EXPECT_EQ(listing.Directories, (Names{"alpha", "Zeta", "中文"}));
    EXPECT_EQ(listing.Files, (Names{"A.txt", "b.html", "c", "中.htm"}));
    // A missing folder lists nothing.
    EXPECT_TRUE(ListDirectory(dir / "missing").Files.empty());
    EXPECT_FALSE(IsDirectory(dir / "b.html"));
}

// Every name can be reached however long the path: far beyond MAX_PATH (260), through \\?\.
TEST(DirectoriesWindows, PathsBeyondMaxPathAreReached) {
    TTempDir dir;
    std::string deep = dir.Path();
    // Each step adds a backslash, two 3-byte characters and 60 letters, which is 67 bytes, until
    // the path is at least 600 bytes long.
    while (deep.size() < 600) {
        deep += "\\目录" + std::string(60, 'd');
    }
    ASSERT_TRUE(MakeDirectories(deep));
    const std::string page = deep + "\\页.html";
    WriteFileSafely(page, "long way down");
    const TFileContent read = ReadWholeFile(page);
    EXPECT_EQ(read.Bytes, "long way down");
    TDirectoryReader listing(OpenDirectory(deep));
    TDirectoryEntry entry;
    // The new page must be the only entry.
    ASSERT_TRUE(listing.Next(entry));
    EXPECT_EQ(entry.Name, "页.html");
    EXPECT_EQ(entry.Kind, TEntryKind::Regular);
    EXPECT_FALSE(listing.Next(entry));
    // LongestPath must allow more than this page's path.
    EXPECT_LT(page.size(), LongestPath());
}
