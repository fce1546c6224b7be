#pragma once

#include <QFont>

class QString;

// Whether family has a face of its own at bold weight or heavier.
bool HasBoldFace(const QString& family);

// font in bold, drawn with a face that is bold. Where the face the font system substitutes
// for font's family has no bold of its own (a Chinese desktop gives WenQuanYi Micro Hei
// Regular for "MS Sans Serif"), the first common Latin sans face that has one takes its
// place, since a face emboldened by the renderer hardly looks bold at small sizes; with none
// of them installed the substitute stays.
QFont BoldFont(QFont font);
