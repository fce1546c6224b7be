#include "cli/JournalCommands.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "batch/Journal.h"
#include "batch/Undo.h"
#include "cli/CliErrors.h"
#include "cli/ShellQuote.h"
#include "platform/Signals.h"

namespace {

// The batch's process: whether it still runs (a batch whose index never got its end and
// whose process is gone was cut short).
bool StillRuns(const std::string& id) {
    const std::size_t dash = id.rfind('-');
    const long pid = dash == std::string::npos ? 0 : std::atol(id.c_str() + dash + 1);
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

std::string StateOf(const TBatchIndex& index) {
    switch (index.State) {
    case TBatchIndex::TState::Complete:
        return "complete";
    case TBatchIndex::TState::Undone:
        return "undone";
    case TBatchIndex::TState::Running:
        break;
    }
    return StillRuns(index.Id) ? "running" : "interrupted";
}

std::string FilesOf(const TBatchIndex& index, const std::string& directory) {
    long long files = index.Files;
    if (index.State == TBatchIndex::TState::Running) {
        try {
            files = static_cast<long long>(ReadJournal(directory, index.Id).size());
        } catch (const Exception&) {
            files = 0;
        }
    }
    return std::to_string(files) + (files == 1 ? " file" : " files");
}

const char* LeftAloneReason(TUndoOutcome outcome) {
    switch (outcome) {
    case TUndoOutcome::ChangedSince:
        return "changed since the batch";
    case TUndoOutcome::Replaced:
        return "replaced since the batch";
    case TUndoOutcome::Gone:
        return "gone";
    case TUndoOutcome::Restored:
    case TUndoOutcome::AlreadyBack:
    case TUndoOutcome::Failed:
        break;
    }
    return "";
}

std::string Count(long long count, const char* what) {
    return std::to_string(count) + (count == 1 ? " file " : " files ") + what;
}

// Whether everything written to out reached it; if not, says so on reports.
bool Delivered(std::FILE* out, std::FILE* reports) {
    if (std::fflush(out) == 0 && !std::ferror(out)) {
        return true;
    }
    const int error = errno;
    std::fprintf(reports, "zeroraz-cli: cannot write to standard output: %s\n",
                 std::strerror(error));
    return false;
}

} // namespace

int ShowHistory(std::FILE* out, std::FILE* reports) {
    const std::string directory = JournalDirectory();
    for (const TBatchIndex& index : ListBatches(directory)) {
        const std::string line = index.Id + "  " + index.Started + "  " +
                                 FilesOf(index, directory) + "  " + StateOf(index) + "  " +
                                 ShellEscaped(index.Directory) + "\n";
        std::fwrite(line.data(), 1, line.size(), out);
    }
    return Delivered(out, reports) ? 0 : 1;
}

int UndoCommand(const std::string& batch, bool nullEnded, bool quiet, std::FILE* out,
                std::FILE* errors) {
    const std::string directory = JournalDirectory();
    const std::vector<TBatchIndex> batches = ListBatches(directory);
    const TBatchIndex* chosen = nullptr;
    for (const TBatchIndex& index : batches) {
        if (batch.empty() ? chosen == nullptr : index.Id == batch) {
            chosen = &index;
        }
    }
    if (chosen == nullptr) {
        throw EUsage(batch.empty() ? "no batch to take back in " + ShellEscaped(directory)
                                   : "no batch " + ShellEscaped(batch) + " (see --history)");
    }
    if (chosen->State == TBatchIndex::TState::Undone) {
        std::fprintf(errors, "batch %s was taken back already\n", chosen->Id.c_str());
        return 0;
    }
    if (chosen->State == TBatchIndex::TState::Running && StillRuns(chosen->Id)) {
        throw EUsage("batch " + chosen->Id + " is still running");
    }
    long long restored = 0;
    long long already = 0;
    long long leftAlone = 0;
    long long failed = 0;
    // Ctrl-C, a kill or a closed terminal end the undo between two files; the batch stays
    // to be taken back, and a further undo finishes it.
    const std::vector<TUndoReport> reports =
        UndoBatch(directory, *chosen, [] { return Interruption() != 0; });
    for (const TUndoReport& report : reports) {
        if (report.Outcome == TUndoOutcome::Restored) {
            ++restored;
            const std::string shown = nullEnded ? report.Path : ShellEscaped(report.Path);
            std::fwrite(shown.data(), 1, shown.size(), out);
            std::fputc(nullEnded ? '\0' : '\n', out);
            continue;
        }
        if (report.Outcome == TUndoOutcome::AlreadyBack) {
            ++already;
            continue;
        }
        const bool failure = report.Outcome == TUndoOutcome::Failed;
        (failure ? failed : leftAlone) += 1;
        if (!quiet || failure) {
            const std::string line =
                failure ? "not put back (" + report.Message + "): " + ShellEscaped(report.Path)
                        : std::string("left alone (") + LeftAloneReason(report.Outcome) +
                              "): " + ShellEscaped(report.Path);
            std::fprintf(errors, "%s\n", line.c_str());
        }
    }
    const bool listed = Delivered(out, errors);
    std::string summary = Count(restored, "put back");
    if (already > 0) {
        summary += ", " + std::to_string(already) + " already as before";
    }
    if (leftAlone > 0) {
        summary += ", " + std::to_string(leftAlone) + " left alone";
    }
    if (failed > 0) {
        summary += ", " + std::to_string(failed) + " not put back";
    }
    std::fprintf(errors, "%s\n", summary.c_str());
    if (const int signal = Interruption()) {
        return InterruptedExitStatus(signal);
    }
    return failed > 0 || !listed ? 1 : 0;
}
