#pragma once

#include <windows.h>

// A panel in the button-face colour with a double bevel, lowered outside and raised inside,
// which leaves a 2-pixel frame (2 pixels at every resolution: bevels are lines). Its children's
// notifications (commands, notices, colours) go on to the window the panel lies in, so that
// one window handles the controls of all its panels; Tab moves into it as into a dialog.
HWND CreateBevelPanel(HWND parent, int id);

// The width of the frame the bevels leave.
inline constexpr int kBevelFrame = 2;
