// Windows' path texts: "\" between names ("/" taken as one too), a drive ("C:") or a share
// ("\\server\share") as the root, a drive's root written as its letter and colon.
#include <string>

#include <gtest/gtest.h>

#include "platform/CodePage.h"
#include "platform/PathText.h"

TEST(PathTextWindows, DirectoryTextsAndTheirPrefixes) {
    const struct {
        std::string Text;
        std::string Without;
        std::string Prefix;
    } cases[] = {
        {"C:\\w\\site\\", "C:\\w\\site", "C:\\w\\site\\"},
        {"C:\\w\\site//", "C:\\w\\site", "C:\\w\\site//"},
        {"C:\\", "C:", "C:\\"},
        {"C:/", "C:", "C:/"},
        {"C:", "C:", "C:\\"},
        {"\\\\server\\share\\", "\\\\server\\share", "\\\\server\\share\\"},
        {"\\\\server\\share\\pages\\", "\\\\server\\share\\pages", "\\\\server\\share\\pages\\"},
        {"\\", "\\", "\\"},
        {"site\\", "site", "site\\"},
        {"中文\\目录\\", "中文\\目录", "中文\\目录\\"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithoutTrailingSlashes(c.Text), c.Without) << c.Text;
        EXPECT_EQ(DirectoryPrefix(c.Text), c.Prefix) << c.Text;
    }
    EXPECT_EQ(DirectoryPrefix("C:\\w\\site") + "a.html", "C:\\w\\site\\a.html");
}

TEST(PathTextWindows, SplitPathCutsAtTheLastSeparator) {
    const struct {
        std::string Path;
        std::string Directory;
        std::string Name;
    } cases[] = {
        {"C:\\w\\a.htm", "C:\\w", "a.htm"},
        {"C:\\w/sub\\a.htm", "C:\\w/sub", "a.htm"},
        {"C:/w/a.htm", "C:/w", "a.htm"},
        {"C:\\a.htm", "C:\\", "a.htm"},
        {"\\\\server\\share\\a.htm", "\\\\server\\share\\", "a.htm"},
        {"a.htm", "", "a.htm"},
        {"w\\", "w", ""},
        {"中文\\页.htm", "中文", "页.htm"},
    };
    for (const auto& c : cases) {
        const TPathParts parts = SplitPath(c.Path);
        EXPECT_EQ(parts.Directory, c.Directory) << c.Path;
        EXPECT_EQ(parts.Name, c.Name) << c.Path;
        EXPECT_EQ(BaseName(c.Path), c.Name) << c.Path;
    }
    EXPECT_EQ(ParentDirectory("C:\\w\\a"), "C:\\w");
    EXPECT_EQ(ParentDirectory("C:\\w"), "C:\\");
}

TEST(PathTextWindows, WhatIsAbsoluteAndWhatLiesBelowTheCurrentDirectory) {
    for (const char* absolute :
         {"C:\\w", "c:/w", "C:", "C:\\", "\\\\server\\share\\w", "\\\\?\\C:\\w"}) {
        EXPECT_TRUE(IsAbsolutePath(absolute)) << absolute;
        EXPECT_EQ(AbsolutePathOf("D:\\cwd", absolute), absolute);
    }
    for (const char* relative : {"w", "w\\a.html", ".\\w", "\\w", "C:w", ""}) {
        EXPECT_FALSE(IsAbsolutePath(relative)) << relative;
    }
    EXPECT_EQ(AbsolutePathOf("D:\\cwd", "w\\a.html"), "D:\\cwd\\w\\a.html");
    EXPECT_EQ(AbsolutePathOf("D:\\cwd", "\\w\\a.html"), "D:\\w\\a.html");
    EXPECT_EQ(AbsolutePathOf("D:", "a.html"), "D:\\a.html");
    EXPECT_TRUE(IsPathSeparator('\\'));
    EXPECT_TRUE(IsPathSeparator('/'));
    EXPECT_FALSE(IsPathSeparator(':'));
}

TEST(PathTextWindows, CleanPathWorksOutTheText) {
    const struct {
        std::string Base;
        std::string Text;
        std::string Clean;
    } cases[] = {
        {"C:\\w", "a\\..\\b\\.\\c\\", "C:\\w\\b\\c"},
        {"C:\\w", "D:/x/../y", "D:\\y"},
        {"C:\\w", "..\\..\\..", "C:\\"},
        {"C:\\w\\v", "\\top", "C:\\top"},
        {"C:\\w", "\\\\server\\share\\a\\..\\b", "\\\\server\\share\\b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CleanPath(c.Base, c.Text), c.Clean) << c.Base << " " << c.Text;
    }
}

// Paths are UTF-8 inside the program on Windows: a filter typed in the ANSI code page is looked
// for in them as UTF-8.
TEST(PathTextWindows, FiltersAreSpeltAsPathsAre) {
    EXPECT_EQ(PathSpelling("\xD6\xD0.htm", TCodePage("CP936")), "中.htm");
    EXPECT_EQ(PathSpelling("caf\xE9", TCodePage("CP1252")), "café");
    EXPECT_EQ(PathSpelling("中.htm", TCodePage("UTF-8")), "中.htm");
    EXPECT_EQ(PathCodePage().Kind(), TCodePage::TKind::Utf8);
}

// A list of files may come from a program that writes UTF-8 (git, rg) or from one that writes
// the ANSI code page (cmd's "dir /b"), with CR LF line ends and perhaps a byte-order mark.
TEST(PathTextWindows, ListedPathsAreUtf8OrTheAnsiCodePage) {
    EXPECT_EQ(ListedPath("site\\中文.htm"), "site\\中文.htm");
    EXPECT_EQ(ListedPath("site\\a.htm\r"), "site\\a.htm");
    EXPECT_EQ(ListedPath("\xEF\xBB\xBFsite\\a.htm\r"), "site\\a.htm");
    const std::string ansi = "site\\\xD6\xD0\xCE\xC4.htm"; // "中文" in 936, "ÖÐÎÄ" in 1252
    EXPECT_EQ(ListedPath(ansi + "\r"), TCodePage::FromLocale().ToUtf8(ansi));
    EXPECT_NE(ListedPath(ansi), ansi);
}

TEST(PathTextWindows, GlobPathsHaveSlashesAndNoRoot) {
    const struct {
        std::string Path;
        std::string Glob;
    } cases[] = {
        {"C:\\w\\lib\\a.htm", "w/lib/a.htm"},
        {"C:/w/lib/a.htm", "w/lib/a.htm"},
        {"\\\\server\\share\\w\\a.htm", "w/a.htm"},
        {".\\site\\a.htm", "site/a.htm"},
        {"lib\\node_modules", "lib/node_modules"},
        {"\\w\\a.htm", "w/a.htm"},
        {"中文\\页.htm", "中文/页.htm"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GlobPath(c.Path), c.Glob) << c.Path;
    }
}
