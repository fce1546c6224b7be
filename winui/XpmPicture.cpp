/*
 * Turns an XPM string array into BGRA pixels. The first entry gives the width, height, colour
 * count and characters per pixel. The next entries fill a palette keyed by each colour's pixel
 * characters, and the entries after those are rows cut into keys. Only "#RRGGBB" names become
 * opaque colours; every other name gives 0, which is transparent.
 */
#include "winui/XpmPicture.h"

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

namespace {

constexpr std::uint32_t kTransparent = 0;

std::uint32_t ColourOf(const std::string& name) {
    if (name.size() == 7 && name[0] == '#') {
        // The six hex digits fill the low 24 bits and alpha FF is added, e.g. "#FF0000" becomes
        // 0xFFFF0000.
        return 0xFF000000u |
               static_cast<std::uint32_t>(std::strtoul(name.c_str() + 1, nullptr, 16));
    }
    return kTransparent; // "None"
}

} // namespace

TPixels PixelsOfXpm(const char* const* xpm, bool bottomLeftTransparent) {
    int width = 0, height = 0, colours = 0, charsPerPixel = 0;
    std::istringstream(xpm[0]) >> width >> height >> colours >> charsPerPixel;
    const auto chars = static_cast<std::size_t>(charsPerPixel);
    std::map<std::string, std::uint32_t> palette;
    for (int i = 1; i <= colours; ++i) {
        const std::string line = xpm[i];
        // The type letter after the key is read into key and dropped; the next word is the colour
        // name.
        std::istringstream rest(line.substr(chars));
        std::string key, name;
        rest >> key >> name;
        palette[line.substr(0, chars)] = ColourOf(name);
    }
    TPixels picture{width, height, {}};
    picture.Bgra.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // This is the last pixel row: with 2 colours and height 16, rows are entries 3 to 18, and 2 +
    // 16 = 18.
    const std::string bottomLeft = std::string(xpm[colours + height]).substr(0, chars);
    for (int y = 0; y < height; ++y) {
        const std::string row = xpm[colours + 1 + y];
        for (int x = 0; x < width; ++x) {
            const std::string key = row.substr(static_cast<std::size_t>(x) * chars, chars);
            const bool clear = bottomLeftTransparent && key == bottomLeft;
            // A key missing from the palette is inserted by operator[] as 0, so it comes out
            // transparent.
            picture.Bgra.push_back(clear ? kTransparent : palette[key]);
        }
    }
    return picture;
}
