#include "cli/CliBatch.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#include <unistd.h>

#include "batch/JournalWriter.h"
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

// What ended a batch early, as its journal's index keeps it.
std::string EndingOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const EInterrupted& interrupted) {
        return "interrupted by signal " + std::to_string(interrupted.Signal());
    } catch (const Exception& ending) {
        return ending.Message();
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (...) {
        return "failed";
    }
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
        PassOverUnread(path, TPassOverReason::LinkNotFollowed);
    };
    FScan.OnPathTooLong = [this](TObject*, const std::string& path) {
        if (TBatchStep::Matches(path, FOptions.Rules.Filters)) {
            PassOverUnread(path, TPassOverReason::PathTooLong);
        }
    };
}

void TCliBatch::PassOverUnread(const std::string& path, TPassOverReason reason) {
    const TFileReport report{TFileOutcome::PassedOver, reason, {}};
    if (FParallel) {
        TParallelFiles::TPrepared known;
        known.Path = path;
        known.Report = report;
        FParallel->AddKnown(std::move(known));
    } else {
        Publish(report, path, FLines);
    }
}

void TCliBatch::StopIfInterrupted() {
    if (const int signal = Interruption()) {
        if (FParallel) {
            // What was decided before the signal is written and listed; the batch ends at
            // the first file not yet decided.
            FParallel->Finish();
        }
        throw EInterrupted(signal);
    }
}

void TCliBatch::Run(const std::string& directory) {
    // Every batch that writes is journalled, so that it can be taken back (--undo).
    std::optional<TBatchJournal> journal;
    if (!FOptions.DryRun && FOptions.Journal != nullptr) {
        journal.emplace(*FOptions.Journal,
                        NewBatchIndex(directory, FCodePage.Name(), RuleFieldTexts(FOptions.Rules)),
                        FOptions.JournalLimits);
    }
    FStep.BeginBatch(journal ? &*journal : nullptr);
    if (FOptions.Jobs > 1) {
        FParallel = std::make_unique<TParallelFiles>(
            FStep, FOptions.Rules.Pairs, FOptions.Jobs,
            TParallelFiles::DefaultLimits(FOptions.Jobs), !FOptions.DryRun || FOptions.Diff,
            [this](TParallelFiles::TPrepared& file) { return Decide(file); },
            [this](TParallelFiles::TPrepared& file) { Deliver(file); });
    }
    FScan.SetStartDirectory(directory);
    try {
        FScan.Execute();
        if (FParallel) {
            FParallel->Finish();
        }
    } catch (...) {
        const std::string ending = EndingOf(std::current_exception());
        if (FParallel) {
            // The workers stop, each at the end of the file it writes; what was written back
            // on other threads after the point where the batch ended is still told.
            for (const std::string& path : FParallel->Abandon()) {
                ++FWrittenCount;
                try {
                    List(path);
                } catch (const Exception&) {
                    // The listing failed already: the count tells.
                }
            }
        }
        FParallel.reset();
        FStep.EndBatch();
        if (journal) {
            journal->Close(ending); // an early end is never recorded as complete
        }
        FProgress.End();
        std::fflush(FOptions.Output); // what was listed, whatever ended the batch
        throw;
    }
    FParallel.reset();
    FStep.EndBatch();
    FProgress.End();
    if (!Flushed()) {
        const EBatchEnded failure = ListingFailure(errno);
        if (journal) {
            journal->Close(failure.Message());
        }
        throw failure;
    }
}

std::string TCliBatch::Summary() const {
    const char* would = FOptions.DryRun ? " would be" : "";
    std::string text = Files(FWrittenCount) + would + " written back";
    if (FPassedOverCount > 0) {
        text += ", " + std::to_string(FPassedOverCount) + would + " passed over";
    }
    if (FDamagedCount > 0) {
        text += ", " + std::to_string(FDamagedCount) + " damaged";
    }
    return text;
}

void TCliBatch::FileFound(const std::string& fileName) {
    StopIfInterrupted();
    if (FParallel) {
        if (TBatchStep::Matches(fileName, FOptions.Rules.Filters)) {
            FParallel->Add({fileName, FScan.FoundFileDirectoryHandle(), FScan.FoundFileName(),
                            FScan.FoundFileKind()});
        }
        return;
    }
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
    Publish(report, fileName, FLines);
}

bool TCliBatch::Decide(TParallelFiles::TPrepared& file) {
    if (file.Unreadable || file.OutOfMemory) {
        return false;
    }
    if (const int signal = Interruption()) {
        file.Interrupted = signal; // the batch stops before this file
        return false;
    }
    if (file.Report.Outcome == TFileOutcome::Written) {
        // Claimed here, in walk order: of several paths to one file the first is written.
        if (!FStep.Claim(file.Stamp)) {
            file.Report = {TFileOutcome::Repeated, TPassOverReason::None, {}};
        } else {
            file.Commit = !FOptions.DryRun;
        }
    }
    return true;
}

void TCliBatch::Deliver(TParallelFiles::TPrepared& file) {
    if (file.Unreadable) {
        throw EBatchEnded(ShownMessage(file.Message, file.Path));
    }
    if (file.OutOfMemory) {
        throw std::bad_alloc();
    }
    if (file.Interrupted != 0) {
        throw EInterrupted(file.Interrupted);
    }
    static const TStringList kNoLines;
    Publish(file.Report, file.Path, file.Lines ? *file.Lines : kNoLines);
}

void TCliBatch::Publish(const TFileReport& report, const std::string& fileName,
                        const TStringList& lines) {
    if (report.Outcome == TFileOutcome::Written) {
        ++FWrittenCount;
        if (FOptions.Diff) {
            ShowDiff(fileName, lines);
        } else {
            List(fileName);
        }
    } else if (report.Outcome == TFileOutcome::Damaged) {
        // Never merely passed over, and told even to the quiet: the undo mends it.
        ++FDamagedCount;
        FProgress.Hide();
        const std::string line =
            "damaged (" + ShownMessage(PassOverText(report), fileName) +
            "; its former content is in the journal, for --undo): " + ShellEscaped(fileName) + "\n";
        std::fwrite(line.data(), 1, line.size(), FOptions.Reports);
        std::fflush(FOptions.Reports);
        FProgress.Restore();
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
    if (FUnflushed.empty()) {
        FUnflushed = path;
    }
    // One file at a time, each path goes out as soon as its file is written, so that a failed
    // listing ends the batch before another file is written. On several threads files are
    // written ahead of their listing anyway, and a dry run writes nothing: there the paths go
    // out a block at a time (a failed listing still ends the batch, a little later).
    const bool eachPath = (!FOptions.DryRun && !FParallel) || FOutputOnTerminal;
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

void TCliBatch::ShowDiff(const std::string& path, const TStringList& lines) {
    const TCodePage* terminal = FOptions.Terminal;
    const bool convert = terminal != nullptr && terminal->Name() != FCodePage.Name();
    const std::string diff = UnifiedDiff(
        ShellEscaped(path), lines.LoadedText(), lines.Text(),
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
