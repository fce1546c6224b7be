#include "app/Unit1.h"

#include "app/Failure.h"
#include "app/SkinRuleFields.h"
#include "settings/Settings.h"
#include "text/StringList.h"

TForm1* Form1 = nullptr;
std::string CurrentFileName;
std::int32_t ChangedCount = 0;

TForm1::TForm1(TForm1Skin& skin) : FSkin(skin) {
    DiskScan1.Name = "DiskScan1";
    DiskScan1.OnFileFound = [this](TObject* sender, const std::string& fileName) {
        DiskScan1FileFound(sender, fileName);
    };
    DiskScan1.OnDirFound = [this](TObject* sender, const std::string& directory) {
        DiskScan1DirFound(sender, directory);
    };
    DiskScan1.ProcessMessages = [this] { LetMessagesRun(); };
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
    FileLines = std::make_unique<TStringList>();
    FSkin.SetHintColour(clLime);
    FMinimizeBound = true; // the application's minimise event runs N18Click
    TSkinRuleFields fields(FSkin);
    LoadSettings(fields);
}

void TForm1::FormDestroy() {
    FileLines.reset();
    const TSkinRuleFields fields(FSkin);
    SaveSettings(fields);
}

void TForm1::ShowFailure(const std::exception_ptr& failure) noexcept {
    try {
        if (const std::optional<std::string> message = FailureMessage(failure)) {
            FSkin.ShowError(ErrorBoxText(*message));
        }
    } catch (...) {
        // Showing the failure failed too (memory exhausted): nothing is left to tell it with.
    }
}

void TForm1::ApplicationMinimized() noexcept {
    if (FMinimizeBound) {
        Run(&TForm1::N18Click);
    }
}

void TForm1::ClickButton1() noexcept {
    try {
        Button1Click();
    } catch (...) {
        // Every failure in the pass over one file is discarded: the file is passed over.
    }
}
