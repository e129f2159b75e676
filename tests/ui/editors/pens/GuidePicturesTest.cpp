/*
 * Checks that each guide picture is drawn at its fixed size in both languages, and that the pen
 * navigation rules give the right target or -1 at an edge.
 */
#include "ui/editors/pens/GuidePictures.h"

#include "core/platform/Locale.h"
#include "core/record/PenRules.h"

#include <QDir>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Samples every second pixel of every second row, a quarter of the image, which is enough to tell
// a drawing from a plain area.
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
TEST(PenEditor_GuidePictures, EveryPictureIsDrawnInBothLanguagesAtItsSize) {
    const QString saveDir = qEnvironmentVariable("QUELD_GUIDE_PICTURE_DIR");
    for (int n = 0; n < GuidePictures::kPictureCount; ++n) {
        for (const int lang : {Japanese, English}) {
            SCOPED_TRACE(testing::Message() << "picture " << n << " language " << lang);
            const QImage image = GuidePictures::picture(n, lang);
            EXPECT_EQ(image.size(), QSize(GuidePictures::kWidth, GuidePictures::kHeight));
            EXPECT_GT(distinctColours(image), 8); // something is drawn
            if (!saveDir.isEmpty()) {
                QDir().mkpath(saveDir);
                image.save(QDir(saveDir).filePath(
                    QStringLiteral("guide%1_%2.png")
                        .arg(n, 2, 10, QLatin1Char('0'))
                        .arg(lang == Japanese ? QStringLiteral("ja") : QStringLiteral("en"))));
            }
        }
        // The calculation pictures name their type in the language; the banner is shared.
        EXPECT_EQ(GuidePictures::picture(n, Japanese) == GuidePictures::picture(n, English),
                  n == GuidePictures::kBanner)
            << n;
    }
    // A number outside the range falls back to the banner, whatever the language.
    EXPECT_EQ(GuidePictures::picture(99, English),
              GuidePictures::picture(GuidePictures::kBanner, Japanese));
}

TEST(PenEditor_EditRules, NavigationTargets) {
    // Within a kind, stopping at the edges; the switch keeps the position where it can.
    EXPECT_EQ(previousPen(0), -1);
    // Pen 24 is the first function pen, so stepping back does not cross over to the input pens.
    EXPECT_EQ(previousPen(24), -1);
    EXPECT_EQ(previousPen(5), 4);
    // The second argument is the channel count. Twelve channels use input pens 0 to 12, the last
    // being the ON/OFF pen.
    EXPECT_EQ(nextPen(12, 12), -1);
    EXPECT_EQ(nextPen(6, 6), -1);
    EXPECT_EQ(nextPen(5, 6), 6);
    EXPECT_EQ(nextPen(35, 12), -1);
    EXPECT_EQ(nextPen(34, 2), 35);
    // Switching adds or subtracts 24 and then limits the result: 12 gives 36, cut to 35, and with
    // six channels 35 gives 11, cut to 6.
    EXPECT_EQ(switchedPen(12, 12), 35);
    EXPECT_EQ(switchedPen(11, 12), 35);
    EXPECT_EQ(switchedPen(3, 12), 27);
    EXPECT_EQ(switchedPen(35, 12), 11);
    EXPECT_EQ(switchedPen(35, 6), 6);
    EXPECT_EQ(switchedPen(24, 2), 0);
}

} // namespace
