/*
 * Registers a child-window class that paints a double bevel round its client area and passes its
 * children's notifications up to its top-level window, and creates panels of that class.
 */
#include "winui/BevelPanel.h"

#include "winui/WindowProc.h"

namespace {

constexpr wchar_t kClassName[] = L"TPanel";

LRESULT PanelProc(HWND panel, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
    case WM_DRAWITEM:
        // Child controls send these to their parent, the panel. Forwarding them to the root window
        // lets that window handle controls inside any panel, and its answer, such as a colour
        // brush, is returned as the panel's.
        return ::SendMessageW(::GetAncestor(panel, GA_ROOT), message, w, l);
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC device = ::BeginPaint(panel, &paint);
        RECT rect;
        ::GetClientRect(panel, &rect);
        ::DrawEdge(device, &rect, BDR_SUNKENOUTER | BDR_RAISEDINNER, BF_RECT);
        ::EndPaint(panel, &paint);
        return 0;
    }
    case WM_SIZE:
        // The frame moves with the edges.
        ::InvalidateRect(panel, nullptr, TRUE);
        break;
    default:
        break;
    }
    return ::DefWindowProcW(panel, message, w, l);
}

LRESULT CALLBACK GuardedPanelProc(HWND panel, UINT message, WPARAM w, LPARAM l) {
    try {
        return PanelProc(panel, message, w, l);
    } catch (...) {
        // No exception may go back into the system's dispatch; it is reported and the message is
        // answered with 0.
        ReportFailure(std::current_exception());
        return 0;
    }
}

} // namespace

HWND CreateBevelPanel(HWND parent, int id) {
    RegisterSkinClass(kClassName, GuardedPanelProc, ::GetSysColorBrush(COLOR_BTNFACE));
    // WS_EX_CONTROLPARENT makes the dialog manager's Tab navigation go into the panel's children;
    // the panel starts at zero size and place.
    return ::CreateWindowExW(WS_EX_CONTROLPARENT, kClassName, L"",
                             WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                             parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             ::GetModuleHandleW(nullptr), nullptr);
}
