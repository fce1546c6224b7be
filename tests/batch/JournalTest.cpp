// The journal a batch keeps: what it records, what survives a cut, what is dropped, and that
// no file is written without its record.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "batch/BatchStep.h"
#include "batch/Journal.h"
#include "platform/FileDescriptor.h"
#include "tests/common/CodePages.h"
#include "tests/common/TempDir.h"
#include "text/StringList.h"

namespace fs = std::filesystem;

namespace {

TBatchRules Rules() {
    TBatchRules rules;
    rules.Pairs[0] = {"old", "new"};
    rules.Filters[0] = ".html";
    return rules;
}

// One batch over dir/site with the journal in dir/state; answers the batch's id.
std::string RunBatch(const TTempDir& dir, TJournalLimits limits = {}) {
    TBatchJournal journal(dir / "state", NewBatchIndex(dir / "site", "UTF-8", {}), limits);
    TBatchStep step(Utf8());
    step.BeginBatch(&journal);
    for (const auto& entry : fs::directory_iterator(dir / "site")) {
        TStringList lines;
        step.Handle(lines, {entry.path().string()}, Rules());
    }
    step.EndBatch();
    journal.Close();
    return journal.Index().Id;
}

} // namespace

TEST(Journal, RecordsEveryFileWrittenWithItsFormerContent) {
    TTempDir dir;
    dir.Write("site/a.html", "old a\n");
    dir.Write("site/b.html", "nothing\n");
    const std::string id = RunBatch(dir);
    const auto entries = ReadJournal(dir / "state", id);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Path, dir / "site/a.html");
    EXPECT_EQ(entries[0].State, TJournalEntry::TState::Written);
    EXPECT_EQ(FormerContent(dir / "state", id, entries[0]), "old a\n");
    const auto batches = ListBatches(dir / "state");
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].Files, 1);
    EXPECT_EQ(batches[0].State, TBatchIndex::TState::Complete);
    EXPECT_EQ(batches[0].Directory, dir / "site");
}

// A journal cut anywhere (a power loss) or damaged ends at its last whole record.
TEST(Journal, ACutOrDamagedJournalEndsAtItsLastWholeRecord) {
    TTempDir dir;
    dir.Write("site/a.html", "old a\n");
    dir.Write("site/b.html", "old b\n");
    const std::string id = RunBatch(dir);
    const std::string path = dir / ("state/" + id + ".journal");
    const std::string whole = ReadBytes(path);
    ASSERT_EQ(ReadJournal(dir / "state", id).size(), 2u);
    std::size_t seen = 2;
    for (std::size_t cut = whole.size(); cut-- > 0;) {
        fs::resize_file(path, cut);
        const std::size_t now = ReadJournal(dir / "state", id).size();
        ASSERT_LE(now, seen) << "cut at " << cut;
        seen = now;
    }
    EXPECT_EQ(seen, 0u);
    std::string damaged = whole;
    // Inside the second file's record before its write (the last 69 bytes say it ended).
    damaged[damaged.size() - 69 - 8] ^= 0x40;
    dir.Write("state/" + id + ".journal", damaged);
    EXPECT_EQ(ReadJournal(dir / "state", id).size(), 1u);
}

TEST(Journal, TheOldestBatchesGoBeyondTheLimits) {
    TTempDir dir;
    std::vector<std::string> ids;
    for (int i = 0; i < 4; ++i) {
        dir.Write("site/a.html", "old " + std::string(1000, 'x') + "\n");
        ids.push_back(RunBatch(dir, {3, 1 << 20}));
    }
    auto kept = [&] {
        std::vector<std::string> names;
        for (const TBatchIndex& batch : ListBatches(dir / "state")) {
            names.push_back(batch.Id);
        }
        return names;
    };
    EXPECT_EQ(kept(), (std::vector<std::string>{ids[3], ids[2], ids[1]}));
    // Too little room for more than the batch being run: it alone is kept.
    dir.Write("site/a.html", "old " + std::string(1000, 'x') + "\n");
    const std::string last = RunBatch(dir, {30, 100});
    EXPECT_EQ(kept(), std::vector<std::string>{last});
}

// A journal that cannot be written means the file is not written either.
TEST(Journal, NoFileIsWrittenWithoutItsRecord) {
    TTempDir dir;
    dir.Write("site/a.html", "old a\n");
    dir.Write("state", "a file where the journals' directory should be");
    TBatchJournal journal(dir / "state/zeroraz", NewBatchIndex(dir / "site", "UTF-8", {}), {});
    TBatchStep step(Utf8());
    step.BeginBatch(&journal);
    TStringList lines;
    const TFileReport report = step.Handle(lines, {dir / "site/a.html"}, Rules());
    EXPECT_EQ(report.Outcome, TFileOutcome::PassedOver);
    EXPECT_EQ(report.Reason, TPassOverReason::NotJournalled);
    EXPECT_FALSE(report.Message.empty());
    EXPECT_EQ(ReadBytes(dir / "site/a.html"), "old a\n");
}
