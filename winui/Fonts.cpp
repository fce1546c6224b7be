/*
 * Creates the three fonts a window uses at one DPI: a 12-pixel Song face, a bold underlined link
 * font and the system status font. TFonts owns them until it is destroyed. The Song face is chosen
 * once per process, from a list, by asking GDI whether each face is installed. Static helpers
 * measure text by selecting a font into the screen's device context, and SetFontOfChildren gives
 * one font to a window and all its descendants.
 */
#include "winui/Fonts.h"

#include <cwchar>
#include <string>

namespace {

int CALLBACK FaceFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    // Returning 0 stops the enumeration at the first match.
    return 0;
}

bool FaceInstalled(const wchar_t* face) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    // Copies at most 31 characters, leaving the last element of the zeroed array as terminator.
    wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
    bool found = false;
    HDC screen = ::GetDC(nullptr);
    ::EnumFontFamiliesExW(screen, &wanted, FaceFound, reinterpret_cast<LPARAM>(&found), 0);
    ::ReleaseDC(nullptr, screen);
    return found;
}

// "宋体" as Windows names it, or the nearest installed face: the Song faces first (AR PL UMing
// has the 12-pixel Song strikes), then any Chinese face.
const wchar_t* SongFace() {
    // The lambda runs once, on first use; its answer is kept for the rest of the process.
    static const wchar_t* const face = [] {
        static const wchar_t* const kFaces[] = {
            L"宋体",
            L"SimSun",
            L"NSimSun",
            L"AR PL UMing CN",
            L"AR PL UMing TW",
            L"WenQuanYi Micro Hei",
            L"Microsoft YaHei",
        };
        for (const wchar_t* candidate : kFaces) {
            if (FaceInstalled(candidate)) {
                return candidate;
            }
        }
        return kFaces[0]; // the system's substitution decides
    }();
    return face;
}

HFONT SongFont(UINT dpi) {
    LOGFONTW font{};
    // A negative height asks for the character height rather than the cell: 12 pixels at 96 dpi,
    // 18 at 144.
    font.lfHeight = -::MulDiv(12, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = GB2312_CHARSET;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    // The Song face at this size is drawn from its bitmaps, sharp, as Windows draws it.
    font.lfQuality = NONANTIALIASED_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    wcsncpy(font.lfFaceName, SongFace(), LF_FACESIZE - 1);
    return ::CreateFontIndirectW(&font);
}

HFONT LinkFont(UINT dpi) {
    LOGFONTW font{};
    // 8 points at this DPI: 8*96/72 = 10.67, which MulDiv rounds to 11 pixels at 96 dpi; 16 at
    // 144.
    font.lfHeight = -::MulDiv(8, static_cast<int>(dpi), 72);
    font.lfWeight = FW_BOLD;
    font.lfUnderline = TRUE;
    font.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(font.lfFaceName, L"MS Sans Serif", LF_FACESIZE - 1);
    return ::CreateFontIndirectW(&font);
}

HFONT StatusFont(UINT dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    // If the metrics cannot be read for this DPI, the Song font takes the status font's place.
    if (!::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi)) {
        return SongFont(dpi);
    }
    return ::CreateFontIndirectW(&metrics.lfStatusFont);
}

} // namespace

TFonts::TFonts(UINT dpi) : FSong(SongFont(dpi)), FLink(LinkFont(dpi)), FStatus(StatusFont(dpi)) {}

TFonts::~TFonts() {
    // A font whose creation failed is null and is skipped.
    for (HFONT font : {FSong, FLink, FStatus}) {
        if (font != nullptr) {
            ::DeleteObject(font);
        }
    }
}

int TFonts::LineHeight(HFONT font) {
    HDC screen = ::GetDC(nullptr);
    // The former font is selected back before the screen DC is released, so the DC goes back as it
    // was taken.
    HGDIOBJ former = ::SelectObject(screen, font);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(screen, &metrics);
    ::SelectObject(screen, former);
    ::ReleaseDC(nullptr, screen);
    return metrics.tmHeight;
}

SIZE TFonts::TextSize(HFONT font, const wchar_t* text, int length) {
    // A negative length means the text runs to its terminator.
    if (length < 0) {
        length = static_cast<int>(std::wcslen(text));
    }
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ former = ::SelectObject(screen, font);
    SIZE size{};
    ::GetTextExtentPoint32W(screen, text, length, &size);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(screen, &metrics);
    // The height is the font's full line height rather than the extent's, so the sizes of
    // different strings line up.
    size.cy = metrics.tmHeight;
    ::SelectObject(screen, former);
    ::ReleaseDC(nullptr, screen);
    return size;
}

// EnumChildWindows visits every descendant, not only direct children; FALSE leaves any repaint to
// the caller.
void SetFontOfChildren(HWND window, HFONT font) {
    ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ::EnumChildWindows(
        window,
        [](HWND child, LPARAM font) -> BOOL {
            ::SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(font));
}
