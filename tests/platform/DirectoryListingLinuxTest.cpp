/*
 * Checks ListDirectory and IsDirectory on Linux. Names split into directories and files, sorted
 * with case ignored, and dot-names are left out. A symbolic link counts as what it names, and
 * anything that cannot be listed gives two empty lists.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/DirectoryListing.h"
#include "tests/common/TempDir.h"

using Names = std::vector<std::string>;

TEST(DirectoryListingLinux, SubdirectoriesAndFilesByName) {
    TTempDir dir;
    for (const char* name : {"b.html", "A.txt", "c", "\xd6\xd0.htm", ".hidden"}) {
        dir.Write(name, "x");
    }
    for (const char* name : {"Zeta", "alpha", "\xd6\xd0\xce\xc4", ".git"}) {
        std::filesystem::create_directories(dir / name);
    }
    std::filesystem::create_directory_symlink(dir / "alpha", dir / "link-to-dir");
    std::filesystem::create_symlink(dir / "b.html", dir / "link-to-file");
    // A link to nothing appears in neither list.
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
    const TDirectoryListing listing = ListDirectory(dir.Path());
    // The non-ASCII name sorts after the ASCII ones.
    EXPECT_EQ(listing.Directories, (Names{"alpha", "link-to-dir", "Zeta", "\xd6\xd0\xce\xc4"}));
    EXPECT_EQ(listing.Files, (Names{"A.txt", "b.html", "c", "link-to-file", "\xd6\xd0.htm"}));
}

TEST(DirectoryListingLinux, WhatCannotBeListedHoldsNothing) {
    TTempDir dir;
    const std::string file = dir.Write("file", "x");
    // The cases are a missing path, a regular file and an empty path.
    for (const std::string& path : {dir / "missing", file, std::string()}) {
        const TDirectoryListing listing = ListDirectory(path);
        EXPECT_TRUE(listing.Directories.empty() && listing.Files.empty()) << path;
        EXPECT_FALSE(IsDirectory(path)) << path;
    }
    EXPECT_TRUE(IsDirectory(dir.Path()));
}
