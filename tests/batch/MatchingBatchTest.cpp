// Batches in the command line's matching modes through the engine: the rules compiled once per
// code page (one, or chosen page by page), each page's report, the journal's rule sets, and the
// undo that works a page's new content out again from them.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "batch/BatchMatching.h"
#include "batch/BatchRun.h"
#include "batch/JournalReader.h"
#include "batch/JournalStore.h"
#include "batch/Undo.h"
#include "batch/WrittenContent.h"
#include "platform/CodePage.h"
#include "scan/DiskScan.h"
#include "tests/common/CodePages.h"
#include "tests/common/TempDir.h"
#include "text/RuleErrors.h"
#include "text/StringList.h"

namespace fs = std::filesystem;

namespace {

// "中文" and "汉字" in UTF-8 and in GB2312 (which GB18030 reads alike).
const std::string kOldUtf8 = "\xE4\xB8\xAD\xE6\x96\x87";
const std::string kNewUtf8 = "\xE6\xB1\x89\xE5\xAD\x97";
const std::string kOldGb = "\xD6\xD0\xCE\xC4";
const std::string kNewGb = "\xBA\xBA\xD7\xD6";

class TRecordingSink : public TBatchSink {
public:
    void FileDone(const std::string& path, const TFileReport& report, const TStringList&) override {
        Reports[PathText(FsPath(path).filename())] = report;
    }
    std::map<std::string, TFileReport> Reports;
};

TMatchOptions Keeping() {
    TMatchOptions options;
    options.KeepLineEnds = true;
    return options;
}

TFileFilters Html() {
    TFileFilters filters;
    filters[0] = ".html";
    return filters;
}

// The fallback of a code page chosen page by page: GB18030, or where the system has none
// (Wine 8) GBK, which reads GB2312 pages alike.
const std::string& Fallback() {
    static const std::string name = SystemKnowsCodePage("GB18030") ? "GB18030" : "GBK";
    return name;
}

// The rules of a batch whose code page is chosen page by page, Fallback() the fallback.
TBatchRules ByPage(std::vector<TReplacePair> utf8Pairs, std::vector<TReplacePair> gbPairs,
                   TMatchOptions options = {}) {
    TBatchRules rules;
    rules.Filters = Html();
    rules.Matching = std::make_shared<const TBatchMatching>(
        TMatchRules{std::move(utf8Pairs), options}, TCodePage::Named(Fallback()),
        TMatchRules{std::move(gbPairs), options}, "", rules.Filters);
    return rules;
}

struct TBatchDone {
    TBatchIndex Index;
    std::map<std::string, TFileReport> Reports;
};

// One batch over dir/site, journalled in dir/state, on jobs threads.
TBatchDone RunBatch(const TTempDir& dir, const TBatchRules& rules, unsigned jobs = 1) {
    const TJournalStore store(dir / "state", true);
    TRecordingSink sink;
    TBatchRunOptions options;
    options.Jobs = jobs;
    options.Journal = &store;
    TDiskScan scan;
    {
        TBatchRun run(Utf8(), options, sink);
        run.Run(scan, dir / "site", rules);
    }
    const std::vector<TListedBatch> batches = store.List();
    return {batches.front().Index, sink.Reports};
}

std::map<std::string, std::string> Tree(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(FsPath(root))) {
        if (entry.is_regular_file()) {
            files[PathText(fs::relative(entry.path(), FsPath(root)).generic_u8string())] =
                ReadBytes(PathText(entry.path()));
        }
    }
    return files;
}

} // namespace

// One Chinese text over UTF-8 and GB2312 pages in one batch: each page in its own encoding,
// its own line ends kept; one undo takes all of it back, and every page's new content is
// worked out again from the rule set the journal recorded for it.
TEST(MatchingBatch, ChoosesTheCodePagePageByPageAndIsTakenBackWhole) {
    for (const unsigned jobs : {1u, 3u}) {
        SCOPED_TRACE(jobs);
        TTempDir dir;
        for (int i = 0; i < 6; ++i) {
            const std::string n = std::to_string(i);
            dir.Write("site/u" + n + ".html", "<p>" + kOldUtf8 + "</p>\n<p>" + n + "</p>\n");
            dir.Write("site/g" + n + ".html", "<p>" + kOldGb + "</p>\r\n<p>" + n + "</p>\r\n");
        }
        dir.Write("site/ascii.html", "<p>nothing</p>\n");
        const auto before = Tree(dir / "site");

        // The reports point into the rules: they outlive the batch.
        const TBatchRules rules = ByPage({{kOldUtf8, kNewUtf8}}, {{kOldGb, kNewGb}}, Keeping());
        const TBatchDone done = RunBatch(dir, rules, jobs);
        EXPECT_EQ(done.Index.CodePage, "auto:" + Fallback());
        for (int i = 0; i < 6; ++i) {
            const std::string n = std::to_string(i);
            EXPECT_EQ(ReadBytes(dir / ("site/u" + n + ".html")),
                      "<p>" + kNewUtf8 + "</p>\n<p>" + n + "</p>\n");
            EXPECT_EQ(ReadBytes(dir / ("site/g" + n + ".html")),
                      "<p>" + kNewGb + "</p>\r\n<p>" + n + "</p>\r\n");
            ASSERT_NE(done.Reports.at("g" + n + ".html").Page, nullptr);
            EXPECT_EQ(done.Reports.at("g" + n + ".html").Page->CodePage->Name(), Fallback());
            EXPECT_EQ(done.Reports.at("u" + n + ".html").Page->CodePage->Name(), "UTF-8");
        }

        const TJournalStore store(dir / "state", false);
        const TJournalReading reading = ReadJournal(store, done.Index, true);
        ASSERT_EQ(reading.Entries.size(), 12u);
        // Pages alternate between the two code pages; each rule set is recorded once.
        EXPECT_EQ(reading.RuleSets.size(), 2u);
        for (const TJournalEntry& entry : reading.Entries) {
            const TRecordedRules& rules = reading.RuleSets.at(entry.RuleSet);
            ASSERT_TRUE(rules.Matching);
            EXPECT_TRUE(rules.Matching->Options.KeepLineEnds);
            EXPECT_EQ(WrittenContent(FormerContent(store, done.Index.Id, entry), rules,
                                     done.Index.CodePage, entry.NewSize, entry.NewChecksum),
                      ReadBytes(entry.Path))
                << entry.Path;
        }

        const TUndoResult undone = UndoBatch(store, done.Index);
        EXPECT_TRUE(undone.Complete()) << undone.WhyIncomplete();
        EXPECT_EQ(Tree(dir / "site"), before);
    }
}

// The rules that have no form in the fallback code page: its pages are passed over, said why,
// and the UTF-8 pages are written all the same.
TEST(MatchingBatch, APageWhoseCodePageCannotHoldTheRulesIsPassedOver) {
    TTempDir dir;
    dir.Write("site/u.html", "\xE2\x82\xAC 1\n"); // "€ 1"
    dir.Write("site/g.html", kOldGb + "\n");
    dir.Write("site/binary.html", std::string("\xFF\x00\xFE", 3));
    TBatchRules rules;
    rules.Filters = Html();
    rules.Matching = std::make_shared<const TBatchMatching>(
        TMatchRules{{{"\xE2\x82\xAC", "EUR"}}, {}}, TCodePage::Named("GB2312"), std::nullopt,
        "the code page GB2312 cannot hold every character of the search text of pair 1",
        rules.Filters);
    const TBatchDone done = RunBatch(dir, rules);
    EXPECT_EQ(ReadBytes(dir / "site/u.html"), "EUR 1\r\n");
    EXPECT_EQ(ReadBytes(dir / "site/g.html"), kOldGb + "\n");
    const TFileReport& passed = done.Reports.at("g.html");
    EXPECT_EQ(passed.Outcome, TFileOutcome::PassedOver);
    EXPECT_EQ(passed.Reason, TPassOverReason::RulesNotInCodePage);
    EXPECT_EQ(passed.Message,
              "the code page GB2312 cannot hold every character of the search text of pair 1");
    EXPECT_EQ(done.Reports.at("binary.html").Outcome, TFileOutcome::Unchanged)
        << "a binary file is never written, and not worth a report";
}

// An expression that backtracks without end gives up on the page: the page is named, left as
// it was, and the batch goes on.
TEST(MatchingBatch, AnExpressionThatGivesUpPassesThePageOver) {
    TTempDir dir;
    dir.Write("site/a.html", std::string(3000, 'a') + "\n");
    dir.Write("site/b.html", "aab\n");
    TBatchRules rules;
    rules.Filters = Html();
    TMatchOptions regex;
    regex.Regex = true;
    rules.Matching = std::make_shared<const TBatchMatching>(
        TMatchRules{{{"(a|aa)+(b|c)", "x"}}, regex}, TCodePage::Named("UTF-8"), rules.Filters);
    const TBatchDone done = RunBatch(dir, rules);
    const TFileReport& gaveUp = done.Reports.at("a.html");
    EXPECT_EQ(gaveUp.Reason, TPassOverReason::MatchLimit);
    EXPECT_NE(gaveUp.Message.find("Pair 1"), std::string::npos) << gaveUp.Message;
    EXPECT_EQ(ReadBytes(dir / "site/a.html"), std::string(3000, 'a') + "\n");
    EXPECT_EQ(ReadBytes(dir / "site/b.html"), "x\r\n");
}

TEST(MatchingBatch, ARegularExpressionThatCannotBeUsedIsRefusedBeforeAnyPage) {
    TMatchOptions regex;
    regex.Regex = true;
    EXPECT_THROW(TBatchMatching(TMatchRules{{{"a(b", "x"}}, regex}, TCodePage::Named("UTF-8"), {}),
                 ERuleError);
    EXPECT_THROW(TBatchMatching(TMatchRules{{{"x*", "y"}}, regex}, TCodePage::Named("UTF-8"), {}),
                 ERuleError);
}

// Files given by name: only they, whatever their paths hold where no filter is given; the
// journal takes each one's own directory as where it was reached from.
TEST(MatchingBatch, GivenFilesAreABatchOfTheirOwn) {
    TTempDir dir;
    dir.Write("site/a.txt", "old\n");
    dir.Write("site/sub/b.php", "old\n");
    dir.Write("site/c.html", "old\n");
    const TJournalStore store(dir / "state", true);
    TRecordingSink sink;
    TBatchRunOptions options;
    options.Journal = &store;
    TBatchRules rules;
    rules.Pairs[0] = {"old", "new"};
    rules.Unfiltered = true;
    TDiskScan scan;
    {
        TBatchRun run(Utf8(), options, sink);
        run.RunFiles(scan, {dir / "site/a.txt", dir / "site/sub/b.php"}, rules);
    }
    EXPECT_EQ(ReadBytes(dir / "site/a.txt"), "new\r\n");
    EXPECT_EQ(ReadBytes(dir / "site/sub/b.php"), "new\r\n");
    EXPECT_EQ(ReadBytes(dir / "site/c.html"), "old\n");
    const TBatchIndex index = store.List().front().Index;
    EXPECT_TRUE(index.GivenFiles);
    EXPECT_EQ(index.Directory, PathText(fs::current_path()));
    const TJournalReading reading = ReadJournal(store, index, true);
    ASSERT_EQ(reading.Entries.size(), 2u);
    std::set<std::string> roots;
    for (const TJournalEntry& entry : reading.Entries) {
        roots.insert(entry.Path.substr(0, entry.RootLength));
    }
    EXPECT_EQ(roots, (std::set<std::string>{dir / "site", dir / "site/sub"}));
    EXPECT_TRUE(UndoBatch(store, index).Complete());
    EXPECT_EQ(ReadBytes(dir / "site/a.txt"), "old\n");
    EXPECT_EQ(ReadBytes(dir / "site/sub/b.php"), "old\n");
}

// The journal's rule sets as text and back; an index of the format before the matching modes
// reads as the window's rules.
TEST(MatchingBatch, RuleSetsAreRecordedWhole) {
    TRecordedRules rules;
    rules.Fields[0] = "a\tb";
    rules.Fields[2] = ".html";
    TMatchOptions options;
    options.Regex = true;
    options.IgnoreCase = true;
    options.KeepLineEnds = true;
    rules.Matching = TMatchRules{{{"line\r\nend\\", "x=$1"}, {"", ""}, {"p6", "=\n"}}, options};
    rules.CodePage = "GB18030";
    EXPECT_EQ(ParseRuleLines(FormatRuleLines(rules)), rules);
    rules.Matching->Options = {};
    EXPECT_EQ(ParseRuleLines(FormatRuleLines(rules)), rules) << "no option given";

    const TRecordedRules earlier = ParseRuleLines("rule1=$#$\nrule2=\nrule3=.html\n");
    EXPECT_FALSE(earlier.Matching);
    EXPECT_EQ(earlier.Fields[0], "$#$");
    EXPECT_EQ(earlier.CodePage, "");
    EXPECT_EQ(ParseRuleLines("rule1=x\nmodes=E\npairs=99999999999\n").Matching->Pairs.size(),
              std::size_t{1} << 20)
        << "a damaged count is not believed";
}
