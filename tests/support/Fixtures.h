#pragma once

// Files kept beside the tests, found from the source file of the test that asks for them: a test
// binary may run from any folder.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <string_view>

namespace testsupport {

// `relative` is taken from the folder of the calling test's source file. The builtin rather than
// std::source_location: clang-tidy's clang 14 has no std::source_location with this library.
inline QString fixturePath(std::string_view relative, const char* caller = __builtin_FILE()) {
    const QDir folder = QFileInfo(QString::fromUtf8(caller)).absoluteDir();
    return QDir::cleanPath(
        folder.filePath(QString::fromUtf8(relative.data(), qsizetype(relative.size()))));
}

// The whole file; empty when it cannot be read.
inline QByteArray fixtureBytes(std::string_view relative, const char* caller = __builtin_FILE()) {
    QFile file(fixturePath(relative, caller));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace testsupport
