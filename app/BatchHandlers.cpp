// The window's batch: the Directory button, the scanner's events, the pass over one file and
// the Save button.

#include <exception>

#include "app/Unit1.h"
#include "batch/BatchRun.h"
#include "batch/JournalStore.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/SafeWrite.h"
#include "rules/RuleLayout.h"
#include "settings/Settings.h"
#include "text/StringList.h"

namespace {

// Marks a batch as running for as long as the object lives.
class TBatchScope {
public:
    explicit TBatchScope(bool& running) : FRunning(running) { FRunning = true; }
    ~TBatchScope() { FRunning = false; }
    TBatchScope(const TBatchScope&) = delete;
    TBatchScope& operator=(const TBatchScope&) = delete;

private:
    bool& FRunning;
};

} // namespace

void TForm1::ReadRules() {
    for (const TRuleField& field : kRuleFieldsByRole) {
        RuleText(FRules, field) = FSkin.RuleFieldText(field.EditNumber);
    }
}

void TForm1::SetProgress(std::string_view label, const std::string& path) {
    FSkin.SetProgressLine(label, path);
}

void TForm1::SpeedButton3Click() {
    if (FBatchRunning) {
        return; // one batch at a time: the press is ignored
    }
    std::string directory;
    if (!FSkin.SelectDirectory(directory)) {
        return;
    }
    // Every batch is journalled, so that it can be taken back from the command line; a journal
    // directory that may not be trusted keeps the batch from starting at all.
    const TJournalStore store(JournalDirectory(), true);
    SetProgress("当前搜索目录: ", directory);
    DiskScan1.SetStartDirectory(directory);
    FSkin.ClearResultRows();
    FResultPaths.clear();
    FResultRowPending = false;
    ChangedCount = 0;
    FSkin.SetStatusPanel(1, "0");
    FSkin.SetStatusPanel(2, "");
    SetProgress("", "");
    FStopRequested = false;
    FMessagesRunAt.reset();
    std::exception_ptr failure;
    {
        TBatchScope running(FBatchRunning);
        try {
            ReadRules();
            TBatchRunOptions options;
            options.Journal = &store;
            options.SettingsFile = IniFileName;
            FRun = std::make_unique<TBatchRun>(TCodePage::FromLocale(), options, FNoSink);
            FRun->Begin(directory, FRules);
            try {
                DiskScan1.Execute();
            } catch (const EAbort&) {
                FRun->End("stopped for the exit");
                throw;
            } catch (...) {
                FRun->End(EndingOf(std::current_exception()));
                throw;
            }
            FRun->End();
        } catch (...) {
            failure = std::current_exception();
        }
        FRun.reset();
    }
    ShowPendingResultRow();
    if (FCloseConfirmed) {
        FSkin.Close(); // an exit confirmed during the walk: the walk has stopped, now close
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void TForm1::DiskScan1DirFound(TObject*, const std::string& Directory) {
    if (FStopRequested) {
        throw EAbort();
    }
    SetProgress("找到下级目录: ", Directory);
}

void TForm1::LetMessagesRun() {
    // Painting the list and the progress line once per directory costs more than the batch
    // itself on a tree of small directories; at this rate the window still answers at once.
    const auto now = std::chrono::steady_clock::now();
    if (FMessagesRunAt && now - *FMessagesRunAt < MessageInterval) {
        return;
    }
    ShowPendingResultRow();
    FSkin.ProcessMessages();
    FMessagesRunAt = std::chrono::steady_clock::now();
}

void TForm1::DiskScan1FileFound(TObject*, const std::string& FileName) {
    ReadRules();
    // The filters are text of the code page; the path is spelled as the system spells paths
    // (UTF-8 on Windows): the batch's step looks for each filter in the path's own spelling.
    if (!(FRun ? FRun->Step().TakesPart(FileName, FRules.Filters)
               : TBatchStep::Matches(FileName, FRules.Filters))) {
        return;
    }
    SetProgress("当前搜索文件: ", FileName);
    CurrentFileName = FileName;
    // Not guarded: a file that cannot be read ends the batch.
    TBatchStep::Load(*FileLines,
                     {FileName, DiskScan1.FoundFileDirectory(), &DiskScan1.FoundFileName(),
                      DiskScan1.FoundFileKind(), DiskScan1.FoundFileDirectoryHandle()});
    ClickButton1();
}

void TForm1::Button1Click() {
    ProcessCurrentFile();
}

void TForm1::ProcessCurrentFile() {
    if (!FRun) {
        return; // no batch runs
    }
    // The rules as DiskScan1FileFound read them for this file: no message runs in between.
    const TFileReport report =
        FRun->Step().Rewrite(*FileLines, CurrentFileName, FRules.Pairs, &FRules);
    if (report.Outcome != TFileOutcome::Written) {
        return; // passed over, as every failure inside the pass is: silently
    }
    FSkin.AddResultRow(CurrentFileName);
    FResultPaths.push_back(CurrentFileName);
    // Scrolling lays the list out; doing it once before the window next paints shows the
    // same rows as doing it per row.
    FResultRowPending = true;
    ++ChangedCount;
    FSkin.SetStatusPanel(1, std::to_string(ChangedCount));
}

void TForm1::ShowPendingResultRow() {
    if (FResultRowPending) {
        FResultRowPending = false;
        FSkin.ShowLastResultRow();
    }
}

void TForm1::SpeedButton5Click() {
    const std::string fileName = FSkin.SaveFileName();
    if (fileName.empty()) {
        return;
    }
    std::string content;
    for (const std::string& path : FResultPaths) {
        content += path;
        content += '\n';
    }
    WriteFileSafely(fileName, content);
}
