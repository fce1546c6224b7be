#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/Form1Skin.h"
#include "app/Unit1.h"
#include "rules/RuleLayout.h"
#include "winui/Dpi.h"
#include "winui/SaveDlg.h"
#include "winui/SelectDirDlg.h"

class TantTaskbarIcon;
class TFonts;
class TSpeedButton;

// The main window drawn with Windows' own controls: the toolbar of flat buttons, the twelve
// rule fields, the result list, two status bars, the tray icon and its menu. It draws what the
// window's logic, Form, tells it and forwards every event of the window to Form's handlers.
// Its figures are the design's at 96 dpi, scaled at other resolutions (per monitor).
class TForm1Window : public TForm1Skin {
public:
    TForm1Window();
    // Runs the destroy handler (which saves the rules), then takes the window and the tray
    // icon away.
    ~TForm1Window() override;
    TForm1Window(const TForm1Window&) = delete;
    TForm1Window& operator=(const TForm1Window&) = delete;

    // The first showing: centred on the screen, in the state the start show command asks for
    // (maximised; minimised, which hides the window in the tray at once).
    void Show(int showCommand);
    HWND Handle() const { return FHandle; }

    // The window's logic: its handlers, its batch and its state.
    TForm1 Form;

    LRESULT WindowProc(HWND window, UINT message, WPARAM w, LPARAM l);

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

private:
    void CreateControls();
    void BuildTrayMenu();
    // Fonts, pictures and the figures that do not follow the window's size, at dpi.
    void ApplyDpi(UINT dpi);
    void LayOut();
    void Command(int id, int code);
    LRESULT Notify(const NMHDR& notice);
    void CloseRequest();
    BOOL QueryEndSession();
    HWND Edit(int editNumber) const { return FEdits[RuleFieldIndex(editNumber)]; }

    HWND FHandle = nullptr;
    TDpi FDpi;
    std::unique_ptr<TFonts> FFonts;
    HWND FPanel1 = nullptr;
    HWND FPanel2 = nullptr;
    HWND FPanel3 = nullptr;
    std::array<std::unique_ptr<TSpeedButton>, 5> FSpeedButtons;
    std::array<HWND, kRuleFieldCount> FLabels{};
    std::array<HWND, kRuleFieldCount> FEdits{};
    HWND FListView1 = nullptr;
    HWND FStatusBar1 = nullptr;
    HWND FStatusBar2 = nullptr;
    HWND FButton1 = nullptr;
    HWND FFocused = nullptr;
    HICON FBigIcon = nullptr;
    HICON FSmallIcon = nullptr;
    HICON FTrayPicture = nullptr;
    std::unique_ptr<TantTaskbarIcon> FTrayIcon;
    HMENU FPopupMenu = nullptr;
    std::vector<std::wstring> FRows;
    // The rule fields' texts as last converted, converted again only when they change.
    mutable std::array<std::wstring, kRuleFieldCount> FRuleSource;
    mutable std::array<std::string, kRuleFieldCount> FRuleBytes;
    mutable std::array<bool, kRuleFieldCount> FRuleConverted{};
    TColour FHintColour{};
    TSelectDirDlg FSelectDirDlg;
    TSaveDlg FSaveDlg;
    // The close asked for is the program's own (its Exit button or menu item), not the
    // window system's (the close box, Alt+F4).
    bool FProgramClose = false;
};
