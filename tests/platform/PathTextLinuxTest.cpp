/*
 * Checks the Linux path-text helpers: trailing slashes, directory prefixes, cleaning, splitting at
 * the last slash, glob paths and listed paths.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/PathText.h"

TEST(PathTextLinux, DirectoryTextsAndTheirPrefixes) {
    // Trailing slashes are stripped except a lone root. DirectoryPrefix keeps the text as it is
    // and adds "/" only when it does not already end in one, so "" gives "/" and "//" stays "//".
    const struct {
        const char* Text;
        const char* Directory; // WithoutTrailingSlashes
        const char* Prefix;    // DirectoryPrefix of the text
    } cases[] = {
        {"/w/site", "/w/site", "/w/site/"},
        {"/w/site//", "/w/site", "/w/site//"},
        {"/", "/", "/"},
        {"//", "/", "//"},
        {"", "", "/"},
        {".config", ".config", ".config/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithoutTrailingSlashes(c.Text), c.Directory) << c.Text;
        EXPECT_EQ(DirectoryPrefix(c.Text), c.Prefix) << c.Text;
    }
}

TEST(PathTextLinux, CleanPathWorksOutTheText) {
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
    // Base gives the start for a relative Text, and a doubled or trailing slash disappears.
    for (const auto& c : cases) {
        EXPECT_EQ(CleanPath(c.Base, c.Text), c.Clean) << c.Base << " + " << c.Text;
    }
    EXPECT_EQ(ParentDirectory("/w/a"), "/w");
    EXPECT_EQ(ParentDirectory("/w"), "/");
    EXPECT_EQ(ParentDirectory("/"), "/");
}

TEST(PathTextLinux, SplitPathCutsAtTheLastSlash) {
    const struct {
        const char* Path;
        const char* Directory;
        const char* Name;
    } cases[] = {
        {"/w/site/a.htm", "/w/site", "a.htm"},
        {"/a.htm", "/", "a.htm"},
        {"/", "/", ""},
        {"/w/", "/w", ""},
        {"a.htm", "", "a.htm"},
        {"site/a.htm", "site", "a.htm"},
        {"", "", ""},
        {"/w/\xd6\xd0.htm", "/w", "\xd6\xd0.htm"},
    };
    // A name at the root gets "/" as its directory, and a bare name gets "".
    for (const auto& c : cases) {
        const TPathParts parts = SplitPath(c.Path);
        EXPECT_EQ(parts.Directory, c.Directory) << c.Path;
        EXPECT_EQ(parts.Name, c.Name) << c.Path;
        // BaseName agrees with the Name part of SplitPath.
        EXPECT_EQ(BaseName(c.Path), c.Name) << c.Path;
    }
}

TEST(PathTextLinux, GlobPathsHaveNoRootAndListedPathsAreTheirBytes) {
    // A leading "/" or "./" is dropped, and a backslash stays an ordinary byte.
    EXPECT_EQ(GlobPath("/w/lib/a.htm"), "w/lib/a.htm");
    EXPECT_EQ(GlobPath("./site/a.htm"), "site/a.htm");
    EXPECT_EQ(GlobPath("lib/a\\b.htm"), "lib/a\\b.htm");
    // A listed path keeps its bytes, even a trailing CR.
    EXPECT_EQ(ListedPath("site/a.htm\r"), "site/a.htm\r") << "a name may end in CR here";
    EXPECT_EQ(ListedPath("site/\xD6\xD0.htm"), "site/\xD6\xD0.htm");
}
