#pragma once

#include <windows.h>

#include "winui/Pixels.h"

// The pixels of a JPEG picture held as a resource of the program (RCDATA), decoded by the
// Windows Imaging Component; empty when it cannot be decoded. COM must be started.
TPixels PixelsOfJpegResource(HINSTANCE instance, int id);
