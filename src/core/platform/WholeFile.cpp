/*
 * Writes a whole file according to what its path names, and words file names and errors for
 * messages. saveWholeFile asks pathKind first: a missing or regular file goes through replace, a
 * FIFO or character device through writeInto, and anything else is refused. Both writers send
 * their bytes through writeAll and hand the reason of a failure back through fail. fileMessageText
 * joins a message, the name made printable by shownFileName and the text of a FileProblem.
 */
#include "core/platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;

PathKind pathKind(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat st {};
    // stat follows symbolic links, so a link counts as what it points to. Any failure of stat,
    // also for a dangling link, counts as Missing.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return PathKind::Missing;
    }
    if (S_ISREG(st.st_mode)) {
        return PathKind::Regular;
    }
    if (S_ISDIR(st.st_mode)) {
        return PathKind::Directory;
    }
    if (S_ISFIFO(st.st_mode)) {
        return PathKind::Fifo;
    }
    if (S_ISCHR(st.st_mode)) {
        return PathKind::CharDevice;
    }
    return PathKind::Other;
#else
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        return PathKind::Missing;
    }
    if (info.isDir()) {
        return PathKind::Directory;
    }
    return info.isFile() ? PathKind::Regular : PathKind::Other;
#endif
}

namespace {

// A character that a file name shows as it is.
bool printsAsItIs(char32_t c) {
    // isPrint accepts the line and paragraph separators, yet they would break the name over two
    // lines, so they are excluded here.
    return c == U' ' || (QChar::isPrint(c) && QChar::category(c) != QChar::Separator_Line &&
                         QChar::category(c) != QChar::Separator_Paragraph);
}

// The escape of a character that does not print, from its UTF-8 bytes.
void appendEscaped(std::string& shown, char32_t c, std::string_view utf8) {
    if (c == U'\n') {
        shown += "\\n";
    } else if (c == U'\t') {
        shown += "\\t";
    } else if (c == U'\r') {
        shown += "\\r";
    } else {
        for (const char byte : utf8) {
            const auto b = static_cast<unsigned char>(byte);
            shown += '\\';
            // Three octal digits for each byte, from the top two bits, the middle three and the
            // low three: 0x1B becomes \033, and U+0085 (bytes C2 85) becomes \302\205.
            shown += char('0' + (b >> 6));
            shown += char('0' + ((b >> 3) & 7));
            shown += char('0' + (b & 7));
        }
    }
}

// The length and code point of the UTF-8 sequence at the start of bytes; 0 when it is none.
std::size_t utf8Sequence(std::string_view bytes, char32_t& c) {
    // bytes must not be empty; the loop in shownFileName sees to that.
    const auto lead = static_cast<unsigned char>(bytes[0]);
    // 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1 could only start overlong forms, and from
    // 0xF5 on the value would pass 0x10FFFF: none of them can lead.
    std::size_t length = lead < 0x80                   ? 1
                         : lead >= 0xC2 && lead < 0xE0 ? 2
                         : lead >= 0xE0 && lead < 0xF0 ? 3
                         : lead >= 0xF0 && lead < 0xF5 ? 4
                                                       : 0;
    if (length == 0 || length > bytes.size()) {
        return 0;
    }
    // The shift leaves the payload bits of the lead byte: mask 0x1F for two bytes, 0x0F for three,
    // 0x07 for four. E3 81 82 starts with 3, then takes in 1 and 2, six bits each, and gives
    // U+3042.
    c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (next & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms (E0 80 80 would give 0, below the 0x800 that three bytes need),
    // values past the Unicode range and surrogates.
    if (c < least[length] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
        return 0;
    }
    return length;
}

} // namespace

std::string shownFileName(std::string_view bytes) {
    std::string shown;
    shown.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        const std::size_t length = utf8Sequence(bytes.substr(i), c);
        // Only one byte is passed over, so a valid character right after a stray byte is still
        // recognized.
        if (length == 0) {
            shown += bytes[i++]; // not UTF-8: the byte as it is, as the name has it
            continue;
        }
        const std::string_view character = bytes.substr(i, length);
        i += length;
        if (printsAsItIs(c)) {
            shown += character;
        } else {
            appendEscaped(shown, c, character);
        }
    }
    return shown;
}

QString shownFileName(const QString& path) {
    return QString::fromStdString(shownFileName(std::string_view(path.toStdString())));
}

QString FileProblem::text(int uiLang) const {
    // 0 selects Japanese, any other value English. The system's reason is returned as it was
    // stored, whatever the language.
    const bool ja = uiLang == 0;
    switch (kind) {
    case Kind::None:
        return {};
    case Kind::System:
        return systemReason;
    case Kind::Missing:
        return ja ? u"存在しません"_s : u"does not exist"_s;
    case Kind::Directory:
        return ja ? u"フォルダです"_s : u"is a folder"_s;
    case Kind::NotDirectory:
        return ja ? u"フォルダではありません"_s : u"is not a folder"_s;
    case Kind::NotRegularFile:
        return ja ? u"通常のファイルではありません"_s : u"is not a regular file"_s;
    }
    return {};
}

FileProblem FileProblem::of(const QFileDevice& file) {
    return FileProblem{Kind::System, file.errorString()};
}

QString fileMessageText(const QString& message, const QString& path, const FileProblem& problem,
                        int uiLang) {
    QString text = message + u'\n' + shownFileName(QDir::toNativeSeparators(path));
    // Kind::None gives an empty text, and the message then ends with the file name, without a
    // colon.
    if (const QString why = problem.text(uiLang); !why.isEmpty()) {
        text += QStringLiteral(": ") + why;
    }
    return text;
}

bool writeAll(QIODevice& device, QByteArrayView bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 n = device.write(bytes.data() + done, bytes.size() - done);
        // Zero counts as failure too, since the loop would otherwise never end. A short write is
        // continued: if 4 of 10 bytes are taken, the next call starts at offset 4 with 6.
        if (n <= 0) {
            return false;
        }
        done += qsizetype(n);
    }
    return true;
}

namespace {

bool fail(FileProblem* problem, const FileProblem& why) {
    // problem may be null when the caller wants no reason. The result is false in either case, so
    // callers can return it directly or put it after "||".
    if (problem) {
        *problem = why;
    }
    return false;
}

// Into a FIFO or a device as it stands: there is no previous file to keep.
bool writeInto(const QString& path, QByteArrayView bytes, FileProblem* problem) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return fail(problem, FileProblem::of(file));
    }
    if (!writeAll(file, bytes)) {
        return fail(problem, FileProblem::of(file));
    }
    file.close();
    // The error is read after close(), so that a failure to close is reported as well.
    return file.error() == QFileDevice::NoError || fail(problem, FileProblem::of(file));
}

bool replace(const QString& path, QByteArrayView bytes, FileProblem* problem) {
    // QSaveFile writes to a temporary file and puts it in place of the old one at commit(), so
    // until then the previous content stays whole.
    QSaveFile file(path);
    // Unbuffered, so that every short write is seen here: a failed flush inside commit() could
    // otherwise replace the old file with a truncated one and still report success.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return fail(problem, FileProblem::of(file));
    }
    if (!writeAll(file, bytes)) {
        // Taken before cancelWriting(), which sets an error of its own and would hide the real
        // reason.
        const FileProblem why = FileProblem::of(file);
        file.cancelWriting();
        return fail(problem, why);
    }
    return file.commit() || fail(problem, FileProblem::of(file));
}

} // namespace

bool saveWholeFile(const QString& path, QByteArrayView bytes, FileProblem* problem) {
    switch (pathKind(path)) {
    case PathKind::Missing:
    case PathKind::Regular:
        return replace(path, bytes, problem);
    case PathKind::Fifo:
    case PathKind::CharDevice:
        return writeInto(path, bytes, problem);
    case PathKind::Directory:
        return fail(problem, FileProblem::of(FileProblem::Kind::Directory));
    case PathKind::Other:
        break;
    }
    // A block device or a socket: neither replaced nor written over.
    return fail(problem, FileProblem::of(FileProblem::Kind::NotRegularFile));
}

bool canOpenForReading(const QString& path) {
    // Checked before the open, because opening a FIFO for reading can block until a writer comes.
    if (pathKind(path) != PathKind::Regular) {
        return false;
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

QString withExtension(const QString& path, const QString& extension) {
    const qsizetype n = path.size();
    const qsizetype m = extension.size();
    // A path shorter than the extension cannot end in it, and the index n - m + i would be
    // negative.
    if (n >= m) {
        bool same = true;
        for (qsizetype i = 0; i < m && same; ++i) {
            char16_t a = path.at(n - m + i).unicode();
            char16_t b = extension.at(i).unicode();
            const auto lower = [](char16_t c) {
                // Folds only A to Z; other letters must match exactly.
                return c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c;
            };
            same = lower(a) == lower(b);
        }
        if (same) {
            return path;
        }
    }
    // The extension is added as given, so it must bring its own dot. With ".csv", "A.CSV" is
    // returned unchanged and "a.txt" becomes "a.txt.csv": another extension is kept, not replaced.
    return path + extension;
}
