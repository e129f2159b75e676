/*
 * Trims a settings record in place to what a channel count and a storing interval allow. The two
 * rules touch different fields, so their order does not matter, and applying one again changes
 * nothing more.
 */
#include "core/record/SystemRules.h"

#include "core/record/AnalogTypes.h"
#include "core/record/NumberText.h"
#include "core/record/SettingImage.h"

#include <cstdint>
#include <string>

namespace {

// The type row every other type falls back to at the fastest interval: -12 to 12 V.
constexpr int kFallbackVoltageRow = 0;

} // namespace

void disableUnusedInputPens(SettingImage& image, int channels) {
    for (int p = 0; p < kInputPenSlots; ++p) {
        // With 12 channels, pen 12 is the ON/OFF input and stays, so clearing starts at 13.
        if (p > channels) {
            image.penEnable[p] = 0;
        }
    }
}

void applySamplingLimits(SettingImage& image, int channels, std::int32_t samplingMs, int tempUnit) {
    if (samplingMs != kFastestSamplingMs) {
        return;
    }
    const AnalogTypes::Range range = AnalogTypes::defaultRange(kFallbackVoltageRow, tempUnit);
    const std::string low(range.low);
    const std::string high(range.high);
    for (int p = 0; p < channels && p < kInputPenSlots; ++p) {
        // The cast turns a negative row into a huge number, so it is replaced too.
        if (static_cast<std::uint32_t>(image.inAnalogType[p]) < AnalogTypes::kVoltageRowCount) {
            continue;
        }
        image.inAnalogType[p] = kFallbackVoltageRow;
        setNumberText(image.inInputLowText[p], low);
        setNumberText(image.inEngLowText[p], low);
        setNumberText(image.inInputHighText[p], high);
        setNumberText(image.inEngHighText[p], high);
        // Parsed from the same text just stored, so number and text agree.
        image.inInputLow[p] = decimalValue(low);
        image.inEngLow[p] = decimalValue(low);
        image.inInputHigh[p] = decimalValue(high);
        image.inEngHigh[p] = decimalValue(high);
    }
    for (std::int32_t& calc : image.fnCalcType) {
        if (calc == CalcFValue) {
            calc = CalcAddSubtract;
        }
    }
}
