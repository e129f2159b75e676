#include "core/platform/WholeFile.h"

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

QString shownFileName(const QString& path) {
    QString shown;
    shown.reserve(path.size());
    for (qsizetype i = 0; i < path.size();) {
        const char32_t c = path.at(i).isHighSurrogate() && i + 1 < path.size()
                               ? QChar::surrogateToUcs4(path.at(i), path.at(i + 1))
                               : char32_t(path.at(i).unicode());
        const qsizetype units = QChar::requiresSurrogates(c) ? 2 : 1;
        const QStringView character = QStringView(path).mid(i, units);
        i += units;
        if (c == U'\n') {
            shown += QStringLiteral("\\n");
        } else if (c == U'\t') {
            shown += QStringLiteral("\\t");
        } else if (c == U'\r') {
            shown += QStringLiteral("\\r");
        } else if (c == U' ' || (QChar::isPrint(c) && QChar::category(c) != QChar::Separator_Line &&
                                 QChar::category(c) != QChar::Separator_Paragraph)) {
            shown += character;
        } else {
            for (const char byte : character.toUtf8()) {
                shown += QChar(u'\\');
                shown += QString::number(uint(static_cast<unsigned char>(byte)), 8)
                             .rightJustified(3, QChar(u'0'));
            }
        }
    }
    return shown;
}

QString FileProblem::text(int uiLang) const {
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

bool writeAll(QIODevice& device, QByteArrayView bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 n = device.write(bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            return false;
        }
        done += qsizetype(n);
    }
    return true;
}

namespace {

bool fail(FileProblem* problem, const FileProblem& why) {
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
    return file.error() == QFileDevice::NoError || fail(problem, FileProblem::of(file));
}

bool replace(const QString& path, QByteArrayView bytes, FileProblem* problem) {
    QSaveFile file(path);
    // Unbuffered, so that every short write is seen here: a failed flush inside commit() could
    // otherwise replace the old file with a truncated one and still report success.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return fail(problem, FileProblem::of(file));
    }
    if (!writeAll(file, bytes)) {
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
    if (pathKind(path) != PathKind::Regular) {
        return false;
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

QString withExtension(const QString& path, const QString& extension) {
    const qsizetype n = path.size();
    const qsizetype m = extension.size();
    if (n >= m) {
        bool same = true;
        for (qsizetype i = 0; i < m && same; ++i) {
            char16_t a = path.at(n - m + i).unicode();
            char16_t b = extension.at(i).unicode();
            const auto lower = [](char16_t c) {
                return c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c;
            };
            same = lower(a) == lower(b);
        }
        if (same) {
            return path;
        }
    }
    return path + extension;
}
