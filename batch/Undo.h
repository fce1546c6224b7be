#pragma once

#include <string>
#include <vector>

// Taking a batch back from its journal: every file it wrote whose content is still what the
// batch wrote, and every file whose write had begun but not finished (the batch was cut
// short), gets its former content again, as a write-back would put it (the same inode, mode,
// owner and links). Every other file is reported and left alone. Undoing twice changes
// nothing the second time.

enum class TUndoOutcome {
    Restored,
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

// Undoes batch id of the journals in directory, the last file written first; marks the batch
// as undone. Raises EFOpenError when its journal cannot be read.
std::vector<TUndoReport> UndoBatch(const std::string& directory, const std::string& id);
