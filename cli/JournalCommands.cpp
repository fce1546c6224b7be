/*
 * Carries out --history and --undo over the journal directory. Both open the store through
 * OpenStore, where a missing directory means no batches rather than an error. ShowHistory writes a
 * line per batch through StateOf and FilesOf, with its rules below. UndoCommand picks a batch,
 * hands it to UndoBatch, then sorts each file's outcome into four counts, listing put-back paths
 * on out and reasons on errors. Both finish by checking with Delivered that out took everything,
 * which helps decide the exit status.
 */
#include "cli/JournalCommands.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include "batch/JournalReader.h"
#include "batch/JournalStore.h"
#include "batch/Undo.h"
#include "cli/CliErrors.h"
#include "cli/Messages.h"
#include "cli/RulesShown.h"
#include "cli/ShellQuote.h"
#include "platform/CodePage.h"
#include "platform/Signals.h"
#include "platform/Terminal.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;

// A batch's state in the user's language; an early end and a partial undo say why.
std::string StateOf(const TJournalStore& store, const TBatchIndex& index) {
    std::string state;
    switch (index.State) {
    case TBatchIndex::TState::Running:
        // No index was written at its end: it runs, or it was cut short (a kill, a crash).
        return store.IsLocked(index.Id) ? Text("running") : Text("interrupted");
    case TBatchIndex::TState::Complete:
        return Text("complete");
    case TBatchIndex::TState::Undone:
        return Text("undone");
    case TBatchIndex::TState::EndedEarly:
        state = Text("ended early");
        break;
    case TBatchIndex::TState::PartlyUndone:
        state = Text("partly undone");
        break;
    }
    // A reason is added in parentheses, translated from the engine's English: Why "X" gives "ended
    // early (X)".
    return index.Why.empty() ? state : Text("{1} ({2})", {state, Translated(index.Why)});
}

std::string Files(long long count) {
    return count == 1 ? Text("1 file") : Text("{1} files", {std::to_string(count)});
}

std::string FilesOf(const TJournalStore& store, const TBatchIndex& index) {
    // A negative count means the batch never wrote its total, so its journal entries are counted
    // instead. A journal that cannot be read counts as 0 rather than failing the whole listing.
    long long files = index.Files;
    if (files < 0) {
        // Cut short before it could count: the files it had begun to write.
        try {
            files = static_cast<long long>(ReadJournal(store, index, false).Entries.size());
        } catch (const Exception&) {
            files = 0;
        }
    }
    return Files(files);
}

// Reasons for files the undo dealt with but did not touch; any other outcome gives an empty text.
std::string LeftAloneReason(TUndoOutcome outcome) {
    switch (outcome) {
    case TUndoOutcome::ChangedSince:
        return Text("changed since the batch");
    case TUndoOutcome::Replaced:
        return Text("replaced since the batch");
    case TUndoOutcome::Gone:
        return Text("gone");
    default:
        return "";
    }
}

// Why a file that was not dealt with was not put back.
std::string NotPutBackReason(const TUndoReport& report) {
    // NotReached wraps the engine's message. Any outcome not listed shows that message alone,
    // translated.
    switch (report.Outcome) {
    case TUndoOutcome::NotReached:
        return Text("not reached: {1}", {Translated(report.Message)});
    case TUndoOutcome::Unproven:
        return Text("not shown to be as the batch left it");
    case TUndoOutcome::RecordDamaged:
        return Text("its record in the journal is damaged");
    default:
        return Translated(report.Message);
    }
}

// Whether everything written to out reached it; if not, says so on reports.
bool Delivered(std::FILE* out, std::FILE* reports) {
    // fflush pushes out what is buffered so that a write error shows now; ferror also catches
    // errors from earlier writes.
    if (std::fflush(out) == 0 && !std::ferror(out)) {
        return true;
    }
    // errno is saved before WriteText, whose own calls may change it.
    const int error = errno;
    WriteText(reports, "zeroraz-cli: " +
                           Text("cannot write to standard output: {1}", {std::strerror(error)}) +
                           "\n");
    return false;
}

// The journal directory, or nothing when there is none yet. Raises EJournalRefused when it
// may not be trusted.
std::optional<TJournalStore> OpenStore() {
    // A refusal saying the directory is missing means no batch was ever journalled; every other
    // refusal goes up to the caller.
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
    // A refusal ends the command with status 1. An absent store lists nothing but still exits 0
    // when out is delivered.
    try {
        store = OpenStore();
    } catch (const EJournalRefused& refusal) {
        WriteText(reports,
                  "zeroraz-cli: " + ShellEscapedText(Translated(refusal.Message())) + "\n");
        return kExitFailed;
    }
    if (store) {
        for (const TListedBatch& batch : store->List()) {
            const TBatchIndex& index = batch.Index;
            std::string line = ShellEscaped(index.Id) + "  ";
            // A batch from an earlier version gets only its name and a note, with no state, count
            // or rules.
            if (batch.Earlier) {
                line += Text("(recorded by an earlier version; cannot be taken back)") + "\n";
            } else {
                // Fields are separated by two spaces, and the rules follow on a second line
                // indented by four.
                line +=
                    ShellEscapedText(index.Started) + "  " + FilesOf(*store, index) + "  " +
                    ShellEscapedText(StateOf(*store, index)) + "  " +
                    (index.GivenFiles ? Text("files named in {1}", {ShellEscaped(index.Directory)})
                                      : ShellEscaped(index.Directory)) +
                    "\n    " + RulesShown(index, TerminalCodePage(), TCodePage::FromLocale()) +
                    "\n";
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
        WriteText(errors, "zeroraz-cli: " + ShellEscapedText(Translated(refusal.Message())) + "\n");
        return kExitFailed;
    }
    const std::string directory = JournalDirectory();
    std::optional<TListedBatch> chosen;
    if (store) {
        // With no name, the first batch listed is chosen and later ones are ignored. With a name,
        // the last batch bearing that id wins.
        for (TListedBatch& listed : store->List()) {
            if (batch.empty() ? !chosen : listed.Index.Id == batch) {
                chosen = std::move(listed);
            }
        }
    }
    if (!chosen) {
        // A batch that cannot be found is raised as a usage error for the caller to report, rather
        // than returned as a status.
        throw EUsage(batch.empty() ? Text("no batch to take back in {1}", {ShellEscaped(directory)})
                                   : Text("no batch {1} (see --history)", {ShellEscaped(batch)}));
    }
    const TBatchIndex& index = chosen->Index;
    if (chosen->Earlier) {
        WriteText(errors,
                  "zeroraz-cli: " +
                      Text("batch {1} was recorded by an earlier version of zeroraz-cli, whose "
                           "journal this one does not read; it cannot be taken back",
                           {ShellEscaped(index.Id)}) +
                      "\n");
        return kExitFailed;
    }
    // Undoing twice is not a failure: it notes the fact and exits 0.
    if (index.State == TBatchIndex::TState::Undone) {
        WriteText(errors,
                  Text("batch {1} was taken back already", {ShellEscaped(index.Id)}) + "\n");
        return kExitDone;
    }
    // A refusal of the whole batch ends with status 1 before anything is listed.
    TUndoResult result;
    try {
        // Ctrl-C, a kill or a closed terminal end the undo between two files; the batch stays
        // to be taken back, and a further undo finishes it.
        result = UndoBatch(*store, index, [] { return Interruption() != 0; });
    } catch (const EUndoRefused& refusal) {
        WriteText(errors, "zeroraz-cli: " + ShellEscapedText(Translated(refusal.Message())) + "\n");
        return kExitFailed;
    }
    // Each report lands in exactly one count: Restored, AlreadyBack, left alone (outcomes
    // DealtWith accepts) or not put back.
    long long restored = 0;
    long long already = 0;
    long long leftAlone = 0;
    long long notPutBack = 0;
    for (const TUndoReport& report : result.Files) {
        if (report.Outcome == TUndoOutcome::Restored) {
            ++restored;
            // With nullEnded, the path's raw bytes go out unescaped, followed by NUL. Otherwise
            // each path is shell-escaped on its own line.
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
        // quiet hides only the left-alone lines; a file not put back is always named.
        const bool dealtWith = DealtWith(report.Outcome);
        (dealtWith ? leftAlone : notPutBack) += 1;
        if (!quiet || !dealtWith) {
            const std::string line =
                dealtWith
                    ? Text("left alone ({1}): {2}",
                           {LeftAloneReason(report.Outcome), ShellEscaped(report.Path)})
                    : Text("not put back ({1}): {2}",
                           {ShellEscapedText(NotPutBackReason(report)), ShellEscaped(report.Path)});
            WriteText(errors, line + "\n");
        }
    }
    // This is checked before the summary so that a failed listing is reported first. Its result is
    // used only at the end, after interruption and incompleteness.
    const bool listed = Delivered(out, errors);
    if (result.MissingRecords > 0) {
        WriteText(errors,
                  "zeroraz-cli: " +
                      (result.MissingRecords == 1
                           ? Text("1 record of the journal could not be read: its file was not "
                                  "put back")
                           : Text("{1} records of the journal could not be read: their files were "
                                  "not put back",
                                  {std::to_string(result.MissingRecords)})) +
                      "\n");
    }
    // For example, 3 restored, 1 already and 2 not put back give "3 files put back, 1 already as
    // before, 2 not put back". Zero counts other than the first are left out.
    std::string summary = Text("{1} put back", {Files(restored)});
    if (already > 0) {
        summary += Text(", ") + Text("{1} already as before", {std::to_string(already)});
    }
    if (leftAlone > 0) {
        summary += Text(", ") + Text("{1} left alone", {std::to_string(leftAlone)});
    }
    if (notPutBack > 0) {
        summary += Text(", ") + Text("{1} not put back", {std::to_string(notPutBack)});
    }
    WriteText(errors, summary + "\n");
    // A signal outranks everything else: its status is returned even when the batch is incomplete
    // or out failed.
    if (const int signal = Interruption()) {
        return InterruptedExitStatus(signal);
    }
    // An incomplete result ends with 1 and asks the user to run --undo again.
    if (!result.Complete()) {
        WriteText(errors,
                  Text("batch {1} is partly undone ({2}); run --undo again once what kept it "
                       "is mended",
                       {ShellEscaped(index.Id), Translated(result.WhyIncomplete())}) +
                      "\n");
        return kExitFailed;
    }
    return listed ? kExitDone : kExitFailed;
}
