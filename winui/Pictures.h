#pragma once

#include <windows.h>

#include "winui/Pixels.h"

// The program's pictures, drawn by the project (resources/): the toolbar's, the program icon
// and the about window's two JPEG pictures (resources of the program, winui/zeroraz.rc.in).

enum class TToolbarPicture { Directory, Save, About, Website, Exit };

// A toolbar picture at size x size pixels: its normal half and, to its right, its disabled
// half. The design's 16-pixel pictures at 16; above that the pictures drawn at twice that size,
// scaled smoothly where the size is not 32.
TPixels ToolbarPicture(TToolbarPicture which, int size);

// The program icon at size x size: the program file's own icon (resource 1) where it has one,
// else the project's drawing of it. Destroyed by the caller.
HICON ProgramIcon(HINSTANCE instance, int size);

// The about window's pictures: the maker's logo (66 x 46) and name (188 x 18).
inline constexpr int kLogoPictureResource = 101;
inline constexpr int kNamePictureResource = 102;
