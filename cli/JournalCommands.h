#pragma once

#include <cstdio>
#include <string>

// The two commands that work on the journals of earlier batches.

// --history: every journalled batch, newest first, a line each on out: its name, when it
// began, how many files it wrote, its state (complete, interrupted, running, undone) and
// its directory (for the files named to it, where it ran); below it, indented, its rules
// (RulesShown.h). Answers the exit status: 1 when out could not take the list (said on errors).
int ShowHistory(std::FILE* out, std::FILE* errors);

// --undo [BATCH]: takes back batch (the newest when empty). Each file put back is listed on
// out (NUL-ended with nullEnded); each file left alone is named on errors unless quiet, with
// the reason; a closing count follows. A signal ends it between two files. Raises EUsage for
// a batch that is not journalled. Answers the exit status: 1 when a file could not be put
// back or out could not take the list, 128 and the signal's number after a signal.
int UndoCommand(const std::string& batch, bool nullEnded, bool quiet, std::FILE* out,
                std::FILE* errors);
