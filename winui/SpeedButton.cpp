/*
 * A self-drawn flat button window: the constructor registers its class and creates the child,
 * passing this as the creation parameter. Mouse messages keep three flags: FHot while the pointer
 * counts as over it, FPressed during a press, and FTracking while a leave notice is pending. Each
 * change repaints, and Paint draws the border, glyph and caption from these flags into a memory
 * bitmap before copying that to the screen. A release inside after a press sends BN_CLICKED to the
 * parent.
 */
#include "winui/SpeedButton.h"

#include "winui/WindowProc.h"

namespace {
constexpr wchar_t kClassName[] = L"TSpeedButton";
} // namespace

TSpeedButton::TSpeedButton(HWND parent, int id, std::wstring caption)
    : FCaption(std::move(caption)) {
    RegisterSkinClass(kClassName, MemberWindowProc<TSpeedButton>,
                      ::GetSysColorBrush(COLOR_BTNFACE));
    FHandle =
        ::CreateWindowExW(0, kClassName, FCaption.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                          0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          ::GetModuleHandleW(nullptr), this);
}

TSpeedButton::~TSpeedButton() {
    if (FGlyph != nullptr) {
        ::DeleteObject(FGlyph);
    }
}

void TSpeedButton::SetGlyph(const TPixels& picture) {
    if (FGlyph != nullptr) {
        ::DeleteObject(FGlyph);
    }
    FGlyph = BitmapOf(picture);
    // The picture holds two square halves side by side, so its height is also one half's width: a
    // 32 x 16 picture gives a 16-pixel glyph.
    FGlyphSize = picture.Height;
    ::InvalidateRect(FHandle, nullptr, TRUE);
}

bool TSpeedButton::PointerInside(LPARAM l) const {
    RECT rect;
    ::GetClientRect(FHandle, &rect);
    // The coordinates are signed 16-bit values; the short casts keep a captured pointer left of or
    // above the button negative, so it counts as outside.
    const POINT point{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
    return ::PtInRect(&rect, point) != FALSE;
}

void TSpeedButton::SetHot(bool hot) {
    if (hot != FHot) {
        FHot = hot;
        ::InvalidateRect(FHandle, nullptr, TRUE);
    }
}

LRESULT TSpeedButton::WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_NCCREATE:
        FHandle = window;
        break;
    case WM_SETFONT:
        FFont = reinterpret_cast<HFONT>(w);
        if (l != 0) {
            ::InvalidateRect(window, nullptr, TRUE);
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(FFont);
    case WM_MOUSEMOVE:
        if (!FTracking) {
            TRACKMOUSEEVENT track{};
            track.cbSize = sizeof(track);
            track.dwFlags = TME_LEAVE;
            track.hwndTrack = window;
            // Each WM_MOUSELEAVE ends leave tracking, so it is asked for again on the next move;
            // FTracking avoids asking on every move.
            FTracking = ::TrackMouseEvent(&track) != FALSE;
        }
        // Without capture, any move is over the button. While it is held, the button is hot only
        // with the pointer inside, so dragging off draws it unpressed.
        SetHot(::GetCapture() != window || PointerInside(l));
        return 0;
    case WM_MOUSELEAVE:
        FTracking = false;
        SetHot(false);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A disabled button takes no press; capture makes the release arrive here even when it
        // happens off the button.
        if (::IsWindowEnabled(window)) {
            FPressed = true;
            ::SetCapture(window);
            ::InvalidateRect(window, nullptr, TRUE);
        }
        return 0;
    case WM_LBUTTONUP: {
        // A click needs a press begun here and a release inside. FPressed is cleared before
        // ReleaseCapture, so the WM_CAPTURECHANGED it causes finds nothing to undo.
        const bool click = FPressed && PointerInside(l);
        FPressed = false;
        if (::GetCapture() == window) {
            ::ReleaseCapture();
        }
        ::InvalidateRect(window, nullptr, TRUE);
        if (click) {
            const int id = ::GetDlgCtrlID(window);
            ::SendMessageW(::GetParent(window), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                           reinterpret_cast<LPARAM>(window));
        }
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Losing capture any other way cancels the press without a click.
        if (FPressed) {
            FPressed = false;
            ::InvalidateRect(window, nullptr, TRUE);
        }
        return 0;
    case WM_ENABLE:
        ::InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
        return 1; // painted whole in WM_PAINT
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

void TSpeedButton::Paint(HDC screen) {
    RECT rect;
    ::GetClientRect(FHandle, &rect);
    const int width = rect.right, height = rect.bottom;
    // Drawn off the screen first, so that the button never flickers as the mouse passes.
    HDC device = ::CreateCompatibleDC(screen);
    HBITMAP canvas = ::CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ formerCanvas = ::SelectObject(device, canvas);
    ::FillRect(device, &rect, ::GetSysColorBrush(COLOR_BTNFACE));

    const bool enabled = ::IsWindowEnabled(FHandle) != FALSE;
    const bool down = FPressed && FHot;
    if (enabled && (down || FHot)) {
        ::DrawEdge(device, &rect, down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }

    HGDIOBJ formerFont =
        ::SelectObject(device, FFont != nullptr ? FFont : ::GetStockObject(DEFAULT_GUI_FONT));
    SIZE text{};
    ::GetTextExtentPoint32W(device, FCaption.c_str(), static_cast<int>(FCaption.size()), &text);
    const int gap = FGlyph != nullptr && !FCaption.empty() ? FSpacing : 0;
    const int contentWidth = (FGlyph != nullptr ? FGlyphSize : 0) + gap + text.cx;
    // Glyph, gap and caption are centred as one block: a 60-pixel button with a 16-pixel glyph, a
    // gap of 4 and a 30-pixel caption has a 50-pixel block starting at 5.
    int x = (width - contentWidth) / 2;
    // A pressed button draws its content one pixel right and down.
    int shift = down ? 1 : 0;
    if (FGlyph != nullptr) {
        // The last argument picks the glyph half: 0 for the normal one, FGlyphSize for the
        // disabled one to its right.
        DrawPixels(device, x + shift, (height - FGlyphSize) / 2 + shift, FGlyph, FGlyphSize,
                   FGlyphSize, enabled ? 0 : FGlyphSize);
        x += FGlyphSize + gap;
    }
    RECT textRect{x + shift, shift, x + shift + text.cx, height + shift};
    ::SetBkMode(device, TRANSPARENT);
    ::SetTextColor(device, ::GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    ::DrawTextW(device, FCaption.c_str(), static_cast<int>(FCaption.size()), &textRect,
                DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    ::SelectObject(device, formerFont);

    ::BitBlt(screen, 0, 0, width, height, device, 0, 0, SRCCOPY);
    ::SelectObject(device, formerCanvas);
    ::DeleteObject(canvas);
    ::DeleteDC(device);
}
