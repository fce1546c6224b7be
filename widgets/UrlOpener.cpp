/*
 * Starts xdg-open detached on the URL, with all three standard streams on the null device. When no
 * xdg-open is found on the search path, it falls back to Qt's desktop services.
 */
#include "widgets/UrlOpener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>

void OpenUrlQuietly(const QUrl& url) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        QDesktopServices::openUrl(url);
        return;
    }
    QProcess process;
    process.setProgram(opener);
    // The URL goes as its encoded form, a single argument, with no shell in between.
    process.setArguments({QString::fromUtf8(url.toEncoded())});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.startDetached();
}
