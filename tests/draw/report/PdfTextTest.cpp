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
