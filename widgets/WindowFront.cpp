/*
 * Helpers for bringing a window forward, picking the owner for a new box while a modal window is
 * open, and copying the stay-on-top flag from owner to box.
 */
#include "widgets/WindowFront.h"

#include <QApplication>
#include <QWidget>

void BringToFront(QWidget& window) {
    if (window.isMinimized()) {
        // Clearing only the minimised bit keeps a maximised state the window had.
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    }
    window.show();
    window.raise();
    window.activateWindow();
}

QWidget* BoxOwner(QWidget* parent) {
    QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr ? modal : parent;
}

void StayOnTopWithOwner(QWidget& box) {
    const QWidget* owner = box.parentWidget();
    if (owner != nullptr && owner->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    }
}
