#include "batch/BatchStep.h"

#include <exception>

#include "platform/WholeFile.h"
#include "text/StringList.h"

namespace {

TFileReport Report(TFileOutcome outcome, TPassOverReason reason = TPassOverReason::None) {
    return {outcome, reason, {}};
}

} // namespace

bool TBatchStep::Matches(std::string_view path, const TFileFilters& filters) {
    return PathMatchesFilters(path, filters);
}

void TBatchStep::Load(TStringList& lines, const TFoundFile& file) {
    lines.ClearLines();
    if (file.DirectoryFd >= 0 && file.Name != nullptr) {
        lines.LoadLinesAt(file.DirectoryFd, file.Name, file.Path);
    } else {
        lines.LoadLines(file.Path);
    }
}

TFileReport TBatchStep::Rewrite(TStringList& lines, const std::string& path,
                                const TReplacePairs& pairs) const noexcept {
    try {
        return RewriteUnguarded(lines, path, pairs);
    } catch (const std::exception& failure) {
        // The batch's one guard: a failed pass leaves the file as it was and the batch goes on.
        TFileReport report = Report(TFileOutcome::PassedOver, TPassOverReason::Failed);
        try {
            report.Message = failure.what();
        } catch (...) {
            // No memory even for the message: the reason alone tells.
        }
        return report;
    } catch (...) {
        return Report(TFileOutcome::PassedOver, TPassOverReason::Failed);
    }
}

TFileReport TBatchStep::RewriteUnguarded(TStringList& lines, const std::string& path,
                                         const TReplacePairs& pairs) const {
    if (FDryRun) {
        if (!WouldReplaceInLines(lines, pairs)) {
            return Report(TFileOutcome::Unchanged);
        }
    } else if (!ReplaceInLines(lines, pairs, FCodePage)) {
        return Report(TFileOutcome::Unchanged);
    }
    // A file that held a NUL byte is never written back: its lines lack what followed it.
    if (lines.HeldNul()) {
        return Report(TFileOutcome::PassedOver, TPassOverReason::HeldNul);
    }
    // The save refuses a read-only file; the mode read with the file tells.
    if (lines.LoadedFromFile() ? lines.LoadedReadOnly() : IsReadOnlyFile(path)) {
        return Report(TFileOutcome::PassedOver, TPassOverReason::ReadOnly);
    }
    if (!FDryRun) {
        lines.SaveLines(path);
    }
    return Report(TFileOutcome::Written);
}

TFileReport TBatchStep::Handle(TStringList& lines, const TFoundFile& file,
                               const TBatchRules& rules) const {
    if (!Matches(file.Path, rules.Filters)) {
        return Report(TFileOutcome::NotMatched);
    }
    Load(lines, file);
    return Rewrite(lines, file.Path, rules.Pairs);
}
