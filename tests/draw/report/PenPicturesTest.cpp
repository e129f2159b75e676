/*
 * Checks the geometry behind the alarm bar of a pen: where its zones and setpoint marks lie and
 * how the labels are moved apart. barScale turns the two range texts into a scale or nothing, and
 * zoneBar takes that with the four setpoint texts and returns segments and marks as fractions of
 * the bar, 0 at the left and 1 at the right. spreadLabels works separately, on label centres and
 * widths within a given room. Without a usable scale, or with setpoints out of order, the bar is
 * divided evenly instead.
 */
#include "draw/report/PenPictures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// The zone number follows the setpoint's slot, not its count: the zone after setpoint i is i + 1,
// and the first zone has the number of the first setpoint in use. With slots 1 and 2 set, the
// zones are 1, 2 and 3.
struct Segment {
    double from;
    double to;
    int zone;
};

// setpoint is the slot, 0 to 3. outside is set when the value lies beyond the range and the mark
// was moved to the nearer end.
struct Mark {
    double at;
    int setpoint;
    bool outside;
};

struct ZoneCase {
    const char* what;
    QString low;
    QString high;
    std::array<QString, 4> setpoints;
    bool toScale;
    std::vector<Segment> segments;
    std::vector<Mark> marks;
};

// Stands for a setpoint or range end that is not given.
const QString kNone;

QString n(const char* text) {
    return QString::fromLatin1(text);
}

// To scale, a value sits at (value - low) / (high - low): 4.5 in 0 to 10 gives .45, and 25 in the
// inverted range 100 to 0 gives .75. Not to scale, k setpoints cut the bar into k + 1 equal parts,
// so two give thirds. Segments stay in zone order even when the range is inverted, with from still
// the left end.
TEST(PenPictures, ZonesAndSetpointsOnTheBar) {
    const double third = 1.0 / 3.0;
    const ZoneCase cases[] = {
        {"no setpoint: no zones", n("0.0"), n("100.0"), {}, false, {}, {}},
        {"four rising setpoints, to scale",
         n("0.0"),
         n("100.0"),
         {n("10"), n("25"), n("75"), n("90")},
         true,
         {{0, .1, 0}, {.1, .25, 1}, {.25, .75, 2}, {.75, .9, 3}, {.9, 1, 4}},
         {{.1, 0, false}, {.25, 1, false}, {.75, 2, false}, {.9, 3, false}}},
        {"setpoints 2 and 3 only: the zones they divide",
         n("0"),
         n("10"),
         {kNone, n("3.0"), n("4.5"), kNone},
         true,
         {{0, .3, 1}, {.3, .45, 2}, {.45, 1, 3}},
         {{.3, 1, false}, {.45, 2, false}}},
        {"falling setpoints: side by side, not to scale",
         n("0"),
         n("100"),
         {n("80"), n("20"), kNone, kNone},
         false,
         {{0, third, 0}, {third, 2 * third, 1}, {2 * third, 1, 2}},
         {{third, 0, false}, {2 * third, 1, false}}},
        {"no plot range (logarithmic): not to scale",
         kNone,
         kNone,
         {n("1e-3"), kNone, kNone, kNone},
         false,
         {{0, .5, 0}, {.5, 1, 1}},
         {{.5, 0, false}}},
        {"a setpoint beyond the range sits at its end",
         n("0"),
         n("100"),
         {n("-50"), kNone, kNone, n("150")},
         true,
         {{0, 0, 0}, {0, 1, 1}, {1, 1, 4}},
         {{0, 0, true}, {1, 3, true}}},
        {"an inverted plot range runs the zones from the right",
         n("100"),
         n("0"),
         {n("25"), kNone, kNone, kNone},
         true,
         {{.75, 1, 0}, {0, .75, 1}},
         {{.75, 0, false}}},
    };
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ZoneBar bar = zoneBar(barScale(c.low, c.high), c.setpoints);
        EXPECT_EQ(bar.toScale, c.toScale);
        // An ASSERT, because the loop below indexes both lists with the same i.
        ASSERT_EQ(bar.segments.size(), c.segments.size());
        for (std::size_t i = 0; i < c.segments.size(); ++i) {
            EXPECT_NEAR(bar.segments[i].from, c.segments[i].from, 1e-9) << i;
            EXPECT_NEAR(bar.segments[i].to, c.segments[i].to, 1e-9) << i;
            EXPECT_EQ(bar.segments[i].zone, c.segments[i].zone) << i;
        }
        ASSERT_EQ(bar.marks.size(), c.marks.size());
        for (std::size_t i = 0; i < c.marks.size(); ++i) {
            EXPECT_NEAR(bar.marks[i].at, c.marks[i].at, 1e-9) << i;
            EXPECT_EQ(bar.marks[i].setpoint, c.marks[i].setpoint) << i;
            EXPECT_EQ(bar.marks[i].outside, c.marks[i].outside) << i;
        }
    }
}

// The ends are compared as numbers, so "5" and "5.0" are the same end and leave no width to divide
// by. "1e999" is too large for a double and gives no usable end.
TEST(PenPictures, APlotRangePlacesValuesOnlyWithTwoDifferentEnds) {
    EXPECT_TRUE(barScale(n("0.0"), n("100.0")).has_value());
    EXPECT_TRUE(barScale(n("-1e2"), n("1e2")).has_value());
    EXPECT_FALSE(barScale(kNone, n("100")).has_value());
    EXPECT_FALSE(barScale(n("5"), n("5.0")).has_value());
    EXPECT_FALSE(barScale(n("1e999"), n("0")).has_value());
}

// The labels' extents never overlap and stay inside the room.
void expectApart(const std::vector<double>& lefts, const std::vector<double>& widths, double left,
                 double right, double gap) {
    std::vector<std::pair<double, double>> spans;
    for (std::size_t i = 0; i < lefts.size(); ++i) {
        EXPECT_GE(lefts[i], left - 1e-9);
        EXPECT_LE(lefts[i] + widths[i], right + 1e-9);
        spans.emplace_back(lefts[i], lefts[i] + widths[i]);
    }
    // Labels may be given from right to left. Once sorted by their left edge, checking neighbours
    // is enough to show that no two overlap.
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i) {
        EXPECT_GE(spans[i].first, spans[i - 1].second + gap - 1e-9) << i;
    }
}

TEST(PenPictures, SetpointLabelsSpreadWithoutOverlapping) {
    // Far apart: each label centred on its mark.
    EXPECT_THAT(spreadLabels({20, 60}, {10, 10}, 0, 100, 2), ::testing::ElementsAre(15, 55));

    // Each set fits the room of 100, so a solution exists: four labels of 20 with three gaps of 2
    // need 86, the other sets 49 and 62.
    const struct {
        std::vector<double> centres;
        std::vector<double> widths;
    } crowded[] = {
        {{50, 51, 52, 53}, {20, 20, 20, 20}}, // four close marks
        {{99, 98, 97}, {15, 15, 15}},         // at the right end, given right to left
        {{0, 1}, {30, 30}},                   // at the left end
    };
    for (const auto& c : crowded) {
        const std::vector<double> lefts = spreadLabels(c.centres, c.widths, 0, 100, 2);
        expectApart(lefts, c.widths, 0, 100, 2);
    }
    // The order along the bar is kept: the label of the lower mark stays left.
    const std::vector<double> lefts = spreadLabels({99, 98, 97}, {15, 15, 15}, 0, 100, 2);
    // The results come in the order of the input, so index 2, with its mark at 97, must be the
    // leftmost.
    EXPECT_LT(lefts[2], lefts[1]);
    EXPECT_LT(lefts[1], lefts[0]);
}

} // namespace
