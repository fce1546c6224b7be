#include "app/qt/ToolbarGlyph.h"

#include <QBitmap>
#include <QImage>
#include <QPixmap>

namespace {

// Adds one strip's two pictures to the icon; false when the strip cannot be read.
bool AddStrip(QIcon& icon, const QString& resourcePath) {
    QImage picture(resourcePath);
    if (picture.isNull()) {
        return false;
    }
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = picture.pixel(0, picture.height() - 1);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (line[x] == transparent) {
                line[x] = qRgba(0, 0, 0, 0);
            }
        }
    }
    const int half = picture.width() / 2;
    icon.addPixmap(QPixmap::fromImage(picture.copy(0, 0, half, picture.height())), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(picture.copy(half, 0, half, picture.height())),
                   QIcon::Disabled);
    return true;
}

// "name.xpm" -> "name@2x.xpm"
QString DoubleSizePath(const QString& resourcePath) {
    const qsizetype dot = resourcePath.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? resourcePath + QStringLiteral("@2x")
                   : resourcePath.left(dot) + QStringLiteral("@2x") + resourcePath.mid(dot);
}

} // namespace

QIcon ToolbarGlyph(const QString& resourcePath) {
    QIcon icon;
    if (!AddStrip(icon, resourcePath)) {
        return {};
    }
    // Qt picks the 32 x 32 pictures where a button's 16 x 16 is drawn at 200 %.
    AddStrip(icon, DoubleSizePath(resourcePath));
    return icon;
}
