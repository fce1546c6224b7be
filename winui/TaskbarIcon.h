#pragma once

#include <windows.h>

#include <functional>
#include <string>

// The notification-area (tray) icon with its popup menu, through the shell (Shell_NotifyIconW).
// It has a hidden window of its own, which the modal windows leave enabled, so the icon and its
// menu answer while one is open.
//   - A left press on the icon followed by the left release raises OnClick once; a double
//     click raises it for its first click only.
//   - A right release opens the menu at the mouse position; the component's window is the
//     foreground window meanwhile, so that a click elsewhere closes the menu.
//   - After each release the application's window comes to the foreground.
//   - The hint keeps at most 63 bytes of the code page.
class TantTaskbarIcon {
public:
    TantTaskbarIcon();
    ~TantTaskbarIcon(); // takes the icon away
    TantTaskbarIcon(const TantTaskbarIcon&) = delete;
    TantTaskbarIcon& operator=(const TantTaskbarIcon&) = delete;

    void SetIcon(HICON icon);
    void SetHint(const std::wstring& hint);
    void SetPopupMenu(HMENU menu) { FPopupMenu = menu; }
    void SetVisible(bool visible);
    // Whether the shell took the icon: a notification area exists.
    bool Shown() const { return FShown; }

    std::function<void()> OnClick;
    // A menu item chosen: its command identifier.
    std::function<void(int id)> OnMenuCommand;
    // The window that comes to the foreground after a release on the icon.
    std::function<HWND()> ApplicationWindow;

    HWND Handle() const { return FHandle; }
    LRESULT WindowProc(HWND window, UINT message, WPARAM w, LPARAM l);

private:
    void Update(DWORD action);
    void IconMessage(UINT mouse);
    void FrontApplication();

    HWND FHandle = nullptr;
    HICON FIcon = nullptr;
    HMENU FPopupMenu = nullptr;
    std::wstring FHint;
    bool FVisible = false;
    bool FShown = false;
    bool FLeftPressed = false;
    UINT FTaskbarCreated = 0;
};

// hint cut to its longest start that the code page holds in maxBytes bytes.
std::wstring TrayHintText(const std::wstring& hint, std::size_t maxBytes = 63);
