/*
 * Installs a Qt message handler that drops every message but a fatal one, which goes to stderr as
 * one locally encoded line.
 */
#include "widgets/QtMessages.h"

#include <cstdio>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace {

void DropUnlessFatal(QtMsgType type, const QMessageLogContext& /*context*/, const QString& text) {
    if (type == QtFatalMsg) {
        const QByteArray line = text.toLocal8Bit() + '\n';
        std::fputs(line.constData(), stderr);
    }
}

} // namespace

void SilenceQtMessages() {
    qInstallMessageHandler(&DropUnlessFatal);
}
