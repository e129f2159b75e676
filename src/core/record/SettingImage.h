/*
 * Declares the settings as plain structs of fixed arrays, with no pointers, so that the memory of
 * one object is the stored record. Compile-time checks pin each field's offset, and imageBytes
 * then exposes the same memory as bytes for reading or writing. Number settings are mostly kept
 * twice, as typed text and as a double, and code that changes one must keep the other in step.
 * Editors work on the second image of an ImageSet: beginEdit fills it and commitEdit copies it
 * back.
 */
#pragma once

// The recorder's complete configuration: one fixed 40760-byte little-endian record. It is at the
// same time the version-3 setting file and the link payload, so every field, padding byte and
// reserved word sits at its exact offset; the static_asserts below prove it.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Fields are stored in the host's own byte order without conversion; on a big-endian machine each
// multi-byte number would come out reversed.
static_assert(std::endian::native == std::endian::little, "the record is little-endian");

using Colour = std::uint32_t; // 0x00BBGGRR

// Equals 0x9F38, the end of the last field: fnA3 starts at 0x9E78 and takes 192 bytes. The assert
// on sizeof(SettingImage) ties the two together.
constexpr std::size_t kSettingImageSize = 40760;
// Bytes 0..30431 may be written while the recorder records.
constexpr std::size_t kRuntimePartSize = 30432;
// Pen index p runs over both kinds: 0..23 are input slots and 24..47 function slots. Arrays of 48
// are indexed by p, function pen arrays of 24 by f = p - 24; pen 30 is therefore f = 6.
constexpr int kPenCount = 48;
constexpr int kInputPenSlots = 24;
constexpr int kFunctionPenSlots = 24;
// Function slots 12..23 exist in the record, but the pen rules do not offer them, so the highest
// function pen shown is 35.
constexpr int kFunctionPensInUse = 12;
constexpr int kCommentGroups = 7;
constexpr int kCommentsPerGroup = 8;
constexpr int kDisplayGroups = 4;
constexpr int kDisplayGroupSlots = 8;
// Size of a number text field in bytes. setNumberText may use all eight, so a field need not end
// in a zero; read it with numberText rather than as a C string.
constexpr std::size_t kNumberTextSize = 8;
constexpr double kNotSetValue = 1.0e10;

// Capacities of the device text fields in device characters (each field has one more unit).
constexpr std::size_t kTagChars = 8;
// Matches penUnit[48][5]: four characters and a terminating unit. Changing a capacity here does
// not resize the array, whose dimension is written out in the struct.
constexpr std::size_t kUnitChars = 4;
constexpr std::size_t kOnOffTextChars = 5;
constexpr std::size_t kAlarmMessageChars = 12;
constexpr std::size_t kCommentGroupNameChars = 10;
constexpr std::size_t kCommentChars = 30;

// The calculations of a function pen (fnCalcType).
enum CalcType : std::int32_t {
    // These numbers are stored in the record, and usesOperand and hasInitialValue compare against
    // them as plain literals. Renumbering would change the meaning of existing records and break
    // those functions.
    CalcAddSubtract = 0,
    CalcMultiply = 1,
    CalcDivide = 2,
    CalcMovingAverage = 3,
    CalcFirstOrderLag = 4,
    CalcSquareRoot = 5,
    CalcPeakMax = 6,
    CalcPeakMin = 7,
    CalcPower = 8,
    CalcAnalogSum = 9,
    CalcFValue = 10,
    // The four logic calculations must stay consecutive, because isOnOffPen tests the range
    // 11..14.
    CalcAnd = 11,
    CalcOr = 12,
    CalcNot = 13,
    CalcXor = 14,
    CalcAnemoscope = 15,
};
// One more than the highest number; it has to grow with a new calculation.
constexpr int kCalcTypeCount = 16;

// Alarm settings of one pen. The setpoints and deadbands each come as four texts with four
// doubles, entry i of one belonging to entry i of the other. The size, 464 bytes, is a multiple of
// 8, so the doubles stay aligned in every element of penAlarm[48] without hidden tail padding.
struct PenAlarm {
    char setpointText[4][8];
    double setpoint[4];
    char deadbandText[4][8];
    double deadband[4];
    std::int32_t normalZone;
    Colour zoneColor[5];
    std::int32_t alarmOutput;
    std::uint8_t zoneRelayMask;
    std::uint8_t transitionOutput[8];
    // transitionOutput ends at the odd offset 0x0A5; this byte brings the 16-bit messages to an
    // even one. Naming the padding makes it a member that copies carry along.
    std::uint8_t pad0A5;
    char16_t transitionMessage[8][13];
    // The messages take 8 * 13 * 2 = 208 bytes and end at 0x176, two bytes short of the 4-byte
    // alignment the next integer needs.
    std::uint8_t pad176[2];
    std::int32_t discNormalState;
    std::int32_t discAlarmOutput[2];
    std::int32_t discDelaySec[2];
    Colour discColor[2];
    std::int32_t discMessageOutput[2];
    char16_t discMessage[2][13];
};

// One group of eight comments with their automatic writing conditions. Entry i of each array after
// color belongs to comment i. The name has twelve units, one beyond ten characters and a
// terminator, which places color at 0x018.
struct CommentGroup {
    char16_t name[12];
    Colour color;
    char16_t comment[8][31];
    std::uint8_t autoWrite[8];
    std::int32_t signalKind[8];
    std::int32_t analogCondition[8];
    std::int32_t discreteCondition[8];
    std::int32_t penIndex[8];
    char thresholdText[8][8];
    // Moves the doubles from 0x2D4 to the 8-byte boundary 0x2D8.
    std::uint8_t pad2D4[4];
    double threshold[8];
};

struct SettingImage {
    // File identifier and display settings
    char16_t fileId[16];
    std::int32_t dispGraphDirection;
    std::int32_t dispDigitalType;
    std::int32_t dispDigitalMode;
    std::int32_t dispScreenSaverMin;
    std::int32_t dispDataFileUsage;
    std::int32_t dispTouchBeep;
    std::int32_t dispPenCount;
    std::int32_t dispPenCountOv;
    std::int32_t dispAutoPenSwitch;
    std::int32_t dispChartColor;
    std::int32_t reserved48;
    std::int32_t reserved4C;
    // Four display groups with eight slots each, 128 bytes in all.
    std::int32_t dispGroupPen[4][8];

    // Per-pen display data
    std::uint8_t penDecimalPlace[48];
    Colour penColor[48];
    std::uint8_t penLineThickness[48];
    // The numeric plot range. copyCommonPenSettings copies the typed range below but not these
    // doubles, so the two can differ until the editor closes with OK.
    double penPlotLow[48];
    double penPlotHigh[48];
    char penPlotLowText[48][8];
    char penPlotHighText[48][8];
    std::int32_t penScaleShift[48];
    std::int32_t penLogPlotExp[48];
    Colour penOverviewColor[48];
    // By far the largest block: 48 * 464 = 22272 bytes, from 0x0A30 to 0x6130.
    PenAlarm penAlarm[48];

    // Comments
    std::int32_t commentDirectInput;
    // CommentGroup contains doubles and so needs an 8-byte boundary, which follows at 0x6138.
    std::uint8_t pad6134[4];
    CommentGroup commentGroup[7];

    // System, network, storing, trigger, error output, hardware
    std::int32_t sysInputChannels;
    std::uint8_t sysOperationMode;
    std::uint8_t errOutputEnable;
    std::uint8_t pad76E6[2];
    std::int32_t netIpAddress[4];
    std::int32_t netSubnetMask[4];
    std::int32_t netGateway[4];
    std::uint8_t netGatewayEnable;
    std::uint8_t pad7719[3];
    // In milliseconds. samplingIndex knows eight values and treats others as index 0; at 100
    // isFValueOffered answers false.
    std::int32_t storeSamplingMs;
    std::uint8_t storeDataForm;
    std::uint8_t storeOverwrite;
    std::uint8_t errContactLogic;
    std::uint8_t pad7723;
    std::int32_t reserved7724;
    std::int32_t reserved7728;
    std::int32_t dispChartSpeed;
    std::int32_t storeMode;
    std::int32_t trigSignalKind;
    std::int32_t trigAnalogCondition;
    std::int32_t trigPenIndex;
    char trigThresholdText[8];
    double trigThreshold;
    std::int32_t timedRepeat;
    std::int32_t timedYear;
    std::int32_t timedMonth;
    std::int32_t timedDay;
    std::int32_t timedHour;
    std::int32_t timedMinute;
    std::int32_t timedSecond;
    std::int32_t timedDurationHours;
    std::int32_t timedDurationMinutes;
    std::int32_t trigDiscreteCondition;
    std::int32_t trigPretrigger;
    std::int32_t trigPosttrigger;
    std::int32_t sysStartMode;
    std::int32_t sysTempUnit;
    std::int32_t hwAdcSpeed;
    std::int32_t hwLineFilter;

    // Pen identity (48) and input pen settings (24)
    std::int32_t penEnable[48];
    // Eight characters and a terminator per pen. Tags lie behind kRuntimePartSize, so they are not
    // among the bytes that may be written during recording.
    char16_t penTag[48][9];
    char16_t penUnit[48][5];
    std::int32_t inAnalogType[24];
    double inInputLow[24];
    double inInputHigh[24];
    char inInputLowText[24][8];
    char inInputHighText[24][8];
    double inEngLow[24];
    double inEngHigh[24];
    char inEngLowText[24][8];
    char inEngHighText[24][8];
    // Has 48 entries although it stands among the input pen arrays of 24: index it with p, for
    // function pens too. The same holds for penExpScale and the OFF and ON texts.
    std::int32_t penScaleMode[48];
    std::int32_t penExpScale[48];
    std::uint8_t inSquareRoot[24];
    std::int32_t inCjcSw[24];
    std::int32_t inBurnout[24];
    char16_t penOffText[48][6];
    char16_t penOnText[48][6];

    // Function pen settings (index f = p - 24)
    std::int32_t fnCalcType[24]; // CalcType
    // The editors accept kSamplesMin..kSamplesMax, that is 2..16; the field itself holds whatever
    // was loaded.
    std::int32_t fnSamples[24];
    char fnTimeConstText[24][8];
    double fnTimeConst[24];
    std::int32_t fnResetTime[24];
    std::int32_t fnResetDi[24];
    // Meaningful only when fnResetTime is kResetTime24Hours; the editors accept hours up to 23.
    std::int32_t fnResetHour[24];
    std::int32_t fnSumScale[24];
    char fnInitialText[24][8];
    double fnInitial[24];
    std::int32_t fnResetTrigger[24];
    // Nonzero makes usesOperand report X2 as well as X1 for an F value calculation.
    std::int32_t fnResetAnalog[24];
    char fnLimitText[24][8];
    double fnLimit[24];
    char fnDeadbandText[24][8];
    double fnDeadband[24];
    char fnRefTempText[24][8];
    double fnRefTemp[24];
    char fnZValueText[24][8];
    double fnZValue[24];
    std::int32_t fnInput1Pen[24];
    std::int32_t fnInput2Pen[24];
    std::uint8_t fnInput1Prev[24];
    std::uint8_t fnInput2Prev[24];
    char fnK1Text[24][8];
    double fnK1[24];
    char fnK2Text[24][8];
    double fnK2[24];
    char fnA1Text[24][8];
    double fnA1[24];
    char fnA2Text[24][8];
    double fnA2[24];
    char fnA3Text[24][8];
    double fnA3[24];
};

// The edit copy behind the pen, alarm and comment editors has the same layout.
using EditImage = SettingImage;

// The one settings record of a run and the edit copy its editors work on.
struct ImageSet {
    // Both images start zeroed, not with factory values; those come from factoryReset.
    SettingImage setting{};
    EditImage edit{};

    // Copies the whole record, so edits that were not committed are overwritten. Abandoning an
    // edit therefore takes no extra step: leave out commitEdit.
    void beginEdit() { edit = setting; }
    // Replaces the whole record too. A change made directly to setting after beginEdit is lost
    // here, and without a preceding beginEdit the zeroed initial copy would be written.
    void commitEdit() { setting = edit; }
};

// --- Layout proof -----------------------------------------------------------------------------

#define QUELD_AT(type, field, offset) static_assert(offsetof(type, field) == (offset), #field)

// Size and offsets are checked together: an offset catches a shifted field, the size catches bytes
// added at the end. After an intended layout change both need new numbers.
static_assert(sizeof(PenAlarm) == 464);
QUELD_AT(PenAlarm, setpointText, 0x000);
QUELD_AT(PenAlarm, setpoint, 0x020);
QUELD_AT(PenAlarm, deadbandText, 0x040);
QUELD_AT(PenAlarm, deadband, 0x060);
QUELD_AT(PenAlarm, normalZone, 0x080);
QUELD_AT(PenAlarm, zoneColor, 0x084);
QUELD_AT(PenAlarm, alarmOutput, 0x098);
QUELD_AT(PenAlarm, zoneRelayMask, 0x09C);
QUELD_AT(PenAlarm, transitionOutput, 0x09D);
QUELD_AT(PenAlarm, pad0A5, 0x0A5);
QUELD_AT(PenAlarm, transitionMessage, 0x0A6);
QUELD_AT(PenAlarm, pad176, 0x176);
QUELD_AT(PenAlarm, discNormalState, 0x178);
QUELD_AT(PenAlarm, discAlarmOutput, 0x17C);
QUELD_AT(PenAlarm, discDelaySec, 0x184);
QUELD_AT(PenAlarm, discColor, 0x18C);
QUELD_AT(PenAlarm, discMessageOutput, 0x194);
QUELD_AT(PenAlarm, discMessage, 0x19C);

// Seven of these take 5544 bytes and fill the record from 0x6138 exactly up to 0x76E0.
static_assert(sizeof(CommentGroup) == 792);
QUELD_AT(CommentGroup, name, 0x000);
QUELD_AT(CommentGroup, color, 0x018);
QUELD_AT(CommentGroup, comment, 0x01C);
QUELD_AT(CommentGroup, autoWrite, 0x20C);
QUELD_AT(CommentGroup, signalKind, 0x214);
QUELD_AT(CommentGroup, analogCondition, 0x234);
QUELD_AT(CommentGroup, discreteCondition, 0x254);
QUELD_AT(CommentGroup, penIndex, 0x274);
QUELD_AT(CommentGroup, thresholdText, 0x294);
QUELD_AT(CommentGroup, pad2D4, 0x2D4);
QUELD_AT(CommentGroup, threshold, 0x2D8);

// Adding, removing or widening a field moves those behind it and stops the build at the first
// assert it breaks. The field name is the assert's message.
static_assert(sizeof(SettingImage) == kSettingImageSize);
QUELD_AT(SettingImage, fileId, 0x0000);
QUELD_AT(SettingImage, dispGraphDirection, 0x0020);
QUELD_AT(SettingImage, dispDigitalType, 0x0024);
QUELD_AT(SettingImage, dispDigitalMode, 0x0028);
QUELD_AT(SettingImage, dispScreenSaverMin, 0x002C);
QUELD_AT(SettingImage, dispDataFileUsage, 0x0030);
QUELD_AT(SettingImage, dispTouchBeep, 0x0034);
QUELD_AT(SettingImage, dispPenCount, 0x0038);
QUELD_AT(SettingImage, dispPenCountOv, 0x003C);
QUELD_AT(SettingImage, dispAutoPenSwitch, 0x0040);
QUELD_AT(SettingImage, dispChartColor, 0x0044);
QUELD_AT(SettingImage, reserved48, 0x0048);
QUELD_AT(SettingImage, reserved4C, 0x004C);
QUELD_AT(SettingImage, dispGroupPen, 0x0050);
QUELD_AT(SettingImage, penDecimalPlace, 0x00D0);
QUELD_AT(SettingImage, penColor, 0x0100);
QUELD_AT(SettingImage, penLineThickness, 0x01C0);
QUELD_AT(SettingImage, penPlotLow, 0x01F0);
QUELD_AT(SettingImage, penPlotHigh, 0x0370);
QUELD_AT(SettingImage, penPlotLowText, 0x04F0);
QUELD_AT(SettingImage, penPlotHighText, 0x0670);
QUELD_AT(SettingImage, penScaleShift, 0x07F0);
QUELD_AT(SettingImage, penLogPlotExp, 0x08B0);
QUELD_AT(SettingImage, penOverviewColor, 0x0970);
QUELD_AT(SettingImage, penAlarm, 0x0A30);
QUELD_AT(SettingImage, commentDirectInput, 0x6130);
QUELD_AT(SettingImage, pad6134, 0x6134);
QUELD_AT(SettingImage, commentGroup, 0x6138);
// 0x76E0 is 30432, the value of kRuntimePartSize: the part writable during recording ends just
// before the channel count. Moving this field means revisiting that constant.
QUELD_AT(SettingImage, sysInputChannels, 0x76E0);
QUELD_AT(SettingImage, sysOperationMode, 0x76E4);
QUELD_AT(SettingImage, errOutputEnable, 0x76E5);
QUELD_AT(SettingImage, pad76E6, 0x76E6);
QUELD_AT(SettingImage, netIpAddress, 0x76E8);
QUELD_AT(SettingImage, netSubnetMask, 0x76F8);
QUELD_AT(SettingImage, netGateway, 0x7708);
QUELD_AT(SettingImage, netGatewayEnable, 0x7718);
QUELD_AT(SettingImage, pad7719, 0x7719);
QUELD_AT(SettingImage, storeSamplingMs, 0x771C);
QUELD_AT(SettingImage, storeDataForm, 0x7720);
QUELD_AT(SettingImage, storeOverwrite, 0x7721);
QUELD_AT(SettingImage, errContactLogic, 0x7722);
QUELD_AT(SettingImage, pad7723, 0x7723);
QUELD_AT(SettingImage, reserved7724, 0x7724);
QUELD_AT(SettingImage, reserved7728, 0x7728);
QUELD_AT(SettingImage, dispChartSpeed, 0x772C);
QUELD_AT(SettingImage, storeMode, 0x7730);
QUELD_AT(SettingImage, trigSignalKind, 0x7734);
QUELD_AT(SettingImage, trigAnalogCondition, 0x7738);
QUELD_AT(SettingImage, trigPenIndex, 0x773C);
QUELD_AT(SettingImage, trigThresholdText, 0x7740);
QUELD_AT(SettingImage, trigThreshold, 0x7748);
QUELD_AT(SettingImage, timedRepeat, 0x7750);
QUELD_AT(SettingImage, timedYear, 0x7754);
QUELD_AT(SettingImage, timedMonth, 0x7758);
QUELD_AT(SettingImage, timedDay, 0x775C);
QUELD_AT(SettingImage, timedHour, 0x7760);
QUELD_AT(SettingImage, timedMinute, 0x7764);
QUELD_AT(SettingImage, timedSecond, 0x7768);
QUELD_AT(SettingImage, timedDurationHours, 0x776C);
QUELD_AT(SettingImage, timedDurationMinutes, 0x7770);
QUELD_AT(SettingImage, trigDiscreteCondition, 0x7774);
QUELD_AT(SettingImage, trigPretrigger, 0x7778);
QUELD_AT(SettingImage, trigPosttrigger, 0x777C);
QUELD_AT(SettingImage, sysStartMode, 0x7780);
QUELD_AT(SettingImage, sysTempUnit, 0x7784);
QUELD_AT(SettingImage, hwAdcSpeed, 0x7788);
QUELD_AT(SettingImage, hwLineFilter, 0x778C);
QUELD_AT(SettingImage, penEnable, 0x7790);
QUELD_AT(SettingImage, penTag, 0x7850);
QUELD_AT(SettingImage, penUnit, 0x7BB0);
QUELD_AT(SettingImage, inAnalogType, 0x7D90);
QUELD_AT(SettingImage, inInputLow, 0x7DF0);
QUELD_AT(SettingImage, inInputHigh, 0x7EB0);
QUELD_AT(SettingImage, inInputLowText, 0x7F70);
QUELD_AT(SettingImage, inInputHighText, 0x8030);
QUELD_AT(SettingImage, inEngLow, 0x80F0);
QUELD_AT(SettingImage, inEngHigh, 0x81B0);
QUELD_AT(SettingImage, inEngLowText, 0x8270);
QUELD_AT(SettingImage, inEngHighText, 0x8330);
QUELD_AT(SettingImage, penScaleMode, 0x83F0);
QUELD_AT(SettingImage, penExpScale, 0x84B0);
QUELD_AT(SettingImage, inSquareRoot, 0x8570);
QUELD_AT(SettingImage, inCjcSw, 0x8588);
QUELD_AT(SettingImage, inBurnout, 0x85E8);
QUELD_AT(SettingImage, penOffText, 0x8648);
QUELD_AT(SettingImage, penOnText, 0x8888);
QUELD_AT(SettingImage, fnCalcType, 0x8AC8);
QUELD_AT(SettingImage, fnSamples, 0x8B28);
QUELD_AT(SettingImage, fnTimeConstText, 0x8B88);
QUELD_AT(SettingImage, fnTimeConst, 0x8C48);
QUELD_AT(SettingImage, fnResetTime, 0x8D08);
QUELD_AT(SettingImage, fnResetDi, 0x8D68);
QUELD_AT(SettingImage, fnResetHour, 0x8DC8);
QUELD_AT(SettingImage, fnSumScale, 0x8E28);
QUELD_AT(SettingImage, fnInitialText, 0x8E88);
QUELD_AT(SettingImage, fnInitial, 0x8F48);
QUELD_AT(SettingImage, fnResetTrigger, 0x9008);
QUELD_AT(SettingImage, fnResetAnalog, 0x9068);
QUELD_AT(SettingImage, fnLimitText, 0x90C8);
QUELD_AT(SettingImage, fnLimit, 0x9188);
QUELD_AT(SettingImage, fnDeadbandText, 0x9248);
QUELD_AT(SettingImage, fnDeadband, 0x9308);
QUELD_AT(SettingImage, fnRefTempText, 0x93C8);
QUELD_AT(SettingImage, fnRefTemp, 0x9488);
QUELD_AT(SettingImage, fnZValueText, 0x9548);
QUELD_AT(SettingImage, fnZValue, 0x9608);
QUELD_AT(SettingImage, fnInput1Pen, 0x96C8);
QUELD_AT(SettingImage, fnInput2Pen, 0x9728);
QUELD_AT(SettingImage, fnInput1Prev, 0x9788);
QUELD_AT(SettingImage, fnInput2Prev, 0x97A0);
QUELD_AT(SettingImage, fnK1Text, 0x97B8);
QUELD_AT(SettingImage, fnK1, 0x9878);
QUELD_AT(SettingImage, fnK2Text, 0x9938);
QUELD_AT(SettingImage, fnK2, 0x99F8);
QUELD_AT(SettingImage, fnA1Text, 0x9AB8);
QUELD_AT(SettingImage, fnA1, 0x9B78);
QUELD_AT(SettingImage, fnA2Text, 0x9C38);
QUELD_AT(SettingImage, fnA2, 0x9CF8);
QUELD_AT(SettingImage, fnA3Text, 0x9DB8);
QUELD_AT(SettingImage, fnA3, 0x9E78);

#undef QUELD_AT

// --- Whole-record views -----------------------------------------------------------------------

inline std::span<const std::byte, kSettingImageSize> imageBytes(const SettingImage& image) {
    // A view, not a copy: it must not outlive the image. The size is part of the span's type, so a
    // buffer of another fixed size does not match at compile time.
    return std::span<const std::byte, kSettingImageSize>(reinterpret_cast<const std::byte*>(&image),
                                                         kSettingImageSize);
}

// Writing through this view sets fields without any range check. Code that uses loaded values must
// cope with odd ones, as usableChannels and channelIndex do.
inline std::span<std::byte, kSettingImageSize> imageBytes(SettingImage& image) {
    return std::span<std::byte, kSettingImageSize>(reinterpret_cast<std::byte*>(&image),
                                                   kSettingImageSize);
}

// The 32 bytes that mark a version-3 setting file: "58QK2100PV3" and four spaces, then a zero unit.
extern const char16_t kFileIdV3[16];

// --- Number texts -----------------------------------------------------------------------------

// Zero-fills the field, then writes the typed characters, never past the field. A text that fills
// the whole field (a loaded one; the editors let at most 6 characters be typed) is kept whole, so
// that a text and its value stay one number; numberText reads it without a terminating zero.
template <std::size_t N> void setNumberText(char (&field)[N], std::string_view typed) {
    // Clearing first removes the rest of a longer old text: "5" written over "12.5" would
    // otherwise read as "52.5". Unlike writeTypedNumber, this also clears the last byte.
    for (auto& c : field) {
        c = 0;
    }
    // Characters beyond the eighth are dropped without notice. With exactly eight, as in
    // "-1234.56", no zero remains behind the text.
    const std::size_t n = typed.size() < N ? typed.size() : N;
    for (std::size_t i = 0; i < n; ++i) {
        field[i] = typed[i];
    }
}

// The text of a number field, up to its first zero byte or its end.
template <std::size_t N> std::string numberText(const char (&field)[N]) {
    std::size_t n = 0;
    // The bound is tested before the byte is read, so a completely filled field stops at its end
    // instead of running into the next one.
    while (n < N && field[n] != 0) {
        ++n;
    }
    return std::string(field, n);
}

// --- Derived rules ----------------------------------------------------------------------------

// The discrete input pen, or a function pen computing AND, OR, NOT or XOR.
bool isOnOffPen(const SettingImage& image, int p);

// Whether function pen f's calculation uses the operand "X1", "X2", "K1", "K2", "A1", "A2" or "A3".
bool usesOperand(const SettingImage& image, int f, std::string_view operand);

// Every calculation except moving average, first order lag and F value has an initial value.
bool hasInitialValue(int calcType);

// Channel count index 0, 1, 2 for 2, 6, 12 channels; any other stored value gives 0.
int channelIndex(std::int32_t inputChannels);
// Gives 2, 6 or 12 for index 0, 1 or 2, and 2 for an index outside that range, negative ones
// included.
std::int32_t channelsForIndex(int index);

// Sampling index 0..7 for 100 ms .. 10 min; any other stored value gives 0.
int samplingIndex(std::int32_t samplingMs);
// An index outside 0..7 gives 100 ms. A stored 3000 is not in the table, so passing it through
// samplingIndex and back also yields 100.
std::int32_t samplingMsForIndex(int index);
