#pragma once

// Files kept beside the tests, found from the source file of the test that asks for them: a test
// binary may run from any folder.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <source_location>
#include <string_view>

namespace testsupport {

// `relative` is taken from the folder of the calling test's source file.
inline QString fixturePath(std::string_view relative,
                           std::source_location where = std::source_location::current()) {
    const QDir folder = QFileInfo(QString::fromUtf8(where.file_name())).absoluteDir();
    return QDir::cleanPath(
        folder.filePath(QString::fromUtf8(relative.data(), qsizetype(relative.size()))));
}

// The whole file; empty when it cannot be read.
inline QByteArray fixtureBytes(std::string_view relative,
                               std::source_location where = std::source_location::current()) {
    QFile file(fixturePath(relative, where));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace testsupport
