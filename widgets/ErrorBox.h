#pragma once

#include <memory>

#include <QString>

class QMessageBox;
class QWidget;

// The message as the standard error box shows it: a full stop is appended unless the last
// character is "." or one whose code is below it.
QString ErrorBoxMessage(const QString& message);

// The standard error box, not yet shown: the application title as caption, an error icon,
// the message (plain text) and one OK button without a picture. However short the message,
// the box is wide enough for the window manager to show its whole caption.
std::unique_ptr<QMessageBox> MakeErrorBox(QWidget* parent, const QString& message);

// The width a window needs for its title bar to show caption whole: the caption in a bold
// face (title bars are drawn in one) as wide as the desktop's title font or the box's own
// font makes it, whichever is wider, and room for the title bar's icon and buttons.
int CaptionFitWidth(const QWidget& window, const QString& caption);

// Shows the standard error box modally and returns when it is closed.
void ShowErrorBox(QWidget* parent, const QString& message);
