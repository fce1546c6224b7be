#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "batch/JournalIndex.h"
#include "batch/JournalStore.h"
#include "platform/Exceptions.h"

// Taking a batch back from its journal. Every file it wrote is reached the way the batch
// reached it (from the directory it walked, every link judged as the batch judges links) and
// put back only when it is provably the very file the batch wrote (the same device and inode,
// or the new file the journal recorded before putting it in place) and it holds nothing but
// what the batch left: its new content, or for a write cut short, bytes of the old and the new
// at their places. Every other file is reported and left alone. The former content goes back
// as a write-back puts content (the same inode, mode, owner and links; whole old or whole new),
// and the journal records the undo's own progress first, so that an undo killed at any moment
// can be run again and finishes what it began. Undoing twice changes nothing the second time.

enum class TUndoOutcome {
    // Dealt with:
    Restored,     // put back
    AlreadyBack,  // it holds its former content already
    ChangedSince, // its content is no longer what the batch left: left alone
    Replaced,     // another file stands under its name: left alone
    Gone,         // no file under its name, in the directory the batch wrote it in
    // Not dealt with (a further undo tries again):
    NotReached,    // its directory could not be reached (Message tells why)
    Unproven,      // what it holds cannot be shown to be what the batch left
    RecordDamaged, // its record in the journal does not check out
    Failed,        // it could not be read or written (Message tells how)
};

// Whether the file needs no further undo.
bool DealtWith(TUndoOutcome outcome);

struct TUndoReport {
    std::string Path;
    TUndoOutcome Outcome;
    std::string Message;
};

struct TUndoResult {
    // The files, the last written first.
    std::vector<TUndoReport> Files;
    // Records of files that could not be read at all (the files are unknown).
    std::size_t MissingRecords = 0;
    // A stop asked for before every file was dealt with.
    bool Stopped = false;
    // Whether the batch is taken back whole: every file dealt with, no record missing.
    bool Complete() const;
    // Why not, in a few words ("2 files not reached, 1 record damaged").
    std::string WhyIncomplete() const;
};

// An undo that cannot begin: the batch runs or is being taken back, was recorded by an earlier
// version of the program, or its journal cannot be read.
class EUndoRefused : public Exception {
public:
    using Exception::Exception;
};

// Undoes the batch of index from store, the last file written first, and marks it undone when
// the result is complete, partly undone otherwise. Every record is checked before anything is
// written. stopBefore, asked before each file, ends the undo there.
TUndoResult UndoBatch(const TJournalStore& store, const TBatchIndex& index,
                      const std::function<bool()>& stopBefore = {});
