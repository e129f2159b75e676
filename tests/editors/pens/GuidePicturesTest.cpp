/*
 * Checks the guide pictures and the editing rules of the pen editors. Each picture is fetched by
 * number and language, then checked for its size, for having content, and for whether the two
 * languages differ. The rules are plain functions, tested with tables of inputs and results:
 * reading numbers from text, formatting them, and moving between pens.
 */
#include "editors/pens/GuidePictures.h"

#include "editors/pens/EditRules.h"

#include <QDir>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Samples every second pixel in both directions, a quarter of the image, which is enough to tell a
// drawing from a blank area of one colour.
int distinctColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            colours.insert(image.pixel(x, y));
        }
    }
    return static_cast<int>(colours.size());
}

// Set QUELD_GUIDE_PICTURE_DIR to a folder to look at the pictures.
TEST(PEN_IND_GuidePictures, EveryPictureIsDrawnInBothLanguagesAtItsSize) {
    // Empty when the variable is not set, and then nothing is saved.
    const QString saveDir = qEnvironmentVariable("QUELD_GUIDE_PICTURE_DIR");
    for (int n = 0; n < GuidePictures::kPictureCount; ++n) {
        for (const int lang : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "picture " << n << " language " << lang);
            const QImage image = GuidePictures::picture(n, lang);
            EXPECT_EQ(image.size(), QSize(GuidePictures::kWidth, GuidePictures::kHeight));
            EXPECT_GT(distinctColours(image), 8); // something is drawn
            if (!saveDir.isEmpty()) {
                QDir().mkpath(saveDir);
                // Number and language make each name unique: picture 3 in language 0 becomes
                // guide03_ja.png.
                image.save(QDir(saveDir).filePath(
                    QStringLiteral("guide%1_%2.png")
                        .arg(n, 2, 10, QLatin1Char('0'))
                        .arg(lang == 0 ? QStringLiteral("ja") : QStringLiteral("en"))));
            }
        }
        // The calculation pictures name their type in the language; the banner is shared.
        EXPECT_EQ(GuidePictures::picture(n, 0) == GuidePictures::picture(n, 1), n == 0) << n;
    }
    // A number out of range falls back to picture 0. The languages may differ here because that
    // picture is the same in both.
    EXPECT_EQ(GuidePictures::picture(99, 1), GuidePictures::picture(0, 0));
}

// Reading stops at the first character that does not fit and keeps what came before: "12a" is 12
// and "1e" is 1. Text without a number gives 0, a value too large gives infinity with its sign,
// and one too small gives 0.
TEST(PEN_IND_EditRules, NumberTextsAreReadAsTheCRuntimeReadsThem) {
    struct Case {
        const char* text;
        double value;
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case& c :
         {Case{"", 0.0}, Case{"1.5", 1.5}, Case{"+3", 3.0}, Case{"-2.5e1", -25.0}, Case{"1e", 1.0},
          Case{".", 0.0}, Case{"-.5", -0.5}, Case{"12a", 12.0}, Case{"--1", 0.0}, Case{"+-1", 0.0},
          Case{"1e999", inf}, Case{"-9e999", -inf}, Case{"1e-999", 0.0}, Case{"0.0001e-400", 0.0},
          Case{"  7", 7.0}}) {
        EXPECT_EQ(editrules::decimalValue(c.text), c.value) << c.text;
    }
    struct IntCase {
        const char* text;
        int value;
    };
    // Values beyond the int range stop at its limits. The lowest is written as -2147483647 - 1
    // because 2147483648 does not fit an int literal.
    for (const IntCase& c :
         {IntCase{"", 0}, IntCase{"-5", -5}, IntCase{"12a", 12}, IntCase{"+7", 7}, IntCase{"-", 0},
          IntCase{"1-2", 1}, IntCase{"99999999999", 2147483647},
          IntCase{"-99999999999", -2147483647 - 1}}) {
        EXPECT_EQ(editrules::leadingInt(c.text), c.value) << c.text;
    }
    EXPECT_EQ(editrules::fixed2(100.004), "100.00");
    EXPECT_EQ(editrules::fixed2(1.0), "1.00");
    EXPECT_EQ(editrules::fixed2(-99999.0), "-99999.00");
}

// The first kind runs from 0 up to and including the second argument, the other kind from 24 to
// 35; -1 means there is nowhere to go. Switching adds or subtracts 24 and then stops at the last
// pen of the target kind: 3 becomes 27, 12 would be 36 and becomes 35, and 35 would be 11 but
// becomes 6 when the first kind ends there.
TEST(PEN_IND_EditRules, NavigationTargets) {
    // Within a kind, stopping at the edges; the switch keeps the position where it can.
    EXPECT_EQ(editrules::previousPen(0), -1);
    EXPECT_EQ(editrules::previousPen(24), -1);
    EXPECT_EQ(editrules::previousPen(5), 4);
    EXPECT_EQ(editrules::nextPen(12, 12), -1);
    EXPECT_EQ(editrules::nextPen(6, 6), -1);
    EXPECT_EQ(editrules::nextPen(5, 6), 6);
    EXPECT_EQ(editrules::nextPen(35, 12), -1);
    EXPECT_EQ(editrules::nextPen(34, 2), 35);
    EXPECT_EQ(editrules::switchedPen(12, 12), 35);
    EXPECT_EQ(editrules::switchedPen(11, 12), 35);
    EXPECT_EQ(editrules::switchedPen(3, 12), 27);
    EXPECT_EQ(editrules::switchedPen(35, 12), 11);
    EXPECT_EQ(editrules::switchedPen(35, 6), 6);
    EXPECT_EQ(editrules::switchedPen(24, 2), 0);
}

} // namespace
