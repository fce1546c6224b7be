#pragma once

#include <string>
#include <string_view>

#include "about/Colour.h"

// How a question box was answered; Closed: shut without a button (its close box, Alt+F4).
enum class TQuestionAnswer { Yes, No, Closed };

// What the main window's logic (TForm1) asks of the window that draws it: the Qt window today,
// the Win32 one later, a fake in the tests. A skin draws, shows its dialogs and forwards its
// events to TForm1; what the window does is decided there.
//
// Texts are of two kinds. The program's own texts (labels, questions, the digits of a count)
// are UTF-8. Texts that come from the user or the disk (rule fields, paths, failure messages)
// are bytes in the user's code page, as the core keeps them; the skin converts them at its
// edge.
class TForm1Skin {
public:
    virtual ~TForm1Skin() = default;

    // The rule fields Edit1 .. Edit12, by number: the text as it stands now, and a new text.
    virtual std::string RuleFieldText(int editNumber) const = 0;
    virtual void SetRuleFieldText(int editNumber, const std::string& text) = 0;

    // Panel 0 .. 3 of StatusBar1 (UTF-8).
    virtual void SetStatusPanel(int panel, std::string_view text) = 0;
    // The progress line StatusBar2: label (UTF-8) followed by path (code page); both empty
    // clear it.
    virtual void SetProgressLine(std::string_view label, std::string_view path) = 0;

    // The result list ListView1: all rows removed; one row appended, whose caption is path.
    virtual void ClearResultRows() = 0;
    virtual void AddResultRow(const std::string& path) = 0;
    // Scrolls the list so that its last row is at least partly visible.
    virtual void ShowLastResultRow() = 0;

    // The tray menu's N17 "显示主程序(&S)" and N18 "最小化显示(&M)".
    virtual void EnableN17(bool enabled) = 0;
    virtual void EnableN18(bool enabled) = 0;
    // Whether the desktop has a notification area that the window can hide into.
    virtual bool NotificationAreaExists() const = 0;

    // The main window, and the program's taskbar button (the application's window).
    virtual void ShowWindow() = 0;
    virtual void HideWindow() = 0;
    virtual void ShowTaskbarButton(bool shown) = 0;
    // Brings a minimised application back with its main window; nothing otherwise.
    virtual void RestoreApplication() = 0;
    // The program comes to the foreground, its main window active.
    virtual void BringToFront() = 0;
    // The background colour of every tooltip the program shows.
    virtual void SetHintColour(TColour colour) = 0;

    // The exit question: a modal box with text, caption "确认", a question mark, "是[&Y]"
    // (default, Enter) and "否[&N]" (Escape).
    virtual TQuestionAnswer AskQuestion(std::string_view text) = 0;
    // Closes every question box that is open, as its close box does: each answers Closed.
    virtual void CloseQuestions() = 0;
    // The standard error box: message (code page) exactly as given, the application title as
    // caption, an error icon, one OK button.
    virtual void ShowError(const std::string& message) = 0;
    // The directory chooser, opened on directory (the current directory when empty): true and
    // the chosen directory (created if it was missing) when confirmed, false when cancelled.
    // Raises Exception("Unable to create directory").
    virtual bool SelectDirectory(std::string& directory) = 0;
    // The save dialog of the result list: the chosen file's path, empty when cancelled.
    virtual std::string SaveFileName() = 0;
    // Hands target (a web or mail address) to the system's shell with verb; whether anything
    // opened is not looked at.
    virtual void OpenLink(std::string_view verb, std::string_view target) = 0;

    // Asks the window to close, exactly as its title-bar close button does: TForm1's
    // CloseQuery decides. Now, or once the event being handled is done.
    virtual void Close() = 0;
    virtual void CloseSoon() = 0;
    // Lets pending window messages run, once.
    virtual void ProcessMessages() = 0;
    // At the user's next press of a key or a mouse button in the program, calls TForm1's
    // UserInputCame, once.
    virtual void WatchForUserInput() = 0;
};
