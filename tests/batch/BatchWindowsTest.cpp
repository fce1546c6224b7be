// A batch's file on Windows: a page another program writes ends the batch, one it keeps from
// writers is passed over whole; filters typed in the ANSI code page find paths, which are UTF-8;
// the journal records a page's identity by volume serial and file index, and the undo puts
// back only the very file the batch wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <windows.h>

#include "batch/BatchStep.h"
#include "batch/JournalReader.h"
#include "batch/JournalStore.h"
#include "batch/JournalWriter.h"
#include "batch/Undo.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/FileAccess.h"
#include "tests/common/CodePages.h"
#include "tests/common/ExpectFailure.h"
#include "tests/common/TempDir.h"
#include "text/StringList.h"

namespace {

TBatchRules Rules(const std::string& search, const std::string& replacement,
                  const std::string& filter = ".html") {
    TBatchRules rules;
    rules.Pairs[0] = {search, replacement};
    rules.Filters[0] = filter;
    return rules;
}

// A handle another program might hold on path.
class THeld {
public:
    THeld(const std::string& path, DWORD access, DWORD share)
        : FHandle(::CreateFileW(FsPath(path).wstring().c_str(), access, share, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~THeld() {
        if (Valid()) {
            ::CloseHandle(FHandle);
        }
    }
    THeld(const THeld&) = delete;
    THeld& operator=(const THeld&) = delete;
    bool Valid() const { return FHandle != INVALID_HANDLE_VALUE; }

private:
    HANDLE FHandle;
};

} // namespace

// "Cannot open file %s", and the batch ends there.
TEST(BatchWindows, APageAnotherProgramWritesEndsTheBatch) {
    TTempDir dir;
    const std::string page = dir.Write("site/a.html", "old\n");
    const THeld writer(page, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(writer.Valid());
    TStringList lines;
    EXPECT_EQ(FailureMessage<EFOpenError>(
                  [&] { TBatchStep(Utf8()).Handle(lines, {page}, Rules("old", "new")); }),
              "Cannot open file " + page);
}

TEST(BatchWindows, APageAnotherProgramKeepsFromWritersIsPassedOverWhole) {
    TTempDir dir;
    const std::string page = dir.Write("site/a.html", "old\n");
    {
        const THeld reader(page, GENERIC_READ, FILE_SHARE_READ);
        ASSERT_TRUE(reader.Valid());
        TStringList lines;
        const TFileReport report = TBatchStep(Utf8()).Handle(lines, {page}, Rules("old", "new"));
        EXPECT_EQ(report.Outcome, TFileOutcome::PassedOver);
        EXPECT_EQ(report.Reason, TPassOverReason::Failed);
        EXPECT_EQ(report.Message, "Cannot create file " + page);
    }
    EXPECT_EQ(ReadBytes(page), "old\n");
}

// Hidden pages are written like any other, and stay hidden; the read-only attribute keeps a page
// from being written at all.
TEST(BatchWindows, AttributesAreKeptAndReadOnlyIsReadOnly) {
    TTempDir dir;
    const std::string hidden = dir.Write("site/hidden.html", "old\n");
    const std::string readOnly = dir.Write("site/read-only.html", "old\n");
    ASSERT_TRUE(::SetFileAttributesW(FsPath(hidden).wstring().c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(::SetFileAttributesW(FsPath(readOnly).wstring().c_str(), FILE_ATTRIBUTE_READONLY));
    TStringList lines;
    EXPECT_EQ(TBatchStep(Utf8()).Handle(lines, {hidden}, Rules("old", "new")).Outcome,
              TFileOutcome::Written);
    const TFileReport report = TBatchStep(Utf8()).Handle(lines, {readOnly}, Rules("old", "new"));
    EXPECT_EQ(report.Outcome, TFileOutcome::PassedOver);
    EXPECT_EQ(report.Reason, TPassOverReason::ReadOnly);
    lines.ClearLines();
    EXPECT_EQ(ReadBytes(hidden), "new\r\n");
    EXPECT_NE(::GetFileAttributesW(FsPath(hidden).wstring().c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(ReadBytes(readOnly), "old\n");
    ::SetFileAttributesW(FsPath(readOnly).wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Filters are text of the batch's code page; paths are UTF-8.
TEST(BatchWindows, FiltersTypedInTheAnsiCodePageFindPathsInUtf8) {
    const TCodePage cp936("CP936");
    TFileFilters filters;
    filters[0] = "\xD6\xD0\xCE\xC4"; // 中文 in code page 936
    EXPECT_TRUE(TBatchStep(cp936).TakesPart("C:\\w\\中文.htm", filters));
    EXPECT_FALSE(TBatchStep(cp936).TakesPart("C:\\w\\英文.htm", filters));
    EXPECT_FALSE(TBatchStep::Matches("C:\\w\\中文.htm", filters));
    TFileFilters utf8;
    utf8[0] = "中文";
    EXPECT_TRUE(TBatchStep(Utf8()).TakesPart("C:\\w\\中文.htm", utf8));
    // Temporary files are never processed.
    utf8[0] = ".htm";
    EXPECT_FALSE(TBatchStep(Utf8()).TakesPart("C:\\w\\.zeroraz-a.htm.Ab3dE9", utf8));
}

// The journal knows each page by its volume serial and file index: the undo puts back the page
// the batch wrote, and leaves alone a page that another file has since taken the place of.
TEST(BatchWindows, TheUndoPutsBackOnlyTheVeryPageTheBatchWrote) {
    TTempDir dir;
    const std::string a = dir.Write("site/中文 a.html", "old a\r\n");
    const std::string b = dir.Write("site/b.html", "old b\r\n");
    const TJournalStore store(dir / "state", true);
    TBatchIndex index;
    {
        TBatchJournal journal(
            store, NewBatchIndex(dir / "site", "UTF-8", RuleFieldTexts(Rules("old", "new"))), {});
        TBatchStep step(Utf8());
        step.BeginBatch(&journal);
        for (const std::string& page : {a, b}) {
            TStringList lines;
            EXPECT_EQ(step.Handle(lines, {page}, Rules("old", "new")).Outcome,
                      TFileOutcome::Written);
        }
        step.EndBatch();
        journal.Close();
        index = journal.Index();
    }
    EXPECT_EQ(ReadBytes(a), "new a\r\n");
    const TJournalReading reading = ReadJournal(store, index, true);
    ASSERT_EQ(reading.Entries.size(), 2u);
    TFileInfo written;
    ASSERT_TRUE(InfoOfPath(a, written));
    const TJournalEntry& first =
        reading.Entries[0].Path == a ? reading.Entries[0] : reading.Entries[1];
    EXPECT_EQ(first.Before.Device, written.Stamp.Device);
    EXPECT_EQ(first.Before.Inode, written.Stamp.Inode);
    EXPECT_TRUE(first.After.SameFile(first.Before)) << "written in place";

    // b is now another file under the same name, with the very content the batch wrote (the
    // one written is kept aside, so that its file index cannot be taken again).
    std::filesystem::rename(FsPath(b), FsPath(dir / "b.html.kept"));
    dir.Write("site/b.html", "new b\r\n");
    const TUndoResult undone = UndoBatch(store, index);
    ASSERT_EQ(undone.Files.size(), 2u);
    for (const TUndoReport& report : undone.Files) {
        EXPECT_EQ(report.Outcome,
                  report.Path == a ? TUndoOutcome::Restored : TUndoOutcome::Replaced)
            << report.Path;
    }
    EXPECT_EQ(ReadBytes(a), "old a\r\n");
    EXPECT_EQ(ReadBytes(b), "new b\r\n");
    EXPECT_EQ(store.List().front().Index.State, TBatchIndex::TState::Undone);
}
