/*
 * Builds the same bold, underlined 8-point "MS Sans Serif" font as TcwHyperLink's DefaultFont.
 */
#include "widgets/LinkFont.h"

#include <QString>

#include "widgets/BoldFont.h"

QFont LinkFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    font.setUnderline(true);
    return BoldFont(font);
}
