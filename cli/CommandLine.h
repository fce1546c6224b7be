#pragma once

#include <string>
#include <utility>
#include <vector>

// What a command line asks zeroraz-cli to do.
struct TCommandLine {
    std::vector<std::pair<std::string, std::string>> Pairs;
    std::vector<std::string> Filters;
    bool DryRun = false;
    bool Quiet = false;
    bool NullEnded = false;
    std::string CodePage; // empty: the locale's
    std::vector<std::string> Directories;
    bool Diff = false;           // show what would be written as a patch (a dry run)
    std::string Colour = "auto"; // colour the patch: "auto" (on a terminal), "always", "never"
    bool NoJournal = false;      // keep no journal: the batch cannot be taken back
    unsigned Jobs = 0;           // files handled at once; 0: as many as processors may be used
    bool History = false;        // list the journalled batches
    bool Undo = false;           // take back a batch: UndoBatch, or the newest when empty
    std::string UndoBatch;
};

// Reads argv. Answers false when the run ends with what it printed (--help, --version).
// Bad usage raises EUsage: an unknown option, an option short of its texts, more pairs or
// filters than the rules hold, an operand that is not a directory (with a hint when it is a
// word too many after an option's texts). settingsFile is named in the help.
bool ReadCommandLine(int argc, const char* const* argv, const std::string& settingsFile,
                     TCommandLine& line);
