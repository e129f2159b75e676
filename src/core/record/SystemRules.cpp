/*
 * Brings a record in line with its channel count and storing interval, and checks the settings of
 * the main window. The two adjusting functions change the image in place and report nothing;
 * checkSystemSettings leaves it unchanged and returns the failures. Which trigger and duration
 * settings are checked depends on the store mode, so values left over from another mode raise no
 * failure.
 */
#include "core/record/SystemRules.h"

#include "core/record/AnalogTypes.h"
#include "core/record/NumberText.h"
#include "core/record/SettingImage.h"

#include "core/platform/Label.h"

#include <cstdint>
#include <string>

namespace {

// The type row every other type falls back to at the fastest interval: -12 to 12 V.
constexpr int kFallbackVoltageRow = 0;

} // namespace

void disableUnusedInputPens(SettingImage& image, int channels) {
    for (int p = 0; p < kInputPenSlots; ++p) {
        // The pen at the index equal to the count is the discrete input and keeps its enable: with
        // 8 channels, pens 9 to 23 are switched off. No pen is ever switched on here, and function
        // pens are not touched.
        if (p > channels) {
            image.penEnable[p] = 0;
        }
    }
}

void applySamplingLimits(SettingImage& image, int channels, std::int32_t samplingMs, int tempUnit) {
    // At any slower interval the record is left exactly as it is.
    if (samplingMs != kFastestSamplingMs) {
        return;
    }
    const AnalogTypes::Range range = AnalogTypes::defaultRange(kFallbackVoltageRow, tempUnit);
    const std::string low(range.low);
    const std::string high(range.high);
    // Stops before the discrete input, which has no analog type to limit.
    for (int p = 0; p < channels && p < kInputPenSlots; ++p) {
        // The unsigned cast lets one comparison catch both ends: a damaged type of -1 becomes a
        // huge number and is replaced like any type past the voltage rows.
        if (static_cast<std::uint32_t>(image.inAnalogType[p]) < AnalogTypes::kVoltageRowCount) {
            continue;
        }
        image.inAnalogType[p] = kFallbackVoltageRow;
        // Texts and doubles are set from the same strings so that they agree. The engineering
        // range takes the input range's limits, which leaves the reading unscaled.
        setNumberText(image.inInputLowText[p], low);
        setNumberText(image.inEngLowText[p], low);
        setNumberText(image.inInputHighText[p], high);
        setNumberText(image.inEngHighText[p], high);
        image.inInputLow[p] = decimalValue(low);
        image.inEngLow[p] = decimalValue(low);
        image.inInputHigh[p] = decimalValue(high);
        image.inEngHigh[p] = decimalValue(high);
    }
    // Covers every function pen slot, enabled or not, because isFValueOffered rules the F value
    // out at this interval.
    for (std::int32_t& calc : image.fnCalcType) {
        if (calc == CalcFValue) {
            calc = CalcAddSubtract;
        }
    }
}

namespace {

constexpr Label kScreenSaverNotSet{"ｽｸﾘｰﾝｾｰﾊﾞｰが設定されていません。",
                                   "The Screen saver is not set."};
constexpr Label kThresholdNotSet{"条件が設定されていません。", "The Threshold is not set."};
constexpr Label kPretriggerNotSet{"プレトリガが設定されていません。", "The Pretrigger is not set."};
constexpr Label kPosttriggerNotSet{"ポストトリガが設定されていません。",
                                   "The Posttrigger is not set."};
// The limits in these range messages are written out, so a change to the matching kMax constant
// needs a change here too.
constexpr Label kTriggerCountRange{"0-1200を入力して下さい。", "available to use from 0 to 1200."};
constexpr Label kHoursNotSet{"時間が設定されていません。", "The Storing hours is not set."};
constexpr Label kHoursRange{"時間は、0-23を入力して下さい。",
                            "Hour are available to use from 0 to 23."};
constexpr Label kMinutesNotSet{"分が設定されていません。", "The Storing minutes is not set."};
constexpr Label kMinutesRange{"分は、0-59を入力して下さい。",
                              "Minute are available to use from 0 to 59."};

} // namespace

std::vector<RuleFailure> checkSystemSettings(const SettingImage& image, const EmptyEntries& empty) {
    std::vector<RuleFailure> failures;
    const auto fail = [&](RuleSection section, RuleField field, Label message) {
        failures.push_back({section, -1, field, message});
    };
    // A number the record holds: not set when its edit was left empty, else within its range.
    const auto count = [&](RuleField field, std::int32_t value, int high, Label notSet,
                           Label range) {
        // Emptiness is tested first, so a setting gives at most one failure and the old number
        // behind an empty edit is not judged.
        if (empty.has(field)) {
            fail(RuleSection::DataStoring, field, notSet);
        } else if (value < 0 || value > high) {
            fail(RuleSection::DataStoring, field, range);
        }
    };
    if (empty.has(RuleField::ScreenSaver)) {
        fail(RuleSection::System, RuleField::ScreenSaver, kScreenSaverNotSet);
    }
    const std::int32_t mode = image.storeMode;
    // The threshold is needed only when an analog signal does the triggering in one of these two
    // modes.
    if ((mode == RemoteTrigger || mode == EventRecording) && image.trigSignalKind == AnalogSignal &&
        numberText(image.trigThresholdText).empty()) {
        fail(RuleSection::DataStoring, RuleField::Threshold, kThresholdNotSet);
    }
    if (mode == EventRecording) {
        count(RuleField::Pretrigger, image.trigPretrigger, kMaxTriggerCount, kPretriggerNotSet,
              kTriggerCountRange);
        count(RuleField::Posttrigger, image.trigPosttrigger, kMaxTriggerCount, kPosttriggerNotSet,
              kTriggerCountRange);
    }
    if (mode == TimeSpecified) {
        count(RuleField::StoringHours, image.timedDurationHours, kMaxDurationHour, kHoursNotSet,
              kHoursRange);
        count(RuleField::StoringMinutes, image.timedDurationMinutes, kMaxDurationMinute,
              kMinutesNotSet, kMinutesRange);
    }
    return failures;
}
