#pragma once

#include <QColor>
#include <QImage>

// Whether any pixel of image has exactly colour.
inline bool HasPixel(const QImage& image, const QColor& colour) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour) {
                return true;
            }
        }
    }
    return false;
}
