// zeroraz-cli's matching modes run in process (plainly and sanitised), as webmasters bring them:
// each task's tree compared byte for byte with what sed or perl make of the same tree, then
// taken back with --undo byte for byte; and the bad input each one can meet.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "cli/CliMain.h"
#include "tests/common/EnvironmentValue.h"
#include "tests/common/TempDir.h"

namespace fs = std::filesystem;

namespace {

struct TOutcome {
    int Status;
    std::string Out;
    std::string Err;
};

// A fresh directory that is the home, the configuration and the state directory and the
// working directory while the object lives.
class TCliHome {
public:
    TCliHome() : FOldDirectory(fs::current_path()) {
        std::setlocale(LC_ALL, ""); // as the program's main sets it: names shown as on a terminal
        FHome.Set(FDir.Path().c_str());
        FConfig.Set((FDir / "config").c_str());
        FState.Set((FDir / "state").c_str());
        fs::current_path(FDir.Path());
    }
    ~TCliHome() { fs::current_path(FOldDirectory); }
    TCliHome(const TCliHome&) = delete;
    TCliHome& operator=(const TCliHome&) = delete;

    const TTempDir& Dir() const { return FDir; }

private:
    TTempDir FDir;
    fs::path FOldDirectory;
    TEnvironmentValue FHome{"HOME"};
    TEnvironmentValue FConfig{"XDG_CONFIG_HOME"};
    TEnvironmentValue FState{"XDG_STATE_HOME"};
};

std::string ReadAll(std::FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        text.append(buffer, got);
    }
    std::fclose(file);
    return text;
}

// zeroraz-cli with args, its standard input holding input.
TOutcome Cli(const std::vector<std::string>& args, const std::string& input = {}) {
    std::vector<const char*> argv = {"zeroraz-cli"};
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    std::FILE* in = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), in);
    std::rewind(in);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = RunCommandLine(static_cast<int>(argv.size()), argv.data(), {in, out, err});
    std::fclose(in);
    return {status, ReadAll(out), ReadAll(err)};
}

using TTree = std::map<std::string, std::string>;

// Every file below root (dot directories too) with its bytes.
TTree Tree(const std::string& root) {
    TTree files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), root).string()] = ReadBytes(entry.path());
        }
    }
    return files;
}

void MakeTree(const TTempDir& dir, const std::string& root, const TTree& files) {
    for (const auto& [name, bytes] : files) {
        dir.Write(root + "/" + name, bytes);
    }
}

int Shell(const std::string& directory, const std::string& command) {
    const std::string line = "cd '" + directory + "' && " + command;
    return std::system(line.c_str());
}

// Bytes for a message: what is not printable as a C escape.
std::string Visible(const std::string& bytes) {
    std::string out;
    for (const unsigned char c : bytes) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n\n";
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

void ExpectSameTrees(const TTree& ours, const TTree& theirs) {
    EXPECT_EQ(ours.size(), theirs.size());
    for (const auto& [name, bytes] : theirs) {
        const auto found = ours.find(name);
        ASSERT_NE(found, ours.end()) << name;
        EXPECT_EQ(Visible(found->second), Visible(bytes)) << name;
    }
}

// "中文" and "汉字" in UTF-8 and GB2312.
const std::string kOldUtf8 = "\xE4\xB8\xAD\xE6\x96\x87";
const std::string kNewUtf8 = "\xE6\xB1\x89\xE5\xAD\x97";
const std::string kOldGb = "\xD6\xD0\xCE\xC4";
const std::string kNewGb = "\xBA\xBA\xD7\xD6";

// One task: a tree in site/ for zeroraz-cli and the same in peer/ for the peer's command; both
// must leave the same bytes, and --undo must give the tree back.
struct TTask {
    const char* Name;
    TTree Site;
    // zeroraz-cli's arguments, run in the test's directory; its standard input.
    std::vector<std::string> Args;
    std::string Input;
    // The peer's command, run in peer/ (a copy of site/).
    std::string Peer;
    // Files besides the tree, below the test's directory (pair files, lists).
    TTree Beside = {};
    // Spot checks of what zeroraz-cli leaves, below site/.
    TTree Expected = {};
};

const std::string kGtm = "<script>\n(function(w){w.dataLayer=[]})(window);\n</script>\n";

std::vector<TTask> Tasks() {
    const auto crlf = [](std::string text) {
        std::string out;
        for (const char c : text) {
            out += c == '\n' ? std::string("\r\n") : std::string(1, c);
        }
        return out;
    };
    return {
        {"a block of several lines over CR LF and LF pages",
         {{"lf.html", "<head>\n" + kGtm + "</head>\n"},
          {"crlf.html", crlf("<head>\n" + kGtm + "</head>\n")},
          {"two.html", "x\n" + kGtm + kGtm},
          {"none.html", "<script>\n</script>\n"}},
         {"--pair-files", "old.txt", "new.txt", "--keep-line-ends", "site"},
         {},
         R"(perl -0pi -e 's/<script>(\r?\n)\(function\(w\)\{w\.dataLayer=\[\]\}\)\(window\);\r?\n<\/script>/<!-- no tag manager -->$1<meta name="x">/g' *.html)",
         {{"old.txt", kGtm}, {"new.txt", "<!-- no tag manager -->\n<meta name=\"x\">\n"}},
         {{"crlf.html", "<head>\r\n<!-- no tag manager -->\r\n<meta name=\"x\">\r\n</head>\r\n"}}},
        {"one Chinese text over GB2312 and UTF-8 pages, the code page chosen page by page",
         {{"u1.html", "<p>" + kOldUtf8 + "</p>\n"},
          {"u2.html", "<p>" + kOldUtf8 + " " + kOldUtf8 + "</p>\r\n"},
          {"g1.html", "<p>" + kOldGb + "</p>\r\n"},
          {"g2.html", "<p>\xB5\xC4" + kOldGb + "\xB5\xC4</p>\n<p>\xD6\xD0</p>\n"},
          {"ascii.html", "<p>plain</p>\n"}},
         {"--code-page", "auto", "--keep-line-ends", "-p", kOldUtf8, kNewUtf8, "site"},
         {},
         "perl -pi -e 's/\\xE4\\xB8\\xAD\\xE6\\x96\\x87/\\xE6\\xB1\\x89\\xE5\\xAD\\x97/g' u*.html "
         "&& perl -pi -e 's/\\xD6\\xD0\\xCE\\xC4/\\xBA\\xBA\\xD7\\xD6/g' g*.html",
         {},
         {{"g1.html", "<p>" + kNewGb + "</p>\r\n"}}},
        {"more than four pairs from a file, chained in order",
         {{"a.html", "red car\ncyan sky, red sea\r\n"}, {"b.html", "a\tb\n"}},
         {"--pairs-from", "pairs.tsv", "--keep-line-ends", "site"},
         {},
         "sed -i -e 's/red/green/g' -e 's/green/blue/g' -e 's/blue/violet/g' -e "
         "'s/cyan/teal/g' -e 's/teal/navy/g' -e 's/\\t/ tab /g' -e 's/sky/sea\\\\sky/g' *.html",
         {{"pairs.tsv", "red\tgreen\ngreen\tblue\r\n\nblue\tviolet\ncyan\tteal\nteal\tnavy\n"
                        "\\t\t tab \nsky\tsea\\\\sky\n"}}},
        {"only the files a search listed (rg -l0 | zeroraz-cli --files0-from -)",
         {{"a.html", "foo\n"}, {"b.php", "foo foo\r\n"}, {"c.txt", "bar\n"}, {"d/e.js", "foo\n"}},
         {"--files0-from", "-", "--keep-line-ends", "-p", "foo", "qux"},
         std::string("site/a.html\0site/b.php\0site/d/e.js\0", 34),
         "grep -rlZ foo . | xargs -0 sed -i 's/foo/qux/g'"},
        {"any case, everywhere",
         {{"a.html", "Hello hello HELLO hElLo\nonly HELLO here\n"},
          {"b.html", "\xE4\xB8\xAD HeLLo\r\n"}},
         {"-i", "-p", "hello", "bye", "--keep-line-ends", "site"},
         {},
         "sed -i 's/hello/bye/gI' *.html"},
        {"whole words",
         {{"a.html", "old oldschool Oldfield bold old.\n(old) old_x x-old 1old old1\n"}},
         {"-w", "-p", "old", "new", "--keep-line-ends", "site"},
         {},
         "perl -pi -e 's/\\bold\\b/new/g' *.html",
         {},
         {{"a.html", "new oldschool Oldfield bold new.\n(new) old_x x-new 1old old1\n"}}},
        {"regular expressions with groups",
         {{"a.html", "<a href=\"/doc/12.html\">x</a> <a href=\"/doc/7.html\">\n"
                     "<a href=\"/doc/x.html\">\r\n"}},
         {"-E", "-p", "href=\"/doc/(\\d+)\\.html\"", "href=\"/d/$1/\"", "-p",
          "<a (h\\w+)=", "<a \\1=", "--keep-line-ends", "site"},
         {},
         "perl -pi -e 's{href=\"/doc/(\\d+)\\.html\"}{href=\"/d/$1/\"}g; s{<a (h\\w+)=}{<a $1=}g' "
         "*.html"},
        {"node_modules left out, .well-known entered",
         {{"a.html", "foo\n"},
          {"node_modules/x/b.html", "foo\n"},
          {"lib/node_modules/c.html", "foo\n"},
          {".well-known/d.html", "foo\n"},
          {".git/e.html", "foo\n"},
          {"lib/f.html", "foo\n"}},
         {"--exclude", "node_modules", "--exclude", ".git", "--hidden", "-f", ".html", "-p", "foo",
          "bar", "--keep-line-ends", "site"},
         {},
         "find . \\( -name node_modules -o -name .git \\) -prune -o -type f -path '*.html*' "
         "-exec sed -i 's/foo/bar/g' {} +"},
        {"each line keeps its own line end",
         {{"lf.txt", "a word\nb\n"},
          {"crlf.txt", "a word\r\nb\r\n"},
          {"mixed.txt", "word\r\nx\nword\ry word"},
          {"none.txt", "x word"}},
         {"--keep-line-ends", "-p", "word", "WORD", "-f", ".txt", "site"},
         {},
         "sed -i 's/word/WORD/g' *.txt"},
    };
}

} // namespace

TEST(MatchingModes, EachTaskLeavesWhatItsPeerLeavesAndIsTakenBackWhole) {
    for (const TTask& task : Tasks()) {
        SCOPED_TRACE(task.Name);
        const TCliHome home;
        const TTempDir& dir = home.Dir();
        MakeTree(dir, "site", task.Site);
        MakeTree(dir, "peer", task.Site);
        MakeTree(dir, ".", task.Beside);

        const TOutcome run = Cli(task.Args, task.Input);
        ASSERT_EQ(run.Status, 0) << run.Err;
        ASSERT_EQ(Shell(dir / "peer", "LC_ALL=C " + task.Peer), 0) << task.Peer;
        ExpectSameTrees(Tree(dir / "site"), Tree(dir / "peer"));
        for (const auto& [name, bytes] : task.Expected) {
            EXPECT_EQ(Visible(ReadBytes(dir / ("site/" + name))), Visible(bytes)) << name;
        }
        EXPECT_NE(Tree(dir / "site"), task.Site) << "nothing was done";

        const TOutcome undo = Cli({"--undo"});
        EXPECT_EQ(undo.Status, 0) << undo.Err;
        ExpectSameTrees(Tree(dir / "site"), task.Site);
    }
}

// The rules of each batch, as options, in the history; the batch of files named says so.
TEST(MatchingModes, TheHistoryShowsEachBatchsRules) {
    const TCliHome home;
    const TTempDir& dir = home.Dir();
    dir.Write("site/a.html", "x1\n");
    ASSERT_EQ(
        Cli({"-E", "-i", "--keep-line-ends", "-p", "x(\\d)", "y$1", "-f", ".html", "site"}).Status,
        0);
    ASSERT_EQ(Cli({"--code-page", "auto", "-p", "y", "it's", "-p", "a", "b", "-p", "c", "d", "-p",
                   "e", "f", "-p", "g", "h", "site/a.html"})
                  .Status,
              0);
    const TOutcome history = Cli({"--history"});
    EXPECT_EQ(history.Status, 0);
    EXPECT_NE(history.Out.find("files named in " + dir.Path() +
                               "\n    --code-page auto:GB18030 "
                               "-p y \"it's\" -p a b -p c d -p e f -p g h\n"),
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
    EXPECT_NE(run.Err.find("rules from ~/config/zeroraz.ini"), std::string::npos) << run.Err;
    EXPECT_EQ(ReadBytes(dir / "site/a.php"), "new\r\n");
    EXPECT_EQ(ReadBytes(dir / "other/c.txt"), "new\r\n");
    EXPECT_EQ(ReadBytes(dir / "site/b.html"), "new\n");

    const TOutcome filtered = Cli({"-f", ".html", "-p", "new", "newer", "site/a.php", "site"});
    EXPECT_EQ(filtered.Out, "site/b.html\n");
    EXPECT_EQ(ReadBytes(dir / "site/b.html"), "newer\r\n");
    EXPECT_EQ(ReadBytes(dir / "site/a.php"), "new\r\n") << "the filter given applies to it";
}

// A list and a pair list may come through a pipe, as the shell's <(...) gives them.
TEST(MatchingModes, ListsMayComeThroughAPipe) {
    const TCliHome home;
    const TTempDir& dir = home.Dir();
    dir.Write("site/a.txt", "one\n");
    ASSERT_EQ(::mkfifo((dir / "pairs").c_str(), 0600), 0);
    std::thread writer([&dir] { std::ofstream(dir / "pairs", std::ios::binary) << "one\ttwo\n"; });
    const TOutcome run = Cli({"--pairs-from", "pairs", "site/a.txt"});
    writer.join();
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(ReadBytes(dir / "site/a.txt"), "two\r\n");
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
         "zeroraz-cli: cannot read the pair file missing.txt: No such file or directory"},
        {{"--pair-files", "pairs.tsv", "binary.txt", "site"},
         "zeroraz-cli: the pair file binary.txt is not text: it holds a NUL byte"},
        {{"--pair-files", "site", "binary.txt", "site"},
         "zeroraz-cli: cannot read the pair file site: Is a directory"},
        {{"--pairs-from", "pairs.tsv", "site"},
         "zeroraz-cli: pairs.tsv, line 2: no tab between the search text and its replacement"},
        {{"--pairs-from", "tabs.tsv", "site"},
         "zeroraz-cli: tabs.tsv, line 1: more than one tab; write a tab inside a text as \\t"},
        {{"--files-from", "pairs.tsv", "-p", "a", "b"},
         "zeroraz-cli: no such file: 'one'$'\\t''two' (listed in pairs.tsv)"},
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
    EXPECT_FALSE(fs::exists(dir / "state/zeroraz")) << "no batch was begun";
}

// An expression that backtracks without end on a long line gives up on that page: the page
// is named, left as it was, the others written.
TEST(MatchingModes, AnExpressionThatGivesUpNamesThePageAndTheBatchGoesOn) {
    const TCliHome home;
    const TTempDir& dir = home.Dir();
    dir.Write("site/long.html", std::string(5000, 'a') + "\n");
    dir.Write("site/short.html", "aab\n");
    const TOutcome run = Cli({"-E", "-p", "(a|aa)+(b|c)", "x", "site"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Err.find("passed over (Pair 1: the regular expression gave up on this text: "),
              std::string::npos)
        << run.Err;
    EXPECT_NE(run.Err.find("): site/long.html\n"), std::string::npos) << run.Err;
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
    EXPECT_EQ(diff.Status, 0) << diff.Err;
    EXPECT_NE(diff.Err.find("would be passed over (read as GB2312, which cannot hold every "
                            "character of \xE2\x82\xAC): site/g.html"),
              std::string::npos)
        << diff.Err;

    // The patch holds each page's own bytes (patch -p1 writes them); coloured for reading, it
    // shows each page in the terminal's code page.
    const TOutcome patch = Cli({"--diff", "--code-page", "auto", "-p", kOldUtf8, kNewUtf8, "site"});
    EXPECT_NE(patch.Out.find("\n+" + kNewGb + " 10 EUR\r\n"), std::string::npos) << patch.Out;
    const TOutcome shown = Cli(
        {"--diff", "--color", "always", "--code-page", "auto", "-p", kOldUtf8, kNewUtf8, "site"});
    EXPECT_NE(shown.Out.find("+" + kNewUtf8 + " 10 EUR"), std::string::npos) << shown.Out;
    EXPECT_EQ(ReadBytes(dir / "site/g.html"), kOldGb + " 10 EUR\r\n");
}
