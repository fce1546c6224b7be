#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

// Without a display the window cannot open. Qt's own answer is an abort with a core dump and
// the advice to reinstall; these end the program instead with one line on stderr and exit
// status 1.

// Before QApplication: ends the program when no display is named (neither DISPLAY nor
// WAYLAND_DISPLAY) and nothing else decides where the window goes (QT_QPA_PLATFORM, Qt's
// -platform or -display argument, or a Wayland session).
void ExitUnlessDisplayNamed(int argc, char** argv);

// Lives while QApplication is built and holds Qt's messages meanwhile. Should the platform
// fail to start (a named display that cannot be reached, a missing platform plugin), it ends
// the program with one line naming the first reason Qt gave. Release() (or the destructor)
// puts the previous message handler back and passes the held messages on to it.
class TPlatformStartGuard {
public:
    TPlatformStartGuard();
    ~TPlatformStartGuard();
    TPlatformStartGuard(const TPlatformStartGuard&) = delete;
    TPlatformStartGuard& operator=(const TPlatformStartGuard&) = delete;

    void Release();

private:
    struct THeldMessage {
        QtMsgType Type;
        QByteArray File;
        int Line;
        QByteArray Function;
        QByteArray Category;
        QString Text;
    };
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text);

    QtMessageHandler FPrevious;
    bool FReleased = false;
    static QList<THeldMessage> FHeld;
};
