// zeroraz-cli's matching modes run in process (plainly and sanitised), as webmasters bring them:
// each task's tree compared byte for byte with what sed or perl make of the same tree, then
// taken back with --undo byte for byte. The peers run in a Linux shell; a list may come
// through a pipe (a FIFO). The Windows build is compared with this one on the same tasks
// (tests/win32/same_as_linux.sh).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/cli/CliInProcess.h"

namespace {

int Shell(const std::string& directory, const std::string& command) {
    const std::string line = "cd '" + directory + "' && " + command;
    return std::system(line.c_str());
}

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

TEST(MatchingModesLinux, EachTaskLeavesWhatItsPeerLeavesAndIsTakenBackWhole) {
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

// A list and a pair list may come through a pipe, as the shell's <(...) gives them.
TEST(MatchingModesLinux, ListsMayComeThroughAPipe) {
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
