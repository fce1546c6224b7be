#pragma once

#include <memory>

#include <QByteArray>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include "app/qt/Form1Window.h"
#include "tests/common/PathText.h"
#include "tests/common/TempDir.h"
#include "ui_Unit1.h"
#include "widgets/Application.h"
#include "tests/common/ScriptedDialogs.h"

// A main window as start-up makes it (the Qt window over its logic, Window->Form), with its dialogs
// answered by the test and its settings file in a fresh configuration directory.
struct TFormFixture {
    TTempDir Dir;
    TScriptedDialogs Dialogs;
    TApplicationObject Application;
    std::unique_ptr<TForm1Window> Window;

    explicit TFormFixture(bool create = true) {
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(Dir / "config"));
        qputenv("XDG_STATE_HOME", QByteArray::fromStdString(Dir / "state"));
        if (create) {
            Create();
        }
    }
    void Create() {
        Window = std::make_unique<TForm1Window>(Dialogs, Application);
        Window->TrayAvailable = [] { return true; };
    }
    // Ends the window as shutdown does; the exit question is not part of it.
    void Destroy() { Window.reset(); }

    QStringList Rows() const {
        QStringList rows;
        for (int i = 0; i < Window->ui->ListView1->topLevelItemCount(); ++i) {
            rows << Window->ui->ListView1->topLevelItem(i)->text(0);
        }
        return rows;
    }
    QString Progress() const { return Window->ui->StatusBar2->text(); }
    void SetRule(int editNumber, const QString& text) {
        Window->RuleEdits()[static_cast<std::size_t>(editNumber - 1)]->setText(text);
    }
    // One batch from the Directory button, with the chooser answered by directory.
    void RunBatch(const std::string& directory) {
        Dialogs.NextDirectory(directory);
        Window->ui->SpeedButton3->click();
    }
};
