#include "batch/BatchStep.h"

#include <exception>
#include <new>

#include "batch/BatchMatching.h"
#include "batch/JournalWriter.h"
#include "platform/Exceptions.h"
#include "platform/PathText.h"
#include "platform/SafeWrite.h"
#include "platform/TempFileReplace.h"
#include "text/ExtendedPass.h"
#include "text/RuleErrors.h"
#include "text/StringList.h"

namespace {

TFileReport Report(TFileOutcome outcome, TPassOverReason reason = TPassOverReason::None,
                   std::string message = {}) {
    return {outcome, reason, std::move(message)};
}

TFileReport PassedOver(TPassOverReason reason, std::string message = {}) {
    return Report(TFileOutcome::PassedOver, reason, std::move(message));
}

// Why the file was refused or could not be written, from the system's error.
TPassOverReason ReasonOf(const TSystemError& error) {
    switch (error.Code) {
    case TErrorCode::AccessDenied:
        return TPassOverReason::ReadOnly;
    case TErrorCode::ReadOnlyFilesystem:
        return TPassOverReason::ReadOnlyMount;
    case TErrorCode::NotPermitted:
        return TPassOverReason::Immutable;
    case TErrorCode::NoSpace:
        return TPassOverReason::NoSpace;
    case TErrorCode::FileTooLarge:
        return TPassOverReason::TooLarge;
    default:
        return TPassOverReason::Failed;
    }
}

} // namespace

bool TBatchStep::Matches(std::string_view path, const TFileFilters& filters) {
    return PathMatchesFilters(path, filters) && !IsTemporaryFileName(BaseName(path));
}

bool TBatchStep::TakesPart(std::string_view path, const TFileFilters& filters) const {
    const std::lock_guard<std::mutex> locked(FFiltersLock);
    if (filters != FFilters) {
        for (std::size_t i = 0; i < filters.size(); ++i) {
            FPathFilters[i] = PathSpelling(filters[i], FCodePage);
        }
        FFilters = filters;
    }
    return Matches(path, FPathFilters);
}

bool TBatchStep::TakesPart(std::string_view path, const TBatchRules& rules) const {
    return rules.Unfiltered ? !IsTemporaryFileName(BaseName(path)) : TakesPart(path, rules.Filters);
}

void TBatchStep::Load(TStringList& lines, const TFoundFile& file) {
    lines.ClearLines();
    if (file.Directory != nullptr && file.Name != nullptr) {
        lines.LoadLinesAt(*file.Directory, *file.Name, file.Path, file.Kind, file.DirectoryHandle,
                          file.Admission);
    } else {
        lines.LoadLines(file.Path);
    }
}

// The batch's one guard around a phase: a failure leaves the file as it was, is reported,
// and the batch goes on.
template <class F> TFileReport TBatchStep::Guarded(F&& phase) noexcept {
    try {
        try {
            return phase();
        } catch (const EFileChanged& failure) {
            return PassedOver(TPassOverReason::Changed, failure.Message());
        } catch (const EFCreateError& failure) {
            return PassedOver(ReasonOf(failure.Error()), failure.Message());
        } catch (const EWriteError& failure) {
            if (failure.Damaged()) {
                return Report(TFileOutcome::Damaged, ReasonOf(failure.Error()), failure.Message());
            }
            return PassedOver(ReasonOf(failure.Error()), failure.Message());
        } catch (const EMatchLimit& failure) {
            return PassedOver(TPassOverReason::MatchLimit, failure.Message());
        } catch (const std::bad_alloc&) {
            return PassedOver(TPassOverReason::OutOfMemory);
        } catch (const std::exception& failure) {
            return PassedOver(TPassOverReason::Failed, failure.what());
        }
    } catch (...) {
        // Not even the report could be made (no memory for its message).
        return PassedOver(TPassOverReason::OutOfMemory);
    }
}

TFileReport TBatchStep::Rewrite(TStringList& lines, const std::string& path,
                                const TReplacePairs& pairs, const TBatchRules* rules) noexcept {
    const TFileReport prepared = Prepare(lines, path, pairs);
    if (prepared.Outcome != TFileOutcome::Written) {
        return prepared;
    }
    if (!Claim(lines)) {
        return Report(TFileOutcome::Repeated);
    }
    return Commit(lines, path, rules);
}

TFileReport TBatchStep::Rewrite(TStringList& lines, const std::string& path,
                                const TBatchRules& rules) noexcept {
    const TFileReport prepared = Prepare(lines, path, rules);
    if (prepared.Outcome != TFileOutcome::Written) {
        return prepared;
    }
    if (!Claim(lines)) {
        TFileReport repeated = Report(TFileOutcome::Repeated);
        repeated.Page = prepared.Page;
        return repeated;
    }
    std::vector<TFileReport> reports = CommitAll({{&lines, &path, nullptr, prepared.Page}});
    return std::move(reports.front());
}

bool TBatchStep::IsWritten(const TStringList& lines) const {
    const TFileStamp& file = lines.Loaded().Stamp;
    const std::lock_guard<std::mutex> locked(FWrittenLock);
    return lines.LoadedFromFile() && FWritten.count({file.Device, file.Inode}) != 0;
}

void TBatchStep::Remember(const TFileStamp& written, const TFileStamp& loaded) {
    const std::lock_guard<std::mutex> locked(FWrittenLock);
    FWritten.insert({written.Device, written.Inode});
    if (!written.SameFile(loaded)) {
        FProduced.insert({written.Device, written.Inode});
    }
}

bool TBatchStep::IsProduced(const TStringList& lines) const {
    const TFileStamp& file = lines.Loaded().Stamp;
    const std::lock_guard<std::mutex> locked(FWrittenLock);
    return lines.LoadedFromFile() && FProduced.count({file.Device, file.Inode}) != 0;
}

bool TBatchStep::Claim(const TStringList& lines) {
    return !lines.LoadedFromFile() || Claim(lines.Loaded().Stamp);
}

bool TBatchStep::Claim(const TFileStamp& file) {
    const std::lock_guard<std::mutex> locked(FWrittenLock);
    return FWritten.insert({file.Device, file.Inode}).second;
}

TFileReport TBatchStep::Prepare(TStringList& lines, const std::string& path,
                                const TReplacePairs& pairs) const noexcept {
    return Guarded([&] { return PrepareUnguarded(lines, path, pairs, nullptr); });
}

TFileReport TBatchStep::Prepare(TStringList& lines, const std::string& path,
                                const TBatchRules& rules) const noexcept {
    return Guarded(
        [&] { return PrepareUnguarded(lines, path, rules.Pairs, rules.Matching.get()); });
}

bool TBatchStep::PassMatching(TStringList& lines, const TBatchMatching& matching,
                              TFileReport& report) const {
    const TPageRules& page = matching.For(lines.LoadedText());
    report.Page = &page;
    if (!page.Compiled) {
        // Nothing of it can be matched in its own encoding; a binary file is never written
        // anyway, and is not worth a report.
        if (!lines.HeldNul()) {
            report = PassedOver(TPassOverReason::RulesNotInCodePage, page.Unusable);
            report.Page = &page;
        }
        return false;
    }
    TExtendedResult result = ReplaceExtended(lines.LoadedText(), *page.Compiled);
    if (result.Changed && !(FDryRun && !FPassInDryRun)) {
        lines.AdoptText(std::move(result.Text));
    }
    return result.Changed;
}

TFileReport TBatchStep::PrepareUnguarded(TStringList& lines, const std::string& path,
                                         const TReplacePairs& pairs,
                                         const TBatchMatching* matching) const {
    const TFileContent& loaded = lines.Loaded();
    switch (loaded.Problem) {
    case TReadProblem::LinkNotFollowed:
        return PassedOver(TPassOverReason::LinkNotFollowed);
    case TReadProblem::NotRegular:
        return PassedOver(TPassOverReason::NotRegular);
    case TReadProblem::TooLarge:
        return PassedOver(TPassOverReason::TooLargeToRead);
    case TReadProblem::Deferred:
        return PassedOver(TPassOverReason::Failed, "not read"); // the caller reads it later
    case TReadProblem::None:
    case TReadProblem::ChangedWhileRead:
        break;
    }
    if (IsWritten(lines)) {
        return Report(TFileOutcome::Repeated);
    }
    // The pass, and what the file is written with.
    const TPageRules* page = nullptr;
    if (matching != nullptr) {
        TFileReport report = Report(TFileOutcome::Unchanged);
        if (!PassMatching(lines, *matching, report)) {
            return report;
        }
        page = report.Page;
    } else if (FDryRun && !FPassInDryRun) {
        if (!WouldReplaceInLines(lines, pairs)) {
            return Report(TFileOutcome::Unchanged);
        }
    } else if (!ReplaceInLines(lines, pairs, FCodePage)) {
        return Report(TFileOutcome::Unchanged);
    }
    TFileReport report = WriteBackVerdict(lines, path);
    report.Page = page;
    return report;
}

TFileReport TBatchStep::WriteBackVerdict(const TStringList& lines, const std::string& path) const {
    const TFileContent& loaded = lines.Loaded();
    const bool fromFile = lines.LoadedFromFile();
    // A file that held a NUL byte is never written back: its lines lack what followed it.
    if (lines.HeldNul()) {
        return PassedOver(TPassOverReason::HeldNul);
    }
    if (loaded.Problem == TReadProblem::ChangedWhileRead) {
        return PassedOver(TPassOverReason::Changed);
    }
    // The save refuses a read-only file; the mode read with the file tells.
    if (fromFile ? lines.LoadedReadOnly() : IsReadOnlyFile(path)) {
        return PassedOver(TPassOverReason::ReadOnly);
    }
    if (FDryRun) {
        // What the save would decide before its first byte, as the kernel decides it.
        if (const TSystemError refusal = fromFile ? WriteBackRefusal(loaded) : TSystemError{}) {
            return PassedOver(ReasonOf(refusal));
        }
    }
    return Report(TFileOutcome::Written);
}

TFileReport TBatchStep::Commit(TStringList& lines, const std::string& path,
                               const TBatchRules* rules) noexcept {
    std::vector<TFileReport> reports = CommitAll({{&lines, &path, rules}});
    return std::move(reports.front());
}

TFileReport TBatchStep::WriteOne(const TCommitItem& file, std::string_view text,
                                 std::uint32_t record) noexcept {
    return Guarded([&] {
        // A new file put in the page's place is recorded before it stands there, so that an
        // undo knows it for the batch's.
        TWriteObserver observer;
        if (record != 0) {
            observer.BeforeExchange = [&](const TFileStamp& made) {
                return FJournal->RecordExchange(record, made);
            };
        }
        const TFileContent* loaded = file.Lines->LoadedFromFile() ? &file.Lines->Loaded() : nullptr;
        TFileStamp written;
        try {
            written = WriteFileSafely(*file.Path, text, loaded, &observer);
        } catch (const EWriteError& failure) {
            if (record != 0) {
                if (failure.Damaged()) {
                    // Neither old nor new: the record stands, for an undo to put it back.
                    FJournal->RecordDamaged(record, failure.Left());
                } else {
                    FJournal->RecordNotWritten(record); // the former content is back whole
                }
            }
            throw;
        } catch (...) {
            if (record != 0) {
                FJournal->RecordNotWritten(record); // refused before its first byte
            }
            throw;
        }
        // A new file where it was put in place of the old one.
        Remember(written, file.Lines->Loaded().Stamp);
        if (record != 0) {
            FJournal->RecordWritten(record, written);
        }
        return Report(TFileOutcome::Written);
    });
}

std::vector<TFileReport> TBatchStep::CommitAll(const std::vector<TCommitItem>& files,
                                               const std::function<bool()>& stopBefore) noexcept {
    std::vector<TFileReport> reports(files.size(), Report(TFileOutcome::Written));
    // Each report keeps the page its file was read in, whatever became of it.
    const auto withPages = [&] {
        for (std::size_t i = 0; i < files.size(); ++i) {
            reports[i].Page = files[i].Page;
        }
        return std::move(reports);
    };
    if (FDryRun) {
        return withPages();
    }
    try {
        // What each file will hold; the journal's records of those read from a disk first,
        // all in one write (files not read from a disk have nothing to record).
        std::vector<std::string> scratch(files.size());
        std::vector<std::string_view> texts(files.size());
        std::vector<std::uint32_t> records(files.size(), 0);
        std::vector<TBatchJournal::TRecordRequest> requests;
        std::vector<std::size_t> journalled;
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (IsProduced(*files[i].Lines)) {
                // The new file that a write of this batch put in the place of an old one,
                // read through another path after it was made.
                reports[i] = Report(TFileOutcome::Repeated);
                continue;
            }
            texts[i] = files[i].Lines->TextToSave(scratch[i]);
            if (FJournal != nullptr && files[i].Lines->LoadedFromFile()) {
                requests.push_back({files[i].Path, &files[i].Lines->Loaded(), texts[i],
                                    files[i].Rules,
                                    files[i].Page ? &files[i].Page->Recorded : nullptr});
                journalled.push_back(i);
            }
        }
        std::string why;
        const std::uint32_t first = journalled.empty() ? 0 : FJournal->RecordBefore(requests, why);
        for (std::size_t n = 0; n < journalled.size(); ++n) {
            if (first == 0) {
                reports[journalled[n]] = PassedOver(TPassOverReason::NotJournalled, why);
            } else {
                records[journalled[n]] = first + static_cast<std::uint32_t>(n);
            }
        }
        bool stopped = false;
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (reports[i].Outcome != TFileOutcome::Written) {
                continue; // repeated, or not journalled
            }
            stopped = stopped || (stopBefore && stopBefore());
            if (stopped) {
                if (records[i] != 0) {
                    FJournal->RecordNotWritten(records[i]);
                }
                reports[i] = Report(TFileOutcome::Stopped);
                continue;
            }
            reports[i] = WriteOne(files[i], texts[i], records[i]);
        }
    } catch (...) {
        // No memory even to keep the records: nothing more is written.
        for (TFileReport& report : reports) {
            if (report.Outcome == TFileOutcome::Written) {
                report = PassedOver(TPassOverReason::OutOfMemory);
            }
        }
    }
    return withPages();
}

TFileReport TBatchStep::Handle(TStringList& lines, const TFoundFile& file,
                               const TBatchRules& rules) {
    if (!TakesPart(file.Path, rules)) {
        return Report(TFileOutcome::NotMatched);
    }
    Load(lines, file);
    return rules.Matching ? Rewrite(lines, file.Path, rules)
                          : Rewrite(lines, file.Path, rules.Pairs);
}
