#pragma once

#include <QIcon>
#include <QString>

// A toolbar picture: two 16 x 16 pictures side by side, the normal one and the one shown
// while the button is disabled; the colour of the bottom-left pixel is transparent. The same
// strip at twice the size (the name with "@2x" before its extension), where there is one,
// gives the pictures for 200 % scaling.
QIcon ToolbarGlyph(const QString& resourcePath);
