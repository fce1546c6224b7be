/*
 * Takes a batch back by walking its journal entries, the last written first. For each file it
 * reaches the file from the root directory the batch walked, reads it, and writes the former
 * content back only when the file is provably the one the batch wrote and its bytes are what the
 * batch left. UndoBatch locks and reads the journal, then hands each entry to TUndo::File. File
 * uses TRoots to open each root once, IsTheFileWritten to check the file's identity, and Judge to
 * classify its bytes. An UndoBegun record is appended before any byte changes, an Exchanged record
 * before a new file is put in place, and UndoDone after the write, so a rerun sees how far the
 * last undo got. The batch index is rewritten as Undone or PartlyUndone, with WhyIncomplete's
 * words.
 */
#include "batch/Undo.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

#include "batch/JournalAppender.h"
#include "batch/JournalReader.h"
#include "batch/WriteBackTrace.h"
#include "batch/WrittenContent.h"
#include "platform/Checksum.h"
#include "platform/DirectoryEntries.h"
#include "platform/FileAccess.h"
#include "platform/FileLock.h"
#include "platform/FollowLink.h"
#include "platform/PathText.h"
#include "platform/SafeWrite.h"
#include "platform/TempFileReplace.h"
#include "platform/WholeFile.h"

namespace {

TUndoReport Report(const TJournalEntry& entry, TUndoOutcome outcome, std::string message = {}) {
    return {entry.Path, outcome, std::move(message)};
}

// Why a write was refused or failed: the system's word for its error where there is one.
std::string WhyNot(const Exception& failure, const TSystemError& error) {
    return error ? error.Text() : failure.Message();
}

// The directories the batch started from, each opened once, as the batch opened it.
class TRoots {
public:
    // The root of entry, opened, or nothing, with why it cannot be reached.
    const TFileHandle* Open(const TJournalEntry& entry, std::string& why) {
        // A RootLength of 0 means the root is "/"; otherwise the root is the path's prefix, e.g.
        // Path "/srv/www/a.html" with RootLength 8 gives "/srv/www".
        const std::string path =
            entry.RootLength == 0 ? std::string("/") : entry.Path.substr(0, entry.RootLength);
        auto found = FRoots.find(path);
        // A root that fails to open is still stored, with its reason, so every later entry under
        // it gets the same reason without a second attempt.
        if (found == FRoots.end()) {
            TRoot root;
            root.Fd = OpenDirectory(path);
            TFileInfo info;
            if (!root.Fd.Valid() || !InfoOf(root.Fd, info)) {
                root.Why = path + ": " + LastError().Text();
                // A handle that opened but gave no file info is dropped, so the validity test
                // below reports the root as unreachable.
                root.Fd.Reset();
            }
            root.Identity = info.Stamp;
            found = FRoots.emplace(path, std::move(root)).first;
        }
        const TRoot& root = found->second;
        if (!root.Fd.Valid()) {
            why = root.Why;
            return nullptr;
        }
        // Another directory under that name (the tree moved, or a disk not mounted there) is
        // not where the batch wrote.
        if (entry.Root.Inode != 0 && !root.Identity.SameFile(entry.Root)) {
            why = path + ": not the directory the batch walked";
            return nullptr;
        }
        return &root.Fd;
    }

private:
    struct TRoot {
        TFileHandle Fd;
        TFileStamp Identity;
        std::string Why;
    };
    // Keyed by the root's path text, so entries sharing a root share one handle and one identity.
    std::map<std::string, TRoot> FRoots;
};

// A write cut short while it went through a named temporary file may have left that file
// behind, under a name no batch processes; it goes with the undo.
void RemoveLeftTemporaries(const TFileHandle& directory, std::string_view name) {
    // For the name a.html the stem is the prefix, then "a.html.". A temporary of a.html.bak also
    // starts with that stem, but a further dot follows it, so the dot test rejects it.
    const std::string stem = std::string(kTempFilePrefix) + std::string(name) + ".";
    for (const std::string& entry : ListEntryNames(directory)) {
        // The temporary files of this very name: nothing but their random end follows.
        if (entry.starts_with(stem) && IsTemporaryFileName(entry) &&
            entry.find('.', stem.size()) == std::string::npos) {
            RemoveEntry(directory, entry);
        }
    }
}

// Undoes one journal entry per File call. It holds references to the store, index, appender and
// reading, which must outlive it, and keeps the roots it opened across entries.
class TUndo {
public:
    TUndo(const TJournalStore& store, const TBatchIndex& index, TJournalAppender& appender,
          const TJournalReading& reading)
        : FStore(store), FIndex(index), FAppender(appender), FReading(reading) {}

    TUndoReport File(const TJournalEntry& entry);

private:
    enum class TVerdict { PutBack, AlreadyBack, ChangedSince, Unproven };
    TVerdict Judge(const TJournalEntry& entry, const TFileContent& now, const std::string& former);
    // Whether now is the file the batch wrote (or put in place), or one an undo put in place.
    static bool IsTheFileWritten(const TJournalEntry& entry, const TFileStamp& now);
    std::optional<std::string> Written(const TJournalEntry& entry, const std::string& former);

    const TJournalStore& FStore;
    const TBatchIndex& FIndex;
    TJournalAppender& FAppender;
    const TJournalReading& FReading;
    TRoots FRoots;
};

// A begun write may not have swapped files yet, so either the original inode (Before) or the
// exchanged new file counts. An ended write must be the After file. A file an earlier undo
// exchanged in also counts.
bool TUndo::IsTheFileWritten(const TJournalEntry& entry, const TFileStamp& now) {
    const bool asRecorded =
        entry.State == TJournalEntry::TState::Begun
            ? now.SameFile(entry.Before) || (entry.Exchanged && now.SameFile(*entry.Exchanged))
            : now.SameFile(entry.After);
    return asRecorded || (entry.UndoExchanged && now.SameFile(*entry.UndoExchanged));
}

// Nothing when the entry's rule set is not in the reading. Otherwise WrittenContent reruns the
// rules over the former bytes and keeps the result only if its size and checksum match the
// journal.
std::optional<std::string> TUndo::Written(const TJournalEntry& entry, const std::string& former) {
    const auto rules = FReading.RuleSets.find(entry.RuleSet);
    if (rules == FReading.RuleSets.end()) {
        return std::nullopt;
    }
    return WrittenContent(former, rules->second, FIndex.CodePage, entry.NewSize, entry.NewChecksum);
}

TUndo::TVerdict TUndo::Judge(const TJournalEntry& entry, const TFileContent& now,
                             const std::string& former) {
    // Tested first, so a file already holding its former bytes needs no proof of how it got them.
    if (now.Bytes == former) {
        return TVerdict::AlreadyBack;
    }
    // The outer optional empty means not yet worked out; the inner one empty means the written
    // content could not be shown. Rerunning the rules over the former bytes is costly, so it
    // happens at most once.
    std::optional<std::optional<std::string>> written; // worked out once, when needed
    auto writtenContent = [&]() -> const std::optional<std::string>& {
        if (!written) {
            written = Written(entry, former);
        }
        return *written;
    };
    bool unproven = false;
    switch (entry.State) {
    case TJournalEntry::TState::Written:
        // Size and checksum both match, so the content the batch wrote stands intact.
        if (now.Bytes.size() == entry.NewSize && Checksum(now.Bytes) == entry.NewChecksum) {
            return TVerdict::PutBack;
        }
        break;
    case TJournalEntry::TState::Damaged:
        // Left as the failure left it, untouched since.
        if (now.Stamp.SameContent(entry.After)) {
            return TVerdict::PutBack;
        }
        break;
    case TJournalEntry::TState::Begun:
        // The write was begun and never known to end (the batch was cut short, or its note of
        // the end was lost with it): whatever state the write left, but not a change since.
        if (!writtenContent()) {
            unproven = true;
        } else if (MayBeLeftByWriteBack(now.Bytes, former, *writtenContent())) {
            return TVerdict::PutBack;
        }
        break;
    case TJournalEntry::TState::NotWritten:
        // The bytes differ from the former content and the batch never wrote, so someone else
        // changed them.
        return TVerdict::ChangedSince;
    }
    // Here the roles are swapped: the undo wrote former over written, so the same byte test runs
    // with the written content as the old side. Damaged entries get no such second test.
    if (entry.UndoBegun && !entry.UndoDone && entry.State != TJournalEntry::TState::Damaged) {
        // An undo cut short while it put the former content back over what the batch wrote.
        if (!writtenContent()) {
            unproven = true;
        } else if (MayBeLeftByWriteBack(now.Bytes, *writtenContent(), former)) {
            return TVerdict::PutBack;
        }
    }
    // Unproven only when the written content could not be rebuilt and no test proved a put-back;
    // otherwise the file changed since.
    return unproven ? TVerdict::Unproven : TVerdict::ChangedSince;
}

TUndoReport TUndo::File(const TJournalEntry& entry) {
    // An entry whose record does not check out touches nothing.
    if (entry.ContentDamaged) {
        return Report(entry, TUndoOutcome::RecordDamaged);
    }
    std::string why;
    const TFileHandle* root = FRoots.Open(entry, why);
    if (root == nullptr) {
        return Report(entry, TUndoOutcome::NotReached, why);
    }
    // The path below the root and its separator: Path "/srv/www/a/b.html" with RootLength 8 gives
    // "a/b.html". With root "/" (RootLength 0) the leading slash is dropped. The min keeps a path
    // no longer than its root in range.
    const std::string_view below =
        std::string_view(entry.Path).substr(std::min(entry.Path.size(), entry.RootLength + 1));
    const TPathParts parts = SplitPath(below);
    const TFileHandle directory = OpenDirectoryBelow(*root, parts.Directory);
    if (!directory.Valid()) {
        const TSystemError error = LastError();
        return Report(entry, TUndoOutcome::NotReached,
                      error == TErrorCode::TooManyLinks ? "a link that is not followed"
                                                        : error.Text());
    }
    const std::string name(parts.Name);
    TFileContent now;
    try {
        now = ReadWholeFileAt(directory, name, entry.Path);
    } catch (const EFOpenError& failure) {
        // A missing file counts as dealt with (Gone); any other open failure is Failed and retried
        // by a later undo.
        return failure.Error() == TErrorCode::NotFound
                   ? Report(entry, TUndoOutcome::Gone)
                   : Report(entry, TUndoOutcome::Failed, failure.Reason());
    }
    switch (now.Problem) {
    case TReadProblem::LinkNotFollowed:
        return Report(entry, TUndoOutcome::NotReached, "a link that is not followed");
    case TReadProblem::NotRegular:
        // Something that is not a regular file stands under the name.
        return Report(entry, TUndoOutcome::Replaced);
    case TReadProblem::TooLarge:
        return Report(entry, TUndoOutcome::ChangedSince);
    case TReadProblem::ChangedWhileRead:
        return Report(entry, TUndoOutcome::Failed, "changed while it was read");
    case TReadProblem::None:
    case TReadProblem::Deferred:
        break;
    }
    // FormerContent fetches the bytes the file held before the batch from the journal store.
    const std::string former = FormerContent(FStore, FIndex.Id, entry);
    // The identity check is skipped when the bytes already equal the former ones, so such a file
    // becomes AlreadyBack even if another inode holds it.
    if (now.Bytes != former && !IsTheFileWritten(entry, now.Stamp)) {
        return Report(entry, TUndoOutcome::Replaced);
    }
    switch (Judge(entry, now, former)) {
    case TVerdict::AlreadyBack:
        // An earlier undo was cut short after the former bytes were fully back, so its UndoDone is
        // recorded now.
        if (entry.UndoBegun && !entry.UndoDone) {
            FAppender.AddNote(TRecordType::UndoDone, entry.Number, {});
        }
        return Report(entry, TUndoOutcome::AlreadyBack);
    case TVerdict::ChangedSince:
        return Report(entry, TUndoOutcome::ChangedSince);
    case TVerdict::Unproven:
        return Report(entry, TUndoOutcome::Unproven);
    case TVerdict::PutBack:
        break;
    }
    // The undo's own step stands before the file's first byte changes: a kill in the middle
    // leaves the next undo knowing that the file may hold the former bytes in part.
    if (const TSystemError error =
            FAppender.Append({{TRecordType::UndoBegun, entry.Number, {}, {}}})) {
        // Nothing has been written yet, so failing here leaves the file as it was.
        return Report(entry, TUndoOutcome::Failed, "cannot write the journal: " + error.Text());
    }
    TWriteObserver observer;
    // Returns true only when the Exchanged record, carrying the new file's stamp, was appended.
    // The journal therefore holds that file's identity before it stands under the name.
    observer.BeforeExchange = [&](const TFileStamp& made) {
        const std::string fields = EncodeStamp(made);
        return !FAppender.Append({{TRecordType::Exchanged, entry.Number, fields, {}}});
    };
    try {
        // now is passed as the content the file is expected to still hold; EFileChanged means it
        // no longer does.
        WriteFileSafely(entry.Path, former, &now, &observer);
    } catch (const EFileChanged&) {
        return Report(entry, TUndoOutcome::ChangedSince);
    } catch (const EFCreateError& failure) {
        return Report(entry, TUndoOutcome::Failed, WhyNot(failure, failure.Error()));
    } catch (const EWriteError& failure) {
        return Report(entry, TUndoOutcome::Failed,
                      WhyNot(failure, failure.Error()) +
                          (failure.Damaged() ? "; the file was left damaged" : ""));
    } catch (const Exception& failure) {
        return Report(entry, TUndoOutcome::Failed, failure.Message());
    }
    // Recorded only after the write succeeded, so a kill before this line leaves UndoBegun without
    // UndoDone for the next run.
    FAppender.AddNote(TRecordType::UndoDone, entry.Number, {});
    // Only a write left Begun can have left its temporary files behind; they are removed only
    // after the former content is back.
    if (entry.State == TJournalEntry::TState::Begun) {
        RemoveLeftTemporaries(directory, parts.Name);
    }
    return Report(entry, TUndoOutcome::Restored);
}

// Counted(1, "file not reached", "files not reached") gives "1 file not reached"; a count of 2
// gives "2 files not reached".
std::string Counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

// Dealt-with outcomes need no further undo; the rest leave the batch partly undone so a later undo
// retries them.
bool DealtWith(TUndoOutcome outcome) {
    switch (outcome) {
    case TUndoOutcome::Restored:
    case TUndoOutcome::AlreadyBack:
    case TUndoOutcome::ChangedSince:
    case TUndoOutcome::Replaced:
    case TUndoOutcome::Gone:
        return true;
    case TUndoOutcome::NotReached:
    case TUndoOutcome::Unproven:
    case TUndoOutcome::RecordDamaged:
    case TUndoOutcome::Failed:
        break;
    }
    return false;
}

bool TUndoResult::Complete() const {
    return !Stopped && MissingRecords == 0 &&
           std::all_of(Files.begin(), Files.end(),
                       [](const TUndoReport& file) { return DealtWith(file.Outcome); });
}

std::string TUndoResult::WhyIncomplete() const {
    // Counts are keyed by outcome, so the parts come out in enumeration order, e.g. "2 files not
    // reached, 1 record damaged, stopped".
    std::map<TUndoOutcome, std::size_t> counts;
    for (const TUndoReport& file : Files) {
        if (!DealtWith(file.Outcome)) {
            ++counts[file.Outcome];
        }
    }
    std::vector<std::string> parts;
    for (const auto& [outcome, count] : counts) {
        switch (outcome) {
        case TUndoOutcome::NotReached:
            parts.push_back(Counted(count, "file not reached", "files not reached"));
            break;
        case TUndoOutcome::Unproven:
            parts.push_back(Counted(count, "file not shown to be as the batch left it",
                                    "files not shown to be as the batch left them"));
            break;
        case TUndoOutcome::RecordDamaged:
            parts.push_back(Counted(count, "record damaged", "records damaged"));
            break;
        case TUndoOutcome::Failed:
            parts.push_back(Counted(count, "file not put back", "files not put back"));
            break;
        default:
            break;
        }
    }
    if (MissingRecords > 0) {
        parts.push_back(
            Counted(MissingRecords, "record of a file unreadable", "records of files unreadable"));
    }
    if (Stopped) {
        parts.push_back("stopped");
    }
    std::string why;
    for (const std::string& part : parts) {
        why += (why.empty() ? "" : ", ") + part;
    }
    return why;
}

TUndoResult UndoBatch(const TJournalStore& store, const TBatchIndex& index,
                      const std::function<bool()>& stopBefore) {
    TFileHandle journal = store.OpenJournal(index.Id, true);
    if (!journal.Valid()) {
        throw EUndoRefused("cannot open the journal of batch " + index.Id + " (" +
                           store.JournalPath(index.Id) + "): " + LastError().Text());
    }
    // The lock is taken before the journal is read, so a running batch or a second undo is refused
    // before anything is read or written.
    if (!TryLockFile(journal)) {
        throw EUndoRefused("batch " + index.Id + " is still running, or being taken back");
    }
    TJournalReading reading;
    try {
        reading = ReadJournal(store, index, true);
    } catch (const EFOpenError& failure) {
        throw EUndoRefused("cannot read the journal of batch " + index.Id + ": " +
                           failure.Reason());
    }
    TFileInfo info;
    if (!InfoOf(journal, info)) {
        throw EUndoRefused("cannot read the journal of batch " + index.Id + ": " +
                           LastError().Text());
    }
    // The appender starts at the journal's current size, so undo records follow every record
    // already there.
    TJournalAppender appender(std::move(journal), static_cast<std::uint64_t>(info.Stamp.Size));
    TUndoResult result;
    result.MissingRecords = reading.Missing.size();
    TUndo undo(store, index, appender, reading);
    // Entries are taken in reverse journal order, the last written first.
    for (auto entry = reading.Entries.rbegin(); entry != reading.Entries.rend(); ++entry) {
        // A file whose write the batch never did is never put back.
        if (entry->State == TJournalEntry::TState::NotWritten) {
            continue;
        }
        // Asked only before entries that will be processed; a stop leaves the rest unreported and
        // the batch partly undone.
        if (stopBefore && stopBefore()) {
            result.Stopped = true;
            break;
        }
        result.Files.push_back(undo.File(*entry));
    }
    // The journal is finished before the index is rewritten.
    appender.Finish();
    TBatchIndex undone = index;
    // The index is rewritten either way, so a partial undo records why it is incomplete.
    if (result.Complete()) {
        undone.State = TBatchIndex::TState::Undone;
        undone.Why.clear();
    } else {
        undone.State = TBatchIndex::TState::PartlyUndone;
        undone.Why = result.WhyIncomplete();
    }
    store.WriteIndex(undone);
    return result;
}
