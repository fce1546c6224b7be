#pragma once

#include <memory>
#include <string>
#include <vector>

#include "batch/BatchStep.h"
#include "cli/CommandLine.h"
#include "settings/RuleFields.h"
#include "text/Filter.h"
#include "text/Replace.h"

class TCodePage;
class TInputFiles;

// The settings file of the window program zeroraz. The command line takes the rules the
// window saved there, under the window's name and not its own; it never writes the file.
inline constexpr const char* kWindowIniFileName = "zeroraz.ini";

// The twelve rule texts as the window shows them at its start: read from the settings file
// iniFileName (a bare name lies in the configuration directory), each missing key giving
// the window's default.
TRuleFieldTexts SavedRules(const std::string& iniFileName);

// The pairs given on the command line (-p, --pair-files, --pairs-from) in the order given, all
// in the terminal's code page: the texts of files are in filePage (the locale's, as pages are)
// and converted where the terminal's is another (on Windows, whose terminal is UTF-8). Raises
// EUsage for a file of pairs that cannot be read or is not text (of filePage).
std::vector<TReplacePair> GivenPairs(const std::vector<TCommandLine::TPairSource>& sources,
                                     TInputFiles& input, const TCodePage& filePage,
                                     const TCodePage& terminal);

// Which saved rules a run takes from kWindowIniFileName: the pairs when none are given, the
// filters when none are given and a directory is walked (a file named is never filtered by
// the saved filters).
struct TSavedRulesTaken {
    bool Pairs = false;
    bool Filters = false;
    bool Any() const { return Pairs || Filters; }
};
TSavedRulesTaken SavedRulesTaken(const TCommandLine& line, bool pairsGiven);

// The rules of a run as the batches take them: those of the directory walks, and those of the
// files named (filtered only by the filters given).
struct TRunRules {
    TBatchRules Walked;
    TBatchRules Named;
    // The code page of the pages (a code page chosen page by page: the terminal's, unused).
    std::shared_ptr<const TCodePage> CodePage;
};

// The rules of a run: pairs (given, else the saved ones), filters (given, else the saved
// ones), the given ones in the terminal's code page and the saved ones in locale's, as
// --code-page and the matching options ask: converted into a named code page, else into
// locale's where the terminal's is another (on Windows); for the code page chosen page by page,
// into UTF-8 and the fallback; compiled once per code page where the matching modes are needed (any
// of -E, -w, -i,
// --keep-line-ends, more than four pairs, a search text of several lines, or the choice by
// page). Raises EUsage: a text that is not of its code page, or that the run's code page
// cannot hold; a code page unknown; a pair that cannot be used (its number counts the pairs given,
// or the saved ones; the message names the text at fault).
TRunRules RulesOfRun(const TCommandLine& line, std::vector<TReplacePair> pairs,
                     const TRuleFields& saved, const TSavedRulesTaken& taken,
                     const TCodePage& terminal, const TCodePage& locale);

// Where kWindowIniFileName lies, as a user would read it: under the home directory as "~/...".
std::string SavedRulesFileShown();
