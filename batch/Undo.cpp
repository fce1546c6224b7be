#include "batch/Undo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "batch/Journal.h"
#include "platform/Checksum.h"
#include "platform/Exceptions.h"
#include "platform/SafeWrite.h"
#include "platform/TempFileReplace.h"
#include "platform/WholeFile.h"

namespace {

TUndoReport Report(const TJournalEntry& entry, TUndoOutcome outcome, std::string message = {}) {
    return {entry.Path, outcome, std::move(message)};
}

// A write cut short while it went through a temporary file may have left that file behind,
// under a name no batch processes; it goes with the undo.
void RemoveLeftTemporaries(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string stem = std::string(kTempFilePrefix) +
                             (slash == std::string::npos ? path : path.substr(slash + 1)) + ".";
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.starts_with(stem) && IsTemporaryFileName(name) && name.size() == stem.size() + 6) {
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

TUndoReport UndoFile(const std::string& directory, const std::string& id,
                     const TJournalEntry& entry) {
    TFileContent now;
    try {
        now = ReadWholeFile(entry.Path);
    } catch (const EFOpenError& failure) {
        return failure.Reason() == std::strerror(ENOENT)
                   ? Report(entry, TUndoOutcome::Gone)
                   : Report(entry, TUndoOutcome::Failed,
                            failure.Message() + ": " + failure.Reason());
    }
    if (now.Problem == TReadProblem::LinkNotFollowed) {
        return Report(entry, TUndoOutcome::Failed, "a link that is not followed");
    }
    if (entry.State == TJournalEntry::TState::Written) {
        if (!now.Stamp.SameFile(entry.After)) {
            return Report(entry, TUndoOutcome::Replaced);
        }
        if (now.Problem != TReadProblem::None || now.Bytes.size() != entry.NewSize ||
            Checksum(now.Bytes) != entry.NewCrc) {
            return Report(entry, TUndoOutcome::ChangedSince);
        }
    }
    // Begun and never finished: whatever the file became, its former content goes back.
    try {
        WriteFileSafely(entry.Path, FormerContent(directory, id, entry), &now);
    } catch (const EFileChanged&) {
        return Report(entry, TUndoOutcome::ChangedSince);
    } catch (const Exception& failure) {
        return Report(entry, TUndoOutcome::Failed, failure.Message());
    }
    if (entry.State == TJournalEntry::TState::Begun) {
        RemoveLeftTemporaries(entry.Path);
    }
    return Report(entry, TUndoOutcome::Restored);
}

} // namespace

std::vector<TUndoReport> UndoBatch(const std::string& directory, const std::string& id) {
    std::vector<TJournalEntry> entries = ReadJournal(directory, id);
    std::reverse(entries.begin(), entries.end());
    std::vector<TUndoReport> reports;
    for (const TJournalEntry& entry : entries) {
        if (entry.State != TJournalEntry::TState::NotWritten) {
            reports.push_back(UndoFile(directory, id, entry));
        }
    }
    for (TBatchIndex& index : ListBatches(directory)) {
        if (index.Id == id) {
            index.State = TBatchIndex::TState::Undone;
            WriteBatchIndex(directory, index);
        }
    }
    return reports;
}
