/*
 * Keeps each batch as a pair of files, ID.journal and ID.index, in one directory; every file
 * operation goes through the directory's handle. List reads each index, skips dot names and text
 * it cannot parse, and sorts the batches newest first by id. A lock on a batch's journal marks it
 * as in use: CreateJournal locks the new journal, IsLocked tests by trying to lock, and Prune
 * drops a batch only if it can take that lock. Prune first removes journals that have no listed
 * index, then keeps batches from newest to oldest within the count and byte limits.
 */
#include "batch/JournalStore.h"

#include <algorithm>
#include <cstring>

#include "platform/DirectoryEntries.h"
#include "platform/FileLock.h"
#include "platform/FileReads.h"
#include "platform/PathText.h"
#include "platform/ProgramPaths.h"
#include "platform/TempFileReplace.h"
#include "platform/TrustedPath.h"
#include "platform/UserFiles.h"

namespace {

constexpr std::string_view kJournalSuffix = ".journal";
constexpr std::string_view kIndexSuffix = ".index";
// An index is a few lines; one larger than this is no index.
constexpr std::uint64_t kLargestIndex = 1u << 20;

std::string IdOf(std::string_view name, std::string_view suffix) {
    // Callers pass only names already checked to end with suffix.
    return std::string(name.substr(0, name.size() - suffix.size()));
}

} // namespace

std::string JournalDirectory() {
    return DirectoryPrefix(StateDirectory()) + "zeroraz";
}

EJournalRefused::EJournalRefused(const std::string& directory, const std::string& reason,
                                 bool missing)
    : Exception("Cannot keep the journal in " + directory + ": " + reason +
                (missing ? ""
                         : "; keep it in a state directory of your own (" +
                               std::string(StateDirectoryVariable()) + ")")),
      FMissing(missing) {}

TJournalStore::TJournalStore(std::string path, bool create) : FPath(std::move(path)) {
    TTrustRefusal refusal;
    if (!OpenTrustedDirectory(FPath, create, FDirectory, refusal)) {
        throw EJournalRefused(FPath, refusal.Text(), refusal.Missing);
    }
}

std::string TJournalStore::JournalPath(const std::string& id) const {
    return DirectoryPrefix(FPath) + id + std::string(kJournalSuffix);
}

std::vector<TListedBatch> TJournalStore::List() const {
    std::vector<TListedBatch> batches;
    for (const std::string& name : ListEntryNames(FDirectory)) {
        if (!name.ends_with(kIndexSuffix) || name.starts_with('.')) {
            continue;
        }
        std::string text;
        if (!ReadUserFile(FDirectory, name, kLargestIndex, text)) {
            continue; // an index that cannot be read, or may not be trusted, names no batch
        }
        TListedBatch batch;
        if (std::optional<TBatchIndex> index = ParseIndex(text)) {
            batch.Index = std::move(*index);
        } else if (IsEarlierIndex(text)) {
            batch.Earlier = true;
        } else {
            continue;
        }
        // The id comes from the file name; for an earlier-version index, it is all that is known.
        batch.Index.Id = IdOf(name, kIndexSuffix);
        batches.push_back(std::move(batch));
    }
    // Ids start with the sortable start time, so descending string order puts the newest first.
    std::sort(batches.begin(), batches.end(),
              [](const TListedBatch& a, const TListedBatch& b) { return a.Index.Id > b.Index.Id; });
    return batches;
}

TFileHandle TJournalStore::CreateJournal(const std::string& id) const {
    TFileHandle fd = CreateUserFile(FDirectory, id + std::string(kJournalSuffix));
    if (!fd.Valid() || !TryLockFile(fd)) {
        throw EFCreateError(JournalPath(id), LastError());
    }
    return fd;
}

TFileHandle TJournalStore::OpenJournal(const std::string& id, bool writable) const {
    return OpenUserFile(FDirectory, id + std::string(kJournalSuffix), writable);
}

bool TJournalStore::IsLocked(const std::string& id) const {
    const TFileHandle fd = OpenJournal(id, false);
    // A journal that cannot be opened counts as not locked.
    return fd.Valid() && !TryLockFile(fd);
}

bool TJournalStore::WriteIndex(const TBatchIndex& index) const {
    return WriteUserFile(FDirectory, index.Id + std::string(kIndexSuffix), FormatIndex(index));
}

void TJournalStore::Prune(const TJournalLimits& limits, const std::string& keep) const {
    const std::vector<std::string> names = ListEntryNames(FDirectory);
    std::vector<std::string> journals;
    for (const std::string& name : names) {
        if (name.ends_with(kJournalSuffix) && !name.starts_with('.')) {
            journals.push_back(IdOf(name, kJournalSuffix));
        }
    }
    // Drops batch id, index first, while holding its journal's lock: a run that wants it
    // (an undo) finds it locked until it is gone. False where it runs.
    auto drop = [&](const std::string& id) {
        const TFileHandle journal = OpenJournal(id, false);
        // If the journal is already gone, the index is still removed. Removing the index first
        // means a drop cut short leaves a journal without an index, which the next Prune removes.
        if (journal.Valid() && !TryLockFile(journal)) {
            return false;
        }
        RemoveEntry(FDirectory, id + std::string(kIndexSuffix));
        RemoveEntry(FDirectory, id + std::string(kJournalSuffix));
        return true;
    };
    const std::vector<TListedBatch> batches = List();
    // A journal whose index is gone is no batch any more (its dropping was cut short).
    for (const std::string& id : journals) {
        // Earlier-version batches appear in the list as well, so their journals count as indexed.
        const bool indexed = std::any_of(batches.begin(), batches.end(),
                                         [&](const TListedBatch& b) { return b.Index.Id == id; });
        if (!indexed && id != keep) {
            drop(id);
        }
    }
    std::uint64_t bytes = 0;
    // The kept batch counts toward the batch limit but not toward the bytes. With Batches at 30,
    // for example, up to 29 other batches stay.
    std::size_t kept = 1;                       // the batch being run
    for (const TListedBatch& batch : batches) { // newest first
        const std::string& id = batch.Index.Id;
        if (id == keep) {
            continue;
        }
        const std::uint64_t size = EntrySize(FDirectory, id + std::string(kJournalSuffix)) +
                                   EntrySize(FDirectory, id + std::string(kIndexSuffix));
        // A batch beyond a limit that cannot be dropped because it is locked stays, and is counted
        // as kept along with its bytes.
        if ((kept + 1 > limits.Batches || bytes + size > limits.Bytes) && drop(id)) {
            continue;
        }
        bytes += size;
        ++kept;
    }
}
