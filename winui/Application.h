#pragma once

#include <windows.h>

#include <functional>
#include <vector>

// The application as the windows share it: the windows shown modally (a box opens in front of
// the innermost), the message loops, and the user's input watched for the logic.
class TApplication {
public:
    static TApplication& Get();

    // The main window, which owns what opens without a modal window open.
    HWND MainWindow = nullptr;
    // Runs when the interruption handle (platform/Signals.h) is signalled.
    std::function<void()> OnInterruption;
    // Runs at the user's next press of a key or a mouse button, once it is armed.
    std::function<void()> OnUserInput;

    // The window a new modal box belongs to: the innermost modal window, else the main window.
    HWND ModalOwner() const;
    void ModalShown(HWND window) { FModal.push_back(window); }
    void ModalHidden(HWND window);

    // The message loop of the program, until the quit message; answers its exit code.
    int Run();
    // A modal loop, until done is set or the program quits (the quit message is
    // left for the loops outside).
    void RunModal(const bool& done);
    // Lets the messages that are waiting run, once.
    void ProcessMessages();
    // Ends the program's message loop, and every modal loop inside it.
    void Quit(int exitCode = 0);
    bool Quitting() const { return FQuitting; }

    // Watches for the user's next key or mouse button press (OnUserInput).
    void WatchForUserInput();

private:
    TApplication() = default;
    // Handles one message taken from the queue: keyboard navigation for the window it belongs
    // to, else translation and dispatch.
    void Dispatch(MSG& message);
    void CheckInterruption();
    void Loop(const bool& done, bool outermost);

    std::vector<HWND> FModal;
    bool FQuitting = false;
    int FExitCode = 0;
};
