#pragma once

#include <functional>
#include <string>
#include <vector>

#include "batch/Journal.h"

// Taking a batch back from its journal: every file it wrote whose content is still what the
// batch wrote, and every file whose write had begun but not finished (the batch was cut
// short) and that holds nothing but what the write left, gets its former content again, as a
// write-back would put it (the same inode, mode, owner and links). Every other file is
// reported and left alone. Undoing twice changes nothing the second time.

enum class TUndoOutcome {
    Restored,
    AlreadyBack,  // it holds its former content already (an undo before put it back)
    ChangedSince, // its content is no longer what the batch wrote
    Replaced,     // another file stands under its name
    Gone,         // no file under its name
    Failed,       // it could not be read or written (Message tells how)
};

struct TUndoReport {
    std::string Path;
    TUndoOutcome Outcome;
    std::string Message;
};

// Undoes the batch of index, of the journals in directory, the last file written first, and
// marks it as undone once every file was dealt with. stopBefore, asked before each file, ends
// the undo there (the batch stays to be undone). Raises EFOpenError when its journal cannot
// be read.
std::vector<TUndoReport> UndoBatch(const std::string& directory, const TBatchIndex& index,
                                   const std::function<bool()>& stopBefore = {});
