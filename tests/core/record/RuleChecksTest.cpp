/*
 * Breaks single settings of a factory record and checks which failures come back, in what order
 * and with what message. checkSettings covers the whole record and returns all failures, the
 * storing settings before the pens; the narrower checks are called directly where a test needs one
 * pen, one grid or the system settings alone. A failure carries a section, a field and an index,
 * which is -1 for the storing settings and the pen number for pens. Its text is made separately,
 * in the language asked for.
 */
#include "core/record/AlarmRules.h"
#include "core/record/FactoryDefaults.h"
#include "core/record/NumberText.h"
#include "core/record/PenRules.h"
#include "core/record/RuleFailure.h"
#include "core/record/SystemRules.h"

#include "core/platform/Locale.h"
#include "core/record/DeviceText.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Input pens and function pens share the pen arrays, but the fn arrays start at 0 with the first
// function pen. With 24 input slots, pen 26 has its calculation at index 2.
constexpr int kFirstFunctionPen = kInputPenSlots;
constexpr int kThermocoupleK = 9;

std::unique_ptr<SettingImage> factoryRecord(int languageId = kLangEnglishUs) {
    // Kept on the heap because the record is large, and zeroed before the factory values are
    // written.
    auto image = std::make_unique<SettingImage>();
    factoryReset(*image, DeviceText(localeFromLanguageId(languageId)));
    return image;
}

// A function pen in use with the calculation given.
void enableFunctionPen(SettingImage& s, int p, int calcType) {
    // Both are needed: the grid checks skip a disabled pen, and the calculation decides which of
    // its settings are checked. Note the shifted index of the second.
    s.penEnable[p] = 1;
    s.fnCalcType[p - kInputPenSlots] = calcType;
}

// One line per failure with its index, so a single string comparison checks number, order and
// wording. An empty string means that no rule failed.
std::string describe(const std::vector<RuleFailure>& failures) {
    std::string text;
    for (const RuleFailure& f : failures) {
        text += std::to_string(f.index) + " " + ruleMessage(f, English) + "\n";
    }
    return text;
}

TEST(RuleChecks, FactoryRecordPassesInEitherLanguage) {
    for (const int language : {kLangEnglishUs, kLangJapanese}) {
        const auto image = factoryRecord(language);
        EXPECT_EQ(describe(checkSettings(*image)), "") << language;
    }
}

// Each case breaks one rule of a factory record; the first failure names the setting and gives
// the message the program shows.
TEST(RuleChecks, EachBrokenRuleIsReportedAtItsSetting) {
    // Pen offset and fn index must go together, as in kFirstFunctionPen + 3 with [3]; otherwise
    // the broken setting would belong to a pen that is not in use. Each function case takes its
    // own pen.
    const struct {
        const char* name;
        std::function<void(SettingImage&)> breakIt;
        RuleSection section;
        int index;
        RuleField field;
        const char* message;
    } cases[] = {
        {"threshold of an analog trigger",
         [](SettingImage& s) {
             // The mode and signal kind come first: an empty threshold is broken only while the
             // trigger compares an analog signal with it.
             s.storeMode = RemoteTrigger;
             s.trigSignalKind = AnalogSignal;
             setNumberText(s.trigThresholdText, "");
         },
         RuleSection::DataStoring, -1, RuleField::Threshold, "The Threshold is not set."},
        {"pretrigger above 1200",
         [](SettingImage& s) {
             // One above the limit, so the border itself is tested.
             s.storeMode = EventRecording;
             s.trigSignalKind = DiscreteSignal;
             s.trigPretrigger = 1201;
         },
         RuleSection::DataStoring, -1, RuleField::Pretrigger, "available to use from 0 to 1200."},
        {"posttrigger below 0",
         [](SettingImage& s) {
             s.storeMode = EventRecording;
             s.trigSignalKind = DiscreteSignal;
             s.trigPosttrigger = -1;
         },
         RuleSection::DataStoring, -1, RuleField::Posttrigger, "available to use from 0 to 1200."},
        {"storing hours 24",
         [](SettingImage& s) {
             // Hours end at 23, since 24 would be a full day.
             s.storeMode = TimeSpecified;
             s.timedDurationHours = 24;
         },
         RuleSection::DataStoring, -1, RuleField::StoringHours,
         "Hour are available to use from 0 to 23."},
        {"storing minutes 60",
         [](SettingImage& s) {
             s.storeMode = TimeSpecified;
             s.timedDurationMinutes = 60;
         },
         RuleSection::DataStoring, -1, RuleField::StoringMinutes,
         "Minute are available to use from 0 to 59."},
        {"empty input range of an analog input",
         [](SettingImage& s) { setNumberText(s.inInputLowText[1], ""); }, RuleSection::Pens, 1,
         RuleField::InputLow, "The Input range (L) is not set."},
        {"scale shift beyond 100", [](SettingImage& s) { s.penScaleShift[0] = 101; },
         RuleSection::Pens, 0, RuleField::ScaleShift, "Scale shift is -100-100!"},
        {"moving average of one sample",
         [](SettingImage& s) {
             // An average needs at least two samples, so 1 is the nearest value refused.
             enableFunctionPen(s, kFirstFunctionPen, CalcMovingAverage);
             s.fnSamples[0] = 1;
         },
         RuleSection::Pens, kFirstFunctionPen, RuleField::Samples,
         "available to use from 2 to 16."},
        {"first order lag above 100",
         [](SettingImage& s) {
             // The next text with two decimals above the limit of 100.00.
             enableFunctionPen(s, kFirstFunctionPen + 1, CalcFirstOrderLag);
             setNumberText(s.fnTimeConstText[1], "100.01");
         },
         RuleSection::Pens, kFirstFunctionPen + 1, RuleField::TimeConstant,
         "available to use from 0.00 to 100.00."},
        {"reset hour of a daily reset",
         [](SettingImage& s) {
             // The reset hour matters only with a daily reset, so that is chosen before the hour
             // is put out of range.
             enableFunctionPen(s, kFirstFunctionPen + 2, CalcPeakMax);
             s.fnResetTime[2] = kResetTime24Hours;
             s.fnResetHour[2] = 24;
         },
         RuleSection::Pens, kFirstFunctionPen + 2, RuleField::ResetHour, "Time is 0-23!"},
        {"empty reference temperature of an F value",
         [](SettingImage& s) {
             enableFunctionPen(s, kFirstFunctionPen + 3, CalcFValue);
             setNumberText(s.fnRefTempText[3], "");
         },
         RuleSection::Pens, kFirstFunctionPen + 3, RuleField::RefTemp, "The Ref temp is not set."},
        {"power constant beyond 99.99",
         [](SettingImage& s) {
             enableFunctionPen(s, kFirstFunctionPen + 4, CalcPower);
             setNumberText(s.fnA1Text[4], "100");
         },
         RuleSection::Pens, kFirstFunctionPen + 4, RuleField::A1,
         "A1 is available to use from -99.99 to 99.99."},
        {"negative low-end cutout, as the editor words it",
         [](SettingImage& s) {
             // The grid refuses this value as well, in other words. The editor's failure comes
             // first and is the one compared.
             enableFunctionPen(s, kFirstFunctionPen + 5, CalcAnalogSum);
             setNumberText(s.fnA3Text[5], "-1");
         },
         RuleSection::Pens, kFirstFunctionPen + 5, RuleField::A3,
         "Low-end cutout is available to use from 0.0 to 999999."},
        {"input range the wrong way round, found by the grid",
         [](SettingImage& s) { setNumberText(s.inInputHighText[2], "-1.0"); }, RuleSection::Pens, 2,
         RuleField::InputHigh, "Incorrect setting. Set high > low."},
        {"moving average of a previous value, found by the grid",
         [](SettingImage& s) {
             // Input 1 is switched to a previous value, which a moving average must not take; the
             // calculation itself stays valid.
             enableFunctionPen(s, kFirstFunctionPen + 6, CalcMovingAverage);
             s.fnInput1Prev[6] = 1;
         },
         RuleSection::Pens, kFirstFunctionPen + 6, RuleField::Input1,
         "Can not select present data!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh record for each case, so one broken rule cannot add failures to the next.
        auto image = factoryRecord();
        c.breakIt(*image);
        const std::vector<RuleFailure> failures = checkSettings(*image);
        // front() on an empty vector would be undefined, so the case ends here if nothing failed.
        ASSERT_FALSE(failures.empty());
        // Later failures are not compared, as one broken setting may fail several checks.
        const RuleFailure& first = failures.front();
        EXPECT_EQ(first.section, c.section);
        EXPECT_EQ(first.index, c.index);
        EXPECT_EQ(first.field, c.field);
        EXPECT_EQ(ruleMessage(first, English), c.message);
    }
}

TEST(RuleChecks, EveryFailureIsReturnedInTheOrderTheProgramChecks) {
    auto image = factoryRecord();
    image->storeMode = EventRecording;
    image->trigSignalKind = AnalogSignal;
    setNumberText(image->trigThresholdText, "");
    // Pretrigger and posttrigger share one wording, so 5000 in both gives the same line twice.
    image->trigPretrigger = 5000;
    image->trigPosttrigger = 5000;
    // A negative cutout fails the editor's check and the grid's, each in its own words.
    enableFunctionPen(*image, kFirstFunctionPen, CalcAnalogSum);
    setNumberText(image->fnA3Text[0], "-5");
    EXPECT_EQ(describe(checkSettings(*image)),
              "-1 The Threshold is not set.\n"
              "-1 available to use from 0 to 1200.\n"
              "-1 available to use from 0 to 1200.\n"
              "24 Low-end cutout is available to use from 0.0 to 999999.\n"
              "24 Low-end cutout is is available to use from 0 to 999999.\n");
}

TEST(RuleChecks, EditsLeftEmptyAreNotSetRatherThanZero) {
    auto image = factoryRecord();
    image->storeMode = TimeSpecified;
    // The set names the edits the user left empty. The record cannot tell this itself: its hours
    // and minutes are plain integers, where 0 is a valid setting.
    const auto failures = checkSystemSettings(
        *image, {RuleField::ScreenSaver, RuleField::StoringHours, RuleField::StoringMinutes});
    EXPECT_EQ(describe(failures), "-1 The Screen saver is not set.\n"
                                  "-1 The Storing hours is not set.\n"
                                  "-1 The Storing minutes is not set.\n");
    // A number the record holds is never "not set" on its own.
    EXPECT_TRUE(checkSystemSettings(*image).empty());

    enableFunctionPen(*image, kFirstFunctionPen, CalcFirstOrderLag);
    // The record still holds a usable time constant; the set alone makes it count as not set.
    EXPECT_EQ(describe(checkFunctionPen(*image, kFirstFunctionPen, {RuleField::TimeConstant})),
              "24 The Time constant is not set.\n");
}

TEST(RuleChecks, RequiredSettingsCountOnlyWhileTheEditorShowsThem) {
    auto image = factoryRecord();
    const int p = 0;
    // Both texts stay empty for the rest of the test. Each step below changes what the editor
    // shows, and so which of the two is still missed.
    setNumberText(image->inInputLowText[p], "");
    setNumberText(image->penPlotLowText[p], "");
    EXPECT_EQ(describe(checkInputPen(*image, p)), "0 The Input range (L) is not set.\n"
                                                  "0 The Plot range (L) is not set.\n");
    // A temperature type takes its default range: its range edits are greyed.
    image->inAnalogType[p] = kThermocoupleK;
    // The input range is still empty but no longer required, so only the plot range is left.
    EXPECT_EQ(describe(checkInputPen(*image, p)), "0 The Plot range (L) is not set.\n");
    // A logarithmic scale hides the plot range.
    image->penScaleMode[p] = ScaleLog1;
    EXPECT_TRUE(checkInputPen(*image, p).empty());
    // A disabled pen shows nothing, but its scale shift is still held to its range.
    image->penEnable[p] = 0;
    // Back to the normal scale, so that the missing plot range is now excused by the disabled pen
    // and not by the logarithmic scale.
    image->penScaleMode[p] = ScaleNormal;
    // One beyond the lower limit of -100.
    image->penScaleShift[p] = -101;
    EXPECT_EQ(describe(checkInputPen(*image, p)), "0 Scale shift is -100-100!\n");
}

TEST(RuleChecks, GridsCheckOnlyEnabledPens) {
    auto image = factoryRecord();
    const int off = 1;
    // Switched off before its range is turned round, so the first grid check must pass over it.
    image->penEnable[off] = 0;
    setNumberText(image->penPlotHighText[off], "-100");
    // Set by hand, because enableFunctionPen would also switch the pen on, and the point is a
    // broken pen that is off.
    image->fnInput1Prev[0] = 1;
    image->fnCalcType[0] = CalcMovingAverage;
    EXPECT_TRUE(checkInputPenGrid(*image).empty());
    EXPECT_TRUE(checkFunctionPenGrid(*image).empty());
    // Only the switch changes; the same text now fails, which shows that the pen was skipped and
    // not found valid.
    image->penEnable[off] = 1;
    EXPECT_EQ(describe(checkInputPenGrid(*image)), "1 Incorrect setting. Set high > low.\n");
}

TEST(RuleChecks, SamplesOfAPenThatDoesNotAverageFallBackToTwo) {
    auto image = factoryRecord();
    const int p = kFirstFunctionPen;
    // Far above the limit of 16, yet accepted while the pen's calculation does not average.
    image->fnSamples[0] = 40;
    EXPECT_TRUE(checkFunctionPen(*image, p).empty());
    // The result tells whether something was changed: true when 40 becomes 2, false on the second
    // call, which finds 2 already there.
    EXPECT_TRUE(resetUnusedSamples(*image, p));
    EXPECT_EQ(image->fnSamples[0], kSamplesMin);
    EXPECT_FALSE(resetUnusedSamples(*image, p));
    // Once the pen averages, its samples are in use, and 40 must stay for the check to report
    // instead of being replaced silently.
    image->fnCalcType[0] = CalcMovingAverage;
    image->fnSamples[0] = 40;
    EXPECT_FALSE(resetUnusedSamples(*image, p));
}

TEST(RuleChecks, MessagesInJapanese) {
    auto image = factoryRecord(kLangJapanese);
    setNumberText(image->inEngHighText[0], "");
    const auto failures = checkInputPen(*image, 0);
    ASSERT_EQ(failures.size(), 1u);
    // The language of the message is an argument of its own and does not follow from the record.
    EXPECT_EQ(ruleMessage(failures.front(), Japanese), "スケール(H)が設定されていません。");
    EXPECT_TRUE(checkAlarms(*image).empty());
}

} // namespace
