/*
 * Builds one icon from the 32 x 32 picture plus PNGs at seven other sizes, each registered at its
 * own size.
 */
#include "app/qt/ProgramIcon.h"

#include <QSize>
#include <QString>

QIcon ProgramIcon() {
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/program.xpm"), QSize(32, 32));
    for (int size : {16, 22, 24, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/zeroraz-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}
