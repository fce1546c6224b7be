#include "widgets/Application.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QToolTip>
#include <QWidget>

#include "widgets/WindowFront.h"

namespace {
QString& TitleText() {
    static QString title;
    return title;
}
} // namespace

QString ApplicationTitle() {
    return TitleText();
}

TApplicationObject::TApplicationObject(QObject* parent) : QObject(parent) {
    // The state changes of the main window and of the modal windows, whichever they are.
    QCoreApplication::instance()->installEventFilter(this);
}

TApplicationObject::~TApplicationObject() {
    QCoreApplication::instance()->removeEventFilter(this);
}

void TApplicationObject::SetTitle(const QString& title) {
    TitleText() = title;
}

void TApplicationObject::SetHintColour(const QColor& colour) {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::ToolTipBase, colour);
    QApplication::setPalette(palette);
    // Tooltips take their own palette, which the application palette does not reach.
    QPalette tipPalette = QToolTip::palette();
    tipPalette.setColor(QPalette::ToolTipBase, colour);
    QToolTip::setPalette(tipPalette);
}

QColor TApplicationObject::HintColour() const {
    return QToolTip::palette().color(QPalette::ToolTipBase);
}

void TApplicationObject::SetMainWindow(QWidget* window) {
    FMainWindow = window;
    FMinimized = false;
    FFormerState = Qt::WindowNoState;
    if (window != nullptr) {
        MainWindowStateChange();
    }
}

void TApplicationObject::Minimize() {
    if (FMainWindow != nullptr && !FMinimized) {
        // The state change reaches the event filter, hidden window or not.
        FMainWindow->setWindowState(FMainWindow->windowState() | Qt::WindowMinimized);
    }
}

void TApplicationObject::Restore() {
    if (!FMinimized || FMainWindow == nullptr) {
        return;
    }
    FMinimized = false;
    FMainWindow->setWindowState(FFormerState);
    if (FMainWindow->isVisible()) {
        FMainWindow->raise();
        FMainWindow->activateWindow();
    }
    // A modal window minimised with the application comes back once the main window shows.
    QMetaObject::invokeMethod(this, &TApplicationObject::FrontModalWindow, Qt::QueuedConnection);
}

void TApplicationObject::ShowApplicationWindow(bool show) {
    FApplicationWindowShown = show;
}

bool TApplicationObject::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        if (watched == FMainWindow) {
            MainWindowStateChange();
        } else if (watched->isWidgetType()) {
            ModalWindowStateChange(static_cast<QWidget*>(watched));
        }
    }
    if (watched == FMainWindow && event->type() == QEvent::WindowActivate) {
        // Qt hands the keyboard on to a modal window that blocks the main window only while
        // that one is on the screen; one that is not is brought back here.
        QMetaObject::invokeMethod(this, &TApplicationObject::FrontModalWindow,
                                  Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void TApplicationObject::ModalWindowStateChange(QWidget* window) {
    if (window->isWindow() && window->isModal() && window->isMinimized() && window->isVisible() &&
        FMainWindow != nullptr) {
        QMetaObject::invokeMethod(this, &TApplicationObject::Minimize, Qt::QueuedConnection);
    }
}

void TApplicationObject::FrontModalWindow() {
    // A modal window minimised with the application waits for the application to come back.
    if (FMinimized || FMainWindow == nullptr || !FMainWindow->isVisible()) {
        return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal != FMainWindow && modal->isVisible()) {
        BringToFront(*modal);
    }
}

void TApplicationObject::MainWindowStateChange() {
    const Qt::WindowStates state = FMainWindow->windowState();
    if (!state.testFlag(Qt::WindowMinimized)) {
        FMinimized = false;
        FFormerState = state;
        return;
    }
    if (FMinimized) {
        return;
    }
    FMinimized = true;
    if (!FMinimizePending) {
        // The handler hides the window: not from inside its own state change.
        FMinimizePending = true;
        QMetaObject::invokeMethod(this, &TApplicationObject::RaiseMinimize, Qt::QueuedConnection);
    }
}

void TApplicationObject::RaiseMinimize() {
    FMinimizePending = false;
    if (!FMinimized || !OnMinimize) {
        return;
    }
    try {
        OnMinimize();
    } catch (...) {
        // A handler bound through Guarded never gets here; nothing may reach Qt's loop.
    }
}
