#include "core/record/SystemRules.h"

#include "core/record/AnalogTypes.h"
#include "core/record/SettingImage.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>

namespace {

constexpr int kThermocoupleK = 9;
constexpr int kPt100 = 21;
constexpr int kLastVoltageRow = AnalogTypes::kVoltageRowCount - 1;

bool sameBytes(const SettingImage& a, const SettingImage& b) {
    return std::memcmp(&a, &b, sizeof(SettingImage)) == 0;
}

// A record whose every pen is enabled, every input a K thermocouple with a range of its own and
// every function pen an F value calculation.
std::unique_ptr<SettingImage> busyRecord() {
    auto s = std::make_unique<SettingImage>();
    for (int p = 0; p < kPenCount; ++p) {
        s->penEnable[p] = 1;
    }
    for (int p = 0; p < kInputPenSlots; ++p) {
        s->inAnalogType[p] = kThermocoupleK;
        setNumberText(s->inInputLowText[p], "-270");
        setNumberText(s->inEngLowText[p], "-100");
        setNumberText(s->inInputHighText[p], "1370");
        setNumberText(s->inEngHighText[p], "900");
        s->inInputLow[p] = -270;
        s->inEngLow[p] = -100;
        s->inInputHigh[p] = 1370;
        s->inEngHigh[p] = 900;
    }
    for (std::int32_t& calc : s->fnCalcType) {
        calc = CalcFValue;
    }
    return s;
}

// --- Unused input pens ------------------------------------------------------------------------

TEST(SystemRulesTest, SlotsBeyondTheOnOffInputAreDisabled) {
    for (const int channels : {2, 6, 12}) {
        SCOPED_TRACE(channels);
        const auto s = busyRecord();
        s->penEnable[1] = 0; // a disabled analog input stays disabled
        const SettingImage before = *s;
        disableUnusedInputPens(*s, channels);
        for (int p = 0; p < kInputPenSlots; ++p) {
            // The analog inputs and the ON/OFF input (p == channels) keep their setting.
            EXPECT_EQ(s->penEnable[p], p <= channels ? before.penEnable[p] : 0) << p;
        }
        for (int p = kInputPenSlots; p < kPenCount; ++p) {
            EXPECT_EQ(s->penEnable[p], 1) << p;
        }
        // Nothing but the enable flags changes.
        SettingImage expected = before;
        std::memcpy(expected.penEnable, s->penEnable, sizeof expected.penEnable);
        EXPECT_TRUE(sameBytes(expected, *s));
    }
}

TEST(SystemRulesTest, ChannelCountsOutsideTheSlotsStayInside) {
    // A count that leaves no slot beyond the ON/OFF input changes nothing.
    for (const int channels : {kInputPenSlots - 1, kInputPenSlots, INT_MAX}) {
        const auto s = busyRecord();
        const SettingImage before = *s;
        disableUnusedInputPens(*s, channels);
        EXPECT_TRUE(sameBytes(before, *s)) << channels;
    }
    // A count below 0 uses no slot; nothing outside the input slots is written.
    const auto s = busyRecord();
    disableUnusedInputPens(*s, INT_MIN);
    for (int p = 0; p < kInputPenSlots; ++p) {
        EXPECT_EQ(s->penEnable[p], 0) << p;
    }
    EXPECT_EQ(s->penEnable[kInputPenSlots], 1);
}

// --- The fastest storing interval -------------------------------------------------------------

TEST(SystemRulesTest, FastestIntervalKeepsVoltageInputsOnly) {
    for (const int tempUnit : {AnalogTypes::Celsius, AnalogTypes::Fahrenheit}) {
        SCOPED_TRACE(tempUnit);
        const auto s = busyRecord();
        const int channels = 6;
        s->inAnalogType[1] = kPt100;
        s->inAnalogType[2] = kLastVoltageRow; // a voltage type stays, range and all
        s->inAnalogType[3] = -1;              // compared unsigned: no voltage type
        s->inAnalogType[4] = AnalogTypes::kVoltageRowCount;
        const SettingImage before = *s;

        applySamplingLimits(*s, channels, kFastestSamplingMs, tempUnit);

        const AnalogTypes::Range range = AnalogTypes::defaultRange(0, tempUnit);
        for (const int p : {0, 1, 3, 4, 5}) {
            SCOPED_TRACE(p);
            EXPECT_EQ(s->inAnalogType[p], 0);
            EXPECT_EQ(numberText(s->inInputLowText[p]), range.low);
            EXPECT_EQ(numberText(s->inEngLowText[p]), range.low);
            EXPECT_EQ(numberText(s->inInputHighText[p]), range.high);
            EXPECT_EQ(numberText(s->inEngHighText[p]), range.high);
            // Zero-filled behind the shorter number ("-270" was there).
            EXPECT_EQ(s->inInputLowText[p][3], '\0');
            EXPECT_EQ(s->inInputLow[p], 0.0);
            EXPECT_EQ(s->inEngLow[p], 0.0);
            EXPECT_EQ(s->inInputHigh[p], 12.0);
            EXPECT_EQ(s->inEngHigh[p], 12.0);
        }
        EXPECT_EQ(std::memcmp(s->inInputLowText[2], before.inInputLowText[2], kNumberTextSize), 0);
        EXPECT_EQ(s->inInputLow[2], before.inInputLow[2]);
        EXPECT_EQ(s->inAnalogType[2], kLastVoltageRow);
        // The ON/OFF input and the slots beyond it are no analog inputs.
        for (int p = channels; p < kInputPenSlots; ++p) {
            EXPECT_EQ(s->inAnalogType[p], kThermocoupleK) << p;
            EXPECT_EQ(s->inInputLow[p], -270) << p;
        }
    }
}

TEST(SystemRulesTest, FastestIntervalComputesNoFValue) {
    const auto s = busyRecord();
    s->fnCalcType[1] = CalcMovingAverage;
    s->fnCalcType[2] = CalcAnemoscope;
    applySamplingLimits(*s, 12, kFastestSamplingMs, AnalogTypes::Celsius);
    // Every function pen, also those beyond the twelve in use.
    for (int f = 0; f < kFunctionPenSlots; ++f) {
        const std::int32_t expected = f == 1   ? CalcMovingAverage
                                      : f == 2 ? CalcAnemoscope
                                               : CalcAddSubtract;
        EXPECT_EQ(s->fnCalcType[f], expected) << f;
    }
}

TEST(SystemRulesTest, OtherIntervalsChangeNothing) {
    for (const std::int32_t samplingMs : {0, 99, 101, 500, 600000, -100}) {
        const auto s = busyRecord();
        const SettingImage before = *s;
        applySamplingLimits(*s, 12, samplingMs, AnalogTypes::Celsius);
        EXPECT_TRUE(sameBytes(before, *s)) << samplingMs;
    }
}

TEST(SystemRulesTest, ChannelCountsBeyondTheSlotsReachOnlyTheInputs) {
    const auto s = busyRecord();
    applySamplingLimits(*s, INT_MAX, kFastestSamplingMs, AnalogTypes::Celsius);
    for (int p = 0; p < kInputPenSlots; ++p) {
        EXPECT_EQ(s->inAnalogType[p], 0) << p;
    }
    const auto none = busyRecord();
    applySamplingLimits(*none, 0, kFastestSamplingMs, AnalogTypes::Celsius);
    EXPECT_EQ(none->inAnalogType[0], kThermocoupleK);
    EXPECT_EQ(none->fnCalcType[0], CalcAddSubtract);
}

} // namespace
