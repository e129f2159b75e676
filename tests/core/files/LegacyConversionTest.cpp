/*
 * Checks the conversion of version 1 and version 2 setting files to the current SettingImage.
 * version1Fields() and version2Fields() build tables that say where a field lies in the old file,
 * where it goes and how its numbers change. legacyFile() makes an input of random bytes from such
 * a table, convert() runs the converter for the version, and the parameterised tests compare the
 * image byte by byte. Image bytes that no table row claims must equal those of factoryReset(). The
 * single-value tests at the end patch fixed offsets instead and so pin the boundaries without the
 * tables.
 */
#include "core/files/LegacyConversion.h"

#include "core/record/FactoryDefaults.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

using Access = std::span<std::byte> (*)(SettingImage&, int);
using Shift = std::int32_t (*)(std::int32_t);

// One field of an old layout: `count` elements `stride` bytes apart from offset `at`, going to
// element i (or, per pen, to pen i or i + 12) of a current field.
struct Field {
    std::string name;
    std::size_t at;
    std::size_t stride; // 0: the element's own size
    int count;
    bool perPen;
    Access access;
    Shift shift = nullptr; // applied to every int32 of the element
};

// Views the object's own bytes without a copy, so the value must outlive the span. For an array
// member T is the array type, and the view covers all of it, inner arrays included.
template <class T> std::span<std::byte> bytesOf(T& value) {
    return std::as_writable_bytes(std::span<T, 1>(&value, 1));
}

// A member name cannot be passed as a function argument, so a macro makes one small function per
// member. The plus sign turns the lambda, which captures nothing, into the plain function pointer
// that Access needs.
#define EL(member) +[](SettingImage& im, int i) { return bytesOf(im.member[i]); }
// Ignores the index, so a field that uses it must have a count of 1; further elements would land
// on the same bytes.
#define WHOLE(member) +[](SettingImage& im, int) { return bytesOf(im.member); }
#define ALARM(member) +[](SettingImage& im, int i) { return bytesOf(im.penAlarm[i].member); }
#define GROUP(member) +[](SettingImage& im, int i) { return bytesOf(im.commentGroup[i].member); }

// Describes 24 elements packed without gaps, because stride 0 falls back on the element size. The
// `true` makes targetIndex() send elements 12 to 23 to pens 24 to 35.
Field pen(const char* name, std::size_t at, Access a) {
    return {name, at, 0, 24, true, a};
}
// Takes twelve elements to the same indices. If the current array is longer, its further elements
// stay unclaimed and are checked against the factory values.
Field first12(const char* name, std::size_t at, Access a, Shift s = nullptr) {
    return {name, at, 0, 12, false, a, s};
}
Field one(const char* name, std::size_t at, Access a, Shift s = nullptr) {
    return {name, at, 0, 1, false, a, s};
}

// Pen numbers here count from 1, and 0 is left as it is: 12 stays, 13 becomes 25. indexShift()
// makes the same move for indices that count from 0: 11 stays, 12 becomes 24, and -1 is unchanged.
std::int32_t groupShift(std::int32_t v) {
    return v > 12 ? v + 12 : v;
}
std::int32_t indexShift(std::int32_t v) {
    return v >= 12 ? v + 12 : v;
}
// Codes 10 to 13 move up by one, which leaves 10 free for the calculation that version 2 has
// there. 9 and 14 stay, so both 13 and 14 come out as 14.
std::int32_t calcV1(std::int32_t v) {
    return v >= 10 && v <= 13 ? v + 1 : v;
}

// Ten display settings, then (elsewhere) the sixteen fields from timedRepeat, int32 each.
void addRun(std::vector<Field>& fields, std::size_t at, std::initializer_list<Field> run) {
    // The field is copied because the elements of an initializer_list are const. Whatever offset
    // it was given is replaced, and the step of 4 is right for int32 fields alone.
    for (Field f : run) {
        f.at = at;
        at += 4;
        fields.push_back(f);
    }
}

void addDisplaySettings(std::vector<Field>& f) {
    // Ten fields of 4 bytes reach from 0x0020 to 0x0047, right up to dispGroupPen at 0x0048.
    addRun(f, 0x0020,
           {one("dispGraphDirection", 0, WHOLE(dispGraphDirection)),
            one("dispDigitalType", 0, WHOLE(dispDigitalType)),
            one("dispDigitalMode", 0, WHOLE(dispDigitalMode)),
            one("dispScreenSaverMin", 0, WHOLE(dispScreenSaverMin)),
            one("dispDataFileUsage", 0, WHOLE(dispDataFileUsage)),
            one("dispTouchBeep", 0, WHOLE(dispTouchBeep)),
            one("dispPenCount", 0, WHOLE(dispPenCount)),
            one("dispPenCountOv", 0, WHOLE(dispPenCountOv)),
            one("dispAutoPenSwitch", 0, WHOLE(dispAutoPenSwitch)),
            one("dispChartColor", 0, WHOLE(dispChartColor))});
}

void addTimed(std::vector<Field>& f, std::size_t at) {
    // The caller gives the start because the block lies elsewhere in each version. Sixteen times 4
    // bytes run from 0x3148 to 0x3187 in version 1 and from 0x4710 to 0x474F in version 2, in both
    // cases up to where penEnable begins.
    addRun(f, at,
           {one("timedRepeat", 0, WHOLE(timedRepeat)), one("timedYear", 0, WHOLE(timedYear)),
            one("timedMonth", 0, WHOLE(timedMonth)), one("timedDay", 0, WHOLE(timedDay)),
            one("timedHour", 0, WHOLE(timedHour)), one("timedMinute", 0, WHOLE(timedMinute)),
            one("timedSecond", 0, WHOLE(timedSecond)),
            one("timedDurationHours", 0, WHOLE(timedDurationHours)),
            one("timedDurationMinutes", 0, WHOLE(timedDurationMinutes)),
            one("trigDiscreteCondition", 0, WHOLE(trigDiscreteCondition)),
            one("trigPretrigger", 0, WHOLE(trigPretrigger)),
            one("trigPosttrigger", 0, WHOLE(trigPosttrigger)),
            one("sysStartMode", 0, WHOLE(sysStartMode)), one("sysTempUnit", 0, WHOLE(sysTempUnit)),
            one("hwAdcSpeed", 0, WHOLE(hwAdcSpeed)), one("hwLineFilter", 0, WHOLE(hwLineFilter))});
}

// Bytes 0x0000..0x30F7, the same in both old versions.
void addPenDisplay(std::vector<Field>& f) {
    addDisplaySettings(f);
    // This is one element holding all the groups, and the shift is applied to each int32 in it.
    // The numbers count from 1, hence groupShift and not indexShift.
    f.push_back(one("dispGroupPen", 0x0048, WHOLE(dispGroupPen), groupShift));
    f.push_back(pen("penDecimalPlace", 0x00C8, EL(penDecimalPlace)));
    f.push_back(pen("penColor", 0x00E0, EL(penColor)));
    f.push_back(pen("penLineThickness", 0x0140, EL(penLineThickness)));
    f.push_back(pen("penPlotLow", 0x0158, EL(penPlotLow)));
    f.push_back(pen("penPlotHigh", 0x0218, EL(penPlotHigh)));
    f.push_back(pen("penPlotLowText", 0x02D8, EL(penPlotLowText)));
    f.push_back(pen("penPlotHighText", 0x0398, EL(penPlotHighText)));
    f.push_back(pen("penScaleShift", 0x0458, EL(penScaleShift)));
    f.push_back(pen("penLogPlotExp", 0x04B8, EL(penLogPlotExp)));
    f.push_back(pen("penOverviewColor", 0x0518, EL(penOverviewColor)));
    // The alarm records field by field: their padding is not taken.
    const struct {
        const char* name;
        std::size_t offset;
        Access access;
    } alarm[] = {
        {"setpointText", 0x000, ALARM(setpointText)},
        {"setpoint", 0x020, ALARM(setpoint)},
        {"deadbandText", 0x040, ALARM(deadbandText)},
        {"deadband", 0x060, ALARM(deadband)},
        {"normalZone", 0x080, ALARM(normalZone)},
        {"zoneColor", 0x084, ALARM(zoneColor)},
        {"alarmOutput", 0x098, ALARM(alarmOutput)},
        {"zoneRelayMask", 0x09C, ALARM(zoneRelayMask)},
        {"transitionOutput", 0x09D, ALARM(transitionOutput)},
        {"transitionMessage", 0x0A6, ALARM(transitionMessage)},
        {"discNormalState", 0x178, ALARM(discNormalState)},
        {"discAlarmOutput", 0x17C, ALARM(discAlarmOutput)},
        {"discDelaySec", 0x184, ALARM(discDelaySec)},
        {"discColor", 0x18C, ALARM(discColor)},
        {"discMessageOutput", 0x194, ALARM(discMessageOutput)},
        {"discMessage", 0x19C, ALARM(discMessage)},
    };
    for (const auto& a : alarm) {
        // The records lie 464 bytes apart, whatever the size of the member. Pen index 12 has its
        // setpoint at 0x0578 + 12 * 464 + 0x020 = 0x1B58, and it goes to pen 24. After 24 records
        // the block ends at 0x30F8, where the versions part.
        f.push_back(
            {std::string("penAlarm.") + a.name, 0x0578 + a.offset, 464, 24, true, a.access});
    }
}

// Fields that version 1 lacks, such as the comment groups, the subnet mask and fnInitial, have no
// row here, and so the test demands their factory values.
std::vector<Field> version1Fields() {
    std::vector<Field> f;
    addPenDisplay(f);
    f.push_back(one("sysInputChannels", 0x30F8, WHOLE(sysInputChannels)));
    f.push_back(one("sysOperationMode", 0x30FC, WHOLE(sysOperationMode)));
    f.push_back(one("errOutputEnable", 0x30FD, WHOLE(errOutputEnable)));
    f.push_back(one("netIpAddress", 0x3100, WHOLE(netIpAddress)));
    f.push_back(one("storeSamplingMs", 0x3110, WHOLE(storeSamplingMs)));
    f.push_back(one("storeDataForm", 0x3114, WHOLE(storeDataForm)));
    f.push_back(one("storeOverwrite", 0x3115, WHOLE(storeOverwrite)));
    f.push_back(one("errContactLogic", 0x3116, WHOLE(errContactLogic)));
    f.push_back(one("reserved7728", 0x311C, WHOLE(reserved7728)));
    f.push_back(one("dispChartSpeed", 0x3120, WHOLE(dispChartSpeed)));
    f.push_back(one("storeMode", 0x3124, WHOLE(storeMode)));
    f.push_back(one("trigSignalKind", 0x3128, WHOLE(trigSignalKind)));
    f.push_back(one("trigAnalogCondition", 0x312C, WHOLE(trigAnalogCondition)));
    f.push_back(one("trigPenIndex", 0x3130, WHOLE(trigPenIndex), indexShift));
    // In version 2 trigThreshold follows 8 bytes after this text, so the text has at most 8 bytes.
    // Here the distance is 12, and the bytes between them are a gap that no row covers.
    f.push_back(one("trigThresholdText", 0x3134, WHOLE(trigThresholdText)));
    f.push_back(one("trigThreshold", 0x3140, WHOLE(trigThreshold)));
    addTimed(f, 0x3148);
    f.push_back(pen("penEnable", 0x3188, EL(penEnable)));
    f.push_back(pen("penTag", 0x31E8, EL(penTag)));
    f.push_back(pen("penUnit", 0x3398, EL(penUnit)));
    f.push_back(first12("inAnalogType", 0x3488, EL(inAnalogType)));
    f.push_back(first12("inInputLow", 0x34B8, EL(inInputLow)));
    f.push_back(first12("inInputHigh", 0x3518, EL(inInputHigh)));
    f.push_back(first12("inInputLowText", 0x3578, EL(inInputLowText)));
    f.push_back(first12("inInputHighText", 0x35D8, EL(inInputHighText)));
    f.push_back(first12("inEngLow", 0x3638, EL(inEngLow)));
    f.push_back(first12("inEngHigh", 0x3698, EL(inEngHigh)));
    f.push_back(first12("inEngLowText", 0x36F8, EL(inEngLowText)));
    f.push_back(first12("inEngHighText", 0x3758, EL(inEngHighText)));
    f.push_back(pen("penScaleMode", 0x37B8, EL(penScaleMode)));
    f.push_back(pen("penExpScale", 0x3818, EL(penExpScale)));
    f.push_back(first12("inSquareRoot", 0x3878, EL(inSquareRoot)));
    f.push_back(first12("inCjcSw", 0x3884, EL(inCjcSw)));
    f.push_back(first12("inBurnout", 0x38B4, EL(inBurnout)));
    f.push_back(pen("penOffText", 0x38E4, EL(penOffText)));
    f.push_back(pen("penOnText", 0x3A04, EL(penOnText)));
    f.push_back(first12("fnCalcType", 0x3B24, EL(fnCalcType), calcV1));
    f.push_back(first12("fnSamples", 0x3B54, EL(fnSamples)));
    f.push_back(first12("fnTimeConstText", 0x3B84, EL(fnTimeConstText)));
    // Starts 100 bytes after the text array, a length that twelve equal elements cannot fill, so a
    // gap comes before it. The offset cannot be worked out from the row above.
    f.push_back(first12("fnTimeConst", 0x3BE8, EL(fnTimeConst)));
    f.push_back(first12("fnResetTime", 0x3C48, EL(fnResetTime)));
    f.push_back(first12("fnResetDi", 0x3C78, EL(fnResetDi)));
    f.push_back(first12("fnResetHour", 0x3CA8, EL(fnResetHour)));
    f.push_back(first12("fnSumScale", 0x3CD8, EL(fnSumScale)));
    f.push_back(first12("fnInput1Pen", 0x3D08, EL(fnInput1Pen), indexShift));
    f.push_back(first12("fnInput2Pen", 0x3D38, EL(fnInput2Pen), indexShift));
    f.push_back(first12("fnInput1Prev", 0x3D68, EL(fnInput1Prev)));
    f.push_back(first12("fnInput2Prev", 0x3D74, EL(fnInput2Prev)));
    f.push_back(first12("fnK1Text", 0x3D80, EL(fnK1Text)));
    f.push_back(first12("fnK1", 0x3DE0, EL(fnK1)));
    f.push_back(first12("fnK2Text", 0x3E40, EL(fnK2Text)));
    f.push_back(first12("fnK2", 0x3EA0, EL(fnK2)));
    f.push_back(first12("fnA1Text", 0x3F00, EL(fnA1Text)));
    f.push_back(first12("fnA1", 0x3F60, EL(fnA1)));
    f.push_back(first12("fnA2Text", 0x3FC0, EL(fnA2Text)));
    f.push_back(first12("fnA2", 0x4020, EL(fnA2)));
    f.push_back(first12("fnA3Text", 0x4080, EL(fnA3Text)));
    f.push_back(first12("fnA3", 0x40E0, EL(fnA3)));
    return f;
}

// Version 2 shares the bytes up to 0x30F7 with version 1 and then inserts seven comment groups.
// Their 7 * 792 = 0x15A8 bytes move sysInputChannels from 0x30F8 to 0x46A0.
std::vector<Field> version2Fields() {
    std::vector<Field> f;
    addPenDisplay(f);
    const struct {
        const char* name;
        std::size_t offset;
        Access access;
        Shift shift;
    } group[] = {
        {"name", 0x000, GROUP(name), nullptr},
        {"color", 0x018, GROUP(color), nullptr},
        {"comment", 0x01C, GROUP(comment), nullptr},
        {"autoWrite", 0x20C, GROUP(autoWrite), nullptr},
        {"signalKind", 0x214, GROUP(signalKind), nullptr},
        {"analogCondition", 0x234, GROUP(analogCondition), nullptr},
        {"discreteCondition", 0x254, GROUP(discreteCondition), nullptr},
        {"penIndex", 0x274, GROUP(penIndex), indexShift},
        {"thresholdText", 0x294, GROUP(thresholdText), nullptr},
        {"pad2D4", 0x2D4, GROUP(pad2D4), nullptr}, // the groups are taken whole
        {"threshold", 0x2D8, GROUP(threshold), nullptr},
    };
    for (const auto& g : group) {
        // The count is the seven groups, not the values inside them: the shift of penIndex works
        // on the eight int32 from 0x274 up to 0x294 in one element. Group 6 starts at 0x30F8 + 6 *
        // 792 = 0x4388.
        f.push_back({std::string("commentGroup.") + g.name, 0x30F8 + g.offset, 792, 7, false,
                     g.access, g.shift});
    }
    f.push_back(one("sysInputChannels", 0x46A0, WHOLE(sysInputChannels)));
    f.push_back(one("sysOperationMode", 0x46A4, WHOLE(sysOperationMode)));
    f.push_back(one("errOutputEnable", 0x46A5, WHOLE(errOutputEnable)));
    f.push_back(one("netIpAddress", 0x46A8, WHOLE(netIpAddress)));
    f.push_back(one("netSubnetMask", 0x46B8, WHOLE(netSubnetMask)));
    f.push_back(one("netGateway", 0x46C8, WHOLE(netGateway)));
    f.push_back(one("netGatewayEnable", 0x46D8, WHOLE(netGatewayEnable)));
    f.push_back(one("storeSamplingMs", 0x46DC, WHOLE(storeSamplingMs)));
    f.push_back(one("storeDataForm", 0x46E0, WHOLE(storeDataForm)));
    f.push_back(one("storeOverwrite", 0x46E1, WHOLE(storeOverwrite)));
    f.push_back(one("errContactLogic", 0x46E2, WHOLE(errContactLogic)));
    f.push_back(one("reserved7728", 0x46E8, WHOLE(reserved7728)));
    f.push_back(one("dispChartSpeed", 0x46EC, WHOLE(dispChartSpeed)));
    f.push_back(one("storeMode", 0x46F0, WHOLE(storeMode)));
    f.push_back(one("trigSignalKind", 0x46F4, WHOLE(trigSignalKind)));
    f.push_back(one("trigAnalogCondition", 0x46F8, WHOLE(trigAnalogCondition)));
    f.push_back(one("trigPenIndex", 0x46FC, WHOLE(trigPenIndex), indexShift));
    f.push_back(one("trigThresholdText", 0x4700, WHOLE(trigThresholdText)));
    f.push_back(one("trigThreshold", 0x4708, WHOLE(trigThreshold)));
    addTimed(f, 0x4710);
    f.push_back(pen("penEnable", 0x4750, EL(penEnable)));
    f.push_back(pen("penTag", 0x47B0, EL(penTag)));
    f.push_back(pen("penUnit", 0x4960, EL(penUnit)));
    f.push_back(first12("inAnalogType", 0x4A50, EL(inAnalogType)));
    f.push_back(first12("inInputLow", 0x4A80, EL(inInputLow)));
    f.push_back(first12("inInputHigh", 0x4AE0, EL(inInputHigh)));
    f.push_back(first12("inInputLowText", 0x4B40, EL(inInputLowText)));
    f.push_back(first12("inInputHighText", 0x4BA0, EL(inInputHighText)));
    f.push_back(first12("inEngLow", 0x4C00, EL(inEngLow)));
    f.push_back(first12("inEngHigh", 0x4C60, EL(inEngHigh)));
    f.push_back(first12("inEngLowText", 0x4CC0, EL(inEngLowText)));
    f.push_back(first12("inEngHighText", 0x4D20, EL(inEngHighText)));
    f.push_back(pen("penScaleMode", 0x4D80, EL(penScaleMode)));
    f.push_back(pen("penExpScale", 0x4DE0, EL(penExpScale)));
    f.push_back(first12("inSquareRoot", 0x4E40, EL(inSquareRoot)));
    f.push_back(first12("inCjcSw", 0x4E4C, EL(inCjcSw)));
    f.push_back(first12("inBurnout", 0x4E7C, EL(inBurnout)));
    f.push_back(pen("penOffText", 0x4EAC, EL(penOffText)));
    f.push_back(pen("penOnText", 0x4FCC, EL(penOnText)));
    // No calcV1 here: version 2 already uses the current calculation codes, so they are taken
    // unchanged.
    f.push_back(first12("fnCalcType", 0x50EC, EL(fnCalcType)));
    f.push_back(first12("fnSamples", 0x511C, EL(fnSamples)));
    f.push_back(first12("fnTimeConstText", 0x514C, EL(fnTimeConstText)));
    f.push_back(first12("fnTimeConst", 0x51B0, EL(fnTimeConst)));
    f.push_back(first12("fnResetTime", 0x5210, EL(fnResetTime)));
    f.push_back(first12("fnResetDi", 0x5240, EL(fnResetDi)));
    f.push_back(first12("fnResetHour", 0x5270, EL(fnResetHour)));
    f.push_back(first12("fnSumScale", 0x52A0, EL(fnSumScale)));
    // The rows from here to fnZValue have no counterpart in version 1.
    f.push_back(first12("fnInitialText", 0x52D0, EL(fnInitialText)));
    f.push_back(first12("fnInitial", 0x5330, EL(fnInitial)));
    f.push_back(first12("fnResetTrigger", 0x5390, EL(fnResetTrigger)));
    f.push_back(first12("fnResetAnalog", 0x53C0, EL(fnResetAnalog)));
    f.push_back(first12("fnLimitText", 0x53F0, EL(fnLimitText)));
    f.push_back(first12("fnLimit", 0x5450, EL(fnLimit)));
    f.push_back(first12("fnDeadbandText", 0x54B0, EL(fnDeadbandText)));
    f.push_back(first12("fnDeadband", 0x5510, EL(fnDeadband)));
    f.push_back(first12("fnRefTempText", 0x5570, EL(fnRefTempText)));
    f.push_back(first12("fnRefTemp", 0x55D0, EL(fnRefTemp)));
    f.push_back(first12("fnZValueText", 0x5630, EL(fnZValueText)));
    f.push_back(first12("fnZValue", 0x5690, EL(fnZValue)));
    f.push_back(first12("fnInput1Pen", 0x56F0, EL(fnInput1Pen), indexShift));
    f.push_back(first12("fnInput2Pen", 0x5720, EL(fnInput2Pen), indexShift));
    f.push_back(first12("fnInput1Prev", 0x5750, EL(fnInput1Prev)));
    f.push_back(first12("fnInput2Prev", 0x575C, EL(fnInput2Prev)));
    f.push_back(first12("fnK1Text", 0x5768, EL(fnK1Text)));
    f.push_back(first12("fnK1", 0x57C8, EL(fnK1)));
    f.push_back(first12("fnK2Text", 0x5828, EL(fnK2Text)));
    f.push_back(first12("fnK2", 0x5888, EL(fnK2)));
    f.push_back(first12("fnA1Text", 0x58E8, EL(fnA1Text)));
    f.push_back(first12("fnA1", 0x5948, EL(fnA1)));
    f.push_back(first12("fnA2Text", 0x59A8, EL(fnA2Text)));
    f.push_back(first12("fnA2", 0x5A08, EL(fnA2)));
    f.push_back(first12("fnA3Text", 0x5A68, EL(fnA3Text)));
    f.push_back(first12("fnA3", 0x5AC8, EL(fnA3)));
    return f;
}

// An old file has 24 pens: 0 to 11 keep their index, and 12 to 23 go to 24 to 35. Pens 12 to 23 of
// the image are thus claimed by no row. Fields that are not per pen keep their index.
int targetIndex(const Field& f, int i) {
    return f.perPen && i >= 12 ? i + 12 : i;
}

std::size_t elementSize(const Field& f) {
    // The size is found by asking the accessor for element 0 of a scratch image. The elements of
    // one field have the same type, so the index does not matter.
    SettingImage probe{};
    return f.access(probe, 0).size();
}

std::size_t strideOf(const Field& f) {
    // A non-zero stride is for members inside larger records (464 for alarms, 792 for comment
    // groups), where the elements of a field are not adjacent.
    return f.stride != 0 ? f.stride : elementSize(f);
}

// 15 characters and the terminator make 16 UTF-16 units, the 32 bytes that legacyFile() copies to
// the start of the file.
const char16_t kIdV1[16] = u"58QK2100PV1    ";
const char16_t kIdV2[16] = u"58QK2100PV2    ";

// Random bytes everywhere, padding and reserved words included, so that any byte taken from the
// wrong place or not left alone shows; the pen references get small values around the boundary.
std::vector<std::byte> legacyFile(int version, const std::vector<Field>& fields,
                                  unsigned seed = 7) {
    std::vector<std::byte> file(version == 1 ? kSettingFileV1Size : kSettingFileV2Size);
    // mt19937 gives the same sequence for a given seed on every platform, so a failure can be
    // repeated.
    std::mt19937 random(seed);
    for (std::byte& b : file) {
        b = std::byte(random() & 0xFF);
    }
    std::memcpy(file.data(), version == 1 ? kIdV1 : kIdV2, 32);
    // The counter runs on across fields. As 7 and 31 share no factor, 31 values in a row take each
    // number from -1 to 29 once: -1, 6, 13, 20, 27, 3 and so on. The small range also keeps the
    // additions in groupShift() and indexShift() from overflowing when the test computes its
    // expected values.
    std::int32_t k = 0;
    for (const Field& f : fields) {
        // With an empty table, as the single-value tests pass, the references stay random too;
        // those tests then patch in the numbers they need.
        if (f.shift == nullptr) {
            continue;
        }
        const std::size_t size = elementSize(f);
        for (int i = 0; i < f.count; ++i) {
            // Each group of 4 bytes is overwritten, so a field with a shift must consist of int32
            // values and nothing else.
            for (std::size_t b = 0; b < size; b += 4) {
                const std::int32_t value = (k++ * 7) % 31 - 1; // -1..29
                std::memcpy(file.data() + f.at + std::size_t(i) * strideOf(f) + b, &value, 4);
            }
        }
    }
    return file;
}

void convert(int version, const std::vector<std::byte>& file, SettingImage& image,
             const DeviceText& codec) {
    // The converters take spans of fixed length, and building one from a range of another size is
    // undefined behaviour. The file must therefore come from legacyFile() with the same version.
    if (version == 1) {
        ConvertVersion1(std::span<const std::byte, kSettingFileV1Size>(file.data(), file.size()),
                        image, codec);
    } else {
        ConvertVersion2(std::span<const std::byte, kSettingFileV2Size>(file.data(), file.size()),
                        image, codec);
    }
}

class LegacyConversion : public testing::TestWithParam<int> {
protected:
    DeviceText codec{Locale{}};
    // GoogleTest sets the parameter before it builds the fixture, so GetParam() can be used in a
    // member initialiser.
    std::vector<Field> fields = GetParam() == 1 ? version1Fields() : version2Fields();
};

TEST_P(LegacyConversion, EveryFieldLandsInItsPlaceAndAllElseIsFactory) {
    const int version = GetParam();
    const auto file = legacyFile(version, fields);
    SettingImage factory{};
    factoryReset(factory, codec);
    SettingImage image{};
    convert(version, file, image, codec);

    const auto* base = imageBytes(image).data();
    // Holds, for each byte of the image, the name of the field that claimed it. This catches two
    // rows that lead to the same place, and the entries left empty mark the bytes to compare with
    // the factory image.
    std::vector<std::string> owner(kSettingImageSize);
    for (const Field& f : fields) {
        // The last element must end inside the file, or the copies below would read past it;
        // ASSERT ends the test at once.
        ASSERT_LE(f.at + std::size_t(f.count - 1) * strideOf(f) + elementSize(f), file.size())
            << f.name;
        for (int i = 0; i < f.count; ++i) {
            const std::span<std::byte> got = f.access(image, targetIndex(f, i));
            std::vector<std::byte> want(file.begin() + std::ptrdiff_t(f.at + i * strideOf(f)),
                                        file.begin() +
                                            std::ptrdiff_t(f.at + i * strideOf(f) + got.size()));
            // The expected bytes come straight from the file and are then renumbered one int32 at
            // a time. memcpy is used because a byte buffer gives no promise of alignment or type.
            for (std::size_t b = 0; f.shift != nullptr && b < want.size(); b += 4) {
                std::int32_t v;
                std::memcpy(&v, want.data() + b, 4);
                v = f.shift(v);
                std::memcpy(want.data() + b, &v, 4);
            }
            EXPECT_EQ(0, std::memcmp(got.data(), want.data(), want.size()))
                << f.name << " element " << i;
            for (std::size_t b = 0; b < got.size(); ++b) {
                std::string& o = owner[std::size_t(got.data() - base) + b];
                EXPECT_TRUE(o.empty()) << f.name << " overlaps " << o;
                o = f.name;
            }
        }
    }
    const auto want = imageBytes(factory);
    int mismatches = 0;
    for (std::size_t at = 0; at < kSettingImageSize; ++at) {
        // The order of the conditions matters: the counter rises for real differences alone. Five
        // are printed, but all are counted for the final check.
        if (owner[at].empty() && imageBytes(image)[at] != want[at] && ++mismatches <= 5) {
            ADD_FAILURE() << "byte 0x" << std::hex << at << " not taken from the file differs "
                          << "from its factory value";
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_P(LegacyConversion, TheResultDependsOnlyOnTheFileAndLanguage) {
    const int version = GetParam();
    const auto file = legacyFile(version, fields);
    for (const int lang : {Japanese, English}) {
        DeviceText c{Locale{lang}};
        SettingImage a{};
        SettingImage b{};
        // The other image starts as zeroes. The comparison covers the whole struct, padding
        // included, so the converter has to set all the bytes and not merely the fields it takes
        // from the file.
        std::memset(&b, 0xEE, sizeof b); // whatever was loaded before
        convert(version, file, a, c);
        convert(version, file, b, c);
        EXPECT_EQ(0, std::memcmp(&a, &b, sizeof a)) << "language " << lang;
        EXPECT_EQ(0, std::memcmp(a.fileId, kFileIdV3, sizeof a.fileId));
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, LegacyConversion, testing::Values(1, 2), [](const auto& info) {
    std::string name = "V";
    name += std::to_string(info.param);
    return name;
});

// The boundaries of the pen renumbering and of the version-1 calculation codes, one value each.
TEST(LegacyConversionValues, PenReferencesAndCalculationCodes) {
    struct Case {
        int version;
        std::size_t at;
        std::int32_t value;
        std::int32_t (*read)(const SettingImage&);
        std::int32_t want;
    };
    auto slot = [](const SettingImage& im) { return im.dispGroupPen[2][5]; };
    // Group 2, slot 5, with eight slots to a group: 2 * 8 + 5 = 21 int32 values, so the offset is
    // 0x0048 + 84 = 0x009C.
    const std::size_t slotAt = 0x0048 + 4 * (2 * 8 + 5);
    auto trig = [](const SettingImage& im) { return im.trigPenIndex; };
    auto x1 = [](const SettingImage& im) { return im.fnInput1Pen[3]; };
    auto x2 = [](const SettingImage& im) { return im.fnInput2Pen[11]; };
    auto calc = [](const SettingImage& im) { return im.fnCalcType[4]; };
    auto comment = [](const SettingImage& im) { return im.commentGroup[6].penIndex[7]; };
    // Group slots count from 1, so 12 is the last number that stays, while the other references
    // count from 0 and already move at 12.
    const Case cases[] = {
        {1, slotAt, 0, slot, 0},
        {1, slotAt, 12, slot, 12},
        {1, slotAt, 13, slot, 25}, // Function pen 1
        {2, slotAt, 24, slot, 36},
        {1, slotAt, 30, slot, 42}, // out of range: the rule applies unchecked
        {1, 0x3130, 11, trig, 11},
        {1, 0x3130, 12, trig, 24},
        {2, 0x46FC, 23, trig, 35},
        {1, 0x3D08 + 4 * 3, 12, x1, 24},
        {2, 0x5720 + 4 * 11, 11, x2, 11},
        {1, 0x3B24 + 4 * 4, 9, calc, 9},
        {1, 0x3B24 + 4 * 4, 10, calc, 11}, // AND
        {1, 0x3B24 + 4 * 4, 13, calc, 14}, // XOR
        {1, 0x3B24 + 4 * 4, 14, calc, 14},
        {2, 0x50EC + 4 * 4, 10, calc, 10}, // F value calculation
        {2, 0x30F8 + 792 * 6 + 0x274 + 4 * 7, 11, comment, 11},
        {2, 0x30F8 + 792 * 6 + 0x274 + 4 * 7, 12, comment, 24},
    };
    const DeviceText codec{Locale{}};
    for (const Case& c : cases) {
        auto file = legacyFile(c.version, {});
        std::memcpy(file.data() + c.at, &c.value, 4);
        SettingImage image{};
        convert(c.version, file, image, codec);
        EXPECT_EQ(c.read(image), c.want) << "version " << c.version << " offset 0x" << std::hex
                                         << c.at << std::dec << " value " << c.value;
    }
}

TEST(LegacyConversionValues, HugeReferencesWrapInsteadOfOverflowing) {
    auto file = legacyFile(1, {});
    // 2147483647 + 12 is 2147483659, which less 2^32 is -2147483637, or INT32_MIN + 11. Signed
    // overflow is undefined in C++, so the converter needs an addition that wraps, for instance in
    // unsigned arithmetic. Both kinds of reference are tried, the index and the number that counts
    // from 1.
    const std::int32_t huge = INT32_MAX;
    std::memcpy(file.data() + 0x3130, &huge, 4);
    std::memcpy(file.data() + 0x0048, &huge, 4);
    SettingImage image{};
    convert(1, file, image, DeviceText{Locale{}});
    EXPECT_EQ(image.trigPenIndex, INT32_MIN + 11);
    EXPECT_EQ(image.dispGroupPen[0][0], INT32_MIN + 11);
}

// With 12 channels the discrete input pen is pen 13, which an old file does not have.
TEST(LegacyConversionValues, DiscretePenOfTwelveChannelsKeepsItsFactorySettings) {
    auto file = legacyFile(1, {});
    const std::int32_t twelve = 12;
    // 0x30F8 is sysInputChannels in version 1. The file's pen at index 12 goes to pen 24 of the
    // image, so pen 12 must get nothing from the random bytes in the old slot.
    std::memcpy(file.data() + 0x30F8, &twelve, 4);
    const DeviceText codec{Locale{}};
    SettingImage image{};
    convert(1, file, image, codec);
    SettingImage factory{};
    factoryReset(factory, codec);
    EXPECT_EQ(image.sysInputChannels, 12);
    EXPECT_EQ(image.penEnable[12], 0);
    EXPECT_EQ(0, std::memcmp(image.penTag[12], factory.penTag[12], sizeof image.penTag[12]));
    EXPECT_EQ(0, std::memcmp(&image.penAlarm[12], &factory.penAlarm[12], sizeof(PenAlarm)));
    EXPECT_EQ(image.penColor[12], factory.penColor[12]);
}

} // namespace
