// The patterns --exclude takes, as git reads a .gitignore.

#include <gtest/gtest.h>

#include "scan/PathGlobs.h"

namespace {

// One pattern added alone; a path relative to the walk's start with '/' between names; whether
// that path is a directory, which only patterns ending in "/" care about; and the expected answer.
struct TCase {
    const char* Pattern;
    const char* Path;
    bool Directory;
    bool Excluded;
};

} // namespace

TEST(PathGlobs, MatchAsGitignoreLinesDo) {
    const TCase cases[] = {
        // A name without "/" matches at any depth, directories and files alike.
        {"node_modules", "node_modules", true, true},
        {"node_modules", "a/b/node_modules", true, true},
        {"node_modules", "a/node_modules_old", true, false},
        {"*.min.js", "js/app.min.js", false, true},
        {"*.min.js", "js/app.js", false, false},
        // "*" and "?" never match "/".
        {"a*b", "a/b", false, false},
        {"a/*/c", "a/x/y/c", false, false},
        {"a/*/c", "a/x/c", false, true},
        {"a?c", "abc", false, true},
        {"a?c", "a/c", false, false},
        // A "/" first or inside anchors it at the start of the walk.
        {"/build", "build", true, true},
        {"/build", "src/build", true, false},
        {"doc/old", "doc/old", true, true},
        {"doc/old", "site/doc/old", true, false},
        // A "/" at the end: directories only.
        {"cache/", "cache", true, true},
        {"cache/", "cache", false, false},
        {"cache/", "a/cache", true, true},
        // "**".
        {"**/old", "old", false, true},
        {"**/old", "x/y/old", false, true},
        {"a/**/b", "a/b", false, true},
        {"a/**/b", "a/x/y/b", false, true},
        {"a/**", "a/x/y", false, true},
        {"a/**", "a", true, false},
        // Classes and escapes.
        {"[abc].html", "b.html", false, true},
        {"[!abc].html", "b.html", false, false},
        {"[^abc].html", "d.html", false, true},
        {"[a-c]x", "bx", false, true},
        {"[[:digit:]]*", "7days", false, true},
        {"[[:digit:]]*", "days", false, false},
        {"[]]x", "]x", false, true},
        {"\\*.html", "*.html", false, true},
        {"\\*.html", "a.html", false, false},
        {"a[b", "a[b", false, true},
        // Bytes, exact case.
        {"旧", "站/旧", true, true},
        {"Old", "old", false, false},
    };
    // A fresh TPathGlobs for each case means only that case's pattern decides, and asserting that
    // Problem is empty first makes a refused pattern fail outright instead of showing up as a
    // wrong match.
    for (const TCase& c : cases) {
        TPathGlobs globs;
        ASSERT_EQ(TPathGlobs::Problem(c.Pattern), "") << c.Pattern;
        globs.Add(c.Pattern);
        EXPECT_EQ(globs.Excluded(c.Path, c.Directory), c.Excluded)
            << c.Pattern << " against " << c.Path << (c.Directory ? " (directory)" : "");
    }
}

// "!keep.html" brings back what "*.html" took, and the later "a/keep.html", anchored by its inner
// "/", takes it away again only under a.
TEST(PathGlobs, TheLastPatternThatMatchesDecides) {
    TPathGlobs globs;
    globs.Add("*.html");
    globs.Add("!keep.html");
    EXPECT_TRUE(globs.Excluded("a/drop.html", false));
    EXPECT_FALSE(globs.Excluded("a/keep.html", false));
    globs.Add("a/keep.html");
    EXPECT_TRUE(globs.Excluded("a/keep.html", false));
    EXPECT_FALSE(globs.Excluded("b/keep.html", false));
}

// ExcludedWithParents also tests each leading directory: node_modules matches one of them, while
// the anchored "/tmp/" matches tmp only at the start.
TEST(PathGlobs, AFileInADirectoryLeftOutIsLeftOutWithIt) {
    TPathGlobs globs;
    globs.Add("node_modules");
    globs.Add("/tmp/");
    EXPECT_TRUE(globs.ExcludedWithParents("site/node_modules/x/index.html"));
    EXPECT_TRUE(globs.ExcludedWithParents("tmp/a.html"));
    EXPECT_FALSE(globs.ExcludedWithParents("site/tmp/a.html"));
    EXPECT_FALSE(globs.ExcludedWithParents("site/index.html"));
}

// Problem returns an empty string for an accepted pattern and a message otherwise; a pattern of
// nothing but "/" or "!", or one ending in a lone backslash, is refused, while an escaped
// backslash is accepted.
TEST(PathGlobs, PatternsThatNameNothingAreRefused) {
    for (const char* bad : {"", "/", "!", "!/", "//", "a\\"}) {
        EXPECT_NE(TPathGlobs::Problem(bad), "") << bad;
    }
    for (const char* good : {"a", "/a", "a/", "!a", "a\\\\", "\\!a"}) {
        EXPECT_EQ(TPathGlobs::Problem(good), "") << good;
    }
}

// Many stars against a long name that almost matches: the time stays small.
TEST(PathGlobs, ManyStarsTakeNoTimeToFail) {
    // Only the results are asserted, so slow matching would show up as a slow test; the 250
    // letters hold no "b", and the last path ends in "y", so neither can match.
    TPathGlobs globs;
    globs.Add("*a*a*a*a*a*a*a*a*a*a*b");
    EXPECT_FALSE(globs.Excluded(std::string(250, 'a'), false));
    EXPECT_FALSE(globs.Excluded("**/**/**/**/**/x", false));
    globs.Add("**/**/**/**/**/**/**/**/x");
    EXPECT_FALSE(globs.Excluded("a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/y", false));
}
