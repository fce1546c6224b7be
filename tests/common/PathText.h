#pragma once

#include <string>

#include <QByteArray>
#include <QFile>
#include <QString>

// A path's bytes as the windows' Qt side spells them, and back.
inline QString QPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

inline std::string PathBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}
