#pragma once

#include <string>
#include <vector>

#include <QString>

class QUrl;
class QWidget;
class TConfirmBox;

// How a confirmation box was answered; Closed: shut without a button (close box, Alt+F4).
enum class TConfirmAnswer { Yes, No, Closed };

// The one road by which the windows open their dialogs, so that tests can answer them
// ahead of time (TScriptedDialogs). These are the real dialogs, each modal to the window
// that opens it only, so that the tray icon stays usable while one is open. A box opened
// while a modal window is open (the exit question asked from the tray menu while the about
// window is shown) belongs to that window, in front of it. Paths are bytes in the locale's
// code page, as on disk.
class TDialogs {
public:
    TDialogs() = default;
    TDialogs(const TDialogs&) = delete;
    TDialogs& operator=(const TDialogs&) = delete;
    virtual ~TDialogs();

    // The confirmation box: "确认", a question mark, "是[&Y]" and "否[&N]".
    virtual TConfirmAnswer Confirm(QWidget* parent, const QString& text);
    // Closes every confirmation box that is open, as its close box does: each answers Closed.
    virtual void CloseConfirms();
    // The standard error box; message is shown with the error-box full-stop rule.
    virtual void Error(QWidget* parent, const QString& message);
    // The directory chooser, opened on directory (the current directory when empty). On
    // confirmation, directory becomes the chosen one, created if it was missing, and the
    // answer is true; false when cancelled. Throws Exception("Unable to create directory").
    virtual bool SelectDirectory(QWidget* parent, std::string& directory);
    // The save dialog of the result list, "搜索结果保存为", on the directory of the file last
    // chosen (the current directory at first): the chosen file's path, with the extension
    // "txt" when it was given none, once the user has agreed to replace a file that exists;
    // empty when cancelled.
    virtual std::string SaveFileName(QWidget* parent);
    // Hands url to the desktop (browser, mail program), quietly; whether anything opened is
    // ignored.
    virtual void OpenUrl(const QUrl& url);

private:
    // The confirmation boxes open, innermost last.
    std::vector<TConfirmBox*> FOpenConfirms;
    std::string FSaveDirectory;
};
