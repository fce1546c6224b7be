#include "about/qt/Form2Window.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>

#include "ui_Unit4.h"
#include "widgets/ScreenCentre.h"
#include "widgets/SongFont.h"
#include "widgets/WindowFront.h"

TForm2Window::TForm2Window(QWidget* parent)
    : QDialog(parent), Form(*this), FUi(std::make_unique<Ui::TForm2>()) {
    FUi->setupUi(this);
    // A sizeable frame whose title bar carries only the close box, above other windows.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    // The button lies over the panel, which the design creates after it.
    FUi->OKButton->raise();
    FUi->ProductName->setFont(SongFont(12, true));
    FUi->OKButton->setFont(SongFont(12));
    FUi->ProductName->adjustSize();

    const QColor face = palette().color(QPalette::Window);
    for (const TAboutLink& about : TForm2::Links()) {
        auto* link = findChild<TcwHyperLink*>(QString::fromLatin1(about.Name));
        link->SetCaption(QString::fromStdString(about.Caption));
        link->SetURL(QString::fromStdString(about.URL));
        link->SetColor(face);
    }

    // Only the logic's few assignments and Qt's own closing code run behind the button, and
    // they throw nothing.
    connect(FUi->OKButton, &QPushButton::clicked, this, [this] { Form.OKButtonClick(); });
}

TForm2Window::~TForm2Window() = default;

void TForm2Window::SetLinkOpener(const TcwHyperLink::TOpener& opener) {
    for (TcwHyperLink* link : {FUi->cwHyperLink1, FUi->cwHyperLink2, FUi->cwHyperLink3}) {
        link->SetOpener(opener);
    }
}

void TForm2Window::ShowModalWindow(bool centre) {
    FCentreAtShow = centre;
    exec();
}

void TForm2Window::CloseModalWindow() {
    accept();
}

void TForm2Window::BringToFront() {
    ::BringToFront(*this);
}

void TForm2Window::showEvent(QShowEvent* event) {
    // Centred on the screen when asked; otherwise the window keeps the place it was left at,
    // since a placed dialog is no longer centred over its parent by Qt.
    if (FCentreAtShow && !event->spontaneous()) {
        FCentreAtShow = false;
        CentreOnScreen(*this);
    }
    QDialog::showEvent(event);
}

void TForm2Window::keyPressEvent(QKeyEvent* event) {
    // There is no cancel button, so Escape does nothing.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
