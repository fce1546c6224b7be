#include "cli/JournalCommands.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include "batch/JournalReader.h"
#include "batch/JournalStore.h"
#include "batch/Undo.h"
#include "cli/CliErrors.h"
#include "cli/RulesShown.h"
#include "cli/ShellQuote.h"
#include "platform/Signals.h"
#include "platform/Terminal.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;

std::string StateOf(const TJournalStore& store, const TBatchIndex& index) {
    switch (index.State) {
    case TBatchIndex::TState::Running:
        return store.IsLocked(index.Id) ? "running" : "interrupted";
    case TBatchIndex::TState::EndedEarly:
    case TBatchIndex::TState::PartlyUndone:
        return std::string(StateName(index.State)) +
               (index.Why.empty() ? "" : " (" + index.Why + ")");
    case TBatchIndex::TState::Complete:
    case TBatchIndex::TState::Undone:
        break;
    }
    return StateName(index.State);
}

std::string FilesOf(const TJournalStore& store, const TBatchIndex& index) {
    long long files = index.Files;
    if (files < 0) {
        // Cut short before it could count: the files it had begun to write.
        try {
            files = static_cast<long long>(ReadJournal(store, index, false).Entries.size());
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
    default:
        return "";
    }
}

// Why a file that was not dealt with was not put back.
std::string NotPutBackReason(const TUndoReport& report) {
    switch (report.Outcome) {
    case TUndoOutcome::NotReached:
        return "not reached: " + report.Message;
    case TUndoOutcome::Unproven:
        return "not shown to be as the batch left it";
    case TUndoOutcome::RecordDamaged:
        return "its record in the journal is damaged";
    default:
        return report.Message;
    }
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

// The journal directory, or nothing when there is none yet. Raises EJournalRefused when it
// may not be trusted.
std::optional<TJournalStore> OpenStore() {
    try {
        return TJournalStore(JournalDirectory(), false);
    } catch (const EJournalRefused& refusal) {
        if (refusal.Missing()) {
            return std::nullopt;
        }
        throw;
    }
}

} // namespace

int ShowHistory(std::FILE* out, std::FILE* reports) {
    std::optional<TJournalStore> store;
    try {
        store = OpenStore();
    } catch (const EJournalRefused& refusal) {
        WriteText(reports, "zeroraz-cli: " + ShellEscapedText(refusal.Message()) + "\n");
        return kExitFailed;
    }
    if (store) {
        for (const TListedBatch& batch : store->List()) {
            const TBatchIndex& index = batch.Index;
            std::string line = ShellEscaped(index.Id) + "  ";
            if (batch.Earlier) {
                line += "(recorded by an earlier version; cannot be taken back)\n";
            } else {
                line += ShellEscapedText(index.Started) + "  " + FilesOf(*store, index) + "  " +
                        ShellEscapedText(StateOf(*store, index)) + "  " +
                        (index.GivenFiles ? "files named in " + ShellEscaped(index.Directory)
                                          : ShellEscaped(index.Directory)) +
                        "\n    " + RulesShown(index, TerminalCodePage()) + "\n";
            }
            WriteText(out, line);
        }
    }
    return Delivered(out, reports) ? kExitDone : kExitFailed;
}

int UndoCommand(const std::string& batch, bool nullEnded, bool quiet, std::FILE* out,
                std::FILE* errors) {
    std::optional<TJournalStore> store;
    try {
        store = OpenStore();
    } catch (const EJournalRefused& refusal) {
        WriteText(errors, "zeroraz-cli: " + ShellEscapedText(refusal.Message()) + "\n");
        return kExitFailed;
    }
    const std::string directory = JournalDirectory();
    std::optional<TListedBatch> chosen;
    if (store) {
        for (TListedBatch& listed : store->List()) {
            if (batch.empty() ? !chosen : listed.Index.Id == batch) {
                chosen = std::move(listed);
            }
        }
    }
    if (!chosen) {
        throw EUsage(batch.empty() ? "no batch to take back in " + ShellEscaped(directory)
                                   : "no batch " + ShellEscaped(batch) + " (see --history)");
    }
    const TBatchIndex& index = chosen->Index;
    if (chosen->Earlier) {
        std::fprintf(errors,
                     "zeroraz-cli: batch %s was recorded by an earlier version of zeroraz-cli, "
                     "whose journal this one does not read; it cannot be taken back\n",
                     ShellEscaped(index.Id).c_str());
        return kExitFailed;
    }
    if (index.State == TBatchIndex::TState::Undone) {
        std::fprintf(errors, "batch %s was taken back already\n", ShellEscaped(index.Id).c_str());
        return kExitDone;
    }
    TUndoResult result;
    try {
        // Ctrl-C, a kill or a closed terminal end the undo between two files; the batch stays
        // to be taken back, and a further undo finishes it.
        result = UndoBatch(*store, index, [] { return Interruption() != 0; });
    } catch (const EUndoRefused& refusal) {
        WriteText(errors, "zeroraz-cli: " + ShellEscapedText(refusal.Message()) + "\n");
        return kExitFailed;
    }
    long long restored = 0;
    long long already = 0;
    long long leftAlone = 0;
    long long notPutBack = 0;
    for (const TUndoReport& report : result.Files) {
        if (report.Outcome == TUndoOutcome::Restored) {
            ++restored;
            if (nullEnded) {
                std::fwrite(report.Path.data(), 1, report.Path.size(), out);
                std::fputc('\0', out);
            } else {
                WriteText(out, ShellEscaped(report.Path) + "\n");
            }
            continue;
        }
        if (report.Outcome == TUndoOutcome::AlreadyBack) {
            ++already;
            continue;
        }
        const bool dealtWith = DealtWith(report.Outcome);
        (dealtWith ? leftAlone : notPutBack) += 1;
        if (!quiet || !dealtWith) {
            const std::string line =
                dealtWith ? std::string("left alone (") + LeftAloneReason(report.Outcome) +
                                "): " + ShellEscaped(report.Path)
                          : "not put back (" + ShellEscapedText(NotPutBackReason(report)) +
                                "): " + ShellEscaped(report.Path);
            WriteText(errors, line + "\n");
        }
    }
    const bool listed = Delivered(out, errors);
    if (result.MissingRecords > 0) {
        std::fprintf(errors,
                     "zeroraz-cli: %zu %s of the journal could not be read: %s not put back\n",
                     result.MissingRecords, result.MissingRecords == 1 ? "record" : "records",
                     result.MissingRecords == 1 ? "its file was" : "their files were");
    }
    std::string summary = Count(restored, "put back");
    if (already > 0) {
        summary += ", " + std::to_string(already) + " already as before";
    }
    if (leftAlone > 0) {
        summary += ", " + std::to_string(leftAlone) + " left alone";
    }
    if (notPutBack > 0) {
        summary += ", " + std::to_string(notPutBack) + " not put back";
    }
    std::fprintf(errors, "%s\n", summary.c_str());
    if (const int signal = Interruption()) {
        return InterruptedExitStatus(signal);
    }
    if (!result.Complete()) {
        std::fprintf(errors,
                     "batch %s is partly undone (%s); run --undo again once what kept it "
                     "is mended\n",
                     ShellEscaped(index.Id).c_str(), result.WhyIncomplete().c_str());
        return kExitFailed;
    }
    return listed ? kExitDone : kExitFailed;
}
