/*
 * Runs the program's Windows message loops from a single instance: an outer loop until WM_QUIT,
 * and nested modal loops until a flag is set. Each loop wakes for queued messages or for the
 * interruption handle. A WM_QUIT taken by a nested loop is posted again, so each enclosing loop
 * ends too. Messages for the main window or a registered modal window go through dialog keyboard
 * navigation first. A one-shot thread hook reports the user's next key or mouse-button press.
 */
#include "winui/Application.h"

#include <algorithm>

#include "platform/Signals.h"

namespace {

// Non-null only while a watch set by WatchForUserInput is pending; the hook clears it when it
// fires.
HHOOK gInputHook = nullptr;

bool IsUserPress(UINT message) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
        return true;
    default:
        return false;
    }
}

// Sees every message any loop of the thread takes, the system's dialogs' loops too.
LRESULT CALLBACK InputHook(int code, WPARAM removed, LPARAM l) {
    const auto* message = reinterpret_cast<const MSG*>(l);
    // Peeks that leave the message queued are skipped, so a press counts when it is taken. The
    // hook is removed before OnUserInput runs, so a callback that calls WatchForUserInput installs
    // a fresh one.
    if (code == HC_ACTION && removed == PM_REMOVE && IsUserPress(message->message)) {
        ::UnhookWindowsHookEx(gInputHook);
        gInputHook = nullptr;
        TApplication& application = TApplication::Get();
        if (application.OnUserInput) {
            try {
                application.OnUserInput();
            } catch (...) {
                // The logic's own guard shows its failures; nothing may leave the hook.
            }
        }
    }
    return ::CallNextHookEx(nullptr, code, removed, l);
}

HANDLE InterruptionHandle() {
    const TFileHandle::TNative handle = InterruptionWakeup();
    // An invalid wakeup handle becomes null, which Loop and CheckInterruption read as nothing to
    // wait on.
    return handle == TFileHandle::kInvalid ? nullptr : reinterpret_cast<HANDLE>(handle);
}

} // namespace

TApplication& TApplication::Get() {
    static TApplication application;
    return application;
}

HWND TApplication::ModalOwner() const {
    // Searched innermost first; a registered window that was destroyed or hidden is passed over.
    for (auto it = FModal.rbegin(); it != FModal.rend(); ++it) {
        if (::IsWindow(*it) && ::IsWindowVisible(*it)) {
            return *it;
        }
    }
    return MainWindow;
}

void TApplication::ModalHidden(HWND window) {
    // Removes every occurrence, so a window registered twice is dropped entirely.
    FModal.erase(std::remove(FModal.begin(), FModal.end(), window), FModal.end());
}

void TApplication::Dispatch(MSG& message) {
    // Tab, the arrow keys, Enter and the mnemonics move through the controls of the window
    // the message is for, as in a dialog.
    HWND root = message.hwnd != nullptr ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    // Only roots this class knows get IsDialogMessageW; messages for other windows are translated
    // and dispatched as usual.
    const bool ours =
        root != nullptr &&
        (root == MainWindow || std::find(FModal.begin(), FModal.end(), root) != FModal.end());
    if (ours && ::IsDialogMessageW(root, &message)) {
        return;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
}

void TApplication::CheckInterruption() {
    HANDLE handle = InterruptionHandle();
    // A zero timeout only polls, so this never blocks. The wakeup is drained before the callback
    // runs.
    if (handle != nullptr && ::WaitForSingleObject(handle, 0) == WAIT_OBJECT_0) {
        DrainInterruptionWakeup();
        if (OnInterruption) {
            OnInterruption();
        }
    }
}

int TApplication::Run() {
    // Run's loop ends only through WM_QUIT, hence a flag that stays false.
    const bool never = false;
    Loop(never, true);
    return FExitCode;
}

void TApplication::RunModal(const bool& done) {
    Loop(done, false);
}

void TApplication::Loop(const bool& done, bool outermost) {
    while (!done) {
        // Waits for any input or the signalled handle, with a count of zero when there is no
        // handle. MWMO_INPUTAVAILABLE also returns for input that an earlier peek saw but left
        // queued.
        HANDLE handle = InterruptionHandle();
        ::MsgWaitForMultipleObjectsEx(handle != nullptr ? 1 : 0, &handle, INFINITE, QS_ALLINPUT,
                                      MWMO_INPUTAVAILABLE);
        CheckInterruption();
        MSG message;
        // done is checked before each message, so a modal loop stops right after the message that
        // set it and leaves the rest to the loop outside.
        while (!done && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                FExitCode = static_cast<int>(message.wParam);
                FQuitting = true;
                // Only nested loops repost the quit message; the outermost is the last to take it.
                if (!outermost) {
                    ::PostQuitMessage(FExitCode); // for the loop outside this one
                }
                return;
            }
            Dispatch(message);
        }
    }
}

void TApplication::ProcessMessages() {
    CheckInterruption();
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // ProcessMessages runs inside some loop, so it reposts WM_QUIT for that loop; the exit
            // code reaches FExitCode when that loop takes it.
            FQuitting = true;
            ::PostQuitMessage(static_cast<int>(message.wParam)); // for the loop outside
            return;
        }
        Dispatch(message);
    }
}

void TApplication::Quit(int exitCode) {
    FQuitting = true;
    FExitCode = exitCode;
    ::PostQuitMessage(exitCode);
}

void TApplication::WatchForUserInput() {
    // A call while a watch is pending does nothing; the hook sees only the calling thread's
    // messages.
    if (gInputHook == nullptr) {
        gInputHook = ::SetWindowsHookExW(WH_GETMESSAGE, InputHook, nullptr, ::GetCurrentThreadId());
    }
}
