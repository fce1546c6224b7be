// The window's batch, timed: the main window on the offscreen platform, its rule fields set
// to the command line's defaults, and the Directory button's handler run with the directory
// chooser answered ahead of time. Prints "batch_seconds=S changed=N".

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include <QApplication>
#include <QLineEdit>

#include "app/qt/Form1Window.h"
#include "platform/Exceptions.h"
#include "rules/RuleLayout.h"
#include "widgets/Application.h"
#include "tests/common/ScriptedDialogs.h"

namespace {

// The rules zeroraz-cli takes when none are given or saved: every field at its default.
void SetDefaultRules(TForm1Window& form) {
    const TRuleEdits edits = form.RuleEdits();
    for (const TRuleField& field : kRuleFieldsByRole) {
        edits[RuleFieldIndex(field.EditNumber)]->setText(
            QString::fromUtf8(field.Default.data(), static_cast<qsizetype>(field.Default.size())));
    }
}

// A settings (and runtime) directory of its own, so the window neither reads nor writes the
// user's.
class TScratchConfig {
public:
    TScratchConfig() {
        char name[] = "/tmp/zeroraz-bench-config-XXXXXX";
        if (::mkdtemp(name) != nullptr) {
            FPath = name;
            ::setenv("XDG_CONFIG_HOME", name, 1);
            ::setenv("XDG_RUNTIME_DIR", name, 0);
        }
    }
    ~TScratchConfig() {
        std::error_code ignored;
        std::filesystem::remove_all(FPath, ignored);
    }
    TScratchConfig(const TScratchConfig&) = delete;
    TScratchConfig& operator=(const TScratchConfig&) = delete;

private:
    std::string FPath;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zeroraz-bench-window DIRECTORY\n");
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TScratchConfig config;
    QApplication app(argc, argv);
    TApplicationObject application;
    TScriptedDialogs dialogs;
    double seconds = 0;
    int changed = 0;
    {
        TForm1Window form(dialogs, application);
        Form1 = &form.Form;
        SetDefaultRules(form);
        form.show();
        QApplication::processEvents();
        dialogs.NextDirectory(argv[1]); // the directory as the bytes of its name
        const auto start = std::chrono::steady_clock::now();
        try {
            form.Form.SpeedButton3Click();
        } catch (const Exception& e) {
            std::fprintf(stderr, "zeroraz-bench-window: %s\n", e.Message().c_str());
            return 1;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "zeroraz-bench-window: %s\n", e.what());
            return 1;
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        changed = ChangedCount;
        if (!dialogs.Errors().isEmpty() || !dialogs.Unexpected().isEmpty()) {
            std::fprintf(stderr, "zeroraz-bench-window: the batch showed a dialog: %s\n",
                         qPrintable((dialogs.Errors() + dialogs.Unexpected()).join(", ")));
            return 1;
        }
        Form1 = nullptr;
    }
    std::printf("batch_seconds=%.6f changed=%d\n", seconds, changed);
    return 0;
}
