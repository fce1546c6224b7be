// zeroraz-cli's matching modes run in process (plainly and sanitised), on both systems: the
// history of their rules, files named and listed, and the bad input each one can meet. What
// they leave against sed and perl is in MatchingModesLinuxTest.cpp.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/CliInProcess.h"
#include "tests/common/CodePages.h"

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// The system's reason for an error, as the messages end with it: the words of Linux's C
// library; on Windows the system's own, in the user's language, left unchecked.
std::string Reason(const std::string& words) {
    return kWindows ? std::string() : words;
}

// "--code-page auto" and its fallback as the history shows it; where the system has no GB18030
// (Wine 8), GBK, which reads GB2312 pages alike, named.
const std::string& ByPage() {
    static const std::string option = SystemKnowsCodePage("GB18030") ? "auto" : "auto:GBK";
    return option;
}
const std::string& ByPageShown() {
    static const std::string shown = ByPage() == "auto" ? "auto:GB18030" : ByPage();
    return shown;
}

// The settings file of the window program as the command line names it.
std::string SettingsFileShown(const TTempDir& dir) {
#ifdef _WIN32
    return dir / "config/zeroraz.ini";
#else
    (void)dir;
    return "~/config/zeroraz.ini";
#endif
}

} // namespace

// The rules of each batch, as options, in the history; the batch of files named says so.
TEST(MatchingModes, TheHistoryShowsEachBatchsRules) {
    const TCliHome home;
    const TTempDir& dir = home.Dir();
    dir.Write("site/a.html", "x1\n");
    ASSERT_EQ(
        Cli({"-E", "-i", "--keep-line-ends", "-p", "x(\\d)", "y$1", "-f", ".html", "site"}).Status,
        0);
    ASSERT_EQ(Cli({"--code-page", ByPage(), "-p", "y", "it's", "-p", "a", "b", "-p", "c", "d", "-p",
                   "e", "f", "-p", "g", "h", "site/a.html"})
                  .Status,
              0);
    const TOutcome history = Cli({"--history"});
    EXPECT_EQ(history.Status, 0);
    EXPECT_NE(history.Out.find("files named in " + dir.Path() + "\n    --code-page " +
                               ByPageShown() + " -p y \"it's\" -p a b -p c d -p e f -p g h\n"),
              std::string::npos)
        << history.Out;
    EXPECT_NE(history.Out.find(dir / "site" + "\n    -E -i --keep-line-ends -p 'x(\\d)' 'y$1' "
                                              "-f .html\n"),
              std::string::npos)
        << history.Out;
    EXPECT_EQ(ReadBytes(dir / "site/a.html"), "it's1\r\n");
}

// A file named is handled whatever its path holds (the saved filters are not its), unless
// filters are given; a list may name files in any directory.
TEST(MatchingModes, FilesNamedTakeOnlyTheFiltersGiven) {
    const TCliHome home;
    const TTempDir& dir = home.Dir();
    dir.Write("config/zeroraz.ini", "[config]\nname1=old\nname2=new\nname3=.html\n");
    dir.Write("site/a.php", "old\n");
    dir.Write("site/b.html", "new\n");
    dir.Write("other/c.txt", "old\n");
    const TOutcome run = Cli({"site/a.php", "--files-from", "-"}, "other/c.txt\n\n");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "site/a.php\nother/c.txt\n");
    EXPECT_NE(run.Err.find("rules from " + SettingsFileShown(dir)), std::string::npos) << run.Err;
    EXPECT_EQ(ReadBytes(dir / "site/a.php"), "new\r\n");
    EXPECT_EQ(ReadBytes(dir / "other/c.txt"), "new\r\n");
    EXPECT_EQ(ReadBytes(dir / "site/b.html"), "new\n");

    const TOutcome filtered = Cli({"-f", ".html", "-p", "new", "newer", "site/a.php", "site"});
    EXPECT_EQ(filtered.Out, SystemNames("site/b.html") + "\n");
    EXPECT_EQ(ReadBytes(dir / "site/b.html"), "newer\r\n");
    EXPECT_EQ(ReadBytes(dir / "site/a.php"), "new\r\n") << "the filter given applies to it";
}

// What bad input of each kind says; nothing is written, and no batch is journalled.
TEST(MatchingModes, BadInputIsRefusedWithAClearMessageAndNothingWritten) {
    const TCliHome home;
    const TTempDir& dir = home.Dir();
    dir.Write("site/a.html", "abc\n");
    dir.Write("binary.txt", std::string("a\0b", 3));
    dir.Write("pairs.tsv", "one\ttwo\nno tab here\n");
    dir.Write("tabs.tsv", "one\ttwo\tthree\n");
    struct TCase {
        std::vector<std::string> Args;
        std::string Message;
    };
    const TCase cases[] = {
        {{"-E", "-p", "a(b", "x", "site"},
         "zeroraz-cli: the search text of pair 1 cannot be used: Unmatched marking parenthesis "
         "( or \\( (at its end): 'a(b'"},
        {{"-E", "-p", "a", "x", "-p", "[b", "x", "site"},
         "zeroraz-cli: the search text of pair 2 cannot be used: Unmatched [ or [^ in character "
         "class declaration (at its end): '[b'"},
        {{"-E", "-p", "b*", "x", "site"},
         "zeroraz-cli: the search text of pair 1 cannot be used: the expression matches the "
         "empty text, so it would insert the replacement everywhere: 'b*'"},
        {{"-E", "-p", "(a)", "$2", "site"},
         "zeroraz-cli: the replacement of pair 1 cannot be used"},
        {{"--pair-files", "missing.txt", "binary.txt", "site"},
         "zeroraz-cli: cannot read the pair file missing.txt: " +
             Reason("No such file or directory")},
        {{"--pair-files", "pairs.tsv", "binary.txt", "site"},
         "zeroraz-cli: the pair file binary.txt is not text: it holds a NUL byte"},
        {{"--pair-files", "site", "binary.txt", "site"},
         "zeroraz-cli: cannot read the pair file site: " + Reason("Is a directory")},
        {{"--pairs-from", "pairs.tsv", "site"},
         "zeroraz-cli: pairs.tsv, line 2: no tab between the search text and its replacement"},
        {{"--pairs-from", "tabs.tsv", "site"},
         "zeroraz-cli: tabs.tsv, line 1: more than one tab; write a tab inside a text as \\t"},
        // (Windows names hold no tab: there the name cannot be used at all.)
        {{"--files-from", "pairs.tsv", "-p", "a", "b"},
         kWindows ? "zeroraz-cli: cannot use 'one'$'\\t''two' (listed in pairs.tsv): "
                  : "zeroraz-cli: no such file: 'one'$'\\t''two' (listed in pairs.tsv)"},
        {{"--files0-from", "-", "--pairs-from", "-", "site"},
         "zeroraz-cli: standard input (-) can be read for one list only"},
        {{"--exclude", "/", "site"}, "zeroraz-cli: --exclude /: it names no path"},
        {{"--code-page", "auto:NO-SUCH", "-p", "a", "b", "site"},
         "zeroraz-cli: unknown code page: NO-SUCH"},
    };
    for (const TCase& c : cases) {
        const TOutcome run = Cli(c.Args);
        EXPECT_EQ(run.Status, 2) << c.Message;
        EXPECT_EQ(run.Err.substr(0, c.Message.size()), c.Message);
        EXPECT_EQ(ReadBytes(dir / "site/a.html"), "abc\n");
    }
    EXPECT_FALSE(fs::exists(FsPath(dir / "state/zeroraz"))) << "no batch was begun";
}

// An expression that backtracks without end on a long line gives up on that page: the page
// is named, left as it was, the others written.
TEST(MatchingModes, AnExpressionThatGivesUpNamesThePageAndTheBatchGoesOn) {
    const TCliHome home;
    const TTempDir& dir = home.Dir();
    dir.Write("site/long.html", std::string(5000, 'a') + "\n");
    dir.Write("site/short.html", "aab\n");
    const TOutcome run = Cli({"-E", "-p", "(a|aa)+(b|c)", "x", "site"});
    EXPECT_EQ(run.Status, 3) << "a page was left as it was: " << run.Err;
    EXPECT_NE(run.Err.find("passed over (Pair 1: the regular expression gave up on this text: "),
              std::string::npos)
        << run.Err;
    EXPECT_NE(run.Err.find("): " + SystemNames("site/long.html") + "\n"), std::string::npos)
        << run.Err;
    EXPECT_NE(run.Err.find("1 file written back, 1 passed over"), std::string::npos) << run.Err;
    EXPECT_EQ(ReadBytes(dir / "site/long.html"), std::string(5000, 'a') + "\n");
    EXPECT_EQ(ReadBytes(dir / "site/short.html"), "x\r\n");
}

// With the code page chosen page by page, a page whose code page cannot hold a text of the
// rules is passed over and says why; the pages that can are written, and a diff shows each in
// the terminal's code page.
TEST(MatchingModes, APageWhoseCodePageCannotHoldTheRulesIsPassedOver) {
    const TCliHome home;
    const TTempDir& dir = home.Dir();
    dir.Write("site/u.html", "10 \xE2\x82\xAC\n");    // "10 €"
    dir.Write("site/g.html", kOldGb + " 10 EUR\r\n"); // GB2312 has no €
    const TOutcome diff = Cli({"--diff", "--code-page", "auto:GB2312", "-p", "EUR", "\xE2\x82\xAC",
                               "-p", kOldUtf8, kNewUtf8, "site"});
    // (Where the system's GB2312 is GBK, which holds €, no page is passed over.)
    EXPECT_EQ(diff.Status, SystemHasGb2312Itself() ? 3 : 0)
        << "a page would be left as it was: " << diff.Err;
    if (SystemHasGb2312Itself()) {
        EXPECT_NE(diff.Err.find("would be passed over (read as GB2312, which cannot hold every "
                                "character of \xE2\x82\xAC): " +
                                SystemNames("site/g.html")),
                  std::string::npos)
            << diff.Err;
    }

    // The patch holds each page's own bytes (patch -p1 writes them); coloured for reading, it
    // shows each page in the terminal's code page.
    const TOutcome patch =
        Cli({"--diff", "--code-page", ByPage(), "-p", kOldUtf8, kNewUtf8, "site"});
    EXPECT_NE(patch.Out.find("\n+" + kNewGb + " 10 EUR\r\n"), std::string::npos) << patch.Out;
    const TOutcome shown = Cli(
        {"--diff", "--color", "always", "--code-page", ByPage(), "-p", kOldUtf8, kNewUtf8, "site"});
    EXPECT_NE(shown.Out.find("+" + kNewUtf8 + " 10 EUR"), std::string::npos) << shown.Out;
    EXPECT_EQ(ReadBytes(dir / "site/g.html"), kOldGb + " 10 EUR\r\n");
}
