#include <memory>

#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QUrl>

#include "about/qt/Form2Window.h"
#include "app/AppTitle.h"
#include "app/qt/DisplayCheck.h"
#include "app/qt/Form1Window.h"
#include "app/qt/ProgramIcon.h"
#include "platform/Signals.h"
#include "widgets/Application.h"
#include "widgets/Dialogs.h"
#include "widgets/QtMessages.h"
#include "widgets/QtTranslations.h"
#include "widgets/ScreenCentre.h"
#include "widgets/SongFont.h"

int main(int argc, char** argv) {
    ExitUnlessDisplayNamed(argc, argv);
    // Wayland desktops find the menu entry, and with it the icon, by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.zeroraz.Zeroraz"));
    // The window writes nothing to the program's output; what Qt would say there goes nowhere,
    // also what it says while it starts, once it has started.
    SilenceQtMessages();
    TPlatformStartGuard platformStart;
    QApplication app(argc, argv);
    platformStart.Release();
    // The program ends when the main window closes, not when its last visible window does:
    // the main window may be hidden in the tray while the about window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    // The system font of a Chinese desktop: the boxes, the dialogs and the status bars use it.
    QApplication::setFont(SongFont());
    InstallQtTranslations();
    TApplicationObject application;
    application.SetTitle(QString::fromUtf8(kAppTitle));
    QApplication::setWindowIcon(ProgramIcon());
    TDialogs dialogs;

    auto mainWindow = std::make_unique<TForm1Window>(dialogs, application);
    Form1 = &mainWindow->Form;
    auto aboutWindow = std::make_unique<TForm2Window>(mainWindow.get());
    Form2 = &aboutWindow->Form;
    aboutWindow->SetLinkOpener([&dialogs](const QUrl& url) { dialogs.OpenUrl(url); });
    mainWindow->Form.SetAboutWindow(Form2);
    QObject::connect(
        &app, &QGuiApplication::commitDataRequest,
        [&mainWindow](QSessionManager& manager) { mainWindow->CommitDataRequest(manager); });

    // Ctrl-C, a kill or a closed terminal end the program as a confirmed exit does, never in
    // the middle of writing a file.
    CatchInterruptions();
    std::unique_ptr<QSocketNotifier> interruptions;
    if (InterruptionWakeup() != TFileHandle::kInvalid) {
        interruptions =
            std::make_unique<QSocketNotifier>(InterruptionWakeup(), QSocketNotifier::Read);
        QObject::connect(interruptions.get(), &QSocketNotifier::activated, [&mainWindow] {
            DrainInterruptionWakeup();
            mainWindow->Form.InterruptionReceived();
        });
    }

    CentreOnScreen(*mainWindow); // at the size its design gives it
    mainWindow->show();
    const int result = QApplication::exec();
    interruptions.reset(); // a signal during shutdown changes nothing more

    // The about window goes first, then the main window, whose destroy handler saves the rules.
    mainWindow->Form.SetAboutWindow(nullptr);
    aboutWindow.reset();
    Form2 = nullptr;
    mainWindow.reset();
    Form1 = nullptr;
    return result;
}
