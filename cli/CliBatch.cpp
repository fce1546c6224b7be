#include "cli/CliBatch.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#include <unistd.h>

#include "cli/CliErrors.h"
#include "cli/PassOverText.h"
#include "cli/ShellQuote.h"
#include "cli/UnifiedDiff.h"
#include "platform/CodePage.h"
#include "platform/Signals.h"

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

} // namespace

TCliBatch::TCliBatch(TOptions options, const TCodePage& codePage)
    : FOptions(std::move(options)), FCodePage(codePage),
      FStep(codePage, FOptions.DryRun, FOptions.Diff), FProgress(FOptions.Progress),
      FOutputOnTerminal(FOptions.Progress != nullptr && ::isatty(::fileno(FOptions.Output)) == 1) {
    FScan.OnFileFound = [this](TObject*, const std::string& fileName) { FileFound(fileName); };
    FScan.OnDirFound = [this](TObject*, const std::string& directory) {
        StopIfInterrupted();
        FProgress.Show(directory);
    };
    FScan.OnLinkNotFollowed = [this](TObject*, const std::string& path) {
        ++FPassedOverCount;
        TFileReport report;
        report.Outcome = TFileOutcome::PassedOver;
        report.Reason = TPassOverReason::LinkNotFollowed;
        ReportPassedOver(report, path);
    };
}

void TCliBatch::StopIfInterrupted() const {
    if (const int signal = Interruption()) {
        throw EInterrupted(signal);
    }
}

void TCliBatch::Run(const std::string& directory) {
    // Every batch that writes is journalled, so that it can be taken back (--undo).
    std::optional<TBatchJournal> journal;
    if (!FOptions.DryRun && !FOptions.JournalDirectory.empty()) {
        journal.emplace(FOptions.JournalDirectory,
                        NewBatchIndex(directory, FCodePage.Name(), RuleFieldTexts(FOptions.Rules)),
                        FOptions.JournalLimits);
    }
    FStep.BeginBatch(journal ? &*journal : nullptr);
    FScan.SetStartDirectory(directory);
    try {
        FScan.Execute();
    } catch (...) {
        FStep.EndBatch();
        FProgress.End();
        throw;
    }
    FStep.EndBatch();
    FProgress.End();
}

std::string TCliBatch::Summary() const {
    const char* would = FOptions.DryRun ? " would be" : "";
    std::string text = Files(FWrittenCount) + would + " written back";
    if (FPassedOverCount > 0) {
        text += ", " + std::to_string(FPassedOverCount) + would + " passed over";
    }
    return text;
}

void TCliBatch::FileFound(const std::string& fileName) {
    StopIfInterrupted();
    TFileReport report;
    try {
        report = FStep.Handle(FLines,
                              {fileName, FScan.FoundFileDirectory(), FScan.FoundFileName(),
                               FScan.FoundFileKind(), FScan.FoundFileDirectoryHandle()},
                              FOptions.Rules);
    } catch (const EFOpenError& failure) {
        // A file that cannot be read ends the batch, as it ends the window's.
        std::string message = ShownMessage(failure.Message(), fileName);
        if (!failure.Reason().empty()) {
            message += ": " + failure.Reason();
        }
        throw EBatchEnded(message);
    }
    if (report.Outcome == TFileOutcome::Written) {
        ++FWrittenCount;
        if (FOptions.Diff) {
            ShowDiff(fileName);
        } else {
            List(fileName);
        }
    } else if (report.Outcome == TFileOutcome::PassedOver) {
        if (report.Reason == TPassOverReason::OutOfMemory) {
            throw std::bad_alloc(); // the run ends: what was written stays written and listed
        }
        if (report.Reason == TPassOverReason::NotJournalled && !FJournalFailureTold) {
            FJournalFailureTold = true; // once: every file after it is passed over the same way
            FProgress.Hide();
            const std::string note =
                "zeroraz-cli: no file is written without its journal: " + report.Message + "\n";
            std::fwrite(note.data(), 1, note.size(), FOptions.Reports);
            FProgress.Restore();
        }
        ++FPassedOverCount;
        ReportPassedOver(report, fileName);
    }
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
        listed = std::fwrite(shown.data(), 1, shown.size(), FOptions.Output) == shown.size() &&
                 std::fputc('\n', FOptions.Output) != EOF;
    }
    // Each path as soon as its file is written, so that a failed listing is seen at once.
    listed = std::fflush(FOptions.Output) == 0 && listed;
    const int error = errno;
    if (FOutputOnTerminal) {
        FProgress.Restore();
    }
    if (!listed) {
        throw EBatchEnded("cannot list " + ShellEscaped(path) +
                          " on standard output: " + std::strerror(error));
    }
}

void TCliBatch::ShowDiff(const std::string& path) {
    const TCodePage* terminal = FOptions.Terminal;
    const bool convert = terminal != nullptr && terminal->Name() != FCodePage.Name();
    const std::string diff = UnifiedDiff(
        ShellEscaped(path), FLines.LoadedText(), FLines.Text(),
        [&](std::string_view line) {
            return convert ? terminal->FromUtf8(FCodePage.ToUtf8(line)) : std::string(line);
        },
        FOptions.Colour);
    FProgress.Hide();
    const bool shown = std::fwrite(diff.data(), 1, diff.size(), FOptions.Output) == diff.size() &&
                       std::fflush(FOptions.Output) == 0;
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
    FProgress.Hide();
    const std::string line =
        std::string(FOptions.DryRun ? "would be passed over (" : "passed over (") +
        ShownMessage(PassOverText(report), path) + "): " + ShellEscaped(path) + "\n";
    std::fwrite(line.data(), 1, line.size(), FOptions.Reports);
    std::fflush(FOptions.Reports);
    FProgress.Restore();
}
