/*
 * Builds a modal yes/no box with a question icon and records in FAnswer how it was closed. The
 * buttons and the Y, N and Escape keys all go through Choose, which sets FAnswer before calling
 * done(). Any other way of closing, such as the close box, leaves the Closed that Execute and
 * showEvent set beforehand. The layout's fixed size constraint and adjustSize fit the box to its
 * contents before showEvent centres it.
 */
#include "widgets/ConfirmBox.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

#include "widgets/ScreenCentre.h"
#include "widgets/WindowFront.h"

TConfirmBox::TConfirmBox(const QString& text, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FImage(new QLabel(this)), FMessage(new QLabel(text, this)),
      FYes(new QPushButton(QStringLiteral("是[&Y]"), this)),
      FNo(new QPushButton(QStringLiteral("否[&N]"), this)) {
    setWindowTitle(QStringLiteral("确认"));
    // Modal to the window that opens it only, so the tray icon still answers.
    setWindowModality(Qt::WindowModal);
    StayOnTopWithOwner(*this);
    FImage->setObjectName(QStringLiteral("Image"));
    FMessage->setObjectName(QStringLiteral("Message"));
    FYes->setObjectName(QStringLiteral("Yes"));
    FNo->setObjectName(QStringLiteral("No"));

    // The icon is drawn at the style's own message-box icon size, so it matches the style's
    // standard message boxes.
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    FImage->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(iconSize));
    FImage->setAlignment(Qt::AlignTop);
    // Plain text, so that markup characters in the message, such as a path holding "<", are shown
    // as typed.
    FMessage->setTextFormat(Qt::PlainText);
    FMessage->setTextInteractionFlags(Qt::NoTextInteraction);

    // As the default button, 是 is pressed by Enter.
    FYes->setDefault(true);
    connect(FYes, &QPushButton::clicked, this, [this] { Choose(TConfirmAnswer::Yes); });
    connect(FNo, &QPushButton::clicked, this, [this] { Choose(TConfirmAnswer::No); });

    auto* textRow = new QHBoxLayout;
    textRow->setSpacing(12);
    textRow->addWidget(FImage);
    textRow->addWidget(FMessage, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(FYes);
    buttonRow->addWidget(FNo);
    buttonRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    // SetFixedSize makes the dialog take its layout's size hint and keeps the user from resizing
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setSpacing(16);
    layout->addLayout(textRow);
    layout->addLayout(buttonRow);
}

TConfirmAnswer TConfirmBox::Execute() {
    // Reset before exec, so that an answer from an earlier showing cannot be returned for this
    // one.
    FAnswer = TConfirmAnswer::Closed;
    exec();
    return FAnswer;
}

void TConfirmBox::keyPressEvent(QKeyEvent* event) {
    // QDialog turns Escape into reject(), which here means the close box; Escape is "否".
    // Like a message box, the box takes its buttons' letters without Alt too (with Alt they
    // are the buttons' mnemonics).
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Shift is allowed, so Shift+Y also answers. Ctrl, Alt or Meta make the key not a plain letter
    // and leave it to QDialog, where Alt+Y works as a mnemonic.
    const bool plainLetter = (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier;
    // Escape is taken only with no modifier; otherwise it reaches QDialog, whose reject() would
    // leave the answer Closed.
    if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        FNo->click();
        return;
    }
    if (plainLetter && (event->key() == Qt::Key_Y || event->key() == Qt::Key_N)) {
        (event->key() == Qt::Key_Y ? FYes : FNo)->click();
        return;
    }
    // Every other key, Enter included, goes to QDialog, which presses the default button on Enter.
    QDialog::keyPressEvent(event);
}

void TConfirmBox::showEvent(QShowEvent* event) {
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Only a show made by the program resets the answer, recentres the box and moves
    // focus back to 是.
    if (!event->spontaneous()) {
        FAnswer = TConfirmAnswer::Closed;
        adjustSize();
        CentreOnScreen(*this);
        FYes->setFocus();
    }
    QDialog::showEvent(event);
}

void TConfirmBox::Choose(TConfirmAnswer answer) {
    FAnswer = answer;
    // done() ends exec(). The dialog result follows the answer, but callers read FAnswer, which
    // alone tells No apart from Closed.
    done(answer == TConfirmAnswer::Yes ? Accepted : Rejected);
}
