#include "winui/Pictures.h"

#include <cstdint>

#include <gtest/gtest.h>

#include "winui/XpmPicture.h"

// The pictures as the project draws them.
#include "resources/toolbar/directory.xpm"
#include "resources/toolbar/directory@2x.xpm"

namespace {

std::uint32_t At(const TPixels& picture, int x, int y) {
    return picture.Bgra[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.Width) +
                        static_cast<std::size_t>(x)];
}

bool Transparent(std::uint32_t pixel) {
    return (pixel >> 24) == 0;
}

} // namespace

// A toolbar picture holds two pictures side by side, the normal one and the one shown while the
// button is disabled; every pixel of the colour of its bottom-left pixel is transparent, the
// others keep their colour.
TEST(ToolbarPicture, TheColourOfTheBottomLeftPixelIsTransparent) {
    const TPixels drawn = PixelsOfXpm(directory_xpm, false);
    const TPixels picture = ToolbarPicture(TToolbarPicture::Directory, 16);
    ASSERT_EQ(picture.Width, 32);
    ASSERT_EQ(picture.Height, 16);
    ASSERT_EQ(drawn.Width, 32);
    const std::uint32_t clear = At(drawn, 0, 15);
    int transparent = 0, kept = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (At(drawn, x, y) == clear) {
                EXPECT_TRUE(Transparent(At(picture, x, y))) << x << ", " << y;
                ++transparent;
            } else {
                EXPECT_EQ(At(picture, x, y), At(drawn, x, y)) << x << ", " << y;
                ++kept;
            }
        }
    }
    EXPECT_GT(transparent, 0);
    EXPECT_GT(kept, 0);
}

TEST(ToolbarPicture, EveryPictureHasBothHalvesDrawn) {
    for (const TToolbarPicture which :
         {TToolbarPicture::Directory, TToolbarPicture::Save, TToolbarPicture::About,
          TToolbarPicture::Website, TToolbarPicture::Exit}) {
        const TPixels picture = ToolbarPicture(which, 16);
        ASSERT_EQ(picture.Width, 32);
        for (const int left : {0, 16}) {
            int opaque = 0;
            for (int y = 0; y < 16; ++y) {
                for (int x = left; x < left + 16; ++x) {
                    opaque += Transparent(At(picture, x, y)) ? 0 : 1;
                }
            }
            EXPECT_GT(opaque, 20) << "picture " << static_cast<int>(which) << ", half at " << left;
        }
    }
}

// From 150 % on, the pictures drawn at twice the size: as drawn at 200 %, scaled smoothly
// between, each half on its own.
TEST(ToolbarPicture, LargerResolutionsTakeTheLargePictures) {
    const TPixels twice = ToolbarPicture(TToolbarPicture::Directory, 32);
    const TPixels drawn = PixelsOfXpm(directory_2x_xpm, true);
    EXPECT_EQ(twice.Width, 64);
    EXPECT_EQ(twice.Height, 32);
    EXPECT_EQ(twice.Bgra, drawn.Bgra);

    const TPixels scaled = ToolbarPicture(TToolbarPicture::Directory, 24);
    EXPECT_EQ(scaled.Width, 48);
    EXPECT_EQ(scaled.Height, 24);
    // Premultiplied: no colour above its alpha; the corner stays clear, as drawn.
    for (const std::uint32_t pixel : scaled.Bgra) {
        const std::uint32_t alpha = pixel >> 24;
        for (int c = 0; c < 3; ++c) {
            EXPECT_LE((pixel >> (8 * c)) & 0xFF, alpha);
        }
    }
    EXPECT_TRUE(Transparent(At(scaled, 0, 23)));
    EXPECT_TRUE(Transparent(At(scaled, 24, 23)));
}
