/*
 * Brings a whole SettingImage into its starting state. factoryReset zeroes the structure, writes
 * the file id and the display settings, then lets one helper after another fill its section. The
 * helpers share data only through the image, and one order matters: resetSystem sets the channel
 * count from which resetPenIdentity decides which pens are enabled. Names, tags and units pass
 * through the DeviceText codec, which converts local bytes to 16-bit units, while setNumber writes
 * a numeric setting as a text and a double together.
 */
#include "core/record/FactoryDefaults.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Red is the lowest byte: rgb(255, 160, 48) gives 0x30A0FF. Components are not masked, so one
// above 255 would spill into the next colour.
constexpr Colour rgb(unsigned r, unsigned g, unsigned b) {
    return r | (g << 8) | (b << 16);
}

constexpr Colour kWhite = rgb(255, 255, 255);

// resetPenDisplay tests against a literal 13, which has to follow the size of this array.
constexpr Colour kInputColours[13] = {
    rgb(255, 0, 0),   rgb(255, 255, 0),   rgb(160, 255, 0), rgb(0, 255, 104), rgb(255, 160, 48),
    rgb(0, 160, 208), rgb(160, 160, 208), rgb(255, 0, 255), rgb(160, 48, 48), rgb(0, 255, 255),
    rgb(0, 255, 0),   rgb(0, 128, 128),   rgb(0, 48, 160)};

// Indexed from the first function pen, so kFunctionPensInUse must not exceed the 12 entries.
constexpr Colour kFunctionColours[12] = {rgb(255, 128, 128), rgb(255, 255, 160), rgb(160, 255, 160),
                                         rgb(0, 255, 160),   rgb(160, 255, 255), rgb(0, 160, 255),
                                         rgb(255, 160, 208), rgb(255, 160, 255), rgb(48, 0, 0),
                                         rgb(160, 48, 0),    rgb(0, 48, 0),      rgb(0, 48, 48)};

// Shift_JIS: a Japanese UI always runs on code page 932, so the Japanese defaults are its bytes.
constexpr const char* kSjisInputPen = "\x93\xfc\x97\xcd\x83\x79\x83\x93\x81\x46"; // 入力ペン：
// Written as byte escapes, so the value does not depend on the encoding of the source file.
constexpr const char* kSjisFunctionPen = "\x89\x89\x8e\x5a\x83\x79\x83\x93\x81\x46"; // 演算ペン：
constexpr const char* kSjisFree = "\x83\x74\x83\x8a\x81\x5b";                        // フリー

// A full-width digit ０..９ in Shift_JIS.
std::string fullWidthDigit(int digit) {
    // The digit must be 0 to 9; 7 gives the bytes 0x82 0x56. The braces matter: with parentheses
    // the two chars would select the constructor that takes a count and a fill character.
    return std::string{static_cast<char>(0x82), static_cast<char>(0x4F + digit)};
}

// The format must take exactly one int. A result longer than 31 characters would be cut, not
// overrun the buffer.
std::string format(const char* fmt, int value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, fmt, value);
    return buffer;
}

// Nothing checks that text and number agree, so both arguments must be changed together. An unset
// number is an empty text paired with kNotSetValue, which keeps it distinct from a real 0.
void setNumber(char (&text)[8], double& value, const char* typed, double number) {
    setNumberText(text, typed);
    value = number;
}

void resetPenDisplay(SettingImage& image, int p) {
    // Two places suit the default voltage type; limitTemperatureDecimals allows a temperature type
    // only one.
    image.penDecimalPlace[p] = 2;
    image.penLineThickness[p] = 0;
    // Input pens from 13 on and function pens beyond those in use have no palette entry and get
    // white.
    if (p < 13) {
        image.penColor[p] = kInputColours[p];
    } else if (p >= kInputPenSlots && p < kInputPenSlots + kFunctionPensInUse) {
        image.penColor[p] = kFunctionColours[p - kInputPenSlots];
    } else {
        image.penColor[p] = kWhite;
    }
    setNumber(image.penPlotLowText[p], image.penPlotLow[p], "0.0", 0.0);
    setNumber(image.penPlotHighText[p], image.penPlotHigh[p], "100.0", 100.0);
    image.penScaleShift[p] = 0;
    image.penLogPlotExp[p] = -1;
    image.penOverviewColor[p] = rgb(0, 255, 0);

    PenAlarm& alarm = image.penAlarm[p];
    for (int i = 0; i < 4; ++i) {
        setNumber(alarm.setpointText[i], alarm.setpoint[i], "", kNotSetValue);
        setNumber(alarm.deadbandText[i], alarm.deadband[i], "", kNotSetValue);
    }
    // Zone2 in the NormalZone list, the middle of its five zones.
    alarm.normalZone = 2;
    for (Colour& c : alarm.zoneColor) {
        c = kWhite;
    }
    alarm.alarmOutput = 0;
    alarm.zoneRelayMask = 0;
    for (int k = 0; k < 8; ++k) {
        alarm.transitionOutput[k] = 0;
        std::memset(alarm.transitionMessage[k], 0, sizeof alarm.transitionMessage[k]);
    }
    alarm.discNormalState = 0;
    for (int s = 0; s < 2; ++s) {
        alarm.discAlarmOutput[s] = 0;
        alarm.discDelaySec[s] = 0;
        alarm.discMessageOutput[s] = 0;
        alarm.discColor[s] = kWhite;
        std::memset(alarm.discMessage[s], 0, sizeof alarm.discMessage[s]);
    }
}

// Group names count from 1, and the last group gets an extra word: "Gr1", "Gr2" and so on, ending
// with a name such as "Gr6 Free" if there were six groups. The language follows the codec's
// locale, because the Shift_JIS bytes convert properly only when the codec reads them as Japanese.
void resetComments(SettingImage& image, const DeviceText& codec) {
    image.commentDirectInput = 1;
    for (int g = 0; g < kCommentGroups; ++g) {
        CommentGroup& group = image.commentGroup[g];
        std::string name = format("Gr%d", g + 1);
        if (g == kCommentGroups - 1) {
            name += ' ';
            name += codec.locale().japanese() ? kSjisFree : "Free";
        }
        codec.writeField(group.name, name);
        group.color = rgb(255, 255, 0);
        for (int j = 0; j < kCommentsPerGroup; ++j) {
            std::memset(group.comment[j], 0, sizeof group.comment[j]);
            group.autoWrite[j] = 0;
            // Zeros are the first choices of the matching lists: an analog signal, Value>Threshold
            // and, for discrete signals, the rising edge. With the threshold below, the prepared
            // condition is a value above 100.0 on the first pen, but automatic writing is off.
            group.signalKind[j] = 0;
            group.analogCondition[j] = 0;
            group.discreteCondition[j] = 0;
            group.penIndex[j] = 0;
            setNumber(group.thresholdText[j], group.threshold[j], "100.0", 100.0);
        }
    }
}

void resetSystem(SettingImage& image) {
    // resetPenIdentity reads this value, so it must be set before that call.
    image.sysInputChannels = 12;
    image.sysOperationMode = 0;
    image.errOutputEnable = 0;
    const std::int32_t ip[4] = {192, 168, 0, 1};
    const std::int32_t mask[4] = {255, 255, 255, 0};
    for (int i = 0; i < 4; ++i) {
        image.netIpAddress[i] = ip[i];
        image.netSubnetMask[i] = mask[i];
        image.netGateway[i] = 0;
    }
    image.netGatewayEnable = 0;
    // Stored in milliseconds, not as a position in the Sampling list. Being above 100, it lets
    // offeredRowCount offer all 35 input types.
    image.storeSamplingMs = 500;
    image.storeDataForm = 0;
    image.storeOverwrite = 1;
    image.errContactLogic = 0;
    image.reserved7728 = 0;
    image.dispChartSpeed = 0;
    image.storeMode = 0;
    // Discrete in the TrigSignalKind list. The analog condition, pen and threshold are filled all
    // the same, so switching the kind finds valid values.
    image.trigSignalKind = 1;
    image.trigAnalogCondition = 0;
    image.trigPenIndex = 0;
    setNumber(image.trigThresholdText, image.trigThreshold, "100.0", 100.0);
    image.timedRepeat = 0;
    image.timedYear = 2006;
    image.timedMonth = 1;
    image.timedDay = 1;
    image.timedHour = 0;
    image.timedMinute = 0;
    image.timedSecond = 0;
    image.timedDurationHours = 0;
    image.timedDurationMinutes = 1;
    image.trigDiscreteCondition = 0;
    image.trigPretrigger = 1200;
    image.trigPosttrigger = 1200;
    image.sysStartMode = 0;
    image.sysTempUnit = 0;
    // Medium in the AdcSpeed list; filter 0 on the next line is the combined 50/60Hz entry.
    image.hwAdcSpeed = 1;
    image.hwLineFilter = 0;
}

// Returns local text that still has to go through the codec. Pen 0 gives "INPUT01" and pen 24
// gives "FUNC01" in English; the Japanese form puts two full-width digits after its prefix, so
// numbers must stay below 100.
std::string penTag(int p, bool japanese) {
    const bool input = p < kInputPenSlots;
    // The fixed 23 makes pen 24 number 1, so it fits only while the function pens start at index
    // 24.
    const int number = input ? p + 1 : p - 23;
    if (!japanese) {
        return format(input ? "INPUT%02d" : "FUNC%02d", number);
    }
    return std::string(input ? kSjisInputPen : kSjisFunctionPen) + fullWidthDigit(number / 10) +
           fullWidthDigit(number % 10);
}

void resetPenIdentity(SettingImage& image, const DeviceText& codec) {
    for (int p = 0; p < kPenCount; ++p) {
        // With 12 channels, pens 0 to 11 are enabled and all later ones, function pens included,
        // are disabled.
        image.penEnable[p] = p < image.sysInputChannels ? 1 : 0;
        codec.writeField(image.penTag[p], penTag(p, codec.locale().japanese()));
        codec.writeField(image.penUnit[p], "%");
        image.penScaleMode[p] = 0;
        image.penExpScale[p] = 0;
        codec.writeField(image.penOffText[p], "OFF");
        codec.writeField(image.penOnText[p], "ON");
    }
}

void resetInputPens(SettingImage& image) {
    for (int p = 0; p < kInputPenSlots; ++p) {
        // Row 0 of the analog type table, -12 to 12 V. The limits below repeat that row's default
        // range, 0.0 to 12.0, by hand, so a change to either place must be carried over to the
        // other.
        image.inAnalogType[p] = 0;
        setNumber(image.inInputLowText[p], image.inInputLow[p], "0.0", 0.0);
        setNumber(image.inInputHighText[p], image.inInputHigh[p], "12.0", 12.0);
        setNumber(image.inEngLowText[p], image.inEngLow[p], "0.0", 0.0);
        setNumber(image.inEngHighText[p], image.inEngHigh[p], "12.0", 12.0);
        image.inSquareRoot[p] = 0;
        image.inCjcSw[p] = 1;
        image.inBurnout[p] = 0;
    }
}

// Covers all function slots, not just the pens in use, so a slot taken up later already holds
// valid values.
void resetFunctionPens(SettingImage& image) {
    for (int f = 0; f < kFunctionPenSlots; ++f) {
        image.fnCalcType[f] = 0;
        image.fnSamples[f] = 5;
        setNumber(image.fnTimeConstText[f], image.fnTimeConst[f], "1.00", 1.0);
        image.fnResetTime[f] = 0;
        image.fnResetDi[f] = 0;
        image.fnResetHour[f] = 0;
        // Hour in the SumScale list.
        image.fnSumScale[f] = 3;
        setNumber(image.fnInitialText[f], image.fnInitial[f], "", kNotSetValue);
        image.fnResetTrigger[f] = 0;
        image.fnResetAnalog[f] = 0;
        setNumber(image.fnLimitText[f], image.fnLimit[f], "0.0", 0.0);
        setNumber(image.fnDeadbandText[f], image.fnDeadband[f], "", kNotSetValue);
        // 121.1 and 10.0 are the customary reference temperature and z-value, in °C, for the F
        // value of steam sterilisation.
        setNumber(image.fnRefTempText[f], image.fnRefTemp[f], "121.1", 121.1);
        setNumber(image.fnZValueText[f], image.fnZValue[f], "10.0", 10.0);
        image.fnInput1Pen[f] = 0;
        image.fnInput2Pen[f] = 0;
        image.fnInput1Prev[f] = 0;
        image.fnInput2Prev[f] = 0;
        setNumber(image.fnK1Text[f], image.fnK1[f], "1.0", 1.0);
        setNumber(image.fnK2Text[f], image.fnK2[f], "1.0", 1.0);
        setNumber(image.fnA1Text[f], image.fnA1[f], "0.0", 0.0);
        setNumber(image.fnA2Text[f], image.fnA2[f], "0.0", 0.0);
        setNumber(image.fnA3Text[f], image.fnA3[f], "0.0", 0.0);
    }
}

} // namespace

// Everything in the image is overwritten, so nothing of its earlier content survives. The codec's
// locale decides whether names and tags come out Japanese or English.
void factoryReset(SettingImage& image, const DeviceText& codec) {
    // Has to come first, since it would wipe any default written before it. It also gives a known
    // zero to bytes that no later step sets.
    std::memset(&image, 0, sizeof image);
    std::memcpy(image.fileId, kFileIdV3, sizeof image.fileId);

    image.dispGraphDirection = 0;
    image.dispDigitalType = 0;
    image.dispDigitalMode = 0;
    image.dispScreenSaverMin = 0;
    image.dispDataFileUsage = 0;
    image.dispTouchBeep = 1;
    // These are list positions, not numbers of pens: 1 is "4 Pens" in PenCount, and 0 on the next
    // line is "2 Pens" in PenCountOv.
    image.dispPenCount = 1;
    image.dispPenCountOv = 0;
    image.dispAutoPenSwitch = 0;
    image.dispChartColor = 0;
    image.reserved48 = 1;
    image.reserved4C = 0;

    // The first group gets 1, 2, 3 and so on; the other groups keep the zeros from the memset.
    for (int s = 0; s < kDisplayGroupSlots; ++s) {
        image.dispGroupPen[0][s] = s + 1;
    }

    for (int p = 0; p < kPenCount; ++p) {
        resetPenDisplay(image, p);
    }
    resetComments(image, codec);
    resetSystem(image);
    resetPenIdentity(image, codec);
    resetInputPens(image);
    resetFunctionPens(image);
}
