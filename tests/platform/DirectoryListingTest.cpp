/*
 * Checks directory listings, path cleaning and directory making with byte paths. Listings give
 * sorted directories and files without dot-names, following links. CleanPath joins a text to a
 * base and resolves "." and "..". MakeDirectories makes every missing parent and answers false
 * when a file is in the way or the path is relative.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Directories.h"
#include "platform/DirectoryListing.h"
#include "platform/PathText.h"
#include "tests/common/TempDir.h"

using Names = std::vector<std::string>;

TEST(DirectoryListing, SubdirectoriesAndFilesByName) {
    TTempDir dir;
    for (const char* name : {"b.html", "A.txt", "c", "\xd6\xd0.htm", ".hidden"}) {
        dir.Write(name, "x");
    }
    for (const char* name : {"Zeta", "alpha", "\xd6\xd0\xce\xc4", ".git"}) {
        std::filesystem::create_directories(dir / name);
    }
    std::filesystem::create_directory_symlink(dir / "alpha", dir / "link-to-dir");
    std::filesystem::create_symlink(dir / "b.html", dir / "link-to-file");
    // A link to nothing is dropped, while the links to a directory and to a file are sorted in
    // with their kinds.
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
    const TDirectoryListing listing = ListDirectory(dir.Path());
    EXPECT_EQ(listing.Directories, (Names{"alpha", "link-to-dir", "Zeta", "\xd6\xd0\xce\xc4"}));
    EXPECT_EQ(listing.Files, (Names{"A.txt", "b.html", "c", "link-to-file", "\xd6\xd0.htm"}));
}

TEST(DirectoryListing, WhatCannotBeListedHoldsNothing) {
    TTempDir dir;
    const std::string file = dir.Write("file", "x");
    // A missing path, a file and an empty path each list nothing and are not directories.
    for (const std::string& path : {dir / "missing", file, std::string()}) {
        const TDirectoryListing listing = ListDirectory(path);
        EXPECT_TRUE(listing.Directories.empty() && listing.Files.empty()) << path;
        EXPECT_FALSE(IsDirectory(path)) << path;
    }
    EXPECT_TRUE(IsDirectory(dir.Path()));
}

TEST(PathText, CleanPathWorksOutTheText) {
    // A relative Text is joined to Base and an absolute one replaces it. ".." never climbs above
    // root, so "/w/site" with "../../.." goes to "/w", then "/", and stays "/".
    const struct {
        const char* Base;
        const char* Text;
        const char* Clean;
    } cases[] = {
        {"/w", "", "/w"},
        {"/w", "a/b", "/w/a/b"},
        {"/w", "/x//y/", "/x/y"},
        {"/w", "./a/../b/.", "/w/b"},
        {"/", "..", "/"},
        {"/w", "//", "/"},
        {"/w/site", "../../..", "/"},
        {"/w", "\xd6\xd0/x", "/w/\xd6\xd0/x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CleanPath(c.Base, c.Text), c.Clean) << c.Base << " + " << c.Text;
    }
    EXPECT_EQ(ParentDirectory("/w/a"), "/w");
    EXPECT_EQ(ParentDirectory("/w"), "/");
    // The parent of the root is the root itself.
    EXPECT_EQ(ParentDirectory("/"), "/");
}

TEST(Directories, MakeDirectoriesWithTheirParents) {
    TTempDir dir;
    const std::string deep = dir / "\xd6\xd0/new/deeper";
    EXPECT_TRUE(MakeDirectories(deep));
    EXPECT_TRUE(IsDirectory(deep));
    // A directory that is already there still answers true.
    EXPECT_TRUE(MakeDirectories(deep)); // already there
    const std::string file = dir.Write("file", "x");
    EXPECT_FALSE(MakeDirectories(file));
    EXPECT_FALSE(MakeDirectories(file + "/sub"));
    // A relative path is refused.
    EXPECT_FALSE(MakeDirectories("relative/path"));
    EXPECT_EQ(CanonicalPath(dir / "\xd6\xd0/new/../new/deeper"), CanonicalPath(deep));
    // A path that does not exist has no canonical path and answers an empty string.
    EXPECT_EQ(CanonicalPath(dir / "missing"), "");
}
