// zeroraz-cli's answers to the invocations a new user tries, right and wrong, run in process
// (plainly and sanitised): what each prints on stdout and stderr and the status a script sees,
// in English and in Chinese.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cli/Messages.h"
#include "tests/cli/CliInProcess.h"

namespace fs = std::filesystem;

namespace {

// Speaks language while it lives, then asks the locale again.
class TSpeaking {
public:
    // Copying is deleted so that only one object ever restores the language; a copy's destructor
    // would otherwise reset the locale while the original still expects Chinese or English.
    explicit TSpeaking(std::string language) { SpeakLanguage(std::move(language)); }
    ~TSpeaking() { SpeakLanguage({}); }
    TSpeaking(const TSpeaking&) = delete;
    TSpeaking& operator=(const TSpeaking&) = delete;
};

// Every English usage mistake (status 2) ends stderr with this line, so the expectations append it
// to the message rather than repeat it.
const std::string kUsageLine = "Run with --help for usage.\n";

// Writes a page that holds the search text "hello", so it would change, but its owner cannot write
// it; that makes it a file that should have changed and was not written.
void ReadOnlyPage(const TTempDir& dir) {
    dir.Write("site/ro.html", "hello\n");
    fs::permissions(dir / "site/ro.html", fs::perms::owner_read | fs::perms::group_read);
}

void BinaryPage(const TTempDir& dir) {
    // The explicit length 12 keeps the NUL and what follows it: 5 for "hello", 1 for the NUL and 6
    // for "there\n". The const char* constructor alone would stop at the NUL and give just
    // "hello".
    dir.Write("site/bin.html", std::string("hello\0there\n", 12));
}

// One invocation and what it must give: Name labels a failure through SCOPED_TRACE, and Status is
// the exit status a script sees.
struct TInvocation {
    const char* Name;
    std::function<void(const TTempDir&)> Setup; // beside site/a.html ("hello\n")
    std::vector<std::string> Args;
    int Status;
    std::string Out; // the whole of stdout, or its beginning when it ends in "..."
    std::string Err; // the whole of stderr, or its beginning as Out
};

// What a run wrote as it reads on Linux, where the cases are written: on Windows "\" between
// names, and the settings file in the configuration folder rather than under the home.
std::string AsOnLinux(std::string text, const TTempDir& dir) {
#ifdef _WIN32
    // The settings path is replaced before the backslashes are turned. Once every '\' became '/',
    // this path would no longer be found in the text.
    const std::string settings = dir / "config/zeroraz.ini";
    // Each pass searches the text from its start again, so every occurrence of the path is
    // rewritten, however many the run printed.
    for (std::size_t at; (at = text.find(settings)) != std::string::npos;) {
        text.replace(at, settings.size(), "~/config/zeroraz.ini");
    }
    // Every backslash left is turned, not only those between names, so expectations must not hold
    // a backslash of their own.
    std::replace(text.begin(), text.end(), '\\', '/');
#else
    (void)dir;
#endif
    return text;
}

// An expected text ending in "..." matches any output that begins with what comes before the dots:
// "Usage: ..." matches any output starting with "Usage: ". Any other expected text must equal the
// output exactly, so "" demands that nothing was written.
bool Matches(const std::string& expected, const std::string& actual) {
    if (expected.ends_with("...")) {
        return actual.starts_with(expected.substr(0, expected.size() - 3));
    }
    return actual == expected;
}

// Each case gets its own TCliHome, built and destroyed in one iteration, so a file, setting or
// batch from one case never reaches the next. site/a.html is written before Setup runs, so Setup
// can add pages beside it.
void Check(const std::vector<TInvocation>& invocations) {
    for (const TInvocation& c : invocations) {
        SCOPED_TRACE(c.Name);
        const TCliHome home;
        home.Dir().Write("site/a.html", "hello\n");
        if (c.Setup) {
            c.Setup(home.Dir());
        }
        const TOutcome run = Cli(c.Args);
        EXPECT_EQ(run.Status, c.Status);
        // stdout and stderr are both passed through AsOnLinux first, so the Linux-written
        // expectations also hold for a Windows run. EXPECT_PRED2 prints both texts when they
        // differ.
        EXPECT_PRED2(Matches, c.Out, AsOnLinux(run.Out, home.Dir()));
        EXPECT_PRED2(Matches, c.Err, AsOnLinux(run.Err, home.Dir()));
    }
}

} // namespace

// Each mistake gives status 2 and an empty stdout. The last case checks only the beginning of its
// message, because the rest names a directory under the test's home.
TEST(Invocations, UsageMistakesNameTheRealProblem) {
    Check({
        {"a replacement forgotten: the directory was taken as the replacement",
         {},
         {"-p", "hello", "site"},
         2,
         "",
         "zeroraz-cli: a DIRECTORY to walk or a FILE is needed; -p took site as its REPLACE "
         "text: give both texts before it, as in -p hello REPLACE site\n" +
             kUsageLine},
        {"a filter forgotten: the directory was taken as the filter",
         {},
         {"-p", "hello", "bye", "-f", "site"},
         2,
         "",
         "zeroraz-cli: a DIRECTORY to walk or a FILE is needed; -f took site as its FILTER: "
         "give the filter before it, as in -f .html site\n" +
             kUsageLine},
        {"nothing at all to walk",
         {},
         {"-p", "hello", "bye"},
         2,
         "",
         "zeroraz-cli: a DIRECTORY to walk or a FILE is needed\n" + kUsageLine},
        {"a directory that is not there gets no quoting hint",
         {},
         {"-p", "hello", "bye", "missing"},
         2,
         "",
         "zeroraz-cli: no such file or directory: missing\n" + kUsageLine},
        {"an empty operand",
         {},
         {"-p", "hello", "bye", ""},
         2,
         "",
         "zeroraz-cli: an empty operand ('') names no directory or file\n" + kUsageLine},
        {"a word too many beside a real directory: the ways of quoting it",
         {},
         {"-p", "hello", "big", "world", "site"},
         2,
         "",
         "zeroraz-cli: no such file or directory: world; -p takes exactly two texts, so quote "
         "a text that holds blanks: -p 'hello big' world, or -p hello 'big world'\n" +
             kUsageLine},
        {"an empty search text",
         {},
         {"-p", "", "x", "site"},
         2,
         "",
         "zeroraz-cli: -p '' x: the search text is empty, and an empty text is found nowhere\n" +
             kUsageLine},
        {"an empty search text from a pair file",
         [](const TTempDir& dir) {
             // An empty old.txt makes the search text of pair 1 empty, which is refused as -p ''
             // is.
             dir.Write("old.txt", "");
             dir.Write("new.txt", "x");
         },
         {"--pair-files", "old.txt", "new.txt", "site"},
         2,
         "",
         "zeroraz-cli: the search text of pair 1 is empty, and an empty text is found "
         "nowhere\n" +
             kUsageLine},
        {"an empty filter",
         {},
         {"-p", "hello", "bye", "-f", "", "site"},
         2,
         "",
         "zeroraz-cli: an empty filter (-f '') is no filter: a filter is a text that the path "
         "of a file must hold\n" +
             kUsageLine},
        {"--diff and -0 do not go together",
         {},
         {"--diff", "-0", "-p", "hello", "bye", "site"},
         2,
         "",
         "zeroraz-cli: --diff shows a patch, not a list of paths: -0 does not go with it\n" +
             kUsageLine},
        {"--history with the rules of a batch",
         {},
         {"--history", "-p", "hello", "bye"},
         2,
         "",
         "zeroraz-cli: --pair does not go with --history\n" + kUsageLine},
        {"--undo with a dry run",
         {},
         {"--undo", "-n"},
         2,
         "",
         "zeroraz-cli: --dry-run does not go with --undo\n" + kUsageLine},
        {"no jobs",
         {},
         {"-j", "0", "-p", "hello", "bye", "site"},
         2,
         "",
         "zeroraz-cli: -j takes a whole number of jobs, 1 or more (-j N)\n" + kUsageLine},
        {"nothing to take back",
         {},
         {"--undo"},
         2,
         "",
         "zeroraz-cli: no batch to take back in ..."},
    });
}

TEST(Invocations, HelpAndVersionWhateverElseTheLineHolds) {
    // -h, --help and --version answer with status 0 wherever they stand, even beside a mistake.
    // Only after -- is -h an operand, and then it is looked up as a path.
    Check({
        {"-h before an option short of its texts", {}, {"-h", "-p", "a"}, 0, "Usage: ...", ""},
        {"--help after a mistake", {}, {"-p", "", "x", "--help"}, 0, "Usage: ...", ""},
        {"-h after -- is an operand",
         {},
         {"-p", "a", "b", "--", "-h"},
         2,
         "",
         "zeroraz-cli: no such file or directory: -h\n" + kUsageLine},
        {"--version", {}, {"--version"}, 0, "zeroraz-cli ...", ""},
    });
}

// 0 when every file that should change was written, 3 when the walk ended without some of
// them (binary pages never count), 1 when a file that cannot be read ended it.
TEST(Invocations, TheExitStatusTellsWhetherEverythingWasWritten) {
    // This line opens stderr in the cases below that begin with it; the cases that omit it expect
    // stderr to start with the report of a page instead.
    const std::string noSettings = "the default rules (~/config/zeroraz.ini does not exist)\n";
    Check({
        {"everything written",
         {},
         {"-p", "hello", "bye", "site"},
         0,
         "site/a.html\n",
         noSettings + "1 file written back\n"},
        {"a binary page does not count",
         BinaryPage,
         {"-p", "hello", "bye", "site"},
         0,
         "site/a.html\n",
         noSettings + "passed over (holds a NUL byte): site/bin.html\n"
                      "1 file written back, 1 passed over\n"},
        {"a read-only page counts",
         ReadOnlyPage,
         {"-p", "hello", "bye", "-f", ".html", "site"},
         3,
         "site/a.html\n",
         "passed over (read-only): site/ro.html\n"
         "1 file written back, 1 passed over\n"
         "zeroraz-cli: 1 file that should have changed was not written\n"},
        {"quietly, the count still tells",
         ReadOnlyPage,
         {"-q", "-p", "hello", "bye", "-f", ".html", "site"},
         3,
         "site/a.html\n",
         "1 file written back, 1 passed over\n"
         "zeroraz-cli: 1 file that should have changed was not written\n"},
        {"a dry run tells what would not be written",
         ReadOnlyPage,
         {"-n", "-p", "hello", "bye", "-f", ".html", "site"},
         3,
         "site/a.html\n",
         "would be passed over (read-only): site/ro.html\n"
         "1 file would be written back, 1 would be passed over\n"
         "zeroraz-cli: 1 file that would change would not be written\n"},
#ifndef _WIN32 // (a dangling link: Linux's)
        {"a page that cannot be read ends the batch, whatever was passed over before",
         [](const TTempDir& dir) {
             // site is named before other, so site's pages are handled before the unreadable link
             // ends the batch. That is why the counts still show one written and one passed over,
             // while the status is 1 rather than 3.
             ReadOnlyPage(dir);
             fs::create_directories(dir / "other");
             // The link points at a name that is never created, so opening other/b.html fails with
             // no such file.
             fs::create_symlink(dir / "nowhere", dir / "other/b.html");
         },
         {"-q", "-p", "hello", "bye", "-f", ".html", "site", "other"},
         1,
         "site/a.html\n",
         "zeroraz-cli: Cannot open file other/b.html: No such file or directory\n"
         "1 file written back, 1 passed over\n"},
#endif
        {"the rules saved by the window are named",
         [](const TTempDir& dir) {
             // No -p is given on the line, so the rules must come from this file, written with CR
             // LF line ends.
             dir.Write("config/zeroraz.ini", "[config]\r\nname1=hello\r\n");
         },
         {"site"},
         0,
         "site/a.html\n",
         "rules from ~/config/zeroraz.ini\n1 file written back\n"},
    });
}

// Under a Chinese locale every message is Chinese (here in UTF-8: the tests' locale is
// C.UTF-8); what is inserted, paths and the system's words, keeps its bytes.
TEST(Invocations, SpeaksChineseUnderAChineseLocale) {
    // It lives until the end of the test, so every case in Check runs under zh_CN. Its destructor
    // then asks the locale again for later tests.
    const TSpeaking chinese("zh_CN");
    Check({
        {"a missing directory",
         {},
         {"-p", "hello", "bye", "missing"},
         2,
         "",
         "zeroraz-cli: 没有那个文件或目录：missing\n用法请运行 zeroraz-cli --help。\n"},
        {"a read-only page",
         ReadOnlyPage,
         {"-p", "hello", "bye", "-f", ".html", "site"},
         3,
         "site/a.html\n",
         "已跳过（只读）：site/ro.html\n"
         "已写回 1 个文件，跳过 1 个\n"
         "zeroraz-cli: 有 1 个应改的文件未写入\n"},
        {"the help", {}, {"--help"}, 0, "用法：zeroraz-cli [选项] 目录|文件...", ""},
    });
}
