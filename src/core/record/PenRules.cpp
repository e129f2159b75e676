/*
 * Answers the editors' questions about pens from the pen index and the channel count. Pen indices
 * form two blocks of 24, so p % 24 gives the position within a block and a comparison with 24
 * gives the kind. Most functions take the count as an argument and do not clamp it; usableChannels
 * supplies one within 0..23.
 */
#include "core/record/PenRules.h"

#include "core/record/NumberText.h"

#include <algorithm>
#include <iterator>

int usableChannels(const SettingImage& image) {
    return std::clamp<int>(image.sysInputChannels, 0, kInputPenSlots - 1);
}

int startingPen(int firstPen, int inputChannels) {
    // With 6 channels the pens in use are 0..6 and 24..35; 7..23 and 36 upwards fall back to pen
    // 0.
    const bool inUse = firstPen >= 0 && firstPen < kInputPenSlots + kFunctionPensInUse &&
                       (firstPen >= kInputPenSlots || firstPen <= inputChannels);
    return inUse ? firstPen : 0;
}

int previousPen(int p) {
    const int k = p % kInputPenSlots;
    // Pens 0 and 24 each start a block, so stepping back never crosses from function pens to input
    // pens.
    return k == 0 ? -1 : p - 1;
}

int nextPen(int p, int inputChannels) {
    const int k = p % kInputPenSlots;
    // The last input pen is the discrete one, whose index equals the channel count: with 6
    // channels, 5 leads to 6 and 6 gives -1.
    const int last = p < kInputPenSlots ? inputChannels : kFunctionPensInUse - 1;
    return k >= last ? -1 : p + 1;
}

int switchedPen(int p, int inputChannels) {
    const int k = p % kInputPenSlots;
    if (p < kInputPenSlots) {
        // Keeps the position where it can: pen 3 becomes 27, but pen 12 becomes 35, the last
        // function pen in use.
        return kInputPenSlots + std::min(k, kFunctionPensInUse - 1);
    }
    return k < inputChannels ? k : inputChannels;
}

bool isOfferedPen(const SettingImage& image, std::int32_t inputChannels, int p) {
    // Must precede the penEnable access below, which has 48 entries.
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
    // A number outside the known calculations also answers true.
    return calcType != CalcMovingAverage && calcType != CalcFirstOrderLag && calcType != CalcFValue;
}

// Both indices must lie within 0..47; nothing here checks them.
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
    // Copies six bytes, so the last two bytes of the target text keep their old content.
    copyTypedNumber(im.penPlotLowText[d], im.penPlotLowText[s]);
    copyTypedNumber(im.penPlotHighText[d], im.penPlotHighText[s]);
    im.penScaleShift[d] = im.penScaleShift[s];
    im.penScaleMode[d] = im.penScaleMode[s];
    im.penExpScale[d] = im.penExpScale[s];
    im.penLogPlotExp[d] = im.penLogPlotExp[s];
    im.penOverviewColor[d] = im.penOverviewColor[s];
}
