#pragma once

#include <windows.h>

// The window's figures are given in pixels at 96 dots per inch; at another resolution each is
// scaled, so that the window looks the same, only sharper.
class TDpi {
public:
    explicit TDpi(UINT dpi = USER_DEFAULT_SCREEN_DPI) : FDpi(dpi) {}

    // The resolution of the monitor the window lies on.
    static TDpi Of(HWND window) {
        return TDpi(window != nullptr ? ::GetDpiForWindow(window) : ::GetDpiForSystem());
    }

    UINT Dpi() const { return FDpi; }
    // A length of the design, at this resolution.
    int operator()(int pixels) const {
        return ::MulDiv(pixels, static_cast<int>(FDpi), USER_DEFAULT_SCREEN_DPI);
    }
    RECT Rect(int left, int top, int width, int height) const {
        return {(*this)(left), (*this)(top), (*this)(left) + (*this)(width),
                (*this)(top) + (*this)(height)};
    }
    // Pictures come in two sizes: the design's, and twice that for 150 % and above.
    bool Large() const { return FDpi > USER_DEFAULT_SCREEN_DPI; }

private:
    UINT FDpi;
};

// The outer size of a window whose client area is width x height (already scaled).
SIZE OuterSize(int width, int height, DWORD style, DWORD exStyle, UINT dpi);
