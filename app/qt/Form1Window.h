#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "app/Form1Skin.h"
#include "app/Unit1.h"
#include "app/qt/RuleEdits.h"
#include "app/qt/RuleTexts.h"

class QAction;
class QCloseEvent;
class QMenu;
class QSessionManager;
class TantTaskbarIcon;
class TApplicationObject;
class TDialogs;
class TUserInputWatch;

namespace Ui {
class TForm1;
}

// The main window drawn with Qt: the rule fields, the toolbar, the result list, two status
// bars, the tray icon and its menu. It draws what the window's logic, Form, tells it and
// forwards every event of the window to Form's handlers.
class TForm1Window : public QWidget, public TForm1Skin {
    Q_OBJECT

public:
    TForm1Window(TDialogs& dialogs, TApplicationObject& application, QWidget* parent = nullptr);
    ~TForm1Window() override;

    // The session is ending: asks the exit question as for any other close, once, and only
    // when the session manager lets the program ask; refuses to end on "否[&N]".
    void CommitDataRequest(QSessionManager& manager);

    // The window's logic: its handlers, its batch and its state.
    TForm1 Form;

    // Whether a notification area exists to hide into; without one the window never hides.
    std::function<bool()> TrayAvailable;

    std::unique_ptr<Ui::TForm1> ui;
    TantTaskbarIcon* antTaskbarIcon1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* N17 = nullptr;
    QAction* N18 = nullptr;
    QAction* N19 = nullptr;
    QAction* N20 = nullptr;
    QAction* N21 = nullptr;
    QAction* N22 = nullptr;
    QAction* N23 = nullptr;

    // Text of a panel of the status bar StatusBar1 (0 .. 3).
    QString StatusPanelText(int panel) const;
    // The rule fields, in the order of their numbers.
    TRuleEdits RuleEdits() const;

    // TForm1Skin
    std::string RuleFieldText(int editNumber) const override;
    void SetRuleFieldText(int editNumber, const std::string& text) override;
    void SetStatusPanel(int panel, std::string_view text) override;
    void SetProgressLine(std::string_view label, std::string_view path) override;
    void ClearResultRows() override;
    void AddResultRow(const std::string& path) override;
    void ShowLastResultRow() override;
    void EnableN17(bool enabled) override;
    void EnableN18(bool enabled) override;
    bool NotificationAreaExists() const override;
    void ShowWindow() override;
    void HideWindow() override;
    void ShowTaskbarButton(bool shown) override;
    void RestoreApplication() override;
    void BringToFront() override;
    void SetHintColour(TColour colour) override;
    TQuestionAnswer AskQuestion(std::string_view text) override;
    void CloseQuestions() override;
    void ShowError(const std::string& message) override;
    bool SelectDirectory(std::string& directory) override;
    std::string SaveFileName() override;
    void OpenLink(std::string_view verb, std::string_view target) override;
    void Close() override;
    void CloseSoon() override;
    void ProcessMessages() override;
    void WatchForUserInput() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildTrayMenu();
    void BuildStatusBar();
    void BindEvents();

    TDialogs& FDialogs;
    TApplicationObject& FApplication;
    mutable TRuleTexts FRuleTexts;
    std::vector<int> FAnchoredRightMargins;
    TUserInputWatch* FUserInput = nullptr;
};
