#pragma once

#include <string>
#include <utility>
#include <vector>

#include "text/MatchRules.h"

// What a command line asks zeroraz-cli to do.
struct TCommandLine {
    // Where the pairs come from, in the order given.
    struct TPairSource {
        enum class TKind {
            Texts, // -p SEARCH REPLACE: First and Second are the texts
            Files, // --pair-files OLD NEW: the files that hold them
            List,  // --pairs-from FILE: First is the file ("-": standard input)
        };
        TKind Kind;
        std::string First;
        std::string Second;
    };
    std::vector<TPairSource> PairSources;
    std::vector<std::string> Filters;
    // -E, -w, -i, --keep-line-ends.
    TMatchOptions Options;
    bool DryRun = false;
    bool Quiet = false;
    bool NullEnded = false;
    // Empty: the locale's; "auto" or "auto:NAME": chosen page by page.
    std::string CodePage;
    // The operands: directories to walk, and files named, each in the order given.
    std::vector<std::string> Directories;
    std::vector<std::string> Files;
    // --files-from and --files0-from, in the order given ("-": standard input).
    struct TFileList {
        std::string Path;
        bool NulEnded = false;
    };
    std::vector<TFileList> FileLists;
    std::vector<std::string> Excludes; // --exclude GLOB
    bool Hidden = false;               // enter dot directories
    bool Diff = false;                 // show what would be written as a patch (a dry run)
    std::string Colour = "auto"; // colour the patch: "auto" (on a terminal), "always", "never"
    bool NoJournal = false;      // keep no journal: the batch cannot be taken back
    unsigned Jobs = 0;           // files handled at once; 0: as many as processors may be used
    bool History = false;        // list the journalled batches
    bool Undo = false;           // take back a batch: UndoBatch, or the newest when empty
    std::string UndoBatch;
    // What --help or --version shows, when either was asked for.
    std::string Shown;
};

// Reads argv. Answers false when the run ends with what line.Shown holds (--help, --version).
// Bad usage raises EUsage: an unknown option, an option short of its texts, more filters than
// the rules hold, a pattern that names no path, an operand that is neither a directory nor a
// regular file (with a hint when it is a word too many after an option's texts). settingsFile
// is named in the help.
bool ReadCommandLine(int argc, const char* const* argv, const std::string& settingsFile,
                     TCommandLine& line);
