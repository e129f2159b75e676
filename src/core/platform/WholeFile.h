#pragma once

// Whole-file services shared by every writer of a complete file (setting files, CSV reports), and
// what a path names, told without opening it.

#include <QByteArrayView>
#include <QString>

#include <string>
#include <string_view>

class QFileDevice;
class QIODevice;

// What a path names (symbolic links followed). Told from the file system alone: opening a FIFO
// waits for its other end.
enum class PathKind { Missing, Regular, Directory, Fifo, CharDevice, Other };
PathKind pathKind(const QString& path);

// A file name as every message shows it: a newline, an escape or any other character that does not
// print is written as ls -b writes it (\n, \t, \r, else each of its UTF-8 bytes as \ooo), so that
// no name can fake a line of output or drive a terminal. A backslash stays as it is: it separates
// the folders of a Windows path.
// The bytes form takes a name as the system gives it: bytes that are not UTF-8 stay as they are.
QString shownFileName(const QString& path);
std::string shownFileName(std::string_view bytes);

// Why a file could not be read or written, for messages that name the file: the system's own
// words, or what the path names when that is the reason.
struct FileProblem {
    enum class Kind { None, System, Missing, Directory, NotDirectory, NotRegularFile };
    Kind kind = Kind::None;
    QString systemReason; // for System

    bool isSet() const { return kind != Kind::None; }
    // In the UI language (0 Japanese, 1 English); the system's words as the system gives them.
    QString text(int uiLang) const;

    static FileProblem of(const QFileDevice& file);
    static FileProblem of(Kind kind) { return FileProblem{kind, {}}; }
};

// A message about a file as a message box shows it: the message, then on a second line the file
// and, where known, why ("NAME: REASON").
QString fileMessageText(const QString& message, const QString& path, const FileProblem& problem,
                        int uiLang);

// Writes every byte to an open device; false as soon as a write is refused or short.
bool writeAll(QIODevice& device, QByteArrayView bytes);

// Writes a complete file. A regular file (or a new one) is replaced through a QSaveFile: either
// the complete new file is in place afterwards, or the previous file stays as it was. A FIFO or a
// character device is written into as it stands, never replaced. Anything else is refused. On
// failure false is returned and, when asked for, the reason.
bool saveWholeFile(const QString& path, QByteArrayView bytes, FileProblem* problem = nullptr);

// Whether a regular file of that path can be opened for reading (the condition of an overwrite
// question). A FIFO or a device is written into, not replaced, so it never asks; it is not opened
// either, since that could wait for ever.
bool canOpenForReading(const QString& path);

// The path with the extension (".QDP70", ".CSV") appended unless it already ends with it, ASCII
// letters compared in either case.
QString withExtension(const QString& path, const QString& extension);
