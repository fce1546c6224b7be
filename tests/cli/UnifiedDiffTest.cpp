// --diff's patches: what patch and git apply make of them, their names and paths.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/UnifiedDiff.h"
#include "tests/common/TempDir.h"

namespace {

// Returns each line's bytes unaltered, so whatever UnifiedDiff passes through it keeps the page's
// own bytes.
std::string Unchanged(std::string_view line) {
    return std::string(line);
}

// Builds one file's patch with colour off (the last argument), the form that patch and git apply
// are given below.
std::string Patch(const std::string& path, std::string_view before, std::string_view after) {
    return UnifiedDiff(path, before, after, Unchanged, false);
}

// std::system gives 0 only when the shell ran and the command exited with status 0; anything else
// counts as not running.
bool Runs(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// What names the case in SCOPED_TRACE; Path is relative to the tree the tool runs in; Before and
// After are the file's whole bytes.
struct TChange {
    const char* What;
    std::string Path;
    std::string Before;
    std::string After;
};

// A page's lines with the search text on some of them, far enough apart to make hunks of
// their own.
std::string Page(const std::string& end, std::initializer_list<int> marked) {
    std::string page;
    for (int i = 0; i < 30; ++i) {
        const bool mark = std::find(marked.begin(), marked.end(), i) != marked.end();
        page += "line " + std::to_string(i) + (mark ? " foo" : "") + end;
    }
    return page;
}

// Built once on first use; the cases cover line ends that change or stay, a missing final line end
// on either side, a file emptied, and names that need quoting or hold GB2312 bytes.
const std::vector<TChange>& Changes() {
    static const std::vector<TChange> changes = {
        {"CR LF kept", "site/a.html", "<p>foo</p>\r\nsame\r\n", "<p>bar</p>\r\nsame\r\n"},
        {"LF becoming CR LF", "site/a.html", "one foo\ntwo\n", "one bar\r\ntwo\r\n"},
        {"lone CRs", "site/a.html", "one foo\rtwo\r", "one bar\r\ntwo\r\n"},
        {"no line end at the end before", "a.html", "x\nfoo", "x\r\nbar\r\n"},
        {"no line end at the end after", "a.html", "x\nfoo\n", "x\nbar"},
        {"one line without an end, same text", "a.html", "foo", "foo\n"},
        {"everything taken out", "a.html", "foo\n", ""},
        {"hunks apart and together", "d/p.htm", Page("\n", {0, 5, 12, 29}), Page("\r\n", {})},
        {"a line broken in two", "a.html", "a\nfoo<br>tail\nb\n", "a\nbar\ntail\nb\n"},
        {"a name with a space", "my site/a b.html", "foo\n", "bar\n"},
        {"a name with a quote and a backslash", "q\"uo\\te.html", "foo\n", "bar\n"},
        {"a name with a tab", "t\tab.html", "foo\n", "bar\n"},
        {"a Chinese name in GB2312", "\xD6\xD0\xCE\xC4.html", "\xB9\xFA foo\n", "\xB9\xFA bar\n"},
    };
    return changes;
}

} // namespace

// Each change, applied by the tools the patch is meant for, gives the new bytes exactly.
TEST(UnifiedDiff, PatchAndGitApplyWriteWhatTheBatchWould) {
    // Both tools are needed for every case, so the whole test is skipped when either cannot be
    // run; their version output is thrown away.
    if (!Runs("patch --version >/dev/null 2>&1") || !Runs("git --version >/dev/null 2>&1")) {
        GTEST_SKIP() << "patch or git is missing";
    }
    for (const TChange& change : Changes()) {
        SCOPED_TRACE(change.What);
        // Each command gets "../patch.diff" appended: patch reads it through -i, git apply takes
        // it as its argument; -p1 strips the a/ and b/ prefixes, -N keeps patch from asking about
        // a patch that looks reversed.
        for (const std::string tool : {"patch -p1 -s -N -i", "git apply --whitespace=nowarn"}) {
            SCOPED_TRACE(tool);
            TTempDir dir;
            dir.Write("tree/" + change.Path, change.Before);
            // Two files in one patch, as a batch shows them: the second must still apply.
            dir.Write("tree/next.html", "foo\n");
            const std::string patch = Patch(change.Path, change.Before, change.After) +
                                      Patch("next.html", "foo\n", "bar\r\n");
            dir.Write("patch.diff", patch);
            // Run from inside tree so the stripped paths land under it; the patch is printed when
            // the tool fails.
            ASSERT_TRUE(Runs("cd '" + dir / "tree" + "' && " + tool + " ../patch.diff")) << patch;
            EXPECT_EQ(ReadBytes(dir / ("tree/" + change.Path)), change.After) << patch;
            EXPECT_EQ(ReadBytes(dir / "tree/next.html"), "bar\r\n") << patch;
        }
    }
}

TEST(UnifiedDiff, ReadsAsDiffWritesIt) {
    EXPECT_EQ(Patch("site/a.html", "one foo\ntwo\nthree", "one bar\r\ntwo\r\nthree\r\n"),
              "# site/a.html: line ends LF become CR LF\n"
              "diff --git a/site/a.html b/site/a.html\n"
              "--- a/site/a.html\n"
              "+++ b/site/a.html\n"
              "@@ -1,3 +1,3 @@\n"
              "-one foo\n"
              "-two\n"
              "-three\n"
              "\\ No newline at end of file\n"
              "+one bar\r\n"
              "+two\r\n"
              "+three\r\n");
    // A name with a space stays bare, but its --- and +++ lines end in a tab so the name's end can
    // be told; a one-line range is written without a count, as "-1".
    EXPECT_EQ(Patch("a b.html", "x\n", "y\n"), "diff --git a/a b.html b/a b.html\n"
                                               "--- a/a b.html\t\n"
                                               "+++ b/a b.html\t\n"
                                               "@@ -1 +1 @@\n"
                                               "-x\n"
                                               "+y\n");
}

TEST(UnifiedDiff, ColouredItIsForReadingInTheTerminalsCodePage) {
    // The shower wraps each line in angle brackets; with colour on, removed lines are red
    // (\033[31m), added ones green (\033[32m), each closed by \033[m.
    const std::string coloured = UnifiedDiff(
        "a.html", "\xB9\xFA\n", "x\n",
        [](std::string_view line) {
            std::string shown = "<";
            shown += line;
            return shown + ">";
        },
        true);
    EXPECT_NE(coloured.find("\033[31m-<\xB9\xFA>\033[m\n"), std::string::npos) << coloured;
    EXPECT_NE(coloured.find("\033[32m+<x>\033[m\n"), std::string::npos) << coloured;
    // The raw bytes right after the red minus would mean a line was shown without going through
    // the converter.
    EXPECT_EQ(coloured.find("\033[31m-\xB9\xFA"), std::string::npos) << "shown converts lines";
}

TEST(UnifiedDiff, QuotesNamesAsGitDoes) {
    // Names of plain bytes, spaces and high bytes stay bare; a quote, backslash or control byte
    // makes the whole name quoted with C escapes, control bytes with no short escape in three
    // octal digits: 0x01 gives \001, 0x7f gives \177.
    const std::pair<const char*, const char*> cases[] = {
        {"a/site/p.html", "a/site/p.html"},
        {"a/my site/p.html", "a/my site/p.html"},
        {"a/\xD6\xD0.html", "a/\xD6\xD0.html"},
        {"a/q\"t.html", "\"a/q\\\"t.html\""},
        {"a/b\\s.html", "\"a/b\\\\s.html\""},
        {"a/t\tn\nr\r.html", "\"a/t\\tn\\nr\\r.html\""},
        {"a/\x01\x7f.html", "\"a/\\001\\177.html\""},
    };
    for (const auto& [name, quoted] : cases) {
        EXPECT_EQ(PatchQuoted(name), quoted);
    }
}

TEST(UnifiedDiff, PathsAreTakenFromTheCurrentDirectory) {
    struct TCase {
        const char* Path;
        const char* Here;
        bool Backslash;
        const char* Expected;
    };
    // Paths come out relative to Here: "." and empty segments are dropped, a trailing separator on
    // Here is ignored, and leaving Here climbs with "..", /srv from /home/u by two; /home/user is
    // not inside /home/u, as whole segments are compared. With Backslash false a backslash is a
    // name byte; with it true both separators count, drive letters match without case and the
    // result uses slashes.
    const TCase cases[] = {
        {"site/a.html", "/home/u", false, "site/a.html"},
        {"./site//a.html", "/home/u", false, "site/a.html"},
        {"../site/a.html", "/home/u", false, "../site/a.html"},
        {"/home/u/site/a.html", "/home/u", false, "site/a.html"},
        {"/home/u/site/a.html", "/home/u/", false, "site/a.html"},
        {"/srv/site/a.html", "/home/u", false, "../../srv/site/a.html"},
        {"/a.html", "/", false, "a.html"},
        {"/home/user/a.html", "/home/u", false, "../user/a.html"},
        {"site\\a.html", "/home/u", false, "site\\a.html"},
        {"C:\\w\\site\\a.html", "c:\\w", true, "site/a.html"},
        {"C:/w/site\\a.html", "C:\\w\\other", true, "../site/a.html"},
        {"site\\a.html", "C:\\w", true, "site/a.html"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(PatchPath(c.Path, c.Here, c.Backslash), c.Expected) << c.Path << " in " << c.Here;
    }
}
