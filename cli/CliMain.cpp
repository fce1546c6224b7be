/*
 * Turns the arguments into one run and its exit status. It reads the command line and answers
 * help, version, history and undo at once. Otherwise it gathers the pairs and the listed files,
 * decides which saved rules to take, compiles them, and builds the batch's options and an optional
 * journal. It then walks each directory before the files named. Every usage fault raised before
 * the batch starts becomes exit status 2 through UsageError, so nothing is walked after a refusal.
 * Once the batch exists, its summary is written whether it returned or stopped on one of the
 * failures caught around it.
 */
#include "cli/CliMain.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "batch/JournalStore.h"
#include "cli/CliBatch.h"
#include "cli/CliErrors.h"
#include "cli/CliRules.h"
#include "cli/CommandLine.h"
#include "cli/InputFiles.h"
#include "cli/JournalCommands.h"
#include "cli/Messages.h"
#include "cli/ProgressLine.h"
#include "cli/ShellQuote.h"
#include "platform/CodePage.h"
#include "platform/FileAccess.h"
#include "platform/PathText.h"
#include "platform/Processes.h"
#include "platform/ProfileService.h"
#include "platform/Signals.h"
#include "platform/SystemError.h"
#include "platform/Terminal.h"
#include "scan/PathGlobs.h"

namespace {

// Statuses a script can tell apart: 1 for a run stopped (an ended batch, out of memory, untrusted
// settings, a refused journal, an unwritable help text), 2 for usage, and 3 for a walk that
// finished but left changes unwritten; an interruption takes the status derived from its signal
// instead.
constexpr int kExitDone = 0;
constexpr int kExitEndedEarly = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNotAllWritten = 3;

// Prefixes the program's name, adds the pointer to --help, and gives the usage status so that
// every caller can return it directly.
int UsageError(std::FILE* err, const std::string& message) {
    WriteText(err, "zeroraz-cli: " + message + "\n" + Text("Run with --help for usage.") + "\n");
    return kExitUsage;
}

// A pair whose search text is empty would be found nowhere: the user meant something else.
void RefuseEmptySearches(const std::vector<TReplacePair>& pairs) {
    // Pairs are numbered from 1 in the message as the user counts them: the third pair given is k
    // = 2 and is shown as 3. Only the given pairs are checked here; RulesOfRun handles empty saved
    // ones.
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        if (pairs[k].Search.empty()) {
            throw EUsage(Text("the search text of pair {1} is empty, and an empty text is found "
                              "nowhere",
                              {std::to_string(k + 1)}));
        }
    }
}

// The files that should have changed but were not written, counted.
std::string NotWrittenText(long long count, bool dryRun) {
    // One file takes the singular sentence; any other count takes the plural with the number. The
    // dry run gets its own wording, since nothing would be written at all.
    if (count == 1) {
        return dryRun ? Text("1 file that would change would not be written")
                      : Text("1 file that should have changed was not written");
    }
    const std::string files = std::to_string(count);
    return dryRun ? Text("{1} files that would change would not be written", {files})
                  : Text("{1} files that should have changed were not written", {files});
}

// Whether the settings file exists, so that the run says where its rules come from truly.
bool SettingsFileExists() {
    // A path that cannot be examined counts as absent, so the message then names the defaults.
    TFileInfo info;
    return InfoOfPath(ProfilePathOf(kWindowIniFileName), info);
}

// The files that the lists name, each of which must be there (as every operand must) before
// anything is walked.
std::vector<std::string> ListedFiles(const TCommandLine& line, TInputFiles& input) {
    std::vector<std::string> files;
    for (const TCommandLine::TFileList& list : line.FileLists) {
        // Each list is read through the shared input, so a list given as "-" is read from standard
        // input. A missing or unusable entry stops the run with a usage error before any walk,
        // naming both the entry and its list.
        for (std::string& path : input.FileList(list.Path, list.NulEnded)) {
            TFileInfo info;
            if (!InfoOfPath(path, info)) {
                const TSystemError error = LastError();
                const std::string shownList =
                    list.Path == "-" ? Text("standard input") : ShellEscaped(list.Path);
                // Not found gets its own short message; any other failure carries the system's
                // text for the error.
                throw EUsage(
                    error == TErrorCode::NotFound
                        ? Text("no such file: {1} (listed in {2})", {ShellEscaped(path), shownList})
                        : Text("cannot use {1} (listed in {2}): {3}",
                               {ShellEscaped(path), shownList, error.Text()}));
            }
            files.push_back(std::move(path));
        }
    }
    return files;
}

} // namespace

int RunCommandLine(int argc, const char* const* argv, const TCliStreams& streams) {
    std::FILE* const out = streams.Out;
    std::FILE* const err = streams.Err;
    // Worked out once, because the parser takes it for its texts and the messages about saved
    // rules show it again.
    const std::string settingsFile = SavedRulesFileShown();
    TCommandLine line;
    try {
        // A false return means the line asked only for help or the version, whose text is in
        // line.Shown; nothing else runs.
        if (!ReadCommandLine(argc, argv, settingsFile, line)) {
            // The help or the version, which must not be lost to a full disk unnoticed.
            WriteText(out, line.Shown);
            // ferror also catches an error left by an earlier write, which fflush alone would not
            // report.
            if (std::fflush(out) != 0 || std::ferror(out)) {
                WriteText(err,
                          "zeroraz-cli: " +
                              Text("cannot write to standard output: {1}", {std::strerror(errno)}) +
                              "\n");
                return kExitEndedEarly;
            }
            return kExitDone;
        }
    } catch (const EUsage& e) {
        return UsageError(err, e.Message());
    }
    // History and undo return before any pair source or file list is read.
    if (line.History) {
        return ShowHistory(out, err);
    }
    if (line.Undo) {
        try {
            return UndoCommand(line.UndoBatch, line.NullEnded, line.Quiet, out, err);
        } catch (const EUsage& e) {
            return UsageError(err, e.Message());
        }
    }

    // The pair sources are read before the file lists, both through the same input built on
    // streams.In.
    TInputFiles input(streams.In);
    std::vector<TReplacePair> given;
    std::vector<std::string> named = line.Files;
    try {
        // Pairs from files are turned from the locale's code page into the terminal's, so that all
        // given pairs share one code page.
        given = GivenPairs(line.PairSources, input, TCodePage::FromLocale(), TerminalCodePage());
        RefuseEmptySearches(given);
        for (std::string& listed : ListedFiles(line, input)) {
            named.push_back(std::move(listed));
        }
    } catch (const EUsage& e) {
        return UsageError(err, e.Message());
    }
    // Whether pair sources were given, not whether they yielded pairs, decides if the saved pairs
    // are taken: an empty pair list given on purpose still counts.
    const TSavedRulesTaken taken = SavedRulesTaken(line, !line.PairSources.empty());
    if (taken.Any()) {
        // Rules another user could have put there are never obeyed.
        if (const std::string why = UntrustedProfile(kWindowIniFileName); !why.empty()) {
            WriteText(err, "zeroraz-cli: " +
                               Text("the rules saved in {1} are not used: {2}; give them with -p "
                                    "and -f",
                                    {settingsFile, ShellEscapedText(Translated(why))}) +
                               "\n");
            return kExitEndedEarly;
        }
    }
    TCliBatch::TOptions options;
    TRunRules rules;
    try {
        // Saved rules are read only when some are taken; otherwise an empty set is passed, and
        // RulesOfRun does not read it because taken selects nothing.
        const TRuleFieldTexts saved =
            taken.Any() ? SavedRules(kWindowIniFileName) : TRuleFieldTexts();
        // The texts given here are in the terminal's code page, the saved ones in the
        // locale's.
        rules = RulesOfRun(line, std::move(given), saved, taken, TerminalCodePage(),
                           TCodePage::FromLocale());
    } catch (const EUsage& e) {
        return UsageError(err, e.Message());
    }
    if (taken.Any()) {
        // Say where the rules come from: a file the user may have forgotten, or the defaults.
        const std::string from =
            SettingsFileExists() ? Text("rules from {1}", {settingsFile})
                                 : Text("the default rules ({1} does not exist)", {settingsFile});
        WriteText(err, from + "\n");
    }
    // Walked rules serve the directories, named rules the files given by name or list.
    options.Rules = rules.Walked;
    options.NamedRules = rules.Named;
    // Excludes are built only when some are given; otherwise the options keep their own value.
    if (!line.Excludes.empty()) {
        auto excludes = std::make_shared<TPathGlobs>();
        for (const std::string& pattern : line.Excludes) {
            excludes->Add(pattern);
        }
        options.Excludes = std::move(excludes);
    }
    options.Hidden = line.Hidden;
    options.DryRun = line.DryRun;
    options.Quiet = line.Quiet;
    options.NullEnded = line.NullEnded;
    options.Output = out;
    options.Reports = err;
    // Progress is drawn only where standard error is a capable terminal; a null stream leaves it
    // off.
    options.Progress = TProgressLine::IsCapableTerminal(err) ? err : nullptr;
    options.Diff = line.Diff;
    // Jobs 0 means one per available processor: on eight processors, eight jobs.
    options.Jobs = line.Jobs != 0 ? line.Jobs : AvailableProcessors();
    options.Terminal = &TerminalCodePage();
    // "always" forces colour. "auto" gives it only when the output is a capable terminal and
    // NO_COLOR is unset or empty, so NO_COLOR=1 turns it off. Any other value gives none.
    const char* noColour = std::getenv("NO_COLOR");
    options.Colour = line.Colour == "always" ||
                     (line.Colour == "auto" && TProgressLine::IsCapableTerminal(out) &&
                      (noColour == nullptr || *noColour == '\0'));
    // A journal directory that may not be trusted keeps the batch from starting at all.
    std::optional<TJournalStore> journal;
    // A dry run writes nothing, so like --no-journal it opens no journal.
    if (!line.NoJournal && !line.DryRun) {
        try {
            journal.emplace(JournalDirectory(), true);
        } catch (const EJournalRefused& refusal) {
            WriteText(err,
                      "zeroraz-cli: " +
                          Text("{1}, or run with --no-journal", {Translated(refusal.Message())}) +
                          "\n");
            return kExitEndedEarly;
        }
    }
    // The journal lives in this function's optional, which is declared before the batch and so
    // outlives it.
    options.Journal = journal ? &*journal : nullptr;
    options.SettingsFile = kWindowIniFileName;
    // The rules' code page is the one named, the locale's, or with the choice page by page the
    // terminal's.
    TCliBatch batch(std::move(options), *rules.CodePage);
    int status = kExitDone;
    try {
        // Directories are walked in the order given, then all named files in one call. An
        // exception stops the rest.
        for (const std::string& directory : line.Directories) {
            batch.Run(WithoutTrailingSlashes(directory));
        }
        if (!named.empty()) {
            batch.RunFiles(std::move(named));
        }
    } catch (const EBatchEnded& e) {
        WriteText(err, "zeroraz-cli: " + e.Message() + "\n");
        status = kExitEndedEarly;
    } catch (const EInterrupted& e) {
        status = InterruptedExitStatus(e.Signal());
    } catch (const std::bad_alloc&) {
        WriteText(err, "zeroraz-cli: " + Text("Out of memory") + "\n");
        status = kExitEndedEarly;
    }
    // Written on every path that reaches here, so a stopped run still reports what it did.
    WriteText(err, batch.Summary() + "\n");
    // Only a run that otherwise ended well becomes status 3; a stopped run keeps its own status.
    if (status == kExitDone && batch.NotWrittenCount() > 0) {
        // The walks ended, but not everything that should have changed did: a script must see it.
        WriteText(err,
                  "zeroraz-cli: " + NotWrittenText(batch.NotWrittenCount(), line.DryRun) + "\n");
        status = kExitNotAllWritten;
    }
    return status;
}
