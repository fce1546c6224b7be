#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// A picture as 32-bit pixels, blue, green, red and alpha in each (premultiplied, as
// AlphaBlend draws them), top row first.
struct TPixels {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Bgra;

    bool Empty() const { return Width <= 0 || Height <= 0; }
};

// The part of a picture at left, top of width x height.
TPixels Cropped(const TPixels& picture, int left, int top, int width, int height);

// The picture at another size, smoothly: each new pixel is the weighted mean of the pixels it
// covers (a tent filter as wide as a new pixel, or as an old one when enlarging).
TPixels Resampled(const TPixels& picture, int width, int height);

// A device-independent bitmap holding the pixels (deleted by the caller).
HBITMAP BitmapOf(const TPixels& picture);

// An icon of the picture, its transparent pixels transparent (destroyed by the caller).
HICON IconOf(const TPixels& picture);

// Draws picture at x, y of the device, blending its transparent parts.
void DrawPixels(HDC device, int x, int y, HBITMAP picture, int width, int height,
                int sourceLeft = 0);
