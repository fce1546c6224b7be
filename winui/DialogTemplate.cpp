/*
 * Builds an in-memory dialog template with no controls, and provides helpers that create a
 * dialog's child controls and centre a window on its monitor.
 */
#include "winui/DialogTemplate.h"

TDialogTemplate::TDialogTemplate(DWORD style, DWORD exStyle) {
    // DLGTEMPLATE, then empty menu, class and title, DWORD-aligned as the template is.
    DLGTEMPLATE header{};
    header.style = style;
    header.dwExtendedStyle = exStyle;
    // The header's item count, position and size stay zero: the dialog starts with no items and no
    // size, to be sized once its controls are laid out.
    const auto* words = reinterpret_cast<const WORD*>(&header);
    FWords.assign(words, words + sizeof(header) / sizeof(WORD));
    FWords.insert(FWords.end(), {0, 0, 0, 0});
}

HWND CreateControl(HWND dialog, const wchar_t* className, const wchar_t* text, DWORD style, int id,
                   const RECT& place, HFONT font, DWORD exStyle) {
    HWND control = ::CreateWindowExW(
        exStyle, className, text, WS_CHILD | WS_VISIBLE | style, place.left, place.top,
        place.right - place.left, place.bottom - place.top, dialog,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

void CentreOnScreen(HWND window) {
    RECT rect;
    ::GetWindowRect(window, &rect);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    // The whole monitor area, not the work area, so the taskbar is not taken into account. A
    // 300-wide window on a 1920-wide monitor at left 0 goes to x = 810.
    const RECT& screen = monitor.rcMonitor;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    ::SetWindowPos(window, nullptr, screen.left + (screen.right - screen.left - width) / 2,
                   screen.top + (screen.bottom - screen.top - height) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
