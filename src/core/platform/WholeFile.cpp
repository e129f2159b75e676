#include "core/platform/WholeFile.h"

#include <QFile>
#include <QSaveFile>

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

bool saveWholeFile(const QString& path, QByteArrayView bytes) {
    QSaveFile file(path);
    // Unbuffered, so that every short write is seen here: a failed flush inside commit() could
    // otherwise replace the old file with a truncated one and still report success.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return false;
    }
    if (!writeAll(file, bytes)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool canOpenForReading(const QString& path) {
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
