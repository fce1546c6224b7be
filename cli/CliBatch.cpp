#include "cli/CliBatch.h"

#include <cerrno>
#include <cstring>

#include "batch/BatchErrors.h"
#include "batch/BatchMatching.h"
#include "cli/PassOverText.h"
#include "cli/ShellQuote.h"
#include "cli/UnifiedDiff.h"
#include "platform/CodePage.h"
#include "platform/Directories.h"
#include "platform/PathText.h"
#include "platform/Signals.h"
#include "platform/Terminal.h"
#include "text/StringList.h"

namespace {

std::string Files(long long count) {
    return std::to_string(count) + (count == 1 ? " file" : " files");
}

// A message that names path, with the path as it is shown, so no control character in a
// stranger's file name reaches the terminal.
std::string ShownMessage(std::string message, const std::string& path) {
    const std::string shown = ShellEscaped(path);
    if (shown != path && !path.empty()) {
        for (std::size_t at = message.find(path); at != std::string::npos;
             at = message.find(path, at + shown.size())) {
            message.replace(at, path.size(), shown);
        }
    }
    return message;
}

TBatchRunOptions RunOptions(const TCliBatch::TOptions& options) {
    TBatchRunOptions run;
    run.DryRun = options.DryRun;
    run.PassInDryRun = options.Diff;
    run.Jobs = options.Jobs;
    run.Journal = options.Journal;
    run.SettingsFile = options.SettingsFile;
    return run;
}

} // namespace

TCliBatch::TCliBatch(TOptions options, const TCodePage& codePage)
    : FOptions(std::move(options)), FCodePage(codePage),
      FRun(codePage, RunOptions(FOptions), *this), FProgress(FOptions.Progress),
      FOutputOnTerminal(FOptions.Progress != nullptr && IsTerminal(FOptions.Output)) {
    FScan.SetExcludes(FOptions.Excludes);
    FScan.SetEnterHidden(FOptions.Hidden);
}

int TCliBatch::StopRequested() {
    return Interruption();
}

void TCliBatch::DirectoryEntered(const std::string& directory) {
    FProgress.Show(directory);
}

void TCliBatch::Run(const std::string& directory) {
    Ended([&] { FRun.Run(FScan, directory, FOptions.Rules); });
}

void TCliBatch::RunFiles(std::vector<std::string> files) {
    Ended([&] { FRun.RunFiles(FScan, std::move(files), FOptions.NamedRules); });
}

template <class F> void TCliBatch::Ended(F&& run) {
    try {
        run();
    } catch (const EFOpenError& unreadable) {
        // A file that cannot be read ends the batch, as it ends the window's.
        FProgress.End();
        std::fflush(FOptions.Output); // what was listed, whatever ended the batch
        throw EBatchEnded(ShownMessage(unreadable.Message(), unreadable.FileName()) +
                          (unreadable.Reason().empty() ? "" : ": " + unreadable.Reason()));
    } catch (...) {
        FProgress.End();
        std::fflush(FOptions.Output);
        throw;
    }
    FProgress.End();
}

void TCliBatch::WalkEnded() {
    if (!Flushed()) {
        throw ListingFailure(errno);
    }
}

std::string TCliBatch::Summary() const {
    const char* would = FOptions.DryRun ? " would be" : "";
    std::string text = Files(FRun.WrittenCount()) + would + " written back";
    if (FRun.PassedOverCount() > 0) {
        text += ", " + std::to_string(FRun.PassedOverCount()) + would + " passed over";
    }
    if (FRun.DamagedCount() > 0) {
        text += ", " + std::to_string(FRun.DamagedCount()) + " damaged";
    }
    return text;
}

void TCliBatch::FileDone(const std::string& path, const TFileReport& report,
                         const TStringList& lines) {
    switch (report.Outcome) {
    case TFileOutcome::Written:
        if (FOptions.Diff) {
            ShowDiff(path, lines, report.Page != nullptr ? *report.Page->CodePage : FCodePage);
        } else {
            List(path);
        }
        break;
    case TFileOutcome::Damaged:
        // Never merely passed over, and told even to the quiet: the undo mends it.
        Report("damaged (" + ShownMessage(PassOverText(report), path) +
               "; its former content is in the journal, for --undo): " + ShellEscaped(path));
        break;
    case TFileOutcome::PassedOver:
        if (report.Reason == TPassOverReason::NotJournalled && !FJournalFailureTold) {
            FJournalFailureTold = true; // once: every file after it is passed over the same way
            Report("zeroraz-cli: no file is written without its journal: " + report.Message);
        }
        ReportPassedOver(report, path);
        break;
    case TFileOutcome::NotMatched:
    case TFileOutcome::Unchanged:
    case TFileOutcome::Repeated:
    case TFileOutcome::Stopped:
        break;
    }
}

void TCliBatch::Report(const std::string& line) {
    FProgress.Hide();
    const std::string ended = line + "\n";
    WriteText(FOptions.Reports, ended);
    std::fflush(FOptions.Reports);
    FProgress.Restore();
}

void TCliBatch::List(const std::string& path) {
    if (FOutputOnTerminal) {
        FProgress.Hide();
    }
    bool listed;
    if (FOptions.NullEnded) {
        listed = std::fwrite(path.data(), 1, path.size(), FOptions.Output) == path.size() &&
                 std::fputc('\0', FOptions.Output) != EOF;
    } else {
        const std::string shown = ShellEscaped(path);
        listed = WriteText(FOptions.Output, shown) && std::fputc('\n', FOptions.Output) != EOF;
    }
    if (FUnflushed.empty()) {
        FUnflushed = path;
    }
    // One file at a time, each path goes out as soon as its file is written, so that a failed
    // listing ends the batch before another file is written. On several threads files are
    // written ahead of their listing anyway, and a dry run writes nothing: there the paths go
    // out a block at a time (a failed listing still ends the batch, a little later).
    const bool eachPath = (!FOptions.DryRun && FOptions.Jobs <= 1) || FOutputOnTerminal;
    if (eachPath || ++FListedUnflushed >= kPathsPerFlush) {
        listed = Flushed() && listed;
    }
    const int error = errno;
    if (FOutputOnTerminal) {
        FProgress.Restore();
    }
    if (!listed) {
        throw ListingFailure(error);
    }
}

bool TCliBatch::Flushed() {
    if (std::fflush(FOptions.Output) != 0) {
        return false;
    }
    FUnflushed.clear();
    FListedUnflushed = 0;
    return true;
}

EBatchEnded TCliBatch::ListingFailure(int error) const {
    // The first path whose listing may be lost: every one before it went out.
    const std::string what = FUnflushed.empty() ? "" : ShellEscaped(FUnflushed) + " ";
    return EBatchEnded("cannot list " + what + "on standard output: " + std::strerror(error));
}

void TCliBatch::ShowDiff(const std::string& path, const TStringList& lines,
                         const TCodePage& readIn) {
    const TCodePage* terminal = FOptions.Terminal;
    const bool convert = terminal != nullptr && terminal->Name() != readIn.Name();
    const std::string diff = UnifiedDiff(
        PatchPath(path, CurrentDirectory(), IsPathSeparator('\\')), lines.LoadedText(),
        lines.Text(),
        [&](std::string_view line) {
            return convert ? terminal->FromUtf8(readIn.ToUtf8(line)) : std::string(line);
        },
        FOptions.Colour);
    FProgress.Hide();
    const bool shown = WriteText(FOptions.Output, diff) && std::fflush(FOptions.Output) == 0;
    const int error = errno;
    FProgress.Restore();
    if (!shown) {
        throw EBatchEnded("cannot show the change of " + ShellEscaped(path) +
                          " on standard output: " + std::strerror(error));
    }
}

void TCliBatch::ReportPassedOver(const TFileReport& report, const std::string& path) {
    if (FOptions.Quiet) {
        return;
    }
    Report(std::string(FOptions.DryRun ? "would be passed over (" : "passed over (") +
           ShownMessage(PassOverText(report), path) + "): " + ShellEscaped(path));
}
