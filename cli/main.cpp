#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "batch/JournalStore.h"
#include "cli/CliBatch.h"
#include "cli/CliErrors.h"
#include "cli/CliRules.h"
#include "cli/JournalCommands.h"
#include "cli/CodePageRules.h"
#include "cli/CommandLine.h"
#include "cli/ProgressLine.h"
#include "cli/ShellQuote.h"
#include "platform/CodePage.h"
#include "platform/PathText.h"
#include "platform/Processes.h"
#include "platform/ProfileService.h"
#include "platform/Signals.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitEndedEarly = 1;
constexpr int kExitUsage = 2;

int UsageError(const std::string& message) {
    std::fprintf(stderr, "zeroraz-cli: %s\nRun with --help for usage.\n", message.c_str());
    return kExitUsage;
}

int Run(int argc, char** argv) {
    const std::string settingsFile = SavedRulesFileShown();
    TCommandLine line;
    TCliBatch::TOptions options;
    std::shared_ptr<const TCodePage> namedPage;
    try {
        if (!ReadCommandLine(argc, argv, settingsFile, line)) {
            // The help or the version, which must not be lost to a full disk unnoticed.
            if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
                std::fprintf(stderr, "zeroraz-cli: cannot write to standard output: %s\n",
                             std::strerror(errno));
                return kExitEndedEarly;
            }
            return kExitDone;
        }
        options.Rules = RulesOfRun(line.Pairs, line.Filters);
        if (!line.CodePage.empty()) {
            namedPage = CodePageOption(line.CodePage);
            options.Rules = RulesInCodePage(options.Rules, TCodePage::FromLocale(), *namedPage);
        }
    } catch (const EUsage& e) {
        return UsageError(e.Message());
    }
    if (line.History) {
        return ShowHistory(stdout, stderr);
    }
    if (line.Undo) {
        try {
            return UndoCommand(line.UndoBatch, line.NullEnded, line.Quiet, stdout, stderr);
        } catch (const EUsage& e) {
            return UsageError(e.Message());
        }
    }
    if (TakesSavedRules(line.Pairs, line.Filters)) {
        // Rules another user could have put there are never obeyed.
        if (const std::string why = UntrustedProfile(kWindowIniFileName); !why.empty()) {
            std::fprintf(stderr,
                         "zeroraz-cli: the rules saved in %s are not used: %s; give them with -p "
                         "and -f\n",
                         settingsFile.c_str(), ShellEscapedText(why).c_str());
            return kExitEndedEarly;
        }
        std::fprintf(stderr, "rules from %s\n", settingsFile.c_str());
    }

    options.DryRun = line.DryRun;
    options.Quiet = line.Quiet;
    options.NullEnded = line.NullEnded;
    options.Progress = TProgressLine::IsCapableTerminal(stderr) ? stderr : nullptr;
    options.Diff = line.Diff;
    options.Jobs = line.Jobs != 0 ? line.Jobs : AvailableProcessors();
    options.Terminal = &TCodePage::FromLocale();
    const char* noColour = std::getenv("NO_COLOR");
    options.Colour = line.Colour == "always" ||
                     (line.Colour == "auto" && TProgressLine::IsCapableTerminal(stdout) &&
                      (noColour == nullptr || *noColour == '\0'));
    // A journal directory that may not be trusted keeps the batch from starting at all.
    std::optional<TJournalStore> journal;
    if (!line.NoJournal && !line.DryRun) {
        try {
            journal.emplace(JournalDirectory(), true);
        } catch (const EJournalRefused& refusal) {
            std::fprintf(stderr, "zeroraz-cli: %s, or run with --no-journal\n",
                         refusal.Message().c_str());
            return kExitEndedEarly;
        }
    }
    options.Journal = journal ? &*journal : nullptr;
    options.SettingsFile = kWindowIniFileName;
    TCliBatch batch(std::move(options), namedPage ? *namedPage : TCodePage::FromLocale());
    int status = kExitDone;
    try {
        for (const std::string& directory : line.Directories) {
            batch.Run(WithoutTrailingSlashes(directory));
        }
    } catch (const EBatchEnded& e) {
        std::fprintf(stderr, "zeroraz-cli: %s\n", e.Message().c_str());
        status = kExitEndedEarly;
    } catch (const EInterrupted& e) {
        status = InterruptedExitStatus(e.Signal());
    } catch (const std::bad_alloc&) {
        std::fputs("zeroraz-cli: Out of memory\n", stderr);
        status = kExitEndedEarly;
    }
    std::fprintf(stderr, "%s\n", batch.Summary().c_str());
    return status;
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    // Ctrl-C, a kill or a closed terminal end the run between two files, never in the
    // middle of writing one; a file-size limit is a write error, not the end of the program.
    CatchInterruptions();
    // A reader of the listing that goes away (| head) ends the batch between two files, as a
    // failed listing does, and never by a signal in the middle of a write on another thread.
    IgnoreBrokenPipe();
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("zeroraz-cli: Out of memory\n", stderr);
        return kExitEndedEarly;
    }
}
