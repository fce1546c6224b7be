// The journal a batch keeps: what it records, what survives a cut or damage, what is dropped
// and what never is, and that no file is written without its record.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "batch/BatchStep.h"
#include "batch/JournalReader.h"
#include "batch/JournalStore.h"
#include "batch/JournalWriter.h"
#include "platform/FileHandle.h"
#include "platform/WriteFaults.h"
#include "tests/batch/JournalBatch.h"
#include "tests/common/CodePages.h"
#include "tests/common/TempDir.h"
#include "text/StringList.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Kept(const TTempDir& dir) {
    std::vector<std::string> names;
    for (const TListedBatch& batch : TJournalStore(dir / "state", false).List()) {
        names.push_back(batch.Index.Id);
    }
    return names;
}

} // namespace

TEST(Journal, RecordsEveryFileWrittenWithItsFormerContent) {
    TTempDir dir;
    dir.Write("site/a.html", "old a\n");
    dir.Write("site/b.html", "nothing\n");
    const TBatchIndex index = RunBatch(dir);
    const TJournalStore store(dir / "state", false);
    const TJournalReading reading = ReadJournal(store, index, true);
    ASSERT_EQ(reading.Entries.size(), 1u);
    const TJournalEntry& entry = reading.Entries[0];
    EXPECT_EQ(entry.Path, dir / "site/a.html");
    EXPECT_EQ(entry.Path.substr(0, entry.RootLength), dir / "site");
    EXPECT_EQ(entry.State, TJournalEntry::TState::Written);
    EXPECT_TRUE(entry.After.SameFile(entry.Before)) << "written in place";
    EXPECT_EQ(FormerContent(store, index.Id, entry), "old a\n");
    EXPECT_TRUE(reading.Missing.empty());
    const std::vector<TListedBatch> batches = store.List();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].Index.Files, 1);
    EXPECT_EQ(batches[0].Index.Records, 1);
    EXPECT_EQ(batches[0].Index.State, TBatchIndex::TState::Complete);
    EXPECT_EQ(batches[0].Index.Directory, dir / "site");
}

// A journal cut anywhere (a power loss) keeps every whole record before the cut; a damaged
// byte costs only the record it lies in, and a damaged content leaves its file known.
TEST(Journal, ACutOrDamagedJournalKeepsEveryRecordThatChecksOut) {
    TTempDir dir;
    dir.Write("site/a.html", "old a " + std::string(3000, 'a') + "\n");
    dir.Write("site/b.html", "old b " + std::string(3000, 'b') + "\n");
    dir.Write("site/c.html", "old c " + std::string(3000, 'c') + "\n");
    TBatchIndex index = RunBatch(dir);
    const TJournalStore store(dir / "state", false);
    const std::string path = dir / ("state/" + index.Id + ".journal");
    const std::string whole = ReadBytes(path);
    ASSERT_EQ(ReadJournal(store, index, true).Entries.size(), 3u);

    TBatchIndex interrupted = index; // cut short: no count of its records
    interrupted.Records = -1;
    std::size_t seen = 3;
    for (std::size_t cut = whole.size(); cut-- > 0;) {
        fs::resize_file(path, cut);
        const TJournalReading reading = ReadJournal(store, interrupted, true);
        ASSERT_LE(reading.Entries.size(), seen) << "cut at " << cut;
        ASSERT_TRUE(reading.Missing.empty()) << "cut at " << cut;
        seen = reading.Entries.size();
        // The batch's own index knows how many there were: a cut is never taken for the end.
        ASSERT_EQ(ReadJournal(store, index, false).Missing.size(), 3 - seen) << "cut at " << cut;
    }
    EXPECT_EQ(seen, 0u);

    // One byte flipped in the middle of each record in turn.
    const std::size_t second = whole.find("old b");
    const std::size_t firstFields = whole.find(dir / "site");
    struct Case {
        const char* what;
        std::size_t at;
        std::size_t entries;
        bool contentDamaged;
        std::size_t missing;
    } cases[] = {
        {"the second file's former content", second + 100, 3, true, 0},
        {"the first record's path", firstFields + 3, 2, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string damaged = whole;
        damaged[c.at] ^= 0x40;
        dir.Write("state/" + index.Id + ".journal", damaged);
        const TJournalReading reading = ReadJournal(store, index, true);
        EXPECT_EQ(reading.Entries.size(), c.entries);
        EXPECT_EQ(reading.Missing.size(), c.missing);
        std::size_t flagged = 0;
        for (const TJournalEntry& entry : reading.Entries) {
            flagged += entry.ContentDamaged;
        }
        EXPECT_EQ(flagged, c.contentDamaged ? 1u : 0u);
        EXPECT_GT(reading.DamagedBytes + flagged, 0u);
    }
}

TEST(Journal, TheOldestBatchesGoBeyondTheLimits) {
    TTempDir dir;
    std::vector<std::string> ids;
    for (int i = 0; i < 4; ++i) {
        dir.Write("site/a.html", "old " + std::string(1000, 'x') + "\n");
        ids.push_back(RunBatch(dir, {3, 1 << 20}).Id);
    }
    EXPECT_EQ(Kept(dir), (std::vector<std::string>{ids[3], ids[2], ids[1]}));
    // Too little room for more than the batch being run: it alone is kept.
    dir.Write("site/a.html", "old " + std::string(1000, 'x') + "\n");
    const std::string last = RunBatch(dir, {30, 100}).Id;
    EXPECT_EQ(Kept(dir), std::vector<std::string>{last});
    // Its index and journal go together: no journal is left without an index.
    std::size_t journals = 0;
    for (const auto& entry : fs::directory_iterator(dir / "state")) {
        journals += entry.path().extension() == ".journal";
    }
    EXPECT_EQ(journals, 1u);
}

// A batch that runs holds its journal: another batch beyond the limits drops every other one,
// never it; an index whose journal is gone is named, never taken for a batch to undo.
TEST(Journal, ARunningBatchIsNeverDropped) {
    TTempDir dir;
    dir.Write("site/a.html", "old " + std::string(1000, 'x') + "\n");
    const TJournalStore store(dir / "state", true);
    TBatchJournal running(store, NewBatchIndex(dir / "site", "UTF-8", RuleFieldTexts(Rules())), {});
    TStringList lines;
    TBatchStep step(Utf8());
    step.BeginBatch(&running);
    ASSERT_EQ(step.Handle(lines, {dir / "site/a.html"}, Rules()).Outcome, TFileOutcome::Written);
    step.EndBatch();
    lines.ClearLines(); // on Windows the list holds the file it loaded: nobody may write it
    const std::string id = running.Index().Id;

    dir.Write("site/a.html", "old again\n");
    RunBatch(dir, {1, 1}); // keeps nothing but itself, by its limits
    const std::vector<std::string> kept = Kept(dir);
    EXPECT_NE(std::find(kept.begin(), kept.end(), id), kept.end()) << "the running batch went";
    EXPECT_TRUE(fs::exists(dir / ("state/" + id + ".journal")));
    running.Close();
}

// A journal that cannot be written means the file is not written either.
TEST(Journal, NoFileIsWrittenWithoutItsRecord) {
    TTempDir dir;
    dir.Write("site/a.html", "old a\n");
    const TJournalStore store(dir / "state", true);
    const TBatchIndex index = NewBatchIndex(dir / "site", "UTF-8", TRecordedRules{});
    // Something stands where the journal would be made.
    fs::create_directories(dir / ("state/" + index.Id + ".journal"));
    TBatchJournal journal(store, index, {});
    TBatchStep step(Utf8());
    step.BeginBatch(&journal);
    TStringList lines;
    const TFileReport report = step.Handle(lines, {dir / "site/a.html"}, Rules());
    EXPECT_EQ(report.Outcome, TFileOutcome::PassedOver);
    EXPECT_EQ(report.Reason, TPassOverReason::NotJournalled);
    EXPECT_FALSE(report.Message.empty());
    EXPECT_EQ(ReadBytes(dir / "site/a.html"), "old a\n");
}

// Rules changed in the middle of a batch (the window reads its fields for every file) are
// recorded where they change, so that every file's new content can be worked out again.
TEST(Journal, RulesChangedDuringTheBatchAreRecordedWhereTheyChange) {
    TTempDir dir;
    dir.Write("site/a.html", "old a\n");
    dir.Write("site/b.html", "older b\n");
    const TJournalStore store(dir / "state", true);
    TBatchJournal journal(store, NewBatchIndex(dir / "site", "UTF-8", RuleFieldTexts(Rules())), {});
    TBatchStep step(Utf8());
    step.BeginBatch(&journal);
    const TBatchRules first = Rules("old");
    const TBatchRules second = Rules("older");
    TStringList lines;
    lines.LoadLines(dir / "site/a.html");
    EXPECT_EQ(step.Rewrite(lines, dir / "site/a.html", first.Pairs, &first).Outcome,
              TFileOutcome::Written);
    lines.LoadLines(dir / "site/b.html");
    EXPECT_EQ(step.Rewrite(lines, dir / "site/b.html", second.Pairs, &second).Outcome,
              TFileOutcome::Written);
    step.EndBatch();
    journal.Close();
    const TJournalReading reading = ReadJournal(store, journal.Index(), true);
    ASSERT_EQ(reading.Entries.size(), 2u);
    EXPECT_EQ(reading.Entries[0].RuleSet, 0u) << "the batch's own rules";
    ASSERT_NE(reading.Entries[1].RuleSet, 0u);
    EXPECT_EQ(reading.RuleSets.at(reading.Entries[1].RuleSet).Fields[0], "older");
}

// A file written by putting a new file in its place: the new file's identity is recorded
// before it stands there, so that an undo knows it for the batch's.
