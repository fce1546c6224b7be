#pragma once

#include <QIcon>

// The program icon at every size the project draws: the 32 x 32, 16-colour picture as it is,
// and the other sizes beside it, so a desktop or a scaled screen picks a sharp one instead of
// stretching 32 pixels. The window, the application and the tray icon all use it.
QIcon ProgramIcon();
