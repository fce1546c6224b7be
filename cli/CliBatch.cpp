#include "cli/CliBatch.h"

#include <cerrno>
#include <cstring>

#include "batch/BatchErrors.h"
#include "batch/BatchMatching.h"
#include "cli/Messages.h"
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
    return count == 1 ? Text("1 file") : Text("{1} files", {std::to_string(count)});
}

// Whether a file passed over for this reason held a search text that it still holds: binary
// pages are never written, and links, devices and FIFOs are not opened at all, by design.
bool ShouldHaveChanged(TPassOverReason reason) {
    switch (reason) {
    case TPassOverReason::HeldNul:
    case TPassOverReason::LinkNotFollowed:
    case TPassOverReason::NotRegular:
    case TPassOverReason::None:
        return false;
    default:
        return true;
    }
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
        const std::string cannotOpen =
            Text("Cannot open file {1}", {ShellEscaped(unreadable.FileName())});
        throw EBatchEnded(unreadable.Reason().empty() ? cannotOpen
                                                      : cannotOpen + ": " + unreadable.Reason());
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
    const std::string written = Files(FRun.WrittenCount());
    std::string text = FOptions.DryRun ? Text("{1} would be written back", {written})
                                       : Text("{1} written back", {written});
    if (FRun.PassedOverCount() > 0) {
        const std::string count = std::to_string(FRun.PassedOverCount());
        text += Text(", ") + (FOptions.DryRun ? Text("{1} would be passed over", {count})
                                              : Text("{1} passed over", {count}));
    }
    if (FRun.DamagedCount() > 0) {
        text += Text(", ") + Text("{1} damaged", {std::to_string(FRun.DamagedCount())});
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
        ++FNotWritten;
        // Never merely passed over, and told even to the quiet: the undo mends it.
        Report(Text("damaged ({1}; its former content is in the journal, for --undo): {2}",
                    {ShownMessage(PassOverText(report), path), ShellEscaped(path)}));
        break;
    case TFileOutcome::PassedOver:
        FNotWritten += ShouldHaveChanged(report.Reason) ? 1 : 0;
        if (report.Reason == TPassOverReason::NotJournalled && !FJournalFailureTold) {
            FJournalFailureTold = true; // once: every file after it is passed over the same way
            Report("zeroraz-cli: " + Text("no file is written without its journal: {1}",
                                          {Translated(report.Message)}));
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
    return EBatchEnded(FUnflushed.empty()
                           ? Text("cannot list on standard output: {1}", {std::strerror(error)})
                           : Text("cannot list {1} on standard output: {2}",
                                  {ShellEscaped(FUnflushed), std::strerror(error)}));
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
        throw EBatchEnded(Text("cannot show the change of {1} on standard output: {2}",
                               {ShellEscaped(path), std::strerror(error)}));
    }
}

void TCliBatch::ReportPassedOver(const TFileReport& report, const std::string& path) {
    if (FOptions.Quiet) {
        return;
    }
    const std::string why = ShownMessage(PassOverText(report), path);
    Report(FOptions.DryRun ? Text("would be passed over ({1}): {2}", {why, ShellEscaped(path)})
                           : Text("passed over ({1}): {2}", {why, ShellEscaped(path)}));
}
