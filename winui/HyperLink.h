#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "about/LinkState.h"

// A hyperlink label: a one-line caption that takes no focus, drawn in the link font on its
// background colour in the colour its TLinkState gives. At every paint it sizes itself to its
// caption (the text's width plus 6, its height plus 2); the pointing hand shows over it; a
// press of the left button hands its URL to the shell ("open") and turns it fuchsia.
class TcwHyperLink {
public:
    // How a target is opened: ShellExecuteW with the verb "open" by default.
    using TOpener = std::function<void(const std::wstring& url)>;

    TcwHyperLink(HWND parent, std::wstring caption, std::wstring url, TLinkState& state);
    TcwHyperLink(const TcwHyperLink&) = delete;
    TcwHyperLink& operator=(const TcwHyperLink&) = delete;

    HWND Handle() const { return FHandle; }
    void SetColor(COLORREF background) { FColor = background; }
    void SetOpener(TOpener opener) { FOpener = std::move(opener); }
    // Its window closed with the pointer on it: no leave comes, the pointer is gone all the same.
    void WindowHidden();

    LRESULT WindowProc(HWND window, UINT message, WPARAM w, LPARAM l);

private:
    void Paint(HDC device);

    HWND FHandle = nullptr;
    std::wstring FCaption;
    std::wstring FURL;
    TLinkState& FState;
    TOpener FOpener;
    HFONT FFont = nullptr;
    COLORREF FColor;
    bool FTracking = false;
};
