#pragma once

#include <windows.h>

// The fonts of the windows at one resolution, owned here and deleted with the object.
//   Song:     "宋体", 12 pixels high, GB2312: every control of the windows (SimSun on Windows;
//             where it is missing, as under Wine, the installed Chinese Song face, else any
//             installed Chinese face)
//   Link:     the hyperlink labels' "MS Sans Serif", 8 points, bold and underlined
//   Status:   the system's status-bar font
class TFonts {
public:
    explicit TFonts(UINT dpi);
    ~TFonts();
    TFonts(const TFonts&) = delete;
    TFonts& operator=(const TFonts&) = delete;

    HFONT Song() const { return FSong; }
    HFONT Link() const { return FLink; }
    HFONT Status() const { return FStatus; }

    // The height of a line of text in font.
    static int LineHeight(HFONT font);
    // The width and height of text in font.
    static SIZE TextSize(HFONT font, const wchar_t* text, int length = -1);

private:
    HFONT FSong;
    HFONT FLink;
    HFONT FStatus;
};

// Gives window and each of its children font (WM_SETFONT).
void SetFontOfChildren(HWND window, HFONT font);
