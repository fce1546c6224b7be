/*
 * Gives a font a face that has a real bold weight. HasBoldFace asks the font database whether any
 * style of a family weighs bold or heavier. BoldFont keeps the family the font system actually
 * resolved if it passes that test, and otherwise moves to the first family in kBoldSansFaces that
 * does.
 */
#include "widgets/BoldFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QString>
#include <QStringList>

namespace {
// Sans faces with a bold face close to "MS Sans Serif", most alike first.
const char* const kBoldSansFaces[] = {
    "Microsoft Sans Serif", "Tahoma",   "DejaVu Sans", "Liberation Sans", "Noto Sans",
    "Nimbus Sans",          "FreeSans", "Arial"};
} // namespace

bool HasBoldFace(const QString& family) {
    const QStringList styles = QFontDatabase::styles(family);
    for (const QString& style : styles) {
        if (QFontDatabase::weight(family, style) >= QFont::Bold) {
            return true;
        }
    }
    return false;
}

QFont BoldFont(QFont font) {
    font.setBold(true);
    // QFontInfo reports the family that was actually matched, not the one requested, so the
    // substituted face is the one tested.
    if (HasBoldFace(QFontInfo(font).family())) {
        return font;
    }
    for (const char* face : kBoldSansFaces) {
        const QString family = QString::fromLatin1(face);
        if (HasBoldFace(family)) {
            font.setFamilies({family});
            return font;
        }
    }
    return font;
}
