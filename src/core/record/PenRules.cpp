/*
 * Decides which pens and pen edits the editors offer, and collects failed checks for one pen or a
 * whole grid. A pen index p covers both kinds: below kInputPenSlots it is an input pen, from there
 * on p - kInputPenSlots is the index f into the fn arrays. penEditShown says which edits count for
 * a pen; PenChecks asks it before reporting an empty setting, and the per-pen checks add range
 * tests on top. The grid checks compare the stored texts themselves, without PenChecks. Failures
 * come back as data, in the order they were found.
 */
#include "core/record/PenRules.h"

#include "core/record/AnalogTypes.h"
#include "core/record/NumberText.h"
#include "core/record/PenMessages.h"

#include <algorithm>
#include <iterator>

// The top is one below the slot count, so the discrete input at index N still has an input slot: a
// count of 40 becomes 23, and -3 becomes 0. Loops over the input pens can therefore include the
// result itself.
int usableChannels(const SettingImage& image) {
    return std::clamp<int>(image.sysInputChannels, 0, kInputPenSlots - 1);
}

// With 8 channels, 8 is the discrete input and is kept, while 9 falls back to 0; 35 is the last
// function pen in use and is kept, while 36 falls back to 0.
int startingPen(int firstPen, int inputChannels) {
    const bool inUse = firstPen >= 0 && firstPen < kInputPenSlots + kFunctionPensInUse &&
                       (firstPen >= kInputPenSlots || firstPen <= inputChannels);
    return inUse ? firstPen : 0;
}

// The remainder restarts at 0 for each kind, so both 0 and 24 answer -1 and the button never
// crosses from function pens to input pens.
int previousPen(int p) {
    const int k = p % kInputPenSlots;
    return k == 0 ? -1 : p - 1;
}

int nextPen(int p, int inputChannels) {
    const int k = p % kInputPenSlots;
    const int last = p < kInputPenSlots ? inputChannels : kFunctionPensInUse - 1;
    // At or past the last pen there is nowhere to go: with 8 channels pen 8 answers -1, and so
    // does function pen 35, whose k is 11.
    return k >= last ? -1 : p + 1;
}

// Keeps the position within the kind where the other kind has one, else takes its last pen. Input
// pen 20 leads to 24 + 11 = 35; function pen 30 has k = 6 and leads to input pen 6 with 8
// channels, but to the discrete input 4 with 4 channels.
int switchedPen(int p, int inputChannels) {
    const int k = p % kInputPenSlots;
    if (p < kInputPenSlots) {
        return kInputPenSlots + std::min(k, kFunctionPensInUse - 1);
    }
    return k < inputChannels ? k : inputChannels;
}

bool isOfferedPen(const SettingImage& image, std::int32_t inputChannels, int p) {
    // The range test has to come first, because p indexes penEnable below.
    if (p < 0 || p >= kPenCount) {
        return false;
    }
    const bool shown =
        p < kInputPenSlots ? p <= inputChannels : p - kInputPenSlots < kFunctionPensInUse;
    return shown && image.penEnable[p] == 1;
}

bool isFValueOffered(const SettingImage& image) {
    return image.storeSamplingMs != 100;
}

bool takesPreviousValues(int calcType) {
    return calcType != CalcMovingAverage && calcType != CalcFirstOrderLag && calcType != CalcFValue;
}

// Both indices must be valid pens, as nothing here checks them. The fn and in arrays are not
// touched, so a function pen keeps its own calculation and an input pen its own input type and
// ranges.
void copyCommonPenSettings(SettingImage& image, int from, int to) {
    SettingImage& im = image;
    const int s = from;
    const int d = to;
    std::copy(std::begin(im.penTag[s]), std::end(im.penTag[s]), im.penTag[d]);
    std::copy(std::begin(im.penUnit[s]), std::end(im.penUnit[s]), im.penUnit[d]);
    std::copy(std::begin(im.penOffText[s]), std::end(im.penOffText[s]), im.penOffText[d]);
    std::copy(std::begin(im.penOnText[s]), std::end(im.penOnText[s]), im.penOnText[d]);
    im.penEnable[d] = im.penEnable[s];
    im.penColor[d] = im.penColor[s];
    im.penLineThickness[d] = im.penLineThickness[s];
    im.penDecimalPlace[d] = im.penDecimalPlace[s];
    // Only the six typed bytes move; the last two bytes of the destination's field stay as they
    // were.
    copyTypedNumber(im.penPlotLowText[d], im.penPlotLowText[s]);
    copyTypedNumber(im.penPlotHighText[d], im.penPlotHighText[s]);
    im.penScaleShift[d] = im.penScaleShift[s];
    im.penScaleMode[d] = im.penScaleMode[s];
    im.penExpScale[d] = im.penExpScale[s];
    im.penLogPlotExp[d] = im.penLogPlotExp[s];
    im.penOverviewColor[d] = im.penOverviewColor[s];
}

// --- Checks ------------------------------------------------------------------------------------

bool penEditShown(const SettingImage& image, int p, RuleField field) {
    if (p < 0 || p >= kPenCount) {
        return false;
    }
    const bool input = p < kInputPenSlots;
    const bool enabled = image.penEnable[p] == 1;
    const bool onOff = isOnOffPen(image, p);
    const bool analog = enabled && input && !onOff;
    const bool numeric = enabled && !onOff;
    const bool temperature = input && AnalogTypes::isTemperature(image.inAnalogType[p]);
    const bool logMode = image.penScaleMode[p] != ScaleNormal;
    const int f = p - kInputPenSlots;
    const bool fn = enabled && !input;
    // Input pens and disabled pens get -1, which matches no calculation, so the cases below can
    // test the type alone. It also keeps f from being used as an index while it is negative: input
    // pen 5 has f = -19.
    const int type = fn ? image.fnCalcType[f] : -1;
    const bool peakOrSum = type == CalcPeakMax || type == CalcPeakMin || type == CalcAnalogSum;
    // The enable and kind test runs before usesOperand, so a disabled function pen shows no
    // operand edits.
    const auto uses = [&](const char* operand) { return fn && usesOperand(image, f, operand); };
    switch (field) {
    case RuleField::InputLow:
    case RuleField::InputHigh:
    case RuleField::EngLow:
    case RuleField::EngHigh:
        // The input range of a temperature type stays in view, greyed.
        return analog && !temperature;
    case RuleField::PlotLow:
    case RuleField::PlotHigh:
        return numeric && !logMode;
    case RuleField::ScaleShift:
        return numeric;
    case RuleField::Samples:
        return type == CalcMovingAverage;
    case RuleField::TimeConstant:
        return type == CalcFirstOrderLag;
    case RuleField::ResetHour:
        // Relies on peakOrSum being true only for a function pen, which makes f a valid index
        // here.
        return peakOrSum && image.fnResetTime[f] == kResetTime24Hours;
    case RuleField::Limit:
        return type == CalcFValue && image.fnResetAnalog[f] != 0;
    case RuleField::RefTemp:
    case RuleField::ZValue:
        return type == CalcFValue;
    case RuleField::K1:
        return uses("K1");
    case RuleField::K2:
        return uses("K2");
    case RuleField::A1:
        return uses("A1");
    case RuleField::A2:
        return uses("A2");
    case RuleField::A3:
        return uses("A3");
    case RuleField::Input1:
        return uses("X1");
    default:
        return false;
    }
}

namespace {

// Collects the failures of one pen in the order they are checked.
class PenChecks {
public:
    // The image and the empty entries are held by reference and must outlive this object.
    PenChecks(const SettingImage& image, int p, const EmptyEntries& empty)
        : m_image(image), m_p(p), m_empty(empty) {}

    // Moves the list out, so it is called once, as the last step of a check.
    std::vector<RuleFailure> take() { return std::move(m_failures); }

    void fail(RuleField field, Label message, Label argument = {}) {
        m_failures.push_back({RuleSection::Pens, m_p, field, message, argument});
    }
    // A required setting that is shown and empty fails. False when it failed.
    bool require(RuleField field, Label name, bool isEmpty) {
        // An empty setting that is not in view passes. A true answer therefore does not mean the
        // setting applies, and callers test the calculation type themselves before checking a
        // range.
        if (isEmpty && penEditShown(m_image, m_p, field)) {
            fail(field, PenMessages::kNotSet, name);
            return false;
        }
        return true;
    }
    // A setting the record keeps as its text.
    bool require(RuleField field, Label name, const char (&text)[kNumberTextSize]) {
        // Chosen for a text because a reference to the array is an exact match. A plain char
        // pointer would convert to bool and select the overload above instead.
        return require(field, name, numberText(text).empty());
    }
    // A setting the record keeps as a number: only the dialog knows that its edit is empty.
    bool require(RuleField field, Label name) { return require(field, name, m_empty.has(field)); }
    void scaleShiftInRange() {
        const int shift = m_image.penScaleShift[m_p];
        if (shift < kScaleShiftMin || shift > kScaleShiftMax) {
            fail(RuleField::ScaleShift, PenMessages::kScaleShiftRange);
        }
    }

private:
    const SettingImage& m_image;
    int m_p;
    const EmptyEntries& m_empty;
    std::vector<RuleFailure> m_failures;
};

// Both ends belong to the range.
bool within(double value, double low, double high) {
    return value >= low && value <= high;
}

double textValue(const char (&text)[kNumberTextSize]) {
    return decimalValue(numberText(text));
}

} // namespace

std::vector<RuleFailure> checkInputPen(const SettingImage& image, int p,
                                       const EmptyEntries& empty) {
    PenChecks checks(image, p, empty);
    checks.require(RuleField::InputLow, PenMessages::kInputLowName, image.inInputLowText[p]);
    checks.require(RuleField::InputHigh, PenMessages::kInputHighName, image.inInputHighText[p]);
    checks.require(RuleField::EngLow, PenMessages::kEngLowName, image.inEngLowText[p]);
    checks.require(RuleField::EngHigh, PenMessages::kEngHighName, image.inEngHighText[p]);
    checks.require(RuleField::PlotLow, PenMessages::kPlotLowName, image.penPlotLowText[p]);
    checks.require(RuleField::PlotHigh, PenMessages::kPlotHighName, image.penPlotHighText[p]);
    checks.require(RuleField::ScaleShift, PenMessages::kScaleShiftName);
    // Checked whether or not the edit is in view.
    checks.scaleShiftInRange();
    return checks.take();
}

std::vector<RuleFailure> checkFunctionPen(const SettingImage& image, int p,
                                          const EmptyEntries& empty) {
    // p must be a function pen: f indexes the fn arrays without a check.
    const int f = p - kInputPenSlots;
    // Read without regard to the enable, unlike the type in penEditShown. The ranges of samples,
    // time constant and low-end cutout below thus apply to a disabled pen as well.
    const int type = image.fnCalcType[f];
    const bool enabled = image.penEnable[p] == 1;
    PenChecks checks(image, p, empty);

    // The require call comes first so that an empty edit gives only the "not set" failure and the
    // number left in the record is not judged as well.
    if (checks.require(RuleField::Samples, PenMessages::kSamplesName) &&
        type == CalcMovingAverage &&
        (image.fnSamples[f] < kSamplesMin || image.fnSamples[f] > kSamplesMax)) {
        checks.fail(RuleField::Samples, PenMessages::kSamplesRange);
    }
    // The editor stores an empty time constant as "0.00": only the dialog knows it was empty.
    if (checks.require(RuleField::TimeConstant, PenMessages::kTimeConstName,
                       empty.has(RuleField::TimeConstant) ||
                           numberText(image.fnTimeConstText[f]).empty()) &&
        type == CalcFirstOrderLag &&
        !within(decimalValue(fixed2(textValue(image.fnTimeConstText[f]))), 0.0, kTimeConstMax)) {
        checks.fail(RuleField::TimeConstant, PenMessages::kTimeConstRange);
    }
    // The second test is needed because require also passes a hidden edit: an hour of 99 is
    // ignored unless the pen resets at "24 hours".
    if (checks.require(RuleField::ResetHour, PenMessages::kResetHourName) &&
        penEditShown(image, p, RuleField::ResetHour) &&
        (image.fnResetHour[f] < 0 || image.fnResetHour[f] > kResetHourMax)) {
        checks.fail(RuleField::ResetHour, PenMessages::kResetHourRange);
    }
    checks.require(RuleField::Limit, PenMessages::kLimitName, image.fnLimitText[f]);
    checks.require(RuleField::PlotLow, PenMessages::kPlotLowName, image.penPlotLowText[p]);
    checks.require(RuleField::PlotHigh, PenMessages::kPlotHighName, image.penPlotHighText[p]);
    // An empty edit skips the range test here, but a hidden one does not, since require passes it.
    if (checks.require(RuleField::ScaleShift, PenMessages::kScaleShiftName)) {
        checks.scaleShiftInRange();
    }
    checks.require(RuleField::RefTemp, PenMessages::kRefTempName, image.fnRefTempText[f]);
    checks.require(RuleField::ZValue, PenMessages::kZValueName, image.fnZValueText[f]);
    checks.require(RuleField::K1, PenMessages::kK1Name, image.fnK1Text[f]);
    checks.require(RuleField::K2, PenMessages::kK2Name, image.fnK2Text[f]);
    // The limit belongs to the power calculation; other calculations using A1 only need it to be
    // filled in.
    if (checks.require(RuleField::A1, PenMessages::kA1Name, image.fnA1Text[f]) &&
        type == CalcPower && enabled &&
        !within(textValue(image.fnA1Text[f]), -kPowerA1Limit, kPowerA1Limit)) {
        checks.fail(RuleField::A1, PenMessages::kPowerA1Range);
    }
    checks.require(RuleField::A2, PenMessages::kA2Name, image.fnA2Text[f]);
    if (checks.require(RuleField::A3, PenMessages::kA3Name, image.fnA3Text[f]) &&
        type == CalcAnalogSum && !within(textValue(image.fnA3Text[f]), 0.0, kLowEndCutoutMax)) {
        checks.fail(RuleField::A3, PenMessages::kLowEndCutoutRange);
    }
    return checks.take();
}

// Leaves an averaging pen alone, so that checkFunctionPen can report its bad count instead of it
// being changed silently. For other calculations a count of 0 or 40 becomes 2, and 16 stays.
bool resetUnusedSamples(SettingImage& image, int p) {
    const int f = p - kInputPenSlots;
    if (f < 0 || f >= kFunctionPenSlots || image.fnCalcType[f] == CalcMovingAverage ||
        (image.fnSamples[f] >= kSamplesMin && image.fnSamples[f] <= kSamplesMax)) {
        return false;
    }
    image.fnSamples[f] = kSamplesMin;
    return true;
}

std::vector<RuleFailure> checkInputPenGrid(const SettingImage& image) {
    std::vector<RuleFailure> failures;
    const auto above = [](const char(&high)[kNumberTextSize], const char(&low)[kNumberTextSize]) {
        // Strictly greater, so equal limits fail. Two empty texts both read as 0.0 and fail as
        // well.
        return textValue(high) > textValue(low);
    };
    // Includes the discrete input at the index equal to the channel count.
    for (int p = 0; p <= usableChannels(image); ++p) {
        if (image.penEnable[p] == 0) {
            continue;
        }
        const auto fail = [&](RuleField field) {
            failures.push_back({RuleSection::Pens, p, field, PenMessages::kHighAboveLow});
        };
        // The three pairs are tested independently, so one pen can give up to three failures.
        if (!above(image.inInputHighText[p], image.inInputLowText[p])) {
            fail(RuleField::InputHigh);
        }
        if (!above(image.inEngHighText[p], image.inEngLowText[p])) {
            fail(RuleField::EngHigh);
        }
        if (!above(image.penPlotHighText[p], image.penPlotLowText[p])) {
            fail(RuleField::PlotHigh);
        }
    }
    return failures;
}

std::vector<RuleFailure> checkFunctionPenGrid(const SettingImage& image) {
    std::vector<RuleFailure> failures;
    for (int f = 0; f < kFunctionPensInUse; ++f) {
        const int p = kInputPenSlots + f;
        if (image.penEnable[p] == 0) {
            continue;
        }
        const auto fail = [&](RuleField field, Label message) {
            failures.push_back({RuleSection::Pens, p, field, message});
        };
        // Compares the texts and not the stored doubles, which may lag behind after a pen was
        // copied.
        if (!(textValue(image.penPlotHighText[p]) > textValue(image.penPlotLowText[p]))) {
            fail(RuleField::PlotHigh, PenMessages::kHighAboveLow);
        }
        const std::int32_t type = image.fnCalcType[f];
        if ((type == CalcMovingAverage || type == CalcFirstOrderLag) &&
            image.fnInput1Prev[f] != 0) {
            fail(RuleField::Input1, PenMessages::kNoPreviousValue);
        }
        // Only the sign is tested here; the upper limit is checked in checkFunctionPen.
        if (type == CalcAnalogSum && textValue(image.fnA3Text[f]) < 0.0) {
            fail(RuleField::A3, PenMessages::kGridLowEndCutoutRange);
        }
    }
    return failures;
}
