/*
 * Builds a font at the given pixel size, trying the listed Song families in order.
 */
#include "widgets/SongFont.h"

#include <QString>
#include <QStringList>

QFont SongFont(int pixelSize, bool bold) {
    QFont font;
    font.setFamilies(
        {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}
