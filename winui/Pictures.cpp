/*
 * Picks the built-in XPM drawings for each toolbar picture and for the program icon, and turns
 * them into pixels at the size asked for. Resampled scales them where no drawing matches that
 * size.
 */
#include "winui/Pictures.h"

#include "winui/XpmPicture.h"

// The pictures as the project draws them (C arrays, by the XPM format's own design).
#include "resources/icons/program.xpm"
#include "resources/toolbar/about.xpm"
#include "resources/toolbar/about@2x.xpm"
#include "resources/toolbar/directory.xpm"
#include "resources/toolbar/directory@2x.xpm"
#include "resources/toolbar/exit.xpm"
#include "resources/toolbar/exit@2x.xpm"
#include "resources/toolbar/save.xpm"
#include "resources/toolbar/save@2x.xpm"
#include "resources/toolbar/website.xpm"
#include "resources/toolbar/website@2x.xpm"

namespace {

struct TToolbarXpm {
    const char* const* Normal;
    const char* const* Large;
};

// Exit, and any value outside the enumeration, gets the exit pictures.
TToolbarXpm XpmOf(TToolbarPicture which) {
    switch (which) {
    case TToolbarPicture::Directory:
        return {directory_xpm, directory_2x_xpm};
    case TToolbarPicture::Save:
        return {save_xpm, save_2x_xpm};
    case TToolbarPicture::About:
        return {about_xpm, about_2x_xpm};
    case TToolbarPicture::Website:
        return {website_xpm, website_2x_xpm};
    case TToolbarPicture::Exit:
        break;
    }
    return {exit_xpm, exit_2x_xpm};
}

} // namespace

TPixels ToolbarPicture(TToolbarPicture which, int size) {
    const TToolbarXpm xpm = XpmOf(which);
    // The 16-pixel drawing is used only at exactly 16; any other size starts from the large one.
    if (size == 16) {
        return PixelsOfXpm(xpm.Normal, true);
    }
    const TPixels large = PixelsOfXpm(xpm.Large, true);
    if (size == large.Height) {
        return large;
    }
    // Each half on its own, so that neither bleeds into the other.
    const int half = large.Height;
    // The large drawing holds two square halves side by side. At size 24 with halves 32 high, each
    // 32 x 32 half becomes 24 x 24, and their rows are joined, normal then disabled, into 48 x 24.
    const TPixels normal = Resampled(Cropped(large, 0, 0, half, half), size, size);
    const TPixels disabled = Resampled(Cropped(large, half, 0, half, half), size, size);
    TPixels both{2 * size, size, {}};
    both.Bgra.reserve(static_cast<std::size_t>(2 * size) * static_cast<std::size_t>(size));
    for (int y = 0; y < size; ++y) {
        const auto row = static_cast<std::ptrdiff_t>(y) * size;
        both.Bgra.insert(both.Bgra.end(), normal.Bgra.begin() + row,
                         normal.Bgra.begin() + row + size);
        both.Bgra.insert(both.Bgra.end(), disabled.Bgra.begin() + row,
                         disabled.Bgra.begin() + row + size);
    }
    return both;
}

HICON ProgramIcon(HINSTANCE instance, int size) {
    // A failed load returns null, which falls through to the drawing scaled to the size.
    if (HANDLE own = ::LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0)) {
        return static_cast<HICON>(own);
    }
    return IconOf(Resampled(PixelsOfXpm(program_xpm, false), size, size));
}
