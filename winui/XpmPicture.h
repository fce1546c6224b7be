#pragma once

#include "winui/Pixels.h"

// The pixels of an XPM picture (the project draws its pictures as XPM, resources/). Colours
// named "None" are transparent; with bottomLeftTransparent, so is every pixel of the colour of
// the bottom-left pixel, as the toolbar's pictures want it.
TPixels PixelsOfXpm(const char* const* xpm, bool bottomLeftTransparent);
