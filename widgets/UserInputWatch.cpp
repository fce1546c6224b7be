/*
 * Installs itself as an application-wide event filter while a callback is held. On the first
 * spontaneous key, mouse-button or touch-begin event, it hands that callback out once and removes
 * the filter. Being armed is simply FOnInput holding a function.
 */
#include "widgets/UserInputWatch.h"

#include <utility>

#include <QCoreApplication>
#include <QEvent>

TUserInputWatch::TUserInputWatch(QObject* parent) : QObject(parent) {}

TUserInputWatch::~TUserInputWatch() {
    Disarm();
}

void TUserInputWatch::Arm(std::function<void()> onInput) {
    if (!Armed()) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    FOnInput = std::move(onInput);
}

void TUserInputWatch::Disarm() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
    FOnInput = nullptr;
}

bool TUserInputWatch::eventFilter(QObject* watched, QEvent* event) {
    // Only what comes from the window system is the user's; the program's own events are not.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::TouchBegin:
        if (event->spontaneous() && Armed()) {
            std::function<void()> onInput;
            // The callback is moved out before Disarm clears FOnInput, so it survives the clearing
            // and may call Arm again to set a new watch.
            onInput.swap(FOnInput);
            Disarm();
            onInput();
        }
        break;
    default:
        break;
    }
    // No event is swallowed: the base filter's answer lets each one go on.
    return QObject::eventFilter(watched, event);
}
