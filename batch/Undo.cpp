#include "batch/Undo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "batch/BatchStep.h"
#include "batch/Journal.h"
#include "batch/WriteBackTrace.h"
#include "platform/Checksum.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/PathText.h"
#include "platform/SafeWrite.h"
#include "platform/TempFileReplace.h"
#include "platform/WholeFile.h"
#include "text/StringList.h"

namespace {

TUndoReport Report(const TJournalEntry& entry, TUndoOutcome outcome, std::string message = {}) {
    return {entry.Path, outcome, std::move(message)};
}

// A write cut short while it went through a temporary file may have left that file behind,
// under a name no batch processes; it goes with the undo.
void RemoveLeftTemporaries(const std::string& path) {
    const TPathParts parts = SplitPath(path);
    const std::string directory = parts.Directory.empty() ? "." : std::string(parts.Directory);
    const std::string stem = std::string(kTempFilePrefix) + std::string(parts.Name) + ".";
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        // The temporary files of this very name: nothing but their random end follows.
        if (name.starts_with(stem) && IsTemporaryFileName(name) &&
            name.find('.', stem.size()) == std::string_view::npos) {
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

// What the batch wrote over former, worked out again from its rules: nothing where they do
// not give what the journal says was written (a batch of another version of the rules).
std::optional<std::string> WrittenContent(const std::string& former, const TBatchIndex& index,
                                          const TJournalEntry& entry) {
    const std::shared_ptr<const TCodePage> codePage = TCodePage::Named(index.CodePage);
    if (!codePage) {
        return std::nullopt;
    }
    TStringList lines;
    lines.LoadBytes(former);
    if (!ReplaceInLines(lines, RulesOfFieldTexts(index.Rules).Pairs, *codePage)) {
        return std::nullopt;
    }
    std::string written = lines.Text();
    if (written.size() != entry.NewSize || Checksum(written) != entry.NewCrc) {
        return std::nullopt;
    }
    return written;
}

// Why a write was refused or failed: the system's word for its error where there is one.
std::string WhyNot(const Exception& failure, int error) {
    return error != 0 ? std::strerror(error) : failure.Message();
}

TUndoReport UndoFile(const std::string& directory, const TBatchIndex& index,
                     const TJournalEntry& entry) {
    TFileContent now;
    try {
        now = ReadWholeFile(entry.Path);
    } catch (const EFOpenError& failure) {
        return failure.Reason() == std::strerror(ENOENT)
                   ? Report(entry, TUndoOutcome::Gone)
                   : Report(entry, TUndoOutcome::Failed, failure.Reason());
    }
    if (now.Problem == TReadProblem::LinkNotFollowed) {
        return Report(entry, TUndoOutcome::Failed, "a link that is not followed");
    }
    if (now.Problem != TReadProblem::None) {
        return Report(entry, TUndoOutcome::ChangedSince);
    }
    const std::string former = FormerContent(directory, index.Id, entry);
    if (now.Bytes == former) {
        return Report(entry, TUndoOutcome::AlreadyBack); // put back by an undo before
    }
    if (entry.State == TJournalEntry::TState::Written) {
        if (!now.Stamp.SameFile(entry.After)) {
            return Report(entry, TUndoOutcome::Replaced);
        }
        if (now.Bytes.size() != entry.NewSize || Checksum(now.Bytes) != entry.NewCrc) {
            return Report(entry, TUndoOutcome::ChangedSince);
        }
    } else {
        // Begun and never known to have finished (the batch was cut short, or its note of
        // the end was lost with it): put back whatever state the write left the file in, but
        // not a change someone made since.
        const std::optional<std::string> written = WrittenContent(former, index, entry);
        if (written && !MayBeLeftByWriteBack(now.Bytes, former, *written)) {
            return Report(entry, TUndoOutcome::ChangedSince);
        }
    }
    try {
        WriteFileSafely(entry.Path, former, &now);
    } catch (const EFileChanged&) {
        return Report(entry, TUndoOutcome::ChangedSince);
    } catch (const EFCreateError& failure) {
        return Report(entry, TUndoOutcome::Failed, WhyNot(failure, failure.Error()));
    } catch (const EWriteError& failure) {
        return Report(entry, TUndoOutcome::Failed, WhyNot(failure, failure.Error()));
    } catch (const Exception& failure) {
        return Report(entry, TUndoOutcome::Failed, failure.Message());
    }
    if (entry.State == TJournalEntry::TState::Begun) {
        RemoveLeftTemporaries(entry.Path);
    }
    return Report(entry, TUndoOutcome::Restored);
}

} // namespace

std::vector<TUndoReport> UndoBatch(const std::string& directory, const TBatchIndex& index,
                                   const std::function<bool()>& stopBefore) {
    std::vector<TJournalEntry> entries = ReadJournal(directory, index.Id);
    std::reverse(entries.begin(), entries.end());
    std::vector<TUndoReport> reports;
    bool whole = true;
    for (const TJournalEntry& entry : entries) {
        if (entry.State == TJournalEntry::TState::NotWritten) {
            continue;
        }
        if (stopBefore && stopBefore()) {
            whole = false;
            break;
        }
        reports.push_back(UndoFile(directory, index, entry));
        whole = whole && reports.back().Outcome != TUndoOutcome::Failed;
    }
    // A batch is taken back once every file of it was dealt with; until then another undo
    // tries again what failed (or was not reached).
    if (whole) {
        TBatchIndex undone = index;
        undone.State = TBatchIndex::TState::Undone;
        WriteBatchIndex(directory, undone);
    }
    return reports;
}
