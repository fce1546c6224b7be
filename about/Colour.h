#pragma once

#include <cstdint>

// A colour by its red, green and blue parts (0 to 255), as the windows' logic names colours
// without a toolkit; each skin turns it into its own.
struct TColour {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;

    bool operator==(const TColour&) const = default;
};

// The named colours the windows use.
inline constexpr TColour clBlue{0, 0, 255};
inline constexpr TColour clRed{255, 0, 0};
inline constexpr TColour clFuchsia{255, 0, 255};
inline constexpr TColour clLime{0, 255, 0};
