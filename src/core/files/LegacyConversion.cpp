#include "core/files/LegacyConversion.h"

#include "core/record/FactoryDefaults.h"

#include <array>
#include <cstring>
#include <utility>

namespace {

// One run of equal elements in a legacy file and the current field it goes to.
struct Block {
    std::size_t from;    // offset in the legacy file
    std::size_t to;      // offset of the current field
    std::size_t element; // bytes per element
    int count;
    bool perPen; // element q belongs to legacy pen q and goes to pen currentPenIndex(q)
};

constexpr Block run(std::size_t from, std::size_t to, std::size_t element, int count,
                    bool perPen = false) {
    return Block{from, to, element, count, perPen};
}

#define AT(field) offsetof(SettingImage, field)
#define ELEMENT(field) sizeof(std::declval<SettingImage&>().field[0])
// An array of 24 legacy pens.
#define PEN(from, field) run(from, AT(field), ELEMENT(field), 24, true)
// The first 12 elements of an input or function pen array (index unchanged).
#define FIRST12(from, field) run(from, AT(field), ELEMENT(field), 12)
// A single field, taken whole.
#define FIELD(from, field) run(from, AT(field), sizeof(SettingImage::field), 1)
// A version-2 system field: the current offset minus 0x3040.
#define SYS2(field) FIELD(AT(field) - 0x3040, field)

// The ten display settings and the sixteen fields from timedRepeat on are contiguous runs.
static_assert(AT(dispChartColor) - AT(dispGraphDirection) == 9 * 4);
static_assert(AT(hwLineFilter) - AT(timedRepeat) == 15 * 4);

// Bytes 0x0000..0x30F7, the same in both versions.
constexpr std::array kPenDisplay = {
    run(0x0020, AT(dispGraphDirection), 4, 10),
    run(0x0048, AT(dispGroupPen), 4, 4 * 8), // 4 groups of 8 slots
    PEN(0x00C8, penDecimalPlace),
    PEN(0x00E0, penColor),
    PEN(0x0140, penLineThickness),
    PEN(0x0158, penPlotLow),
    PEN(0x0218, penPlotHigh),
    PEN(0x02D8, penPlotLowText),
    PEN(0x0398, penPlotHighText),
    PEN(0x0458, penScaleShift),
    PEN(0x04B8, penLogPlotExp),
    PEN(0x0518, penOverviewColor),
    PEN(0x0578, penAlarm),
};

constexpr std::array kVersion1Rest = {
    FIELD(0x30F8, sysInputChannels),
    FIELD(0x30FC, sysOperationMode),
    FIELD(0x30FD, errOutputEnable),
    FIELD(0x3100, netIpAddress),
    FIELD(0x3110, storeSamplingMs),
    FIELD(0x3114, storeDataForm),
    FIELD(0x3115, storeOverwrite),
    FIELD(0x3116, errContactLogic),
    // 0x3118 holds a reserved word that is not taken.
    FIELD(0x311C, reserved7728),
    FIELD(0x3120, dispChartSpeed),
    FIELD(0x3124, storeMode),
    FIELD(0x3128, trigSignalKind),
    FIELD(0x312C, trigAnalogCondition),
    FIELD(0x3130, trigPenIndex),
    FIELD(0x3134, trigThresholdText),
    FIELD(0x3140, trigThreshold),
    run(0x3148, AT(timedRepeat), 4, 16),
    PEN(0x3188, penEnable),
    PEN(0x31E8, penTag),
    PEN(0x3398, penUnit),
    FIRST12(0x3488, inAnalogType),
    FIRST12(0x34B8, inInputLow),
    FIRST12(0x3518, inInputHigh),
    FIRST12(0x3578, inInputLowText),
    FIRST12(0x35D8, inInputHighText),
    FIRST12(0x3638, inEngLow),
    FIRST12(0x3698, inEngHigh),
    FIRST12(0x36F8, inEngLowText),
    FIRST12(0x3758, inEngHighText),
    PEN(0x37B8, penScaleMode),
    PEN(0x3818, penExpScale),
    FIRST12(0x3878, inSquareRoot),
    FIRST12(0x3884, inCjcSw),
    FIRST12(0x38B4, inBurnout),
    PEN(0x38E4, penOffText),
    PEN(0x3A04, penOnText),
    FIRST12(0x3B24, fnCalcType),
    FIRST12(0x3B54, fnSamples),
    FIRST12(0x3B84, fnTimeConstText),
    FIRST12(0x3BE8, fnTimeConst),
    FIRST12(0x3C48, fnResetTime),
    FIRST12(0x3C78, fnResetDi),
    FIRST12(0x3CA8, fnResetHour),
    FIRST12(0x3CD8, fnSumScale),
    FIRST12(0x3D08, fnInput1Pen),
    FIRST12(0x3D38, fnInput2Pen),
    FIRST12(0x3D68, fnInput1Prev),
    FIRST12(0x3D74, fnInput2Prev),
    FIRST12(0x3D80, fnK1Text),
    FIRST12(0x3DE0, fnK1),
    FIRST12(0x3E40, fnK2Text),
    FIRST12(0x3EA0, fnK2),
    FIRST12(0x3F00, fnA1Text),
    FIRST12(0x3F60, fnA1),
    FIRST12(0x3FC0, fnA2Text),
    FIRST12(0x4020, fnA2),
    FIRST12(0x4080, fnA3Text),
    FIRST12(0x40E0, fnA3),
};

constexpr std::array kVersion2Rest = {
    run(0x30F8, AT(commentGroup), sizeof(CommentGroup), kCommentGroups),
    SYS2(sysInputChannels),
    SYS2(sysOperationMode),
    SYS2(errOutputEnable),
    SYS2(netIpAddress),
    SYS2(netSubnetMask),
    SYS2(netGateway),
    SYS2(netGatewayEnable),
    SYS2(storeSamplingMs),
    SYS2(storeDataForm),
    SYS2(storeOverwrite),
    SYS2(errContactLogic),
    // The reserved word before reserved7728 is not taken.
    SYS2(reserved7728),
    SYS2(dispChartSpeed),
    SYS2(storeMode),
    SYS2(trigSignalKind),
    SYS2(trigAnalogCondition),
    SYS2(trigPenIndex),
    SYS2(trigThresholdText),
    SYS2(trigThreshold),
    run(AT(timedRepeat) - 0x3040, AT(timedRepeat), 4, 16),
    PEN(0x4750, penEnable),
    PEN(0x47B0, penTag),
    PEN(0x4960, penUnit),
    FIRST12(0x4A50, inAnalogType),
    FIRST12(0x4A80, inInputLow),
    FIRST12(0x4AE0, inInputHigh),
    FIRST12(0x4B40, inInputLowText),
    FIRST12(0x4BA0, inInputHighText),
    FIRST12(0x4C00, inEngLow),
    FIRST12(0x4C60, inEngHigh),
    FIRST12(0x4CC0, inEngLowText),
    FIRST12(0x4D20, inEngHighText),
    PEN(0x4D80, penScaleMode),
    PEN(0x4DE0, penExpScale),
    FIRST12(0x4E40, inSquareRoot),
    FIRST12(0x4E4C, inCjcSw),
    FIRST12(0x4E7C, inBurnout),
    PEN(0x4EAC, penOffText),
    PEN(0x4FCC, penOnText),
    FIRST12(0x50EC, fnCalcType),
    FIRST12(0x511C, fnSamples),
    FIRST12(0x514C, fnTimeConstText),
    FIRST12(0x51B0, fnTimeConst),
    FIRST12(0x5210, fnResetTime),
    FIRST12(0x5240, fnResetDi),
    FIRST12(0x5270, fnResetHour),
    FIRST12(0x52A0, fnSumScale),
    FIRST12(0x52D0, fnInitialText),
    FIRST12(0x5330, fnInitial),
    FIRST12(0x5390, fnResetTrigger),
    FIRST12(0x53C0, fnResetAnalog),
    FIRST12(0x53F0, fnLimitText),
    FIRST12(0x5450, fnLimit),
    FIRST12(0x54B0, fnDeadbandText),
    FIRST12(0x5510, fnDeadband),
    FIRST12(0x5570, fnRefTempText),
    FIRST12(0x55D0, fnRefTemp),
    FIRST12(0x5630, fnZValueText),
    FIRST12(0x5690, fnZValue),
    FIRST12(0x56F0, fnInput1Pen),
    FIRST12(0x5720, fnInput2Pen),
    FIRST12(0x5750, fnInput1Prev),
    FIRST12(0x575C, fnInput2Prev),
    FIRST12(0x5768, fnK1Text),
    FIRST12(0x57C8, fnK1),
    FIRST12(0x5828, fnK2Text),
    FIRST12(0x5888, fnK2),
    FIRST12(0x58E8, fnA1Text),
    FIRST12(0x5948, fnA1),
    FIRST12(0x59A8, fnA2Text),
    FIRST12(0x5A08, fnA2),
    FIRST12(0x5A68, fnA3Text),
    FIRST12(0x5AC8, fnA3),
};

#undef SYS2
#undef FIELD
#undef FIRST12
#undef PEN
#undef ELEMENT
#undef AT

template <std::size_t A, std::size_t B>
constexpr std::array<Block, A + B> join(const std::array<Block, A>& a,
                                        const std::array<Block, B>& b) {
    std::array<Block, A + B> all{};
    for (std::size_t i = 0; i < A; ++i) {
        all[i] = a[i];
    }
    for (std::size_t i = 0; i < B; ++i) {
        all[A + i] = b[i];
    }
    return all;
}

constexpr auto kVersion1 = join(kPenDisplay, kVersion1Rest);
constexpr auto kVersion2 = join(kPenDisplay, kVersion2Rest);

// Each run lies inside the file, after the one before it, and its target inside the record.
template <std::size_t N>
constexpr bool wellFormed(const std::array<Block, N>& blocks, std::size_t fileSize) {
    std::size_t end = 0;
    for (const Block& b : blocks) {
        const std::size_t bytes = b.element * std::size_t(b.count);
        const std::size_t targetBytes = b.perPen ? b.element * kPenCount : bytes;
        if (b.from < end || b.from + bytes > fileSize || b.to + targetBytes > kSettingImageSize) {
            return false;
        }
        end = b.from + bytes;
    }
    return true;
}

static_assert(wellFormed(kVersion1, kSettingFileV1Size));
static_assert(wellFormed(kVersion2, kSettingFileV2Size));
static_assert(kVersion1.back().from + 12 * sizeof(double) == kSettingFileV1Size);
static_assert(kVersion2.back().from + 12 * sizeof(double) == kSettingFileV2Size);

template <std::size_t N>
void copyBlocks(std::span<const std::byte> file, SettingImage& image,
                const std::array<Block, N>& blocks) {
    std::byte* out = imageBytes(image).data();
    for (const Block& b : blocks) {
        for (int i = 0; i < b.count; ++i) {
            const int target = b.perPen ? currentPenIndex(i) : i;
            std::memcpy(out + b.to + std::size_t(target) * b.element,
                        file.data() + b.from + std::size_t(i) * b.element, b.element);
        }
    }
}

// Old values are taken without range checks; the addition wraps instead of overflowing.
std::int32_t plus12(std::int32_t value) {
    return std::int32_t(std::uint32_t(value) + 12u);
}

// A legacy pen index of a function pen (12..23) moves to the current numbering.
void shiftPenIndex(std::int32_t& index) {
    if (index >= 12) {
        index = plus12(index);
    }
}

// The adjustments that both versions need after their bytes are in place.
void finish(SettingImage& image) {
    for (auto& group : image.dispGroupPen) {
        for (std::int32_t& slot : group) {
            // Pen numbers are 1-based: 13..24 are the function pens.
            if (slot > 12) {
                slot = plus12(slot);
            }
        }
    }
    for (int q = 0; q < 24; ++q) {
        PenAlarm& alarm = image.penAlarm[currentPenIndex(q)];
        alarm.pad0A5 = 0;
        alarm.pad176[0] = 0;
        alarm.pad176[1] = 0;
    }
    shiftPenIndex(image.trigPenIndex);
    for (int g = 0; g < kFunctionPensInUse; ++g) {
        shiftPenIndex(image.fnInput1Pen[g]);
        shiftPenIndex(image.fnInput2Pen[g]);
    }
}

} // namespace

void convertVersion1(std::span<const std::byte, kSettingFileV1Size> file, SettingImage& image,
                     const DeviceText& codec) {
    factoryReset(image, codec);
    copyBlocks(file, image, kVersion1);
    finish(image);
    for (int g = 0; g < kFunctionPensInUse; ++g) {
        // Version 1 had no F value calculation: AND, OR, NOT, XOR were 10..13.
        std::int32_t& calc = image.fnCalcType[g];
        if (calc >= 10 && calc <= 13) {
            calc += 1;
        }
    }
}

void convertVersion2(std::span<const std::byte, kSettingFileV2Size> file, SettingImage& image,
                     const DeviceText& codec) {
    factoryReset(image, codec);
    copyBlocks(file, image, kVersion2);
    finish(image);
    for (CommentGroup& group : image.commentGroup) {
        for (std::int32_t& index : group.penIndex) {
            shiftPenIndex(index);
        }
    }
}
