/*
 * Runs the window of a hyperlink label. The constructor registers the class, sets the default
 * opener and creates a child window that carries this object. The window procedure turns mouse,
 * font and paint messages into calls on the shared TLinkState, and Paint takes its text colour
 * from that state. The state is held by reference, so it must outlive the label; SetOpener can
 * replace how a click opens the URL.
 */
#include "winui/HyperLink.h"

#include <shellapi.h>

#include "winui/Application.h"
#include "winui/WindowProc.h"

namespace {

constexpr wchar_t kClassName[] = L"TcwHyperLink";

COLORREF ColorOf(TColour colour) {
    return RGB(colour.Red, colour.Green, colour.Blue);
}

} // namespace

// The background starts as the system's button face colour until SetColor changes it.
TcwHyperLink::TcwHyperLink(HWND parent, std::wstring caption, std::wstring url, TLinkState& state)
    : FCaption(std::move(caption)), FURL(std::move(url)), FState(state),
      FColor(::GetSysColor(COLOR_BTNFACE)) {
    RegisterSkinClass(kClassName, MemberWindowProc<TcwHyperLink>, nullptr, CS_HREDRAW | CS_VREDRAW,
                      ::LoadCursorW(nullptr, IDC_HAND));
    FOpener = [](const std::wstring& target) {
        // The result is not looked at: a target nothing opens changes nothing.
        ::ShellExecuteW(TApplication::Get().MainWindow, L"open", target.c_str(), nullptr, nullptr,
                        SW_SHOWNORMAL);
    };
    // The window is created with no size; Paint sizes it to its caption.
    FHandle =
        ::CreateWindowExW(0, kClassName, FCaption.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                          0, 0, 0, 0, parent, nullptr, ::GetModuleHandleW(nullptr), this);
}

void TcwHyperLink::WindowHidden() {
    FTracking = false;
    FState.Hidden();
}

LRESULT TcwHyperLink::WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    // Sets the handle while CreateWindowExW is still running, so messages that arrive before it
    // returns already find it.
    case WM_NCCREATE:
        FHandle = window;
        break;
    case WM_SETFONT:
        FFont = reinterpret_cast<HFONT>(w);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(FFont);
    case WM_MOUSEMOVE:
        // A leave message comes only once per request, so the request is made on the first move
        // after each entry or leave; FTracking records whether it took.
        if (!FTracking) {
            TRACKMOUSEEVENT track{};
            track.cbSize = sizeof(track);
            track.dwFlags = TME_LEAVE;
            track.hwndTrack = window;
            FTracking = ::TrackMouseEvent(&track) != FALSE;
            FState.PointerEntered();
            ::InvalidateRect(window, nullptr, TRUE);
        }
        return 0;
    case WM_MOUSELEAVE:
        FTracking = false;
        FState.PointerLeft();
        ::InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_SHOWWINDOW:
        if (w == FALSE) {
            WindowHidden();
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // All three buttons go to Pressed, which is told whether it was the left one; only a true
        // result opens the target and repaints. Nothing the opener throws leaves the window
        // procedure.
        if (FState.Pressed(message == WM_LBUTTONDOWN)) {
            try {
                FOpener(FURL);
            } catch (...) {
                // A target that cannot be opened is not reported.
            }
            ::InvalidateRect(window, nullptr, TRUE);
        }
        break;
    case WM_ERASEBKGND:
        // Reports the background as erased, because Paint fills the whole client area itself.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC device = ::BeginPaint(window, &paint);
        Paint(device);
        ::EndPaint(window, &paint);
        return 0;
    }
    default:
        break;
    }
    return ::DefWindowProcW(window, message, w, l);
}

void TcwHyperLink::Paint(HDC device) {
    // Uses the font from WM_SETFONT, else the stock GUI font; the former font is put back at the
    // end.
    HGDIOBJ former =
        ::SelectObject(device, FFont != nullptr ? FFont : ::GetStockObject(DEFAULT_GUI_FONT));
    SIZE text{};
    ::GetTextExtentPoint32W(device, FCaption.c_str(), static_cast<int>(FCaption.size()), &text);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(device, &metrics);
    // For a caption 40 pixels wide in a font 13 high, the label becomes 46 x 15 and the text is
    // drawn at (3, 1).
    const int width = text.cx + 6, height = metrics.tmHeight + 2;
    RECT rect;
    ::GetClientRect(FHandle, &rect);
    if (rect.right != width || rect.bottom != height) {
        // Sized to the caption at every paint; the new area paints next.
        ::SetWindowPos(FHandle, nullptr, 0, 0, width, height,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::GetClientRect(FHandle, &rect);
    }
    HBRUSH background = ::CreateSolidBrush(FColor);
    ::FillRect(device, &rect, background);
    ::DeleteObject(background);
    ::SetBkMode(device, TRANSPARENT);
    ::SetTextColor(device, ColorOf(FState.TextColour()));
    ::TextOutW(device, 3, 1, FCaption.c_str(), static_cast<int>(FCaption.size()));
    ::SelectObject(device, former);
}
