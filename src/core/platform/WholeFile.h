#pragma once

// Whole-file services shared by every writer of a complete file (setting files, CSV reports).

#include <QByteArrayView>
#include <QString>

class QIODevice;

// Writes every byte to an open device; false as soon as a write is refused or short.
bool writeAll(QIODevice& device, QByteArrayView bytes);

// Replaces the file at path through a QSaveFile: either the complete new file is in place
// afterwards, or the previous file stays as it was and false is returned.
bool saveWholeFile(const QString& path, QByteArrayView bytes);

// Whether a file of that path can be opened for reading (the condition of an overwrite question).
bool canOpenForReading(const QString& path);

// The path with the extension (".QDP70", ".CSV") appended unless it already ends with it, ASCII
// letters compared in either case.
QString withExtension(const QString& path, const QString& extension);
