/*
 * Turns failures into text for the user and gathers the checks of a whole record into one list.
 * ruleMessage fills in the setting's name, gridFailureMessage adds the pen, and checkSettings
 * joins the system, pen, grid and alarm results in a fixed order.
 */
#include "core/record/RuleFailure.h"

#include "core/record/AlarmRules.h"
#include "core/record/PenRules.h"
#include "core/record/SettingImage.h"
#include "core/record/SystemRules.h"

#include <string_view>

std::string ruleMessage(const RuleFailure& failure, int uiLang) {
    std::string text(failure.message.pick(uiLang));
    constexpr std::string_view kArgument = "%1";
    // Only the first %1 is replaced; a message without one is returned unchanged.
    if (const auto at = text.find(kArgument); at != std::string::npos) {
        text.replace(at, kArgument.size(), failure.argument.pick(uiLang));
    }
    return text;
}

std::string penName(int p, int uiLang) {
    constexpr Label kInputPen{"入力ﾍﾟﾝ ", "Input pen "};
    constexpr Label kFunctionPen{"演算ﾍﾟﾝ ", "Function pen "};
    const Label kind = p < kInputPenSlots ? kInputPen : kFunctionPen;
    // Numbers restart for each kind and count from 1: index 24 is "Function pen 1".
    return std::string(kind.pick(uiLang)) + std::to_string(p % kInputPenSlots + 1);
}

std::string gridFailureMessage(const RuleFailure& failure, int uiLang) {
    std::string text = ruleMessage(failure, uiLang);
    if (failure.index >= 0 && failure.index < kPenCount) {
        text += '\n';
        text += penName(failure.index, uiLang);
    }
    return text;
}

std::vector<RuleFailure> checkSettings(const SettingImage& image) {
    std::vector<RuleFailure> failures = checkSystemSettings(image);
    const auto add = [&failures](std::vector<RuleFailure> more) {
        failures.insert(failures.end(), more.begin(), more.end());
    };
    // The pens the editors show: the inputs with the ON/OFF input after them, the function pens
    // in use.
    for (int p = 0; p <= usableChannels(image); ++p) {
        // No empty entries are passed, so settings kept only as numbers are judged by range alone.
        add(checkInputPen(image, p));
    }
    for (int p = kInputPenSlots; p < kInputPenSlots + kFunctionPensInUse; ++p) {
        add(checkFunctionPen(image, p));
    }
    add(checkInputPenGrid(image));
    add(checkFunctionPenGrid(image));
    add(checkAlarms(image));
    return failures;
}
