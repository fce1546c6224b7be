// The window's batch: the Directory button, the scanner's events and the pass over one file.

#include <exception>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "app/Unit1.h"
#include "batch/BatchRun.h"
#include "batch/JournalStore.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/SafeWrite.h"
#include "settings/Settings.h"
#include "text/StringList.h"
#include "ui_Unit1.h"
#include "widgets/CodePageText.h"
#include "widgets/Dialogs.h"

namespace {

// Pending window messages run on entering a directory, but at most this often.
constexpr qint64 kMessageIntervalMs = 40;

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

void TForm1::SetProgress(const QString& prefix, const std::string& path) {
    ui->StatusBar2->setText(prefix + FromCodePage(path));
}

void TForm1::SpeedButton3Click() {
    if (FBatchRunning) {
        return; // one batch at a time: the press is ignored
    }
    std::string directory;
    if (!FDialogs.SelectDirectory(this, directory)) {
        return;
    }
    // Every batch is journalled, so that it can be taken back from the command line; a journal
    // directory that may not be trusted keeps the batch from starting at all.
    const TJournalStore store(JournalDirectory(), true);
    SetProgress(QStringLiteral("当前搜索目录: "), directory);
    DiskScan1.SetStartDirectory(directory);
    ui->ListView1->clear();
    FResultPaths.clear();
    FScrollPending = false;
    ChangedCount = 0;
    SetStatusPanel(1, QStringLiteral("0"));
    SetStatusPanel(2, QString());
    ui->StatusBar2->setText(QString());
    FStopRequested = false;
    FMessagesRun.invalidate();
    std::exception_ptr failure;
    {
        TBatchScope running(FBatchRunning);
        try {
            FRules.Read(RuleEdits());
            TBatchRunOptions options;
            options.Journal = &store;
            options.SettingsFile = IniFileName;
            FRun = std::make_unique<TBatchRun>(TCodePage::FromLocale(), options, FNoSink);
            FRun->Begin(directory, FRules.Rules());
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
    FlushResultScroll();
    if (FCloseConfirmed) {
        close(); // an exit confirmed during the walk: the walk has stopped, now close
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void TForm1::DiskScan1DirFound(TObject*, const std::string& Directory) {
    if (FStopRequested) {
        throw EAbort();
    }
    SetProgress(QStringLiteral("找到下级目录: "), Directory);
}

void TForm1::LetMessagesRun() {
    // Painting the list and the progress line once per directory costs more than the batch
    // itself on a tree of small directories; at this rate the window still answers at once.
    if (FMessagesRun.isValid() && FMessagesRun.elapsed() < kMessageIntervalMs) {
        return;
    }
    FlushResultScroll();
    QCoreApplication::processEvents();
    FMessagesRun.start();
}

void TForm1::DiskScan1FileFound(TObject*, const std::string& FileName) {
    FRules.Read(RuleEdits());
    if (!TBatchStep::Matches(FileName, FRules.Filters())) {
        return;
    }
    SetProgress(QStringLiteral("当前搜索文件: "), FileName);
    CurrentFileName = FileName;
    // Not guarded: a file that cannot be read ends the batch.
    TBatchStep::Load(*FileLines,
                     {FileName, DiskScan1.FoundFileDirectory(), &DiskScan1.FoundFileName(),
                      DiskScan1.FoundFileKind(), DiskScan1.FoundFileDirectoryHandle()});
    ui->Button1->click();
}

void TForm1::Button1Click() {
    ProcessCurrentFile();
}

void TForm1::ProcessCurrentFile() {
    if (!FRun) {
        return; // no batch runs
    }
    const TFileReport report =
        FRun->Step().Rewrite(*FileLines, CurrentFileName, FRules.Pairs(), &FRules.Rules());
    if (report.Outcome != TFileOutcome::Written) {
        return; // passed over, as every failure inside the pass is: silently
    }
    AddResultRow(CurrentFileName);
    ++ChangedCount;
    SetStatusPanel(1, QString::number(ChangedCount));
}

void TForm1::AddResultRow(const std::string& path) {
    auto* row = new QTreeWidgetItem(QStringList{FromCodePage(path)});
    ui->ListView1->addTopLevelItem(row);
    FResultPaths.push_back(path);
    // Scrolling lays the list out; doing it once before the window next paints shows the
    // same rows as doing it per row.
    FScrollPending = true;
}

void TForm1::FlushResultScroll() {
    if (!FScrollPending) {
        return;
    }
    FScrollPending = false;
    const int rows = ui->ListView1->topLevelItemCount();
    if (rows > 0) {
        ui->ListView1->scrollToItem(ui->ListView1->topLevelItem(rows - 1));
    }
}

void TForm1::SpeedButton5Click() {
    const std::string fileName = FDialogs.SaveFileName(this);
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
