/*
 * Works on TPixels, which hold 32-bit BGRA pixels with premultiplied alpha, top row first. The
 * code cuts out rectangles, scales with a tent filter, and turns pixels into a DIB section or an
 * icon, or blends a bitmap onto a device. Resampled builds one weight table per axis with Weights,
 * applies it across and then down, and Packed turns the float channels back into a pixel.
 */
#include "winui/Pixels.h"

#include <algorithm>
#include <cmath>

namespace {

struct TWeight {
    int Index;
    float Weight;
};

// For each new position along one axis: the old positions it takes from, with their weights.
std::vector<std::vector<TWeight>> Weights(int from, int to) {
    std::vector<std::vector<TWeight>> weights(static_cast<std::size_t>(to));
    const double scale = static_cast<double>(from) / to;
    // A tent filter: when enlarging, its radius is one old pixel, which interpolates linearly;
    // when shrinking, it widens to the scale so every old pixel covered counts.
    const double radius = std::max(1.0, scale);
    for (int i = 0; i < to; ++i) {
        // From 32 to 24, the scale and radius are 4/3. For i = 0 the centre is 1/6, and j = -1, 0,
        // 1 weigh 0.125, 0.875 and 0.375. Divided by their sum of 1.375 they become about 0.09,
        // 0.64 and 0.27, and the first is clamped to index 0.
        const double centre = (i + 0.5) * scale - 0.5;
        const int first = static_cast<int>(std::floor(centre - radius));
        const int last = static_cast<int>(std::ceil(centre + radius));
        double sum = 0;
        std::vector<TWeight>& row = weights[static_cast<std::size_t>(i)];
        for (int j = first; j <= last; ++j) {
            const double w = 1.0 - std::abs(j - centre) / radius;
            if (w <= 0) {
                continue;
            }
            // Positions past the edges repeat the edge pixel, and the division below makes each
            // row's weights sum to 1, so a flat colour stays flat.
            row.push_back({std::clamp(j, 0, from - 1), static_cast<float>(w)});
            sum += w;
        }
        for (TWeight& w : row) {
            w.Weight = static_cast<float>(w.Weight / sum);
        }
    }
    return weights;
}

std::uint32_t Packed(const float* channels) {
    std::uint32_t pixel = 0;
    for (int c = 0; c < 4; ++c) {
        // Channel c goes to bits 8c upward, so blue is lowest and alpha highest; each value is
        // rounded and held to 0..255.
        const long value = std::lround(std::clamp(channels[c], 0.0f, 255.0f));
        pixel |= static_cast<std::uint32_t>(value) << (8 * c);
    }
    return pixel;
}

} // namespace

// The rectangle must lie inside the picture, as rows are copied without bounds checks.
TPixels Cropped(const TPixels& picture, int left, int top, int width, int height) {
    TPixels part{width, height, {}};
    part.Bgra.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = top; y < top + height; ++y) {
        const auto row = picture.Bgra.begin() + static_cast<std::ptrdiff_t>(y) * picture.Width;
        part.Bgra.insert(part.Bgra.end(), row + left, row + left + width);
    }
    return part;
}

TPixels Resampled(const TPixels& picture, int width, int height) {
    // An empty picture, or a size of zero or less, gives an empty picture; the same size gives a
    // copy.
    if (picture.Empty() || width <= 0 || height <= 0) {
        return {};
    }
    if (width == picture.Width && height == picture.Height) {
        return picture;
    }
    // The intermediate buffer has the new width and the old height, with four floats per pixel, so
    // the second pass reads columns of already-widened values.
    const auto across = Weights(picture.Width, width);
    const auto down = Weights(picture.Height, height);
    // Across first, into floating point, then down.
    std::vector<float> wide(static_cast<std::size_t>(width) * picture.Height * 4, 0.0f);
    for (int y = 0; y < picture.Height; ++y) {
        for (int x = 0; x < width; ++x) {
            float* out = &wide[(static_cast<std::size_t>(y) * width + x) * 4];
            for (const TWeight& w : across[static_cast<std::size_t>(x)]) {
                const std::uint32_t pixel =
                    picture.Bgra[static_cast<std::size_t>(y) * picture.Width + w.Index];
                for (int c = 0; c < 4; ++c) {
                    out[c] += w.Weight * static_cast<float>((pixel >> (8 * c)) & 0xFF);
                }
            }
        }
    }
    TPixels result{width, height, {}};
    result.Bgra.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (const TWeight& w : down[static_cast<std::size_t>(y)]) {
                const float* in = &wide[(static_cast<std::size_t>(w.Index) * width + x) * 4];
                for (int c = 0; c < 4; ++c) {
                    sum[c] += w.Weight * in[c];
                }
            }
            // Premultiplied: no colour may exceed its alpha.
            for (int c = 0; c < 3; ++c) {
                sum[c] = std::min(sum[c], sum[3]);
            }
            result.Bgra[static_cast<std::size_t>(y) * width + x] = Packed(sum);
        }
    }
    return result;
}

HBITMAP BitmapOf(const TPixels& picture) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = picture.Width;
    // A negative height makes a top-down DIB that matches the row order of TPixels, so the pixels
    // copy straight across, still premultiplied as alpha blending needs.
    info.bmiHeader.biHeight = -picture.Height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr && bits != nullptr) {
        std::copy(picture.Bgra.begin(), picture.Bgra.end(), static_cast<std::uint32_t*>(bits));
    }
    return bitmap;
}

HICON IconOf(const TPixels& picture) {
    // Built as an icon resource is (a header, the colours bottom row first with straight alpha,
    // then the mask), so that it travels like one: the notification area gets a copy of the
    // icon's bits, and under Wine an icon made from a DIB section loses its alpha on the way.
    const int width = picture.Width, height = picture.Height;
    // Mask rows are padded to whole 32-bit words: 16 or 20 pixels take 4 bytes, and 33 take 8.
    const std::size_t maskStride = static_cast<std::size_t>((width + 31) / 32 * 4);
    std::vector<BYTE> resource(sizeof(BITMAPINFOHEADER) +
                               static_cast<std::size_t>(width) * height * 4 + maskStride * height);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = width;
    header.biHeight = 2 * height; // colours and mask
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    std::copy_n(reinterpret_cast<const BYTE*>(&header), sizeof(header), resource.begin());
    auto* colours = reinterpret_cast<std::uint32_t*>(resource.data() + sizeof(header));
    BYTE* mask = resource.data() + sizeof(header) + static_cast<std::size_t>(width) * height * 4;
    for (int y = 0; y < height; ++y) {
        const int row = height - 1 - y; // bottom row first
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = picture.Bgra[static_cast<std::size_t>(y) * width + x];
            const std::uint32_t alpha = pixel >> 24;
            std::uint32_t straight = 0;
            if (alpha != 0) {
                for (int c = 0; c < 3; ++c) {
                    // Turns premultiplied colour back into straight colour: blue 64 at alpha 128
                    // becomes 64 * 255 / 128 = 127. A fully transparent pixel stays all zero.
                    const std::uint32_t value = ((pixel >> (8 * c)) & 0xFF) * 255 / alpha;
                    straight |= std::min<std::uint32_t>(value, 255) << (8 * c);
                }
                straight |= alpha << 24;
            }
            colours[static_cast<std::size_t>(row) * width + x] = straight;
            // The buffer starts zeroed, so every mask bit starts clear (opaque). A set bit, most
            // significant first (x = 0 is 0x80), marks a pixel under half opacity as transparent.
            if (alpha < 0x80) {
                mask[static_cast<std::size_t>(row) * maskStride +
                     static_cast<std::size_t>(x / 8)] |= static_cast<BYTE>(0x80 >> (x % 8));
            }
        }
    }
    return ::CreateIconFromResourceEx(resource.data(), static_cast<DWORD>(resource.size()), TRUE,
                                      0x00030000, width, height, LR_DEFAULTCOLOR);
}

// Blends width x height pixels, unscaled, taken from column sourceLeft of the picture;
// AC_SRC_ALPHA needs them premultiplied. With a strip as ToolbarPicture gives at 24, sourceLeft 24
// draws its disabled half.
void DrawPixels(HDC device, int x, int y, HBITMAP picture, int width, int height, int sourceLeft) {
    HDC memory = ::CreateCompatibleDC(device);
    HGDIOBJ former = ::SelectObject(memory, picture);
    BLENDFUNCTION blend{};
    blend.BlendOp = AC_SRC_OVER;
    blend.SourceConstantAlpha = 255;
    blend.AlphaFormat = AC_SRC_ALPHA;
    ::GdiAlphaBlend(device, x, y, width, height, memory, sourceLeft, 0, width, height, blend);
    ::SelectObject(memory, former);
    ::DeleteDC(memory);
}
