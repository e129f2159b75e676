/*
 * Hashes the bytes of a record and formats the start of the digest. The image form goes through
 * imageBytes, so both forms agree for the same bytes.
 */
#include "core/record/Fingerprint.h"

#include <QCryptographicHash>

QString settingsFingerprint(QByteArrayView recordBytes) {
    const QByteArray hex =
        QCryptographicHash::hash(recordBytes, QCryptographicHash::Sha256).toHex().toUpper();
    QString out;
    for (int group = 0; group < 4; ++group) {
        if (group > 0) {
            out += QLatin1Char('-');
        }
        out += QLatin1StringView(hex.constData() + 4 * group, 4);
    }
    return out;
}

QString settingsFingerprint(const SettingImage& image) {
    const auto bytes = imageBytes(image);
    // The view only borrows the bytes, which live until the call returns.
    return settingsFingerprint(
        QByteArrayView(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
}
