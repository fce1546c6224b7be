/*
 * Keeps a tray icon through a hidden window of its own, which receives the icon's mouse notices,
 * the menu's commands and the shell's restart message. The setters store icon and hint and pass
 * them to the shell only while FShown. SetVisible adds or removes the icon, and FVisible keeps
 * that wish so the icon can be added again when the shell restarts. Mouse notices become OnClick,
 * the popup menu and a call that brings the application's window forward.
 */
#include "winui/TaskbarIcon.h"

#include <shellapi.h>

#include <algorithm>

#include "winui/WideText.h"
#include "winui/WindowProc.h"

namespace {

constexpr wchar_t kClassName[] = L"TantTaskbarIcon";
// The shell posts this for the icon, with the mouse message in lParam; WM_APP + 1 keeps it clear
// of the system's messages.
constexpr UINT kIconMessage = WM_APP + 1;
constexpr UINT kIconId = 0;

} // namespace

TantTaskbarIcon::TantTaskbarIcon() {
    RegisterSkinClass(kClassName, MemberWindowProc<TantTaskbarIcon>, nullptr);
    // Zero when registration fails, which is why WindowProc checks it against zero before
    // matching.
    FTaskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");
    // A hidden top-level window: a message-only one could not be the foreground window the
    // menu needs.
    FHandle = ::CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                nullptr, ::GetModuleHandleW(nullptr), this);
}

TantTaskbarIcon::~TantTaskbarIcon() {
    if (FShown) {
        Update(NIM_DELETE);
    }
    if (FHandle != nullptr) {
        ::DestroyWindow(FHandle);
    }
}

void TantTaskbarIcon::SetIcon(HICON icon) {
    FIcon = icon;
    if (FShown) {
        Update(NIM_MODIFY);
    }
}

void TantTaskbarIcon::SetHint(const std::wstring& hint) {
    FHint = TrayHintText(hint);
    if (FShown) {
        Update(NIM_MODIFY);
    }
}

void TantTaskbarIcon::SetVisible(bool visible) {
    FVisible = visible;
    if (visible && !FShown) {
        Update(NIM_ADD);
    } else if (!visible && FShown) {
        Update(NIM_DELETE);
    }
}

void TantTaskbarIcon::Update(DWORD action) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = FHandle;
    data.uID = kIconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kIconMessage;
    data.hIcon = FIcon;
    // szTip needs room for its terminating NUL, so at most one less than its size is copied, and
    // the zero-initialised data supplies the NUL.
    const std::size_t length = std::min(FHint.size(), std::size(data.szTip) - 1);
    std::copy_n(FHint.begin(), length, data.szTip);
    const bool done = ::Shell_NotifyIconW(action, &data) != FALSE;
    // Only an add sets FShown from the shell's answer; a delete clears it whatever the answer, and
    // a modify leaves it.
    if (action == NIM_ADD) {
        FShown = done;
    } else if (action == NIM_DELETE) {
        FShown = false;
    }
}

LRESULT TantTaskbarIcon::WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == kIconMessage) {
        IconMessage(static_cast<UINT>(l));
        return 0;
    }
    if (message == FTaskbarCreated && FTaskbarCreated != 0) {
        // The shell started again (or for the first time): the icon goes in anew.
        if (FVisible) {
            Update(NIM_ADD);
        }
        return 0;
    }
    switch (message) {
    case WM_NCCREATE:
        FHandle = window;
        break;
    case WM_COMMAND:
        // A high word of 0 marks a menu command, not an accelerator (1) or a control's notice.
        if (HIWORD(w) == 0 && OnMenuCommand) {
            OnMenuCommand(LOWORD(w));
        }
        return 0;
    default:
        break;
    }
    return ::DefWindowProcW(window, message, w, l);
}

void TantTaskbarIcon::IconMessage(UINT mouse) {
    switch (mouse) {
    case WM_LBUTTONDOWN:
        FLeftPressed = true;
        break;
    case WM_LBUTTONDBLCLK:
        // The second press of a double click raises nothing.
        FLeftPressed = false;
        break;
    case WM_LBUTTONUP:
        if (FLeftPressed) {
            FLeftPressed = false;
            if (OnClick) {
                OnClick();
            }
        }
        // Every left release, whether it clicked or not, brings the application forward.
        FrontApplication();
        break;
    case WM_RBUTTONDOWN:
        ::SetForegroundWindow(FHandle);
        break;
    case WM_RBUTTONUP: {
        if (FPopupMenu != nullptr) {
            POINT at{};
            ::GetCursorPos(&at);
            ::SetForegroundWindow(FHandle);
            ::TrackPopupMenu(FPopupMenu, TPM_RIGHTBUTTON | TPM_LEFTALIGN, at.x, at.y, 0, FHandle,
                             nullptr);
            // So that the menu closes at the next click elsewhere, every time.
            ::PostMessageW(FHandle, WM_NULL, 0, 0);
        }
        FrontApplication();
        break;
    }
    default:
        break;
    }
}

void TantTaskbarIcon::FrontApplication() {
    HWND application = ApplicationWindow ? ApplicationWindow() : nullptr;
    if (application != nullptr && ::IsWindowVisible(application)) {
        ::SetForegroundWindow(application);
    }
}

// Counts the code-page bytes character by character, a surrogate pair as one, and stops before the
// character that would pass maxBytes, so no pair or double-byte character is split: 31 double-byte
// characters make 62 bytes and fit 63, while a 32nd would make 64 and is left out.
std::wstring TrayHintText(const std::wstring& hint, std::size_t maxBytes) {
    std::size_t bytes = 0;
    std::size_t end = 0;
    while (end < hint.size()) {
        // A high surrogate at the very end has no partner and is measured alone.
        const std::size_t length = IS_HIGH_SURROGATE(hint[end]) && end + 1 < hint.size() ? 2 : 1;
        bytes += CodePageOfWide(std::wstring_view(hint).substr(end, length)).size();
        if (bytes > maxBytes) {
            break;
        }
        end += length;
    }
    return hint.substr(0, end);
}
