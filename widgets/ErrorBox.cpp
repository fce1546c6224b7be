#include "widgets/ErrorBox.h"

#include <algorithm>

#include <QAbstractButton>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QMessageBox>
#include <QSpacerItem>

#include "widgets/Application.h"
#include "widgets/WindowFront.h"

namespace {

// The title bar's own parts beside the caption: the window's icon, the minimise, maximise and
// close buttons and the gaps between them, as common window managers draw them at 96 dpi.
constexpr int kTitleBarRoom = 96;

int BoldAdvance(QFont font, const QString& text) {
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(text);
}

// Makes the box's layout at least width wide. The message box sizes itself to its layout
// whenever it is shown, so a minimum set on the box itself would not last.
void KeepLayoutWidth(QMessageBox& box, int width) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) {
        box.setMinimumWidth(width);
        return;
    }
    const QMargins margins = grid->contentsMargins();
    const int inner = width - margins.left() - margins.right();
    grid->addItem(new QSpacerItem(inner, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

QString ErrorBoxMessage(const QString& message) {
    QString text = message;
    if (!text.isEmpty() && text.back().unicode() > u'.') {
        text.append(u'.');
    }
    return text;
}

int CaptionFitWidth(const QWidget& window, const QString& caption) {
    const int captionWidth =
        std::max(BoldAdvance(QFontDatabase::systemFont(QFontDatabase::TitleFont), caption),
                 BoldAdvance(window.font(), caption));
    return captionWidth + kTitleBarRoom;
}

std::unique_ptr<QMessageBox> MakeErrorBox(QWidget* parent, const QString& message) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, ApplicationTitle(),
                                             ErrorBoxMessage(message), QMessageBox::Ok, parent);
    // Modal to the window that opens it only, so the tray icon still answers.
    box->setWindowModality(Qt::WindowModal);
    StayOnTopWithOwner(*box);
    // A file name holding "<" must not turn the message into markup.
    box->setTextFormat(Qt::PlainText);
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    ok->setText(QStringLiteral("确定"));
    // Some styles give the standard buttons pictures; the platform's box has none.
    ok->setIcon(QIcon());
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    KeepLayoutWidth(*box, CaptionFitWidth(*box, box->windowTitle()));
    return box;
}

void ShowErrorBox(QWidget* parent, const QString& message) {
    const std::unique_ptr<QMessageBox> box = MakeErrorBox(parent, message);
    box->exec();
}
