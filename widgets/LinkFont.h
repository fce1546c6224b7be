#pragma once

#include <QFont>

// The hyperlinks' font: "MS Sans Serif" at 8 points, bold and underlined, as the font system
// substitutes it, in a face that has a bold (BoldFont).
QFont LinkFont();
