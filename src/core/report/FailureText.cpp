/*
 * Builds the text of a failed check in the chosen UI language. failureSettingName joins the
 * section heading, the pen if there is one, and the setting label, and failureLine puts the rule's
 * message behind that name. Two lookups turn the enum values of a RuleFailure into labels; the
 * language is picked only when the name is put together.
 */
#include "core/report/FailureText.h"

#include "core/report/CsvReport.h"

#include "core/record/SettingImage.h"

namespace {

using namespace CsvLabels;

Label sectionLabel(RuleSection section) {
    switch (section) {
    case RuleSection::System:
        return kSystemSection;
    case RuleSection::DataStoring:
        return kDataStoringSection;
    case RuleSection::Pens:
        break;
    }
    return kPenSection;
}

Label settingLabel(RuleField field) {
    switch (field) {
    case RuleField::ScreenSaver:
        return kScreenSaver;
    case RuleField::Threshold:
        return kThreshold;
    case RuleField::Pretrigger:
        return kPretrigger;
    case RuleField::Posttrigger:
        return kPosttrigger;
    case RuleField::StoringHours:
        return kStoringHours;
    case RuleField::StoringMinutes:
        return kStoringMinutes;
    // Both ends of a range share one label, so the name alone does not tell which end failed. The
    // next two pairs work the same way.
    case RuleField::InputLow:
    case RuleField::InputHigh:
        return kInputRange;
    case RuleField::EngLow:
    case RuleField::EngHigh:
        return kEngRange;
    case RuleField::PlotLow:
    case RuleField::PlotHigh:
        return kPlotRange;
    case RuleField::ScaleShift:
        return kScaleShift;
    case RuleField::Samples:
        return kSamples;
    case RuleField::TimeConstant:
        return kTimeConstant;
    case RuleField::ResetHour:
        return kResetHour;
    case RuleField::Limit:
        return kLimit;
    case RuleField::RefTemp:
        return kRefTemp;
    case RuleField::ZValue:
        return kZValue;
    case RuleField::K1:
        return kK1;
    case RuleField::K2:
        return kK2;
    case RuleField::A1:
        return kA1;
    case RuleField::A2:
        return kA2;
    case RuleField::A3:
        return kA3;
    case RuleField::Input1:
        return kInput1;
    }
    // Reached only by a field without a case above, so a new RuleField needs its own case to be
    // named.
    return {};
}

} // namespace

std::string failureSettingName(const RuleFailure& failure, int uiLang) {
    constexpr std::string_view kBetween = " / ";
    std::string name(sectionLabel(failure.section).pick(uiLang));
    // An index outside 0..kPenCount - 1 means that no pen is named, and the pen part is left out.
    if (failure.index >= 0 && failure.index < kPenCount) {
        // As the report titles a pen: its kind and its number within the kind.
        const Label kind = failure.index < kInputPenSlots ? kInput : kFunctionPen;
        name += kBetween;
        name += kind.pick(uiLang);
        // Numbers start again at 1 for function pens: with 24 input slots, index 2 gives 2 % 24 +
        // 1 = 3, and index 26 gives 3 as well.
        name += ' ' + std::to_string(failure.index % kInputPenSlots + 1);
    }
    name += kBetween;
    name += settingLabel(failure.field).pick(uiLang);
    return name;
}

std::string failureLine(const RuleFailure& failure, int uiLang) {
    return failureSettingName(failure, uiLang) + ": " + ruleMessage(failure, uiLang);
}
