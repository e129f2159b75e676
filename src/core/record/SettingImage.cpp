/*
 * Holds the rules that depend on stored setting values: which pens are on/off, which operands a
 * calculation needs, and how channel counts and sampling intervals map to list indices. Nothing
 * here changes the image. Stored values outside the known sets lead to a default answer rather
 * than an error.
 */
#include "core/record/SettingImage.h"

#include <array>
#include <type_traits>

// Trivial copying lets the record be handled as raw bytes, and standard layout makes the header's
// offsetof checks well defined.
static_assert(std::is_trivially_copyable_v<SettingImage>);
static_assert(std::is_standard_layout_v<SettingImage>);

const char16_t kFileIdV3[16] = {u'5', u'8', u'Q', u'K', u'2', u'1', u'0', u'0',
                                u'P', u'V', u'3', u' ', u' ', u' ', u' ', 0};

namespace {

constexpr std::array<std::int32_t, 3> kChannels = {2, 6, 12};
constexpr std::array<std::int32_t, 8> kSamplingMs = {100,  500,   1000,  2000,
                                                     5000, 10000, 60000, 600000};

// One bit per operand, so a calculation's operands combine into one mask.
enum Operand { X1 = 1, X2 = 2, K1 = 4, K2 = 8, A1 = 16, A2 = 32, A3 = 64 };

int operandBit(std::string_view name) {
    static constexpr std::pair<std::string_view, int> names[] = {
        {"X1", X1}, {"X2", X2}, {"K1", K1}, {"K2", K2}, {"A1", A1}, {"A2", A2}, {"A3", A3}};
    for (const auto& [n, bit] : names) {
        if (n == name) {
            return bit;
        }
    }
    // An unknown name has no bit, so usesOperand answers false for it.
    return 0;
}

} // namespace

bool isOnOffPen(const SettingImage& image, int p) {
    // Compares with the stored count as it is, without the clamp of usableChannels. With 6
    // channels, pen 6 is the discrete input.
    if (p == image.sysInputChannels) {
        return true;
    }
    if (p < kInputPenSlots || p >= kPenCount) {
        return false;
    }
    const std::int32_t calc = image.fnCalcType[p - kInputPenSlots];
    // Relies on CalcAnd to CalcXor being the consecutive numbers 11..14.
    return calc >= 11 && calc <= 14;
}

bool usesOperand(const SettingImage& image, int f, std::string_view operand) {
    if (f < 0 || f >= kFunctionPenSlots) {
        return false;
    }
    int used = 0;
    // The case numbers are CalcType values; one outside 0..15 leaves the mask empty, so no operand
    // is used.
    switch (image.fnCalcType[f]) {
    case 0:
        used = X1 | X2 | K1 | K2 | A1;
        break;
    case 1:
    case 2:
        used = X1 | X2 | K1 | K2 | A1 | A2 | A3;
        break;
    case 3:
    case 4:
    case 6:
    case 7:
    case 13:
    case 15:
        used = X1;
        break;
    case 5:
        used = X1 | K1;
        break;
    case 8:
        used = X1 | A1;
        break;
    case 9:
        used = X1 | A3;
        break;
    case 10:
        // The F value needs its second input only when fnResetAnalog is nonzero for this pen.
        used = image.fnResetAnalog[f] != 0 ? (X1 | X2) : X1;
        break;
    case 11:
    case 12:
    case 14:
        used = X1 | X2;
        break;
    default:
        break;
    }
    return (used & operandBit(operand)) != 0;
}

bool hasInitialValue(int calcType) {
    // The numbers are CalcMovingAverage, CalcFirstOrderLag and CalcFValue.
    return calcType != 3 && calcType != 4 && calcType != 10;
}

int channelIndex(std::int32_t inputChannels) {
    for (std::size_t i = 0; i < kChannels.size(); ++i) {
        if (kChannels[i] == inputChannels) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

std::int32_t channelsForIndex(int index) {
    // Inverse of channelIndex for 2, 6 and 12; a stored 8 goes to index 0 and returns as 2.
    return index >= 0 && index < static_cast<int>(kChannels.size()) ? kChannels[index]
                                                                    : kChannels[0];
}

int samplingIndex(std::int32_t samplingMs) {
    // The table order fixes the index: 1000 ms is 2 and 600000 ms is 7.
    for (std::size_t i = 0; i < kSamplingMs.size(); ++i) {
        if (kSamplingMs[i] == samplingMs) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

std::int32_t samplingMsForIndex(int index) {
    return index >= 0 && index < static_cast<int>(kSamplingMs.size()) ? kSamplingMs[index]
                                                                      : kSamplingMs[0];
}
