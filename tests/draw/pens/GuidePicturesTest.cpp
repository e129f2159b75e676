#include "draw/pens/GuidePictures.h"

#include "core/platform/Locale.h"
#include "core/record/PenRules.h"

#include <QDir>
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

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
TEST(PenEditor_GuidePictures, EveryPictureIsDrawnInBothLanguagesAtItsSizeAndPixelRatio) {
    const QString saveDir = qEnvironmentVariable("QUELD_GUIDE_PICTURE_DIR");
    for (const qreal ratio : {1.0, 2.0}) {
        for (int n = 0; n < GuidePictures::kPictureCount; ++n) {
            for (const int lang : {Japanese, English}) {
                SCOPED_TRACE(testing::Message()
                             << "picture " << n << " language " << lang << " ratio " << ratio);
                const QImage image = GuidePictures::picture(n, lang, ratio);
                EXPECT_EQ(image.size(),
                          QSize(GuidePictures::kWidth, GuidePictures::kHeight) * ratio);
                EXPECT_EQ(image.devicePixelRatio(), ratio);
                EXPECT_GT(distinctColours(image), 8); // something is drawn
                if (!saveDir.isEmpty()) {
                    QDir().mkpath(saveDir);
                    image.save(QDir(saveDir).filePath(
                        QStringLiteral("guide%1_%2%3.png")
                            .arg(n, 2, 10, QLatin1Char('0'))
                            .arg(lang == Japanese ? QStringLiteral("ja") : QStringLiteral("en"))
                            .arg(ratio == 1.0 ? QString() : QStringLiteral("-x2"))));
                }
            }
            // The calculation pictures name their type in the language; the banner is shared.
            EXPECT_EQ(GuidePictures::picture(n, Japanese, ratio) ==
                          GuidePictures::picture(n, English, ratio),
                      n == GuidePictures::kBanner)
                << n;
        }
    }
    EXPECT_EQ(GuidePictures::picture(99, English),
              GuidePictures::picture(GuidePictures::kBanner, Japanese));
}

bool isInk(const QImage& image, int x, int y) {
    return qGray(image.pixel(x, y)) < 200;
}

// A fraction bar is the longest dark run of one row inside the box; nothing beside it may
// touch it: rows two pixels above and below the bar stay clear of ink along it, and for three
// pixels past either end no ink comes near its row.
TEST(PenEditor_GuidePictures, AFractionBarStandsClearOfTheSignsBesideIt) {
    for (const int type : {CalcDivide, CalcMovingAverage, CalcFirstOrderLag}) {
        for (const int lang : {Japanese, English}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " language " << lang);
            const QImage image =
                GuidePictures::picture(GuidePictures::calculationPicture(type), lang)
                    .convertToFormat(QImage::Format_RGB32);
            int barY = -1;
            int barLeft = 0;
            int barRight = -1;
            for (int y = 20; y < 65; ++y) {
                for (int x = 170; x < 460;) {
                    int end = x;
                    while (end < 460 && isInk(image, end, y)) {
                        ++end;
                    }
                    if (end - x > barRight - barLeft) {
                        barY = y;
                        barLeft = x;
                        barRight = end;
                    }
                    x = end + 1;
                }
            }
            ASSERT_GT(barRight - barLeft, 20) << "no fraction bar";
            for (int x = barLeft + 1; x < barRight - 1; ++x) {
                EXPECT_FALSE(isInk(image, x, barY - 2) || isInk(image, x, barY + 2))
                    << "ink against the bar at x " << x;
            }
            for (int dy = -4; dy <= 4; ++dy) {
                for (int d = 1; d <= 3; ++d) {
                    EXPECT_FALSE(isInk(image, barLeft - d, barY + dy)) << "before, row " << dy;
                    EXPECT_FALSE(isInk(image, barRight - 1 + d, barY + dy)) << "after, row " << dy;
                }
            }
        }
    }
}

TEST(PenEditor_EditRules, NavigationTargets) {
    // Within a kind, stopping at the edges; the switch keeps the position where it can.
    EXPECT_EQ(previousPen(0), -1);
    EXPECT_EQ(previousPen(24), -1);
    EXPECT_EQ(previousPen(5), 4);
    EXPECT_EQ(nextPen(12, 12), -1);
    EXPECT_EQ(nextPen(6, 6), -1);
    EXPECT_EQ(nextPen(5, 6), 6);
    EXPECT_EQ(nextPen(35, 12), -1);
    EXPECT_EQ(nextPen(34, 2), 35);
    EXPECT_EQ(switchedPen(12, 12), 35);
    EXPECT_EQ(switchedPen(11, 12), 35);
    EXPECT_EQ(switchedPen(3, 12), 27);
    EXPECT_EQ(switchedPen(35, 12), 11);
    EXPECT_EQ(switchedPen(35, 6), 6);
    EXPECT_EQ(switchedPen(24, 2), 0);
}

} // namespace
