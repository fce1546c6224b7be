#pragma once

#include <cstdio>
#include <string>

// The two commands that work on the journals of earlier batches.

// --history: every journalled batch, newest first, a line each on out: its name, when it
// began, how many files it wrote, its state (complete, interrupted, running, undone) and
// its directory. Answers the exit status.
int ShowHistory(std::FILE* out);

// --undo [BATCH]: takes back batch (the newest when empty). Each file put back is listed on
// out (NUL-ended with nullEnded); each file left alone is named on reports unless quiet, with
// the reason; a closing count follows. Raises EUsage for a batch that is not journalled.
// Answers the exit status: 1 when a file could not be put back.
int UndoCommand(const std::string& batch, bool nullEnded, bool quiet, std::FILE* out,
                std::FILE* reports);
