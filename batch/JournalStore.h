#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "batch/JournalIndex.h"
#include "platform/Exceptions.h"
#include "platform/FileHandle.h"

// Where the journals lie: the directory $XDG_STATE_HOME/zeroraz (else
// ~/.local/state/zeroraz), opened once and trusted only as ssh trusts ~/.ssh (TrustedPath.h),
// holding for each batch BATCH.journal and its index BATCH.index. Everything is reached from
// the directory's descriptor: nothing is looked up by its path twice. A batch that runs (or is
// being taken back) holds a lock on its journal for as long as it runs; no other run drops it.

std::string JournalDirectory();

// A journal directory that may not be trusted: the batch does not start.
class EJournalRefused : public Exception {
public:
    EJournalRefused(const std::string& directory, const std::string& reason, bool missing);
    // Nothing is wrong but that the directory does not exist (and was not to be made).
    bool Missing() const noexcept { return FMissing; }

private:
    bool FMissing;
};

// How many batches are kept, and how many bytes their journals may take together; beyond
// either, the oldest are dropped when a new batch begins to write.
struct TJournalLimits {
    std::size_t Batches = 30;
    std::uint64_t Bytes = std::uint64_t{1} << 30;
};

// A batch listed in the directory: its index, or where the index is of an earlier version of
// the program, only its id.
struct TListedBatch {
    TBatchIndex Index;
    bool Earlier = false;
};

class TJournalStore {
public:
    // Opens the journal directory path (made, the user's alone, where missing and create is
    // given). Raises EJournalRefused when it, or a step on the way to it, may not be trusted,
    // or when it cannot be made or opened.
    TJournalStore(std::string path, bool create);

    const std::string& Path() const { return FPath; }
    // The path of a batch's file, for messages.
    std::string JournalPath(const std::string& id) const;

    // The batches, newest first.
    std::vector<TListedBatch> List() const;

    // A new journal for batch id, locked for as long as it is open. Raises EFCreateError.
    TFileHandle CreateJournal(const std::string& id) const;
    // The journal of batch id, for reading (and, with writable, appending); invalid when it
    // cannot be opened (LastError() tells why) or may not be trusted.
    TFileHandle OpenJournal(const std::string& id, bool writable) const;
    // Whether batch id runs, or is being taken back: its journal is locked.
    bool IsLocked(const std::string& id) const;

    // Writes the index of a batch whole, in place of the one before. False when it cannot.
    bool WriteIndex(const TBatchIndex& index) const;

    // Drops the oldest batches beyond limits, and journals without an index, never one that
    // runs (or is being taken back) nor keep; an index and its journal go together.
    void Prune(const TJournalLimits& limits, const std::string& keep) const;

private:
    std::string FPath;
    TFileHandle FDirectory;
};
