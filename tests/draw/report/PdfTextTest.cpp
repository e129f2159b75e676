#include "draw/report/PdfText.h"

#include <gtest/gtest.h>

namespace {

// A text map as Qt writes it: glyph ranges with one code or a list of codes.
QByteArray textMap(const char* ranges) {
    return QByteArrayLiteral("stream\n/CIDInit /ProcSet findresource begin\n"
                             "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
                             "3 beginbfrange\n") +
           QByteArray(ranges) + QByteArrayLiteral("endbfrange\nendcmap\nendstream\n");
}

TEST(PdfText, SharedGlyphsAreNamedByTheCharactersDrawn) {
    DrawnCharacters drawn;
    drawn.add(QString::fromUtf8("入力 1　≧"));
    QByteArray pdf = textMap("<0000> <0000> <0000>\n"
                             "<0001> <0005> [<2F0A> <2F12> <0009> <0031> <2003> ]\n"
                             "<0006> <0006> <2F00>\n");
    const qsizetype size = pdf.size();
    fixTextMaps(pdf, drawn);
    EXPECT_EQ(pdf.size(), size);
    // 入 and 力 for their radicals, the space for the tab, the ideographic space for the em
    // space; the radical 一 was not drawn as 一 either, so it stays.
    EXPECT_TRUE(pdf.contains("<0001> <0005> [<5165> <529B> <0020> <0031> <3000> ]\n"));
    EXPECT_TRUE(pdf.contains("<0006> <0006> <2F00>\n"));
}

TEST(PdfText, CharactersDrawnThemselvesAndCountingRangesStay) {
    DrawnCharacters drawn;
    drawn.add(QString::fromUtf8("⼊入\t 力"));
    const QByteArray ranges = "<0001> <0002> [<2F0A> <0009> ]\n"
                              "<0003> <000C> <2F12>\n"; // ten glyphs counting up from one code
    QByteArray pdf = textMap(ranges.constData());
    const QByteArray before = pdf;
    fixTextMaps(pdf, drawn);
    EXPECT_EQ(pdf, before);
}

} // namespace

#include "core/platform/Label.h"
#include "core/record/DeviceText.h"
#include "draw/report/ReportStyle.h"

#include "draw/report/PdfReadBack.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

namespace {

// Every character of the device text table, drawn in the report's face as the report draws text,
// reads back from the PDF as itself in both UI languages.
TEST(PdfText, EveryDeviceCharacterReadsBackAsItself) {
    QString all;
    for (std::size_t i = 0; i < devicetable::size(); ++i) {
        const char16_t unit = devicetable::pairs()[i].unit;
        if (!QChar(unit).isSpace()) { // a space is no character to read back
            all += QChar(unit);
        }
    }
    for (const int uiLang : {Japanese, English}) {
        QByteArray pdf;
        DrawnCharacters drawn;
        {
            QBuffer buffer(&pdf);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter writer(&buffer);
            writer.setResolution(1200);
            ReportStyle style(writer, uiLang, drawn);
            QPainter painter(&writer);
            const QFont font = style.font(8);
            // One character a line, so that the read-back pairs each with what was drawn.
            constexpr int kPerPage = 100;
            for (qsizetype i = 0; i < all.size(); i += kPerPage) {
                if (i > 0) {
                    writer.newPage();
                }
                QString lines;
                for (qsizetype k = i; k < std::min(all.size(), i + kPerPage); ++k) {
                    lines += all[k];
                    lines += QLatin1Char('\n');
                }
                ReportStyle::draw(painter, style.wrap(lines, font, writer.width()), QPointF(0, 0),
                                  ReportStyle::ink());
            }
        }
        fixTextMaps(pdf, drawn);
        QUELD_PDF_TEXT_OR_SKIP(text, pdf);
        QString read;
        for (const QChar c : text) {
            if (!c.isSpace() && c != u'\f') {
                read += c;
            }
        }
        QStringList wrong;
        for (qsizetype k = 0; k < std::min(all.size(), read.size()); ++k) {
            if (all[k] != read[k]) {
                wrong << QStringLiteral("%1(U+%2) as %3(U+%4)")
                             .arg(all[k])
                             .arg(all[k].unicode(), 4, 16, QLatin1Char('0'))
                             .arg(read[k])
                             .arg(read[k].unicode(), 4, 16, QLatin1Char('0'));
            }
        }
        EXPECT_EQ(read.size(), all.size()) << "uiLang " << uiLang;
        EXPECT_TRUE(wrong.isEmpty())
            << "uiLang " << uiLang << ": " << wrong.join(u' ').toStdString();
    }
}

} // namespace
