#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <memory>

#include "about/Unit4.h"
#include "app/Unit1.h"
#include "platform/Signals.h"
#include "winui/Application.h"
#include "winui/Form1Window.h"
#include "winui/Form2Window.h"
#include "winui/WindowProc.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
    // The shell's calls (links, the save dialog) and the picture decoder need COM.
    const HRESULT com =
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES;
    ::InitCommonControlsEx(&controls);

    TApplication& application = TApplication::Get();
    int result = 0;
    try {
        auto mainWindow = std::make_unique<TForm1Window>();
        TForm1Window* const window = mainWindow.get();
        Form1 = &window->Form;
        // From now on a window procedure's failure shows as every failure of the window does.
        SetFailureReporter([window](const std::exception_ptr& failure) {
            window->Form.Guarded([&failure] { std::rethrow_exception(failure); });
        });
        auto aboutWindow = std::make_unique<TForm2Window>(window->Handle());
        Form2 = &aboutWindow->Form;
        window->Form.SetAboutWindow(Form2);

        // Ctrl-C or the console's closing (when started from one) end the program as a
        // confirmed exit does, never in the middle of writing a file.
        CatchInterruptions();
        application.OnInterruption = [window] { window->Form.InterruptionReceived(); };

        window->Show(showCommand);
        result = application.Run();
        application.OnInterruption = nullptr;

        // The about window goes first, then the main window, whose destroy handler saves the
        // rules.
        window->Form.SetAboutWindow(nullptr);
        aboutWindow.reset();
        Form2 = nullptr;
        mainWindow.reset();
        Form1 = nullptr;
        SetFailureReporter(nullptr);
    } catch (...) {
        SetFailureReporter(nullptr);
        ReportFailure(std::current_exception());
        result = 1;
    }
    if (SUCCEEDED(com)) {
        ::CoUninitialize();
    }
    return result;
}
