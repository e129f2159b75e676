/*
 * Checks a copy between two pens byte by byte, then two rules about what a calculation may use.
 * The copy runs on one record while an identical one is kept as the reference. Each field region
 * of the target pen must then equal the source pen's bytes in the reference, and each byte outside
 * those regions must be as before.
 */
#include "core/record/PenRules.h"

#include "support/ImagePatterns.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// A stretch of the record in bytes counted from its start. As it holds no pointer, a region worked
// out on one record also indexes the byte image of another.
struct Region {
    const char* name;
    std::size_t offset;
    std::size_t size;
};

// The field must lie inside im, since its offset is the distance between the two addresses. Field
// is deduced as the whole array, so the default size covers all of it; a smaller size covers only
// its first bytes.
template <class Field>
Region region(const SettingImage& im, const char* name, const Field& field,
              std::size_t size = sizeof(Field)) {
    const auto* base = reinterpret_cast<const std::byte*>(&im);
    return {name, static_cast<std::size_t>(reinterpret_cast<const std::byte*>(&field) - base),
            size};
}

// The bytes of pen p that a common copy writes: the typed part of the plot texts only.
std::vector<Region> commonRegions(const SettingImage& im, int p) {
    // The last two bytes of each plot text are in no region, so the stray byte count below demands
    // that they keep the target's old content.
    constexpr std::size_t typed = kNumberTextSize - 2;
    return {
        region(im, "tag", im.penTag[p]),
        region(im, "unit", im.penUnit[p]),
        region(im, "OFF text", im.penOffText[p]),
        region(im, "ON text", im.penOnText[p]),
        region(im, "enable", im.penEnable[p]),
        region(im, "colour", im.penColor[p]),
        region(im, "line thickness", im.penLineThickness[p]),
        region(im, "decimal place", im.penDecimalPlace[p]),
        region(im, "plot low text", im.penPlotLowText[p], typed),
        region(im, "plot high text", im.penPlotHighText[p], typed),
        region(im, "scale shift", im.penScaleShift[p]),
        region(im, "scale mode", im.penScaleMode[p]),
        region(im, "exp scale", im.penExpScale[p]),
        region(im, "log plot exp", im.penLogPlotExp[p]),
        region(im, "overview colour", im.penOverviewColor[p]),
    };
}

TEST(PenRules, ACommonCopyTakesTheFifteenCommonFieldsAndNothingElse) {
    struct Case {
        int from;
        int to;
    };
    // Between input pens, between function pens, and from the last slot to the first.
    for (const Case& c : {Case{1, 12}, Case{kInputPenSlots + 11, kInputPenSlots}, Case{47, 0}}) {
        SCOPED_TRACE(testing::Message() << c.from << " onto " << c.to);
        SettingImage before = testsupport::patterned(7);
        SettingImage im = before;
        copyCommonPenSettings(im, c.from, c.to);

        const auto bytes = imageBytes(im);
        const auto original = imageBytes(before);
        std::vector<bool> written(kSettingImageSize, false);
        const std::vector<Region> to = commonRegions(im, c.to);
        const std::vector<Region> from = commonRegions(im, c.from);
        ASSERT_EQ(to.size(), 15u);
        for (std::size_t i = 0; i < to.size(); ++i) {
            // Both lists have the same order, so index i is the same field on both sides.
            EXPECT_EQ(std::memcmp(&bytes[to[i].offset], &original[from[i].offset], to[i].size), 0)
                << to[i].name;
            for (std::size_t b = 0; b < to[i].size; ++b) {
                written[to[i].offset + b] = true;
            }
        }
        std::size_t strayBytes = 0;
        for (std::size_t b = 0; b < kSettingImageSize; ++b) {
            if (!written[b] && bytes[b] != original[b]) {
                ++strayBytes;
            }
        }
        EXPECT_EQ(strayBytes, 0u) << "bytes outside the common fields changed";
        EXPECT_EQ(std::memcmp(&im.penPlotLow[c.to], &before.penPlotLow[c.to], sizeof(double)), 0)
            << "the doubles wait for OK";
    }
}

TEST(PenRules, WhatTheCalculationsOffer) {
    struct IntervalCase {
        std::int32_t samplingMs;
        bool fValue;
    };
    // Of these intervals only 100 ms withholds the F value; even 0 offers it.
    for (const IntervalCase& c : {IntervalCase{100, false}, IntervalCase{200, true},
                                  IntervalCase{500, true}, IntervalCase{0, true}}) {
        SettingImage im{};
        im.storeSamplingMs = c.samplingMs;
        EXPECT_EQ(isFValueOffered(im), c.fValue) << c.samplingMs;
    }
    // Runs over every type number below kCalcTypeCount, so a type added there is expected to take
    // previous values unless it joins this list.
    for (int type = 0; type < kCalcTypeCount; ++type) {
        const bool none =
            type == CalcMovingAverage || type == CalcFirstOrderLag || type == CalcFValue;
        EXPECT_EQ(takesPreviousValues(type), !none) << type;
    }
}

} // namespace
