/*
 * Runs one batch from start to end. BeginBatch ends any batch still open, makes a journal outside
 * a dry run when there is a store, and hands it to the step. Walk binds the scanner's events and
 * runs it, handling each file at once or queuing it on TParallelFiles when more than one job is
 * asked for. Done counts each outcome and tells the sink. On any exception the early end is
 * recorded in the journal from EndingOf's text, and the exception is raised again.
 */
#include "batch/BatchRun.h"

#include <new>

#include "batch/BatchErrors.h"
#include "batch/BatchMatching.h"
#include "batch/JournalIndex.h"
#include "batch/JournalSettings.h"
#include "batch/JournalWriter.h"
#include "batch/ParallelFiles.h"
#include "platform/CodePage.h"
#include "scan/DiskScan.h"

namespace {

const TStringList kNoLines;

} // namespace

// Rethrowing lets the catch clauses sort the failure by type; EInterrupted comes before Exception,
// from which it derives, so signal 15 gives "interrupted by signal 15" rather than "interrupted".
std::string EndingOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const EInterrupted& interrupted) {
        return "interrupted by signal " + std::to_string(interrupted.Signal());
    } catch (const EFOpenError& unreadable) {
        // The reason is added only when there is one, so an empty reason leaves the message with
        // no trailing colon.
        return unreadable.Message() +
               (unreadable.Reason().empty() ? "" : ": " + unreadable.Reason());
    } catch (const Exception& ending) {
        return ending.Message();
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (...) {
        return "failed";
    }
}

TBatchRun::TBatchRun(const TCodePage& codePage, TBatchRunOptions options, TBatchSink& sink)
    : FCodePage(codePage), FOptions(std::move(options)), FSink(sink),
      FStep(codePage, FOptions.DryRun, FOptions.PassInDryRun) {}

// An open batch is closed here too; with no reason given, End records it as complete.
TBatchRun::~TBatchRun() {
    End();
}

void TBatchRun::Begin(const std::string& directory, const TBatchRules& rules) {
    BeginBatch(directory, rules, false);
}

void TBatchRun::BeginBatch(const std::string& directory, const TBatchRules& rules,
                           bool givenFiles) {
    // Any earlier batch is ended first, so calling Begin again never leaves the earlier journal
    // open.
    End();
    if (!FOptions.DryRun && FOptions.Journal != nullptr) {
        // With matching rules the index names their code-page choice, such as "auto:GB18030" for
        // the choice by page; otherwise it names the run's one code page.
        TBatchIndex index = NewBatchIndex(
            directory, rules.Matching ? rules.Matching->CodePageName() : FCodePage.Name(),
            RecordedRulesOf(rules));
        index.GivenFiles = givenFiles;
        FJournal = std::make_unique<TBatchJournal>(*FOptions.Journal, std::move(index),
                                                   ReadJournalLimits(FOptions.SettingsFile));
    }
    // The step gets a null journal in a dry run or when there is no store.
    FStep.BeginBatch(FJournal.get());
}

void TBatchRun::End(const std::string& endedEarly) {
    FStep.EndBatch();
    if (FJournal) {
        FJournal->Close(endedEarly); // an early end is never recorded as complete
        FJournal.reset();
    }
}

void TBatchRun::Done(const std::string& path, const TFileReport& report, const TStringList& lines) {
    switch (report.Outcome) {
    case TFileOutcome::Written:
        ++FWritten;
        break;
    case TFileOutcome::PassedOver:
        // Out of memory is not counted as passed over: the throw ends the run, and Walk's handler
        // records "out of memory" through EndingOf as the early end.
        if (report.Reason == TPassOverReason::OutOfMemory) {
            throw std::bad_alloc(); // the run ends: what was written stays written and told
        }
        ++FPassedOver;
        break;
    case TFileOutcome::Damaged:
        ++FDamaged;
        break;
    // These outcomes raise no count but are still told to the sink below.
    case TFileOutcome::NotMatched:
    case TFileOutcome::Unchanged:
    case TFileOutcome::Repeated:
    case TFileOutcome::Stopped:
        break;
    }
    FSink.FileDone(path, report, lines);
}

void TBatchRun::StopIfAsked() {
    if (const int signal = FSink.StopRequested()) {
        if (FParallel) {
            // What was decided before the signal is written and told; the batch ends at the
            // first file not yet decided.
            FParallel->Finish();
        }
        throw EInterrupted(signal);
    }
}

void TBatchRun::KnownWithoutReading(const std::string& path, TPassOverReason reason) {
    // Nothing was read, so there are no lines. In parallel the entry goes through AddKnown so that
    // it is told in walk order among the queued files.
    const TFileReport report{TFileOutcome::PassedOver, reason, {}};
    if (FParallel) {
        TParallelFiles::TPrepared known;
        known.Path = path;
        known.Report = report;
        FParallel->AddKnown(std::move(known));
    } else {
        Done(path, report, kNoLines);
    }
}

void TBatchRun::FileFound(TDiskScan& scan, const std::string& path, const TBatchRules& rules) {
    StopIfAsked();
    // Filtering comes before queuing, so a file outside the filters never reaches a worker, a
    // count or the sink.
    if (!FStep.TakesPart(path, rules)) {
        return;
    }
    if (FParallel) {
        FParallel->Add(
            {path, scan.FoundFileDirectoryHandle(), scan.FoundFileName(), scan.FoundFileKind()});
        return;
    }
    // Not guarded: a file that cannot be read ends the batch (EFOpenError).
    const TFileReport report = FStep.Handle(FLines,
                                            {path, scan.FoundFileDirectory(), &scan.FoundFileName(),
                                             scan.FoundFileKind(), scan.FoundFileDirectoryHandle()},
                                            rules);
    Done(path, report, FLines);
}

void TBatchRun::Run(TDiskScan& scan, const std::string& directory, const TBatchRules& rules) {
    BeginBatch(directory, rules, false);
    scan.SetStartDirectory(directory);
    Walk(scan, rules);
}

void TBatchRun::RunFiles(TDiskScan& scan, std::vector<std::string> files,
                         const TBatchRules& rules) {
    BeginBatch({}, rules, true); // the journal takes an empty directory for the working one
    scan.SetGivenFiles(std::move(files));
    Walk(scan, rules);
}

void TBatchRun::Walk(TDiskScan& scan, const TBatchRules& rules) {
    // Only the file and directory handlers check for a stop, so a signal is noticed each time the
    // scan reports one of these.
    scan.OnFileFound = [&](TObject*, const std::string& path) { FileFound(scan, path, rules); };
    scan.OnDirFound = [&](TObject*, const std::string& entered) {
        StopIfAsked();
        FSink.DirectoryEntered(entered);
    };
    scan.OnLinkNotFollowed = [&](TObject*, const std::string& path) {
        KnownWithoutReading(path, TPassOverReason::LinkNotFollowed);
    };
    // A path that is too long is reported only when it passes the filters, while a link that is
    // not followed is reported whatever its name.
    scan.OnPathTooLong = [&](TObject*, const std::string& path) {
        if (FStep.TakesPart(path, rules)) {
            KnownWithoutReading(path, TPassOverReason::PathTooLong);
        }
    };
    // With one job FParallel stays null, and every handler takes its serial branch.
    if (FOptions.Jobs > 1) {
        FParallel = std::make_unique<TParallelFiles>(
            FStep, rules, FOptions.Jobs, TParallelFiles::DefaultLimits(FOptions.Jobs),
            !FOptions.DryRun || FOptions.PassInDryRun,
            [this](TParallelFiles::TPrepared& file) {
                // Unreadable and out-of-memory files go on to the second callback without a stop
                // check or a claim; that callback raises the matching exception for them.
                if (file.Unreadable || file.OutOfMemory) {
                    return false;
                }
                if (const int signal = FSink.StopRequested()) {
                    file.Interrupted = signal; // the batch stops before this file
                    return false;
                }
                if (file.Report.Outcome == TFileOutcome::Written) {
                    // Claimed here, in walk order: of several paths to one file the first is
                    // written.
                    if (!FStep.Claim(file.Stamp)) {
                        file.Report = {TFileOutcome::Repeated, TPassOverReason::None, {}};
                    } else {
                        // Commit is set only outside a dry run, so in a dry run a claimed file is
                        // reported as written while nothing reaches the disk.
                        file.Commit = !FOptions.DryRun;
                    }
                }
                return true;
            },
            [this](TParallelFiles::TPrepared& file) {
                // The checks run in this order, so a file that is both unreadable and interrupted
                // raises EFOpenError.
                if (file.Unreadable) {
                    throw EFOpenError(file.Path, file.Reason);
                }
                if (file.OutOfMemory) {
                    throw std::bad_alloc();
                }
                if (file.Interrupted != 0) {
                    throw EInterrupted(file.Interrupted);
                }
                Done(file.Path, file.Report, file.Lines ? *file.Lines : kNoLines);
            },
            [this] { return FSink.StopRequested(); });
    }
    try {
        // Finish comes before WalkEnded, so every queued file is told before the sink hears that
        // the walk ended.
        scan.Execute();
        if (FParallel) {
            FParallel->Finish();
        }
        // FParallel is reset on success as well, so a later batch run through Begin takes the
        // serial branches.
        FParallel.reset();
        FSink.WalkEnded();
    } catch (...) {
        const std::string ending = EndingOf(std::current_exception());
        if (FParallel) {
            // The workers stop, each at the end of the file it writes; what was written back
            // on other threads after the point where the batch ended is still told.
            for (const std::string& path : FParallel->Abandon()) {
                // The count goes up before telling, so it stays right even when FileDone throws.
                ++FWritten;
                try {
                    FSink.FileDone(path, {TFileOutcome::Written, TPassOverReason::None, {}},
                                   kNoLines);
                } catch (...) {
                    // Telling failed already: the count tells.
                }
            }
        }
        FParallel.reset();
        // The reason marks the journal as ended early; the original exception is then raised again
        // to the caller.
        End(ending);
        throw;
    }
    // Reached only when the walk ended without an exception: the journal is closed as complete.
    End();
}
