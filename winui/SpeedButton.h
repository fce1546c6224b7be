#pragma once

#include <windows.h>

#include <string>

#include "winui/Pixels.h"

// A flat toolbar button: a border shows only while the mouse is over it (raised) or it is held
// down (lowered); its picture and caption sit side by side in its middle. It takes no focus.
// A click (the left button pressed and released over it) reaches the parent as WM_COMMAND
// with BN_CLICKED, as a push button's does.
class TSpeedButton {
public:
    TSpeedButton(HWND parent, int id, std::wstring caption);
    ~TSpeedButton();
    TSpeedButton(const TSpeedButton&) = delete;
    TSpeedButton& operator=(const TSpeedButton&) = delete;

    HWND Handle() const { return FHandle; }
    // The picture: its normal half and, right of it, the half shown while disabled.
    void SetGlyph(const TPixels& picture);
    // The gap between picture and caption (4 pixels at 96 dpi).
    void SetSpacing(int spacing) { FSpacing = spacing; }

    LRESULT WindowProc(HWND window, UINT message, WPARAM w, LPARAM l);

private:
    void Paint(HDC device);
    void SetHot(bool hot);
    bool PointerInside(LPARAM l) const;

    HWND FHandle = nullptr;
    std::wstring FCaption;
    HFONT FFont = nullptr;
    HBITMAP FGlyph = nullptr;
    int FGlyphSize = 0;
    int FSpacing = 4;
    bool FHot = false;
    bool FPressed = false;
    bool FTracking = false;
};
