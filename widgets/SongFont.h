#pragma once

#include <QFont>

// "宋体" at pixelSize pixels, as the windows ask for it: SimSun where the system has it, else
// AR PL UMing CN (Debian's fonts-arphic-uming), a Song face with the same metrics (full-width
// Chinese and half-width Latin characters), else whatever the system substitutes.
QFont SongFont(int pixelSize = 12, bool bold = false);
