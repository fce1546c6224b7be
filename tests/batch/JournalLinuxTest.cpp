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

TEST(JournalLinux, TheFilePutInPlaceIsRecordedBeforeItStandsThere) {
    TTempDir dir;
    std::string page;
    for (int i = 0; i < 1024; ++i) {
        page += "old\n"; // a block whose new content (CR LF) needs a further one
    }
    dir.Write("site/a.html", page);
    // No room can be reserved here, as on a filesystem without reservations.
    TWriteFaults faults;
    faults.Fail = [](TWriteStep step) { return step == TWriteStep::Reserve ? EOPNOTSUPP : 0; };
    const TScopedWriteFaults scoped(faults);
    const TBatchIndex index = RunBatch(dir);
    const TJournalReading reading = ReadJournal(TJournalStore(dir / "state", false), index, true);
    ASSERT_EQ(reading.Entries.size(), 1u);
    const TJournalEntry& entry = reading.Entries[0];
    ASSERT_TRUE(entry.Exchanged.has_value());
    EXPECT_TRUE(entry.Exchanged->SameFile(entry.After));
    EXPECT_FALSE(entry.After.SameFile(entry.Before));
}
