/*
 * Runs the zeroraz-cli program as a separate process against fresh temporary trees, and checks its
 * exit status, what it lists on standard output, the first and last lines of its standard error,
 * and the bytes it leaves on disk. Most runs go through RunCli. Some start the program in ways
 * RunCli does not: through the shell to read a bare status, on a pseudo-terminal, or after a fork
 * that holds a signal, closes a pipe or redirects standard error. One table-driven test covers
 * many command lines, writing `{D}` and `{T}` in its arguments and expectations and expanding them
 * for each case's own directory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <climits>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/HelpText.h"
#include "cli/ShellQuote.h"
#include "rules/RuleLayout.h"
#include "tests/cli/CliRun.h"
#include "tests/common/TempDir.h"

namespace {

// Takes the arguments as a braced list so a test can write them inline; everything else is
// RunCli's.
TRun Cli(const TTempDir& dir, std::initializer_list<std::string> args) {
    return RunCli(dir, args);
}

// With no line break, find gives npos and substr(0, npos) keeps the whole text; an empty text
// gives "".
std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// Trailing line breaks go first, so the last line that has text is answered: "a\nb\n\n" gives "b".
// With no break left, rfind's npos plus one wraps to 0 and the whole text is kept.
std::string LastLine(std::string text) {
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text.substr(text.rfind('\n') + 1);
}

// text with every "{D}" replaced by the test's directory and "{T}" by its "site" below it.
std::string Expanded(std::string text, const TTempDir& dir) {
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{T}", dir / "site"},
                                      std::pair<std::string, std::string>{"{D}", dir.Path()}}) {
        // The search goes on after the inserted value, so a value that itself holds the mark is
        // not expanded again and the loop cannot run forever.
        for (std::size_t at = text.find(mark); at != std::string::npos;
             at = text.find(mark, at + value.size())) {
            text.replace(at, mark.size(), value);
        }
    }
    return text;
}

} // namespace

// Without -p or -f the default rules apply. The expectations show "$#$" taken out and the line
// ends of a changed file made CRLF. A file with nothing to replace is not rewritten, even though
// its line ends are LF.
TEST(CliLinux, RunsOneBatchAndListsWhatItWroteBack) {
    TTempDir dir;
    const std::string tree = dir / "site";
    dir.Write("site/a.html", "x$#$y\nkeep\n");
    dir.Write("site/b.html", "nothing to do\n");
    dir.Write("site/c.txt", "x$#$y\n");
    dir.Write("site/sub/d.html.bak", "$#$");

    // The operand ends in "/", yet the listed paths below show a single slash between the tree and
    // each name.
    const TRun run = Cli(dir, {tree + "/"});
    EXPECT_EQ(run.Status, 0);
    std::vector<std::string> lines;
    std::istringstream out(run.Out);
    for (std::string line; std::getline(out, line);) {
        lines.push_back(line);
    }
    // The test does not depend on the order in which files are listed, so the lines are sorted
    // before they are compared.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{tree + "/a.html", tree + "/sub/d.html.bak"}));
    EXPECT_NE(run.Err.find("2 files written back"), std::string::npos) << run.Err;
    // "x$#$y\nkeep\n" becomes "xy\r\nkeep\r\n". The removed text closes up, and every line end,
    // including the untouched line's, is CRLF.
    EXPECT_EQ(ReadBytes(tree + "/a.html"), "xy\r\nkeep\r\n");
    EXPECT_EQ(ReadBytes(tree + "/b.html"), "nothing to do\n");
    EXPECT_EQ(ReadBytes(tree + "/c.txt"), "x$#$y\n");
    // The page is only "$#$", with no line end, and it comes out as a single CRLF.
    EXPECT_EQ(ReadBytes(tree + "/sub/d.html.bak"), "\r\n");
}

TEST(CliLinux, PairsFiltersAndDryRun) {
    TTempDir dir;
    const std::string tree = dir / "site";
    dir.Write("site/a.txt", "foo\n");
    dir.Write("site/b.html", "foo\n");

    // The pairs chain, so "foo" goes to "bar" and then on to "baz". -n lists a.txt as a page that
    // would change, while its bytes stay as they were.
    const TRun dry = Cli(dir, {"-n", "-p", "foo", "bar", "-p", "bar", "baz", "-f", ".txt", tree});
    EXPECT_EQ(dry.Status, 0);
    EXPECT_EQ(dry.Out, tree + "/a.txt\n");
    EXPECT_EQ(ReadBytes(tree + "/a.txt"), "foo\n");

    const TRun run =
        Cli(dir, {"--pair", "foo", "bar", "--pair", "bar", "baz", "--filter", ".txt", tree});
    EXPECT_EQ(run.Out, tree + "/a.txt\n");
    // With the run made for real, "foo\n" ends as "baz\r\n", and b.html, outside the .txt filter,
    // is left alone.
    EXPECT_EQ(ReadBytes(tree + "/a.txt"), "baz\r\n");
    EXPECT_EQ(ReadBytes(tree + "/b.html"), "foo\n");
}

// The two kinds of failure end with different statuses. A page that cannot be written is passed
// over and gives 3 at the end. A page that cannot be opened ends the batch with 1.
TEST(CliLinux, AReadOnlyFileIsPassedOverAndAnUnreadableOneEndsTheBatch) {
    TTempDir dir;
    const std::string tree = dir / "site";
    dir.Write("site/ro.html", "$#$\n");
    ::chmod((tree + "/ro.html").c_str(), 0444);
    const TRun skipped = Cli(dir, {tree});
    EXPECT_EQ(skipped.Status, 3) << "the walk ended, but a file that should change did not";
    EXPECT_NE(skipped.Err.find("1 file that should have changed was not written"),
              std::string::npos)
        << skipped.Err;
    EXPECT_EQ(skipped.Out, "");
    EXPECT_EQ(ReadBytes(tree + "/ro.html"), "$#$\n");

    // The link points to a name that does not exist, so opening broken.html fails.
    std::filesystem::create_symlink(dir / "nowhere", tree + "/broken.html");
    const TRun ended = Cli(dir, {tree});
    EXPECT_EQ(ended.Status, 1);
    EXPECT_NE(ended.Err.find("Cannot open file " + tree + "/broken.html"), std::string::npos)
        << ended.Err;
}

// Each argument list must make the program exit with status 2. The cases are no operand, an
// unknown option, a missing path, a FIFO given as the operand, five filters, a pair file that does
// not exist, -E with the search text "(", an --exclude of "/", and a missing --files-from list.
TEST(CliLinux, BadUsageExitsWithTwo) {
    TTempDir dir;
    dir.Write("file.html", "x");
    ::mkfifo((dir / "fifo").c_str(), 0644);
    const std::vector<std::vector<std::string>> usages = {
        {},
        {"--no-such-option", dir.Path()},
        {dir / "missing"},
        {dir / "fifo"},
        {"-f", "1", "-f", "2", "-f", "3", "-f", "4", "-f", "5", dir.Path()},
        {"--pair-files", dir / "missing", dir / "file.html", dir.Path()},
        {"-E", "-p", "(", "x", dir.Path()},
        {"--exclude", "/", dir.Path()},
        {"--files-from", dir / "missing"},
    };
    // Each run goes through the shell, its output thrown away, so only the status counts.
    for (const auto& args : usages) {
        std::string joined;
        for (const std::string& arg : args) {
            joined += ' ';
            // Every argument is quoted for the shell, so blanks and special characters reach the
            // program unchanged.
            joined += Quote(arg);
        }
        const int status =
            std::system((Quote(ZERORAZ_CLI) + joined + " >/dev/null 2>/dev/null").c_str());
        EXPECT_EQ(WEXITSTATUS(status), 2) << joined;
    }
}

// The saved settings give four pairs (name1→name2, name4→name5, name6→name7, name8→name9) and the
// filters .a, .b and .c. The expectations show x.html changed too, x.d untouched, and the default
// "$#$" rule not applied.
TEST(CliLinux, WithoutRuleOptionsTheRulesTheWindowSavedApply) {
    TTempDir dir;
    const std::string tree = dir / "site";
    const std::string saved = "[config]\r\n"
                              "name1=s1\r\nname2=one\r\nname4=s4\r\nname5=four\r\n"
                              "name6=s6\r\nname7=six\r\nname8=s8\r\nname9=eight\r\n"
                              "name3=.a\r\nname10=.b\r\nname11=.c\r\n";
    // The settings file is read but never written: its bytes are compared again after the run.
    const std::string ini = dir.Write("config/zeroraz.ini", saved);
    // The command line's own name must not count: the window's file is the one.
    const std::string own = dir.Write("config/zeroraz-cli.ini", "[config]\r\nname1=s4\r\n");
    for (const char* name : {"x.a", "x.b", "x.c", "x.html", "x.d"}) {
        dir.Write(std::string("site/") + name, "s1 s4 s6 s8 $#$\n");
    }

    const TRun run = Cli(dir, {tree});
    EXPECT_EQ(run.Status, 0) << run.Err;
    for (const char* name : {"x.a", "x.b", "x.c", "x.html"}) {
        EXPECT_EQ(ReadBytes(tree + "/" + name), "one four six eight $#$\r\n") << name;
    }
    EXPECT_EQ(ReadBytes(tree + "/x.d"), "s1 s4 s6 s8 $#$\n");
    EXPECT_EQ(ReadBytes(ini), saved);
    EXPECT_EQ(ReadBytes(own), "[config]\r\nname1=s4\r\n");
    // The config directory still holds only the two files the test wrote, so the run created no
    // file there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "config"),
                            std::filesystem::directory_iterator()),
              2);
}

// The saved pair is saved→SAVED and every saved filter is .txt. Giving -p replaces only the pairs,
// so the saved .txt filter still picks a.txt. Giving -f replaces only the filters, so the saved
// pair rewrites b.html.
TEST(CliLinux, GivenPairsOrFiltersReplaceOnlyTheirOwnKind) {
    TTempDir dir;
    const std::string tree = dir / "site";
    dir.Write("config/zeroraz.ini", "[config]\nname1=saved\nname2=SAVED\n"
                                    "name3=.txt\nname10=.txt\nname11=.txt\nname12=.txt\n");
    dir.Write("site/a.txt", "saved given\n");
    dir.Write("site/b.html", "saved given\n");

    const TRun pairsGiven = Cli(dir, {"-n", "-p", "given", "x", tree});
    EXPECT_EQ(pairsGiven.Out, tree + "/a.txt\n");

    const TRun filtersGiven = Cli(dir, {"-f", ".html", tree});
    EXPECT_EQ(filtersGiven.Out, tree + "/b.html\n");
    EXPECT_EQ(ReadBytes(tree + "/b.html"), "SAVED given\r\n");
    EXPECT_EQ(ReadBytes(tree + "/a.txt"), "saved given\n");
}

// The command line as its users type it, each case in a fresh tree: {D} is the test's
// directory (also the working and the home directory), {T} its "site" directory.
TEST(CliLinux, CommandLinesAgainstWhatTheyPrintAndLeaveOnDisk) {
    using TFiles = std::vector<std::pair<std::string, std::string>>;
    // ErrFirst and ErrLast are compared with the first and last lines of standard error, each
    // expanded like Args and Out.
    struct TCase {
        const char* Name;
        TFiles Files; // below {D}, written before the run
        std::function<void(const TTempDir&)> Prepare;
        std::vector<std::string> Args;
        int Status;
        std::string Out;
        std::string ErrFirst;
        std::string ErrLast;
        TFiles After;              // below {D}, their bytes after the run
        // Passed on to RunCli as where standard output goes; the "/dev/full" case uses it to make
        // the listing fail.
        std::string StdoutTo = {}; // where stdout goes, when not to a file of the test
    };
    const std::string hello = "Hello there\n";
    const std::string quoteHint =
        "zeroraz-cli: no such file or directory: there; -p takes exactly two "
        "texts, so quote a text that holds blanks: -p 'Hello Hi' there, "
        "or -p Hello 'Hi there'";
    const std::string usage = "Run with --help for usage.";
    // More pairs than the window holds, chained in order.
    std::vector<std::string> morePairs;
    // The loop makes kPairCount + 1 pairs, each s(i)→s(i+1). The expected "s5 s5" holds when there
    // are five of them: s0 is carried through all five, and s2 through the last three, from s2→s3
    // onward.
    for (std::size_t i = 0; i <= kPairCount; ++i) {
        morePairs.insert(morePairs.end(),
                         {"-p", "s" + std::to_string(i), "s" + std::to_string(i + 1)});
    }
    morePairs.push_back("{T}");
    // Runs after the case's files exist, so that the page it makes read-only is already there.
    const auto readOnly = [](const TTempDir& dir) {
        ::chmod((dir / "site/ro.html").c_str(), 0444);
    };
    const auto dangling = [](const TTempDir& dir) {
        std::filesystem::create_symlink(dir / "nowhere", dir / "site/broken.html");
    };
    // "ａｂ ＡＢ 中" in GB2312: full-width letters, whose upper case only GB2312's rules know.
    const std::string gbLine = "\xA3\xE1\xA3\xE2 \xA3\xC1\xA3\xC2 \xD6\xD0\n";

    // The statuses across the cases are 2 for a usage error with nothing written, 1 for a batch
    // ended early, 3 when a page that should change was passed over, and 0 otherwise.
    const TCase cases[] = {
        {"a word too many after -p is no directory",
         {{"site/a.html", hello}},
         {},
         {"-p", "Hello", "Hi", "there", "{T}"},
         2,
         "",
         quoteHint,
         usage,
         {{"site/a.html", hello}}},
        {"a word too many before a further option",
         {{"site/a.html", hello}},
         {},
         {"-p", "Hello", "Hi", "there", "-f", ".html", "{T}"},
         2,
         "",
         quoteHint,
         usage,
         {{"site/a.html", hello}}},
        {"a word too many after -f",
         {{"site/a.html", hello}},
         {},
         {"-p", "Hello", "Hi", "-f", ".html", ".htm", "{T}"},
         2,
         "",
         "zeroraz-cli: no such file or directory: .htm; -f takes exactly one text, so quote a text "
         "that "
         "holds blanks: -f '.html .htm'",
         usage,
         {{"site/a.html", hello}}},
        {"no jobs",
         {{"site/a.html", hello}},
         {},
         {"-j", "0", "-p", "Hello", "Hi", "{T}"},
         2,
         "",
         "zeroraz-cli: -j takes a whole number of jobs, 1 or more (-j N)",
         usage,
         {{"site/a.html", hello}}},
        {"-p short of its replacement",
         {},
         {},
         {"-p", "Hello"},
         2,
         "",
         "zeroraz-cli: -p takes two texts: -p SEARCH REPLACE",
         usage,
         {}},
        {"a quoted text with blanks",
         {{"site/a.html", hello}},
         {},
         {"-p", "Hello there", "Hi", "-f", ".html", "{T}"},
         0,
         "{T}/a.html\n",
         "1 file written back",
         "1 file written back",
         {{"site/a.html", "Hi\r\n"}}},
        {"-- ends the options",
         {{"-dir/a.html", hello}},
         {},
         {"-p", "Hello", "Hi", "-f", ".html", "--", "-dir"},
         0,
         "-dir/a.html\n",
         "1 file written back",
         "1 file written back",
         {{"-dir/a.html", "Hi there\r\n"}}},
        {"--version", {}, {}, {"--version"}, 0, "zeroraz-cli 2.0.0.0\n", "", "", {}},
        {"more pairs than the window holds",
         {{"site/a.html", "s0 s2\n"}},
         {},
         morePairs,
         0,
         "{T}/a.html\n",
         "the default rules (~/config/zeroraz.ini does not exist)",
         "1 file written back",
         {{"site/a.html", "s5 s5\r\n"}}},
        {"an unknown option",
         {{"site/a.html", hello}},
         {},
         {"--no-such-option", "{T}"},
         2,
         "",
         "zeroraz-cli: unknown option: --no-such-option",
         usage,
         {{"site/a.html", hello}}},
        {"a missing directory",
         {},
         {},
         {"{T}/missing"},
         2,
         "",
         "zeroraz-cli: no such file or directory: {T}/missing",
         usage,
         {}},
        {"a dangling link ends the batch",
         {},
         dangling,
         {"-p", "x", "y", "-f", ".html", "{T}"},
         1,
         "",
         "zeroraz-cli: Cannot open file {T}/broken.html: No such file or directory",
         "0 files written back",
         {}},
        {"a FIFO is passed over without blocking, and the batch goes on",
         {{"site/z.html", "x\n"}},
         [](const TTempDir& dir) { ::mkfifo((dir / "site/pipe.html").c_str(), 0644); },
         {"-p", "x", "y", "-f", ".html", "{T}"},
         0,
         "{T}/z.html\n",
         "passed over (not a regular file): {T}/pipe.html",
         "1 file written back, 1 passed over",
         {{"site/z.html", "y\r\n"}}},
        {"a read-only file is passed over",
         {{"site/ro.html", hello}},
         readOnly,
         {"-p", "Hello", "Hi", "-f", ".html", "{T}"},
         3,
         "",
         "passed over (read-only): {T}/ro.html",
         "zeroraz-cli: 1 file that should have changed was not written",
         {{"site/ro.html", hello}}},
        {"-q keeps only the count",
         {{"site/ro.html", hello}},
         readOnly,
         {"-q", "-p", "Hello", "Hi", "-f", ".html", "{T}"},
         3,
         "",
         "0 files written back, 1 passed over",
         "zeroraz-cli: 1 file that should have changed was not written",
         {{"site/ro.html", hello}}},
        {"a dry run says would be",
         {{"site/ro.html", hello}, {"site/a.html", hello}},
         readOnly,
         {"-n", "-p", "Hello", "Hi", "-f", ".html", "{T}"},
         3,
         "{T}/a.html\n",
         "would be passed over (read-only): {T}/ro.html",
         "zeroraz-cli: 1 file that would change would not be written",
         {{"site/ro.html", hello}, {"site/a.html", hello}}},
        {"a file holding a NUL byte is passed over",
         {{"site/nul.html", std::string("Hello\0there\n", 12)}},
         {},
         {"-p", "Hello", "Hi", "-f", ".html", "{T}"},
         0,
         "",
         "passed over (holds a NUL byte): {T}/nul.html",
         "0 files written back, 1 passed over",
         {{"site/nul.html", std::string("Hello\0there\n", 12)}}},
        {"a failed write to stdout ends the run",
         {{"site/a.html", hello}},
         {},
         {"-p", "Hello", "Hi", "-f", ".html", "{T}"},
         1,
         "",
         "zeroraz-cli: cannot list {T}/a.html on standard output: No space left on device",
         "1 file written back",
         {{"site/a.html", "Hi there\r\n"}},
         "/dev/full"},
        {"-0 lists the bytes, ended by NUL",
         {{"site/a\nb.html", hello}},
         {},
         {"-0", "-p", "Hello", "Hi", "-f", ".html", "{T}"},
         0,
         std::string("{T}/a\nb.html\0", 13),
         "1 file written back",
         "1 file written back",
         {{"site/a\nb.html", "Hi there\r\n"}}},
        {"a line break in a name is quoted as ls quotes it",
         {{"site/a\nb.html", hello}},
         {},
         {"-p", "Hello", "Hi", "-f", ".html", "{T}"},
         0,
         "'{T}/a'$'\\n''b.html'\n",
         "1 file written back",
         "1 file written back",
         {{"site/a\nb.html", "Hi there\r\n"}}},
        {"--code-page GB2312 from a UTF-8 terminal",
         {{"site/g.html", gbLine}},
         {},
         {"--code-page", "GB2312", "-p", "ａｂ", "x", "-p", "中", "文", "-f", ".html", "{T}"},
         0,
         "{T}/g.html\n",
         "1 file written back",
         "1 file written back",
         {{"site/g.html", "x x \xCE\xC4\r\n"}}},
        {"a character GB2312 cannot hold",
         {{"site/g.html", gbLine}},
         {},
         {"--code-page", "GB2312", "-p", "€", "x", "{T}"},
         2,
         "",
         "zeroraz-cli: the code page GB2312 cannot hold every character of €",
         usage,
         {{"site/g.html", gbLine}}},
        {"without -p and -f and without a settings file, the defaults, said so",
         {{"site/a.html", "x$#$\n"}},
         {},
         {"{T}"},
         0,
         "{T}/a.html\n",
         "the default rules (~/config/zeroraz.ini does not exist)",
         "1 file written back",
         {{"site/a.html", "x\r\n"}}},
        {"a page larger than half the memory is passed over, and the batch goes on",
         {{"site/z.html", "$#$\n"}},
         [](const TTempDir& dir) {
             // resize_file grows the three-byte page to 1 << 40 bytes (1 TiB) without writing
             // them, so the page is huge in size only.
             std::filesystem::resize_file(dir.Write("site/huge.html", "$#$"), 1ULL << 40);
         },
         {"-p", "$#$", "", "-f", ".html", "{T}"},
         3,
         "{T}/z.html\n",
         "passed over (too large): {T}/huge.html",
         "zeroraz-cli: 1 file that should have changed was not written",
         {{"site/z.html", "\r\n"}}},
        {"a settings file larger than any is not read: the defaults apply",
         {{"site/a.html", "x$#$\n"}},
         [](const TTempDir& dir) {
             // The settings file grows to 1 TiB. Standard error still names it as the source of
             // the rules, but the page changes by the default "$#$" rule.
             std::filesystem::resize_file(dir.Write("config/zeroraz.ini", "[config]\r\nname1=x"),
                                          1ULL << 40);
         },
         {"{T}"},
         0,
         "{T}/a.html\n",
         "rules from ~/config/zeroraz.ini",
         "1 file written back",
         {{"site/a.html", "x\r\n"}}},
        {"several directories, in order, counted together",
         {{"site2/b.html", hello}, {"site3/c.html", hello}},
         {},
         {"-p", "Hello", "Hi", "-f", ".html", "{D}/site3", "{D}/site2"},
         0,
         "{D}/site3/c.html\n{D}/site2/b.html\n",
         "2 files written back",
         "2 files written back",
         {{"site2/b.html", "Hi there\r\n"}, {"site3/c.html", "Hi there\r\n"}}},
        {"several directories, stopping at the first that ends early",
         {{"site2/b.html", hello}, {"site3/c.html", hello}},
         dangling,
         {"-p", "Hello", "Hi", "-f", ".html", "{D}/site2", "{T}", "{D}/site3"},
         1,
         "{D}/site2/b.html\n",
         "zeroraz-cli: Cannot open file {T}/broken.html: No such file or directory",
         "1 file written back",
         {{"site2/b.html", "Hi there\r\n"}, {"site3/c.html", hello}}},
    };
    // Each case runs in a directory of its own, and `site` is created even when the case has no
    // files, so that `{T}` always exists.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        std::filesystem::create_directories(dir / "site");
        for (const auto& [name, bytes] : c.Files) {
            dir.Write(name, bytes);
        }
        // Prepare runs after the files are written, because it changes or adds entries beside
        // them.
        if (c.Prepare) {
            c.Prepare(dir);
        }
        std::vector<std::string> args;
        for (const std::string& arg : c.Args) {
            args.push_back(Expanded(arg, dir));
        }
        const TRun run = RunCli(dir, args, c.StdoutTo);
        EXPECT_EQ(run.Status, c.Status) << run.Err;
        EXPECT_EQ(run.Out, Expanded(c.Out, dir));
        EXPECT_EQ(FirstLine(run.Err), Expanded(c.ErrFirst, dir));
        EXPECT_EQ(LastLine(run.Err), Expanded(c.ErrLast, dir));
        for (const auto& [name, bytes] : c.After) {
            // Only the files a case names are compared; other files in the tree are not checked.
            EXPECT_EQ(ReadBytes(dir / name), bytes) << name;
        }
    }
}

// A page whose path is longer than the system takes is passed over and reported; the batch goes
// on. (Such a path is made, and removed, one directory below the other from descriptors.)
TEST(CliLinux, APathLongerThanTheSystemTakesIsReportedAndTheBatchGoesOn) {
    TTempDir dir;
    dir.Write("site/z.html", "x\n");
    // Sixteen levels of 250-byte names, plus the 105-byte page name, make a path of over 4000
    // bytes below `site`. The ASSERT below checks that it is past PATH_MAX.
    const std::string directory(250, 'd');
    const std::string page = std::string(100, 'p') + ".html";
    std::vector<int> fds = {::open((dir / "site").c_str(), O_RDONLY | O_DIRECTORY)};
    std::string deep = dir / "site";
    for (int depth = 0; depth < 16; ++depth) {
        // Each directory is made relative to its parent's descriptor, because a path this long
        // cannot be handed to mkdir whole.
        ASSERT_EQ(::mkdirat(fds.back(), directory.c_str(), 0755), 0);
        fds.push_back(::openat(fds.back(), directory.c_str(), O_RDONLY | O_DIRECTORY));
        deep += "/" + directory;
    }
    deep += "/" + page;
    ASSERT_GT(deep.size(), std::size_t{PATH_MAX});
    const int fd = ::openat(fds.back(), page.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::write(fd, "x\n", 2), 2);
    ::close(fd);
    // The operand is relative, so the listing and the message both begin with "site".
    const TRun run = RunCli(dir, {"-p", "x", "y", "-f", ".html", "site"});
    EXPECT_EQ(run.Status, 3) << "the walk ended without a file it should have changed";
    EXPECT_EQ(run.Out, "site/z.html\n");
    // The reported path is "site" followed by the part of deep below the site directory, that is,
    // every long directory and the page.
    EXPECT_EQ(FirstLine(run.Err),
              "passed over (path too long): site" + deep.substr((dir / "site").size()));
    EXPECT_NE(run.Err.find("1 file written back, 1 passed over"), std::string::npos) << run.Err;
    ::unlinkat(fds.back(), page.c_str(), 0);
    // Cleaning up goes deepest first. The page is removed, then each directory is closed and
    // removed through its parent's descriptor, down to index 1; fds[0] is only closed.
    for (std::size_t i = fds.size(); i-- > 1;) {
        ::close(fds[i]);
        ::unlinkat(fds[i - 1], directory.c_str(), AT_REMOVEDIR);
    }
    ::close(fds[0]);
}

namespace {

// Runs zeroraz-cli on a pseudo-terminal, as a user at a terminal does, with TERM set to term;
// answers everything the terminal received.
std::string RunOnTerminal(const TTempDir& dir, const std::vector<std::string>& args,
                          const char* term) {
    // argv points into words, so words must outlive the execv below.
    std::vector<std::string> words = {ZERORAZ_CLI};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    int terminal = -1;
    // forkpty makes the terminal the child's standard input, output and error, at 24 rows by 80
    // columns. The parent reads everything the child writes through terminal.
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, &size);
    // The child gets its own home, configuration and state under dir, and the TERM asked for.
    // Status 127 means execv failed.
    if (child == 0) {
        ::setenv("HOME", dir.Path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
        ::setenv("TERM", term, 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    std::string received;
    std::array<char, 4096> buffer;
    pollfd ready{terminal, POLLIN, 0};
    // Reading stops when poll times out after 30 seconds with nothing to read, or when read
    // reports the end.
    while (::poll(&ready, 1, 30000) > 0) {
        const ssize_t got = ::read(terminal, buffer.data(), buffer.size());
        if (got <= 0) {
            break; // EIO once the program has ended and the terminal closed
        }
        received.append(buffer.data(), static_cast<std::size_t>(got));
    }
    ::close(terminal);
    int status = 0;
    ::waitpid(child, &status, 0);
    // 3: the read-only page the tests keep in the tree was not written.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << received;
    return received;
}

// The lines as the terminal shows them once carriage returns and "erase to the end of the
// line" have done their work.
std::vector<std::string> ShownLines(const std::string& received) {
    // Replays the bytes as a terminal would. "\r" puts the column back to 0, "\033[K" cuts the
    // line at the column, and any other byte overwrites or extends the line there. For example,
    // "abc\r\033[Kx\n" gives the single line "x". No other escape sequence is understood.
    std::vector<std::string> lines;
    std::string line;
    std::size_t column = 0;
    for (std::size_t i = 0; i < received.size(); ++i) {
        const char c = received[i];
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
            column = 0;
        } else if (c == '\r') {
            column = 0;
        } else if (received.compare(i, 3, "\033[K") == 0) {
            line.resize(column);
            // Together with the loop's own step, this skips the three bytes of the escape.
            i += 2;
        } else {
            if (column < line.size()) {
                line[column] = c;
            } else {
                line.push_back(c);
            }
            ++column;
        }
    }
    // A last line with no line break after it still counts.
    if (!line.empty()) {
        lines.push_back(line);
    }
    // Sorted, because the progress line and the listing may come in any order; only which lines
    // remain is checked.
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace

// SIGINT, SIGTERM and SIGHUP end the run between two files, with the count and the status a
// shell reports for that signal. Here each is already waiting when the program starts (held
// across its start), so it ends at the first directory, before any file.
TEST(CliLinux, ASignalEndsTheRunBetweenFilesWithItsStatus) {
    // Each signal is raised in the child while it is blocked, so it is pending when execl starts
    // the program; the blocked mask and pending signals carry across exec. The program then meets
    // the signal at once.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        TTempDir dir;
        const std::string page = dir.Write("site/a.html", "x$#$\n");
        const std::string err = dir / "stderr.txt";
        const pid_t child = ::fork();
        if (child == 0) {
            sigset_t held;
            sigemptyset(&held);
            sigaddset(&held, signal);
            ::sigprocmask(SIG_BLOCK, &held, nullptr);
            ::raise(signal);
            // Standard error goes to a file, so its last line can be read after the child has
            // ended.
            const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(errFd, 2);
            ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
            ::execl(ZERORAZ_CLI, ZERORAZ_CLI, "-p", "$#$", "", "-f", ".html",
                    (dir / "site").c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // Ending by the signal's default action would fail here. The status must come from a
        // normal exit.
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
        // 128 plus the signal number, as a shell reports it: 130 for SIGINT, 143 for SIGTERM, 129
        // for SIGHUP.
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        EXPECT_EQ(LastLine(ReadBytes(err)), "0 files written back");
        EXPECT_EQ(ReadBytes(page), "x$#$\n");
    }
}

// A link that another user planted, to a file of someone else's, is not followed: reported,
// counted, and the file it points to left alone.
TEST(CliLinux, ALinkOfAnotherUserIsPassedOverAndReported) {
    // Only root can give a link to another owner with lchown.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to give a link away";
    }
    TTempDir dir;
    const std::string secret = dir.Write("secret", "x$#$\n");
    std::filesystem::create_directories(dir / "site");
    std::filesystem::create_symlink(secret, dir / "site/planted.html");
    // lchown changes the owner of the link itself, not of the secret file it points to; 65534 is
    // only a user other than ours.
    ASSERT_EQ(::lchown((dir / "site/planted.html").c_str(), 65534, 65534), 0);
    std::filesystem::create_directories(dir / "elsewhere");
    // A link to a directory, owned by the same other user, must be passed over as well and not
    // walked.
    std::filesystem::create_directory_symlink(dir / "elsewhere", dir / "site/planted-dir");
    ASSERT_EQ(::lchown((dir / "site/planted-dir").c_str(), 65534, 65534), 0);
    const TRun run = Cli(dir, {"-p", "$#$", "", "-f", ".html", dir / "site"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_NE(run.Err.find("passed over (link not followed): " + (dir / "site/planted.html")),
              std::string::npos)
        << run.Err;
    EXPECT_NE(run.Err.find("passed over (link not followed): " + (dir / "site/planted-dir")),
              std::string::npos)
        << run.Err;
    // The two links each count as passed over, and nothing was written.
    EXPECT_EQ(LastLine(run.Err), "0 files written back, 2 passed over");
    EXPECT_EQ(ReadBytes(secret), "x$#$\n");
}

// The same run is made twice: once with a TERM that draws a progress line, and once with "dumb",
// which must get no escape bytes at all. Either way, the lines left on screen are the listing, the
// report and the summary.
TEST(CliLinux, OnATerminalTheProgressLineNeverMixesWithTheOutput) {
    TTempDir dir;
    const std::string tree = dir / "site";
    dir.Write("site/a.html", "Hello\n");
    dir.Write("site/sub/b.html", "Hello\n");
    dir.Write("site/ro.html", "Hello\n");
    ::chmod((tree + "/ro.html").c_str(), 0444);
    const std::vector<std::string> args = {"-p", "Hello", "Hi", "-f", ".html", tree};
    std::vector<std::string> expected = {tree + "/a.html", tree + "/sub/b.html",
                                         "passed over (read-only): " + tree + "/ro.html",
                                         "2 files written back, 1 passed over",
                                         "zeroraz-cli: 1 file that should have changed was not "
                                         "written"};
    std::sort(expected.begin(), expected.end());

    // The "\033[K" shows that a progress line was drawn and erased; ShownLines then checks that
    // none of it is left mixed into another line.
    const std::string shown = RunOnTerminal(dir, args, "xterm");
    EXPECT_NE(shown.find("\033[K"), std::string::npos) << "no progress line was drawn";
    EXPECT_EQ(ShownLines(shown), expected);

    // The first run rewrote a.html and b.html, so their old bytes are put back for the second run.
    // ro.html is still read-only.
    dir.Write("site/a.html", "Hello\n");
    dir.Write("site/sub/b.html", "Hello\n");
    const std::string dumb = RunOnTerminal(dir, args, "dumb");
    EXPECT_EQ(dumb.find('\033'), std::string::npos) << dumb;
    EXPECT_EQ(ShownLines(dumb), expected);
}

// A path is shown as GNU ls shows the same name on a terminal.
TEST(CliLinux, PathsAreQuotedAsLsQuotesThem) {
    // ShellEscaped is called in this process under C.UTF-8, the same locale ls is given. The
    // previous LC_CTYPE is put back at the end.
    const std::string locale = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    TTempDir dir;
    // The names mix blanks, line breaks, tabs, quotes, shell specials at the start, middle and
    // end, control bytes, and non-ASCII bytes.
    const std::string names[] = {
        "plain.html", "a b",       "a\nb",
        "\nb",        "a\n",       "a'b",
        "'a",         "a'b c",     "a'$b",
        "a'\nb",      "a$b",       "a\"b",
        "a\\b",       "#a",        "a#",
        "~a",         "a{",        "{",
        "a=b",        "a?b",       "a*b",
        "a@b,c:d%e",  "a]b",       "a[b",
        "a!b",        "a\tb",      "a\x01z",
        "a\x7f",      "a\x1b[31m", "中文.html",
        "\xe4\xb8",   "\xc2\x85",  "a'\xe4\xb8\xad",
        "a'#",
    };
    for (const std::string& name : names) {
        dir.Write(name, "");
        // ls runs in the test's directory with -d, so it prints the name itself and not a
        // directory's contents. The name is quoted for the shell that runs ls.
        FILE* ls =
            ::popen(("cd " + Quote(dir.Path()) +
                     " && LC_ALL=C.UTF-8 ls -d --quoting-style=shell-escape -- " + Quote(name))
                        .c_str(),
                    "r");
        std::string shown;
        for (int c; (c = std::fgetc(ls)) != EOF;) {
            shown.push_back(static_cast<char>(c));
        }
        ::pclose(ls);
        ASSERT_FALSE(shown.empty()) << name;
        // Drops the line break ls puts after the name.
        shown.pop_back();
        EXPECT_EQ(ShellEscaped(name), shown) << name;
    }
    std::setlocale(LC_CTYPE, locale.c_str());
}

// The help fits a terminal of 80 columns, and the completion offers the options it names.
TEST(CliLinux, TheHelpFitsATerminalAndTheCompletionOffersWhatItNames) {
    TTempDir dir;
    dir.Write("site/a.html", "");
    dir.Write("site.html", "");
    std::set<std::string> helped;
    std::istringstream help(Cli(dir, {"--help"}).Out);
    // Picks option names that stand at the start of an indented line or after ", ", and are
    // followed by a blank, a comma or the line's end; a bare "--" counts too.
    const std::regex option(R"((?:^ +|, )(--?[a-zA-Z0-9][a-z0-9-]*|--)(?= |,|$))");
    for (std::string line; std::getline(help, line);) {
        // Strictly under 80, so every help line fits a terminal of 80 columns.
        EXPECT_LT(line.size(), 80u) << line;
        for (std::sregex_iterator it(line.begin(), line.end(), option), end; it != end; ++it) {
            helped.insert((*it)[1]);
        }
    }
    // Sources the completion script in bash, makes the last of words the one being completed,
    // calls _zeroraz_cli and prints COMPREPLY one word per line. bash runs in the test's
    // directory, so site and site.html can be offered.
    const auto complete = [&dir](const std::string& words) {
        const std::string script = "source " + Quote(ZR_COMPLETION) + "; COMP_WORDS=(" + words +
                                   "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _zeroraz_cli; "
                                   "printf '%s\\n' \"${COMPREPLY[@]}\"";
        FILE* bash =
            ::popen(("cd " + Quote(dir.Path()) + " && bash -c " + Quote(script)).c_str(), "r");
        std::set<std::string> offered;
        std::array<char, 4096> line;
        while (std::fgets(line.data(), line.size(), bash) != nullptr) {
            std::string word = line.data();
            // fgets keeps the line break, so it is removed before the word is kept.
            word.pop_back();
            if (!word.empty()) {
                offered.insert(word);
            }
        }
        ::pclose(bash);
        return offered;
    };
    // Completing a bare "-" must offer exactly the options the help names, no more and no fewer.
    EXPECT_EQ(complete("zeroraz-cli -"), helped);
    // Operands are directories or files.
    EXPECT_EQ(complete("zeroraz-cli -p a b s"), (std::set<std::string>{"site", "site.html"}));
    // The word after "-p a" is a replacement text, so nothing is offered; the same goes for the
    // pattern of --exclude on the next line.
    EXPECT_EQ(complete("zeroraz-cli -p a s"), std::set<std::string>{});
    EXPECT_EQ(complete("zeroraz-cli --exclude s"), std::set<std::string>{});
    // After --pair-files and one file, the word being completed is offered files and directories
    // again.
    EXPECT_EQ(complete("zeroraz-cli --pair-files site.html s"),
              (std::set<std::string>{"site", "site.html"}));
    EXPECT_EQ(complete("zeroraz-cli --code-page auto:GB2"), std::set<std::string>{"auto:GB2312"});
}

// A reader of the listing that has gone away ends the run as a failed listing does: with the
// count of what was written, exit status 1, and never by SIGPIPE.
TEST(CliLinux, AListingNobodyReadsEndsTheRunWithItsCount) {
    // The read end is closed before the fork, so every write to the listing fails with a broken
    // pipe. -j1 handles the pages one at a time, so that exactly one is written before the run
    // stops.
    TTempDir dir;
    dir.Write("site/a.html", "x$#$\n");
    dir.Write("site/b.html", "x$#$\n");
    const std::string err = dir / "stderr.txt";
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]); // nobody reads
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(ends[1], 1);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(errFd, 2);
        ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
        ::execl(ZERORAZ_CLI, ZERORAZ_CLI, "-j1", "-p", "$#$", "", "-f", ".html",
                (dir / "site").c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ends[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A death by SIGPIPE would fail here; the run must exit on its own, with status 1.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string told = ReadBytes(err);
    EXPECT_NE(told.find("on standard output: Broken pipe"), std::string::npos) << told;
    // Each comparison counts as 0 or 1. The sum says how many of the two pages were rewritten, and
    // it must be exactly one.
    const int written =
        (ReadBytes(dir / "site/a.html") == "x\r\n") + (ReadBytes(dir / "site/b.html") == "x\r\n");
    EXPECT_EQ(written, 1) << "the run goes no further than the first file it could not list";
    EXPECT_EQ(LastLine(told), "1 file written back");
}

// Under zh_CN.GB2312 the messages are Chinese in GB2312, as the terminal reads them; the path
// inserted keeps its bytes.
TEST(Cli, SpeaksChineseInTheLocalesCodePage) {
    // The test only checks that the locale exists, then goes back to C.UTF-8. The program gets
    // zh_CN.GB2312 through RunCli's fourth argument.
    if (std::setlocale(LC_CTYPE, "zh_CN.GB2312") == nullptr) {
        GTEST_SKIP() << "the locale zh_CN.GB2312 is not installed";
    }
    std::setlocale(LC_CTYPE, "C.UTF-8");
    TTempDir dir;
    const TRun run = RunCli(dir, {"-p", "a", "b", "missing"}, {}, "LC_ALL=zh_CN.GB2312");
    // "missing" is an operand that does not exist, so this is a usage error with status 2, told in
    // the locale's messages.
    EXPECT_EQ(run.Status, 2);
    // "没有那个文件或目录：missing", "用法请运行 zeroraz-cli --help。"
    EXPECT_EQ(run.Err, "zeroraz-cli: \xC3\xBB\xD3\xD0\xC4\xC7\xB8\xF6\xCE\xC4\xBC\xFE\xBB\xF2"
                       "\xC4\xBF\xC2\xBC\xA3\xBAmissing\n\xD3\xC3\xB7\xA8\xC7\xEB\xD4\xCB"
                       "\xD0\xD0 zeroraz-cli --help\xA1\xA3\n");
}

// A batch cut off by its reader (a full disk here, a closed pipe under `| head`) is listed as
// ended early, with why, and never as complete; one at a time or on several threads.
TEST(Cli, TheHistoryNeverCallsABatchThatEndedEarlyComplete) {
    // Forty pages give four jobs work at once. Standard output to /dev/full makes the first
    // listing fail with "No space left on device".
    for (const char* jobs : {"-j1", "-j4"}) {
        SCOPED_TRACE(jobs);
        TTempDir dir;
        for (int i = 0; i < 40; ++i) {
            dir.Write("site/p" + std::to_string(i) + ".html", "hello\n");
        }
        const TRun run = RunCli(dir, {jobs, "-p", "hello", "bye", "site"}, "/dev/full");
        EXPECT_EQ(run.Status, 1) << run.Err;
        // A second run in the same directory, and so with the same state, lists the history that
        // the failed batch left behind.
        const TRun history = RunCli(dir, {"--history"});
        EXPECT_EQ(history.Status, 0);
        EXPECT_NE(history.Out.find("  ended early (cannot list "), std::string::npos)
            << history.Out;
        EXPECT_NE(history.Out.find("on standard output: No space left on device)  "),
                  std::string::npos)
            << history.Out;
        // The word "complete" must appear nowhere in the history output.
        EXPECT_EQ(history.Out.find("complete"), std::string::npos) << history.Out;
    }
}
