#pragma once

// Reads a PDF back the way a reader sees it: its pages, their size, its fonts, and its text
// through pdftotext where that is installed.

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryFile>

#include <optional>

namespace testsupport {

inline int pdfPageCount(const QByteArray& pdf) {
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type /Page/"));
}

// The size of the first page in points.
inline QSizeF pdfPageSize(const QByteArray& pdf) {
    static const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    const QRegularExpressionMatch m = box.match(QString::fromLatin1(pdf));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// Fonts described, and fonts whose glyphs the file carries.
inline int pdfFonts(const QByteArray& pdf) {
    return int(pdf.count("/Type /FontDescriptor"));
}
inline int pdfEmbeddedFonts(const QByteArray& pdf) {
    return int(pdf.count("/FontFile2") + pdf.count("/FontFile3") + pdf.count("/FontFile "));
}

inline QString pdftotextPath() {
    return QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
}

// The text of pages first..last (1-based; 0 for all) in reading order; nullopt without pdftotext.
inline std::optional<QString> pdfText(const QByteArray& pdf, int first = 0, int last = 0) {
    const QString tool = pdftotextPath();
    if (tool.isEmpty()) {
        return std::nullopt;
    }
    QTemporaryFile file;
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush()) {
        return std::nullopt;
    }
    QStringList args;
    if (first > 0) {
        args << QStringLiteral("-f") << QString::number(first);
    }
    if (last > 0) {
        args << QStringLiteral("-l") << QString::number(last);
    }
    args << QStringLiteral("-enc") << QStringLiteral("UTF-8") << file.fileName()
         << QStringLiteral("-");
    QProcess process;
    process.start(tool, args);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace testsupport

// Skips the test when the PDF cannot be read back as text, saying why.
#define QUELD_PDF_TEXT_OR_SKIP(var, ...)                                                           \
    const std::optional<QString> var##Read = testsupport::pdfText(__VA_ARGS__);                    \
    if (!var##Read) {                                                                              \
        GTEST_SKIP() << "pdftotext is not installed (Debian: apt-get install poppler-utils)";      \
    }                                                                                              \
    const QString& var = *var##Read
