// Old setting files read through the real reader. The two files in tests/data were made once by
// tests/data/make-legacy-files.py from the documented layouts of versions 1 and 2; beside each, a
// .values file says what every field element holds. Nothing here knows where the program looks
// for a field: values are checked by the current field's name, and the bytes of the old files are
// checked by what changing each of them does.

#include "core/files/SettingFile.h"

#include "core/record/FactoryDefaults.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QList>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace {

using testsupport::fixtureBytes;
using testsupport::fixturePath;

// One old file with what the tests expect of it. The parameterised tests run once for each entry
// of kFixtures.
struct Fixture {
    int version;
    const char* file;
    // The exact length of the file. It sizes the map of notTakenMap and bounds the walk over the
    // old bytes, so both tests that use it check the loaded file against it first.
    std::size_t size;
    // Old bytes that no current field takes: identifier, padding and the reserved word before
    // reserved7728 (the alarm records' padding is added for every pen).
    std::vector<std::pair<std::size_t, std::size_t>> notTaken; // [from, to)
};

// The ranges are half open: {0x30FE, 0x3100} covers the two bytes 0x30FE and 0x30FF. A byte listed
// here by mistake shows up as strayed in the byte test, and one left out as lost. The first range
// covers the 32 bytes that this test skips.
const Fixture kFixtures[] = {
    {1,
     "../../data/legacy-v1.QDP70",
     16704,
     {{0x0000, 0x0020}, {0x30FE, 0x3100}, {0x3117, 0x311C}, {0x313C, 0x3140}, {0x3BE4, 0x3BE8}}},
    {2,
     "../../data/legacy-v2.QDP70",
     23336,
     {{0x0000, 0x0020}, {0x46A6, 0x46A8}, {0x46D9, 0x46DC}, {0x46E3, 0x46E8}, {0x51AC, 0x51B0}}},
};

// GoogleTest finds this by its name and signature and prints it for the parameter, in place of a
// dump of the struct's bytes.
void PrintTo(const Fixture& f, std::ostream* os) {
    *os << "version " << f.version;
}

// Gives one flag for each byte of the old file, true where a change must have no effect. The
// ranges must lie within f.size, as mark does not check them.
std::vector<bool> notTakenMap(const Fixture& f) {
    std::vector<bool> map(f.size, false);
    auto mark = [&](std::size_t from, std::size_t to) {
        for (std::size_t at = from; at < to; ++at) {
            map[at] = true;
        }
    };
    for (const auto& [from, to] : f.notTaken) {
        mark(from, to);
    }
    // The 24 alarm records have the same place and layout in both versions: 464 bytes each, from
    // 0x0578. Three bytes of each are padding. For q = 1 the record starts at 0x0748, so 0x07ED,
    // 0x08BE and 0x08BF are marked.
    for (std::size_t q = 0; q < 24; ++q) {
        const std::size_t record = 0x0578 + 464 * q;
        mark(record + 0x0A5, record + 0x0A6);
        mark(record + 0x176, record + 0x178);
    }
    return map;
}

// Where a current field lies; `record` chooses the alarm record or comment group.
using Member = std::span<std::byte> (*)(SettingImage&, int record);

// A view into the value, not a copy, so it is valid only as long as the image is. For an array
// member T is the array type, and the span covers all its elements.
template <class T> std::span<std::byte> bytesOf(T& value) {
    return std::as_writable_bytes(std::span<T, 1>(&value, 1));
}

// Says how the element number in a .values file, which follows the old numbering, leads to the
// bytes in the current record.
enum class Index {
    Same,     // element i of the old field is element i of the current one
    Pen,      // element q is legacy pen q: current pen q, or q + 12 for a function pen
    PenAlarm, // the alarm record of legacy pen q, the same move
    Group,    // comment group i
};

// The member function finds the field's bytes, and the index kind tells the test which element
// number to pass and whether to cut one element out of the result.
struct Target {
    Member member;
    Index index;
};

// The unary plus turns the lambda, which captures nothing, into the plain function pointer that
// Member requires. The second argument is unused, since the whole field is returned.
#define WHOLE(m)                                                                                   \
    Target {                                                                                       \
        +[](SettingImage& im, int) { return bytesOf(im.m); }, Index::Same                          \
    }
// Returns the same bytes as WHOLE would. Only the index kind differs, and it makes the test shift
// the element number of a function pen.
#define PEN(m)                                                                                     \
    Target {                                                                                       \
        +[](SettingImage& im, int) { return bytesOf(im.m); }, Index::Pen                           \
    }
// Here p is already the current pen number; the caller has moved it from the legacy one.
#define ALARM(m)                                                                                   \
    Target {                                                                                       \
        +[](SettingImage& im, int p) { return bytesOf(im.penAlarm[p].m); }, Index::PenAlarm        \
    }
// Comment groups keep their numbers, so g is used as it stands in the file.
#define GROUP(m)                                                                                   \
    Target {                                                                                       \
        +[](SettingImage& im, int g) { return bytesOf(im.commentGroup[g].m); }, Index::Group       \
    }

// Every current field an old file can fill, by name.
const std::map<std::string, Target>& targets() {
    // Built once, at the first call. The keys must match the names in the .values files exactly,
    // since an unknown name there fails the test. A new field taken from old files needs an entry
    // here as well as its lines in those files.
    static const std::map<std::string, Target> all = {
        {"dispGraphDirection", WHOLE(dispGraphDirection)},
        {"dispDigitalType", WHOLE(dispDigitalType)},
        {"dispDigitalMode", WHOLE(dispDigitalMode)},
        {"dispScreenSaverMin", WHOLE(dispScreenSaverMin)},
        {"dispDataFileUsage", WHOLE(dispDataFileUsage)},
        {"dispTouchBeep", WHOLE(dispTouchBeep)},
        {"dispPenCount", WHOLE(dispPenCount)},
        {"dispPenCountOv", WHOLE(dispPenCountOv)},
        {"dispAutoPenSwitch", WHOLE(dispAutoPenSwitch)},
        {"dispChartColor", WHOLE(dispChartColor)},
        {"dispGroupPen", WHOLE(dispGroupPen)},
        {"penDecimalPlace", PEN(penDecimalPlace)},
        {"penColor", PEN(penColor)},
        {"penLineThickness", PEN(penLineThickness)},
        {"penPlotLow", PEN(penPlotLow)},
        {"penPlotHigh", PEN(penPlotHigh)},
        {"penPlotLowText", PEN(penPlotLowText)},
        {"penPlotHighText", PEN(penPlotHighText)},
        {"penScaleShift", PEN(penScaleShift)},
        {"penLogPlotExp", PEN(penLogPlotExp)},
        {"penOverviewColor", PEN(penOverviewColor)},
        {"penAlarm.setpointText", ALARM(setpointText)},
        {"penAlarm.setpoint", ALARM(setpoint)},
        {"penAlarm.deadbandText", ALARM(deadbandText)},
        {"penAlarm.deadband", ALARM(deadband)},
        {"penAlarm.normalZone", ALARM(normalZone)},
        {"penAlarm.zoneColor", ALARM(zoneColor)},
        {"penAlarm.alarmOutput", ALARM(alarmOutput)},
        {"penAlarm.zoneRelayMask", ALARM(zoneRelayMask)},
        {"penAlarm.transitionOutput", ALARM(transitionOutput)},
        {"penAlarm.transitionMessage", ALARM(transitionMessage)},
        {"penAlarm.discNormalState", ALARM(discNormalState)},
        {"penAlarm.discAlarmOutput", ALARM(discAlarmOutput)},
        {"penAlarm.discDelaySec", ALARM(discDelaySec)},
        {"penAlarm.discColor", ALARM(discColor)},
        {"penAlarm.discMessageOutput", ALARM(discMessageOutput)},
        {"penAlarm.discMessage", ALARM(discMessage)},
        {"commentGroup.name", GROUP(name)},
        {"commentGroup.color", GROUP(color)},
        {"commentGroup.comment", GROUP(comment)},
        {"commentGroup.autoWrite", GROUP(autoWrite)},
        {"commentGroup.signalKind", GROUP(signalKind)},
        {"commentGroup.analogCondition", GROUP(analogCondition)},
        {"commentGroup.discreteCondition", GROUP(discreteCondition)},
        {"commentGroup.penIndex", GROUP(penIndex)},
        {"commentGroup.thresholdText", GROUP(thresholdText)},
        {"commentGroup.pad2D4", GROUP(pad2D4)},
        {"commentGroup.threshold", GROUP(threshold)},
        {"sysInputChannels", WHOLE(sysInputChannels)},
        {"sysOperationMode", WHOLE(sysOperationMode)},
        {"errOutputEnable", WHOLE(errOutputEnable)},
        {"netIpAddress", WHOLE(netIpAddress)},
        {"netSubnetMask", WHOLE(netSubnetMask)},
        {"netGateway", WHOLE(netGateway)},
        {"netGatewayEnable", WHOLE(netGatewayEnable)},
        {"storeSamplingMs", WHOLE(storeSamplingMs)},
        {"storeDataForm", WHOLE(storeDataForm)},
        {"storeOverwrite", WHOLE(storeOverwrite)},
        {"errContactLogic", WHOLE(errContactLogic)},
        {"reserved7728", WHOLE(reserved7728)},
        {"dispChartSpeed", WHOLE(dispChartSpeed)},
        {"storeMode", WHOLE(storeMode)},
        {"trigSignalKind", WHOLE(trigSignalKind)},
        {"trigAnalogCondition", WHOLE(trigAnalogCondition)},
        {"trigPenIndex", WHOLE(trigPenIndex)},
        {"trigThresholdText", WHOLE(trigThresholdText)},
        {"trigThreshold", WHOLE(trigThreshold)},
        {"timedRepeat", WHOLE(timedRepeat)},
        {"timedYear", WHOLE(timedYear)},
        {"timedMonth", WHOLE(timedMonth)},
        {"timedDay", WHOLE(timedDay)},
        {"timedHour", WHOLE(timedHour)},
        {"timedMinute", WHOLE(timedMinute)},
        {"timedSecond", WHOLE(timedSecond)},
        {"timedDurationHours", WHOLE(timedDurationHours)},
        {"timedDurationMinutes", WHOLE(timedDurationMinutes)},
        {"trigDiscreteCondition", WHOLE(trigDiscreteCondition)},
        {"trigPretrigger", WHOLE(trigPretrigger)},
        {"trigPosttrigger", WHOLE(trigPosttrigger)},
        {"sysStartMode", WHOLE(sysStartMode)},
        {"sysTempUnit", WHOLE(sysTempUnit)},
        {"hwAdcSpeed", WHOLE(hwAdcSpeed)},
        {"hwLineFilter", WHOLE(hwLineFilter)},
        {"penEnable", PEN(penEnable)},
        {"penTag", PEN(penTag)},
        {"penUnit", PEN(penUnit)},
        {"inAnalogType", WHOLE(inAnalogType)},
        {"inInputLow", WHOLE(inInputLow)},
        {"inInputHigh", WHOLE(inInputHigh)},
        {"inInputLowText", WHOLE(inInputLowText)},
        {"inInputHighText", WHOLE(inInputHighText)},
        {"inEngLow", WHOLE(inEngLow)},
        {"inEngHigh", WHOLE(inEngHigh)},
        {"inEngLowText", WHOLE(inEngLowText)},
        {"inEngHighText", WHOLE(inEngHighText)},
        {"penScaleMode", PEN(penScaleMode)},
        {"penExpScale", PEN(penExpScale)},
        {"inSquareRoot", WHOLE(inSquareRoot)},
        {"inCjcSw", WHOLE(inCjcSw)},
        {"inBurnout", WHOLE(inBurnout)},
        {"penOffText", PEN(penOffText)},
        {"penOnText", PEN(penOnText)},
        {"fnCalcType", WHOLE(fnCalcType)},
        {"fnSamples", WHOLE(fnSamples)},
        {"fnTimeConstText", WHOLE(fnTimeConstText)},
        {"fnTimeConst", WHOLE(fnTimeConst)},
        {"fnResetTime", WHOLE(fnResetTime)},
        {"fnResetDi", WHOLE(fnResetDi)},
        {"fnResetHour", WHOLE(fnResetHour)},
        {"fnSumScale", WHOLE(fnSumScale)},
        {"fnInitialText", WHOLE(fnInitialText)},
        {"fnInitial", WHOLE(fnInitial)},
        {"fnResetTrigger", WHOLE(fnResetTrigger)},
        {"fnResetAnalog", WHOLE(fnResetAnalog)},
        {"fnLimitText", WHOLE(fnLimitText)},
        {"fnLimit", WHOLE(fnLimit)},
        {"fnDeadbandText", WHOLE(fnDeadbandText)},
        {"fnDeadband", WHOLE(fnDeadband)},
        {"fnRefTempText", WHOLE(fnRefTempText)},
        {"fnRefTemp", WHOLE(fnRefTemp)},
        {"fnZValueText", WHOLE(fnZValueText)},
        {"fnZValue", WHOLE(fnZValue)},
        {"fnInput1Pen", WHOLE(fnInput1Pen)},
        {"fnInput2Pen", WHOLE(fnInput2Pen)},
        {"fnInput1Prev", WHOLE(fnInput1Prev)},
        {"fnInput2Prev", WHOLE(fnInput2Prev)},
        {"fnK1Text", WHOLE(fnK1Text)},
        {"fnK1", WHOLE(fnK1)},
        {"fnK2Text", WHOLE(fnK2Text)},
        {"fnK2", WHOLE(fnK2)},
        {"fnA1Text", WHOLE(fnA1Text)},
        {"fnA1", WHOLE(fnA1)},
        {"fnA2Text", WHOLE(fnA2Text)},
        {"fnA2", WHOLE(fnA2)},
        {"fnA3Text", WHOLE(fnA3Text)},
        {"fnA3", WHOLE(fnA3)},
    };
    return all;
}

#undef GROUP
#undef ALARM
#undef PEN
#undef WHOLE

// What an old value becomes: pen numbers and indices move to the 48-pen numbering, and
// version 1's codes of AND, OR, NOT, XOR make room for the F value calculation.
std::int32_t convertedValue(int version, const std::string& name, std::int32_t v) {
    // Slots count pens from 1, so the last input pen is 12: 12 stays, 13 becomes 25, and 0 stays
    // 0.
    if (name == "dispGroupPen") {
        return v > 12 ? v + 12 : v;
    }
    // Comment group pens are moved as well, as every other pen reference is.
    if (name == "trigPenIndex" || name == "fnInput1Pen" || name == "fnInput2Pen" ||
        name == "commentGroup.penIndex") {
        return v >= 12 ? v + 12 : v;
    }
    // Only 10 to 13 move up by one; 14 keeps its value, so the old codes 13 and 14 both end as 14.
    // Version 2 codes are left alone.
    if (name == "fnCalcType" && version == 1) {
        return v >= 10 && v <= 13 ? v + 1 : v;
    }
    return v;
}

// One line of a .values file. The index is the old one, and the bytes are those of a single
// element as the old file holds them, before any conversion.
struct Written {
    std::string name;
    int index;
    QByteArray bytes;
};

// Each line is a name, an element number and the bytes in hex, separated by single spaces. A line
// that does not split into exactly three parts is skipped, such as the empty one after the last
// line break.
std::vector<Written> writtenValues(const Fixture& f) {
    std::vector<Written> all;
    const QList<QByteArray> lines = fixtureBytes(std::string(f.file) + ".values").split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 3) {
            all.push_back(
                {parts[0].toStdString(), parts[1].toInt(), QByteArray::fromHex(parts[2])});
        }
    }
    return all;
}

// Copies the whole record, padding included, so that two images can be compared byte for byte in
// one expectation.
QByteArray recordBytes(const SettingImage& image) {
    return QByteArray(reinterpret_cast<const char*>(&image), qsizetype(sizeof image));
}

class LegacyFile : public testing::TestWithParam<Fixture> {
protected:
    // Must stay declared before file, because members are initialised in the order of their
    // declaration and file reads its name from here.
    const Fixture& fixture = GetParam();
    // GoogleTest makes a new object for each test, so each starts with a freshly loaded file.
    const QByteArray file = fixtureBytes(fixture.file);
    const DeviceText codec{Locale{}};

    SettingImage factory() const {
        // Zeroed first, so that a byte factoryReset might not set has a defined value when it is
        // compared.
        SettingImage image{};
        factoryReset(image, codec);
        return image;
    }
};

TEST_P(LegacyFile, EveryFieldWrittenArrivesUnderItsCurrentName) {
    ASSERT_EQ(std::size_t(file.size()), fixture.size) << "tests/data lacks " << fixture.file;
    const std::vector<Written> written = writtenValues(fixture);
    // Without this, an empty list of values would let the loop below pass without checking
    // anything.
    ASSERT_FALSE(written.empty());

    SettingImage image{};
    // Reads by path, whereas the other tests hand over the bytes, so this is the test that covers
    // opening a file.
    const SettingFileResult r = readSettingFilePath(fixturePath(fixture.file), image, codec);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.version, fixture.version);

    for (const Written& w : written) {
        // Adds the field and its old element number to any failure below, as the expectations
        // themselves do not name them.
        SCOPED_TRACE(testing::Message() << w.name << " element " << w.index);
        const auto target = targets().find(w.name);
        ASSERT_NE(target, targets().end());
        const auto& [member, index] = target->second;
        // Legacy pens 0 to 11 are input pens and stay; 12 to 23 are function pens and become 24 to
        // 35. Worked out for every line but used only for the two pen kinds.
        const int p = w.index >= 12 ? w.index + 12 : w.index;
        std::span<std::byte> got;
        switch (index) {
        case Index::Same:
            // The length of the written bytes serves as the element size: element 5 of a field of
            // 4-byte values is at bytes 20 to 23. The file's numbers must stay within the field,
            // since subspan does not check them.
            got = member(image, 0).subspan(std::size_t(w.index * w.bytes.size()),
                                           std::size_t(w.bytes.size()));
            break;
        case Index::Pen:
            got = member(image, 0).subspan(std::size_t(p * w.bytes.size()),
                                           std::size_t(w.bytes.size()));
            break;
        case Index::PenAlarm:
            // Fields in an alarm record are written whole, so the record is chosen by pen and
            // nothing is cut out.
            got = member(image, p);
            break;
        case Index::Group:
            got = member(image, w.index);
            break;
        }
        // The cut spans have this length by construction. The check matters for alarm records and
        // comment groups, where it catches a field whose size differs from the written one.
        ASSERT_EQ(got.size(), std::size_t(w.bytes.size()));
        QByteArray want = w.bytes;
        // Goes through the bytes as 32-bit words. Texts and doubles whose length is a multiple of
        // 4 pass through here too, but convertedValue changes only the fields it names, so the
        // others come out as they were.
        for (qsizetype at = 0; at + 4 <= want.size() && want.size() % 4 == 0; at += 4) {
            std::int32_t v;
            // Copied with memcpy because the bytes in the array need not be aligned for an int32.
            std::memcpy(&v, want.constData() + at, 4);
            v = convertedValue(fixture.version, w.name, v);
            std::memcpy(want.data() + at, &v, 4);
        }
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(got.data()), qsizetype(got.size())),
                  want);
    }
}

// Change one old byte at a time: a byte that some field takes changes the converted record, a
// byte that no field takes changes nothing. The record's bytes that no old byte reaches keep
// their factory values.
TEST_P(LegacyFile, EveryOldByteIsTakenOrDeclaredNotTakenAndTheRestIsFactory) {
    ASSERT_EQ(std::size_t(file.size()), fixture.size);
    const std::vector<bool> notTaken = notTakenMap(fixture);
    SettingImage base{};
    // The result of the unchanged file, against which each altered copy is compared.
    ASSERT_TRUE(readSettingFile(file, base, codec).ok());
    const auto baseBytes = imageBytes(base);

    // Has one flag for each byte of the current record, set when a change of some old byte altered
    // it. The last part of the test checks what remains unset.
    std::vector<bool> reached(kSettingImageSize, false);
    std::vector<std::size_t> lost;    // taken by the table, yet without effect
    std::vector<std::size_t> strayed; // declared not taken, yet with effect
    QByteArray changed = file;
    // Reused for every read without being cleared, so the comparison relies on the reader's result
    // not depending on what the image held before. The test after this one checks just that.
    SettingImage image{};
    // Starts behind the first 32 bytes, which hold the identifier, because every altered file must
    // still be accepted.
    for (std::size_t at = 32; at < fixture.size; ++at) {
        // XOR with a nonzero value always gives a different byte: 0x00 becomes 0x5A, and 0x5A
        // becomes 0x00.
        changed[qsizetype(at)] = char(file[qsizetype(at)] ^ 0x5A);
        ASSERT_TRUE(readSettingFile(changed, image, codec).ok()) << at;
        // Restored before the next round, so that exactly one byte differs from the file at any
        // time.
        changed[qsizetype(at)] = file[qsizetype(at)];
        const auto bytes = imageBytes(image);
        bool differs = false;
        // Block by block: a byte-wise walk of every record would make this test slow.
        constexpr std::size_t kBlock = 64;
        for (std::size_t from = 0; from < bytes.size(); from += kBlock) {
            // The last block is shorter when the size is not a multiple of 64.
            const std::size_t n = std::min(kBlock, bytes.size() - from);
            if (std::memcmp(bytes.data() + from, baseBytes.data() + from, n) == 0) {
                continue;
            }
            differs = true;
            for (std::size_t b = from; b < from + n; ++b) {
                // Accumulates over all rounds: once a byte has been reached, it stays so.
                reached[b] = reached[b] || bytes[b] != baseBytes[b];
            }
        }
        // The two flags should be opposites. Equal and true means a byte declared as not taken had
        // an effect, so it strayed; equal and false means a byte expected to be taken had none, so
        // it is lost.
        if (differs == notTaken[at]) {
            (differs ? strayed : lost).push_back(at);
        }
    }
    // Lists at most the first eight offsets in hex, to keep the message readable when a whole
    // range is wrong; the messages give the full count separately.
    auto first = [](const std::vector<std::size_t>& offsets) {
        std::string s;
        for (std::size_t i = 0; i < offsets.size() && i < 8; ++i) {
            s += " 0x" + QByteArray::number(qulonglong(offsets[i]), 16).toStdString();
        }
        return s;
    };
    EXPECT_TRUE(lost.empty()) << lost.size() << " old bytes change nothing:" << first(lost);
    EXPECT_TRUE(strayed.empty()) << strayed.size() << " old bytes that no field takes change "
                                 << "the record:" << first(strayed);

    // A byte that no change could alter must equal the factory record for the same codec. This
    // also covers bytes the reader sets to a constant: that constant has to be the factory value.
    const SettingImage factoryImage = factory();
    const auto want = imageBytes(factoryImage);
    std::vector<std::size_t> notFactory;
    for (std::size_t b = 0; b < kSettingImageSize; ++b) {
        if (!reached[b] && baseBytes[b] != want[b]) {
            notFactory.push_back(b);
        }
    }
    EXPECT_TRUE(notFactory.empty()) << notFactory.size() << " bytes no old byte reaches differ "
                                    << "from their factory value:" << first(notFactory);
}

TEST_P(LegacyFile, TheResultDependsOnlyOnTheFileAndLanguage) {
    for (const int lang : {Japanese, English}) {
        const DeviceText c{Locale{lang}};
        SettingImage a{};
        SettingImage b{};
        // The other image starts with zeros, so a byte that the reader leaves untouched would be 0
        // in one and 0xEE in the other, and the comparison would fail.
        std::memset(&b, 0xEE, sizeof b); // whatever was loaded before
        ASSERT_TRUE(readSettingFile(file, a, c).ok());
        ASSERT_TRUE(readSettingFile(file, b, c).ok());
        EXPECT_EQ(recordBytes(a), recordBytes(b)) << "language " << lang;
        // The 32 bytes are fifteen UTF-16 units and the closing null. The identifier is the same
        // whichever old version was read and in either language.
        EXPECT_EQ(0, std::memcmp(a.fileId, u"58QK2100PV3    ", 32));
    }
}

// Runs each TEST_P above once for each fixture and names the runs V1 and V2. The suffixes must be
// unique and hold only characters that GoogleTest allows in a test name.
INSTANTIATE_TEST_SUITE_P(Versions, LegacyFile, testing::ValuesIn(kFixtures),
                         [](const auto& info) { return "V" + std::to_string(info.param.version); });

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
// read the test goes on with whatever the image holds.
SettingImage read(const QByteArray& file) {
    SettingImage image{};
    EXPECT_TRUE(readSettingFile(file, image, DeviceText{Locale{}}).ok());
    return image;
}

// The boundaries of the renumbering, as the files hold them (see make-legacy-files.py).
TEST(LegacyFileValues, PenReferencesAndCalculationCodesAtTheirBoundaries) {
    const SettingImage v1 = read(fixtureBytes("../../data/legacy-v1.QDP70"));
    const SettingImage v2 = read(fixtureBytes("../../data/legacy-v2.QDP70"));
    for (const SettingImage* image : {&v1, &v2}) {
        // Slots hold legacy pen numbers s % 25.
        EXPECT_EQ(image->dispGroupPen[0][0], 0);
        // A group has eight slots, so [1][4] is slot s = 12, the last number that stays. [1][5] is
        // 13 and becomes 25, [3][0] is 24 and becomes 36, and [3][7] is 31 % 25 = 6.
        EXPECT_EQ(image->dispGroupPen[1][4], 12); // Input pen 12 stays
        EXPECT_EQ(image->dispGroupPen[1][5], 25); // Function pen 1
        EXPECT_EQ(image->dispGroupPen[3][0], 36); // Function pen 12
        EXPECT_EQ(image->dispGroupPen[3][7], 6);
        // X1 holds 2g, X2 23 - 2g.
        EXPECT_EQ(image->fnInput1Pen[5], 10);
        // 2 * 6 = 12 is the first index that moves, to 24; the 10 of the entry before it stays.
        EXPECT_EQ(image->fnInput1Pen[6], 24);
        // 23 - 10 = 13 moves to 25, 23 - 12 = 11 stays, and 23 - 0 = 23 moves to 35, the last
        // function pen.
        EXPECT_EQ(image->fnInput2Pen[5], 13 + 12);
        EXPECT_EQ(image->fnInput2Pen[6], 11);
        EXPECT_EQ(image->fnInput2Pen[0], 35);
    }
    // The two files hold indices on either side of the boundary: 12 moves, while 11 in the second
    // file stays.
    EXPECT_EQ(v1.trigPenIndex, 24); // 12 in the file
    EXPECT_EQ(v2.trigPenIndex, 11);

    // Both files hold the codes 4..15 for the function pens 1..12.
    const std::int32_t codesV1[12] = {4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 14, 15};
    for (int g = 0; g < 12; ++g) {
        // The entries for 10 to 13 are raised by one. The 14 stands twice because the old 13
        // arrives where the old 14 already is.
        EXPECT_EQ(v1.fnCalcType[g], codesV1[g]) << g;
        EXPECT_EQ(v2.fnCalcType[g], g + 4) << g; // 10 stays the F value calculation
    }

    // Comment group g watches pens g + 6 + j.
    EXPECT_EQ(v2.commentGroup[0].penIndex[5], 11);
    // For group 0 the pens start at 6: j = 5 gives 11, which stays, and j = 6 gives 12, which
    // becomes 24. For group 6, j = 7 gives 19, which becomes 31.
    EXPECT_EQ(v2.commentGroup[0].penIndex[6], 24);
    EXPECT_EQ(v2.commentGroup[6].penIndex[7], 19 + 12);
}

// Values outside their ranges follow the same rules unchecked; the addition wraps.
TEST(LegacyFileValues, OutOfRangeReferencesFollowTheSameRules) {
    QByteArray file = fixtureBytes("../../data/legacy-v1.QDP70");
    ASSERT_FALSE(file.isEmpty());
    // Overwrites four bytes in place, in the byte order of the machine, so the file keeps its
    // length and all other offsets remain valid.
    auto put = [&](qsizetype at, std::int32_t v) {
        file.replace(at, 4, QByteArray(reinterpret_cast<const char*>(&v), 4));
    };
    put(0x3130, INT32_MAX);  // trigger pen
    put(0x0048, INT32_MAX);  // group 1 slot 1
    put(0x0048 + 4, 30);     // group 1 slot 2
    put(0x3D08 + 4 * 2, -5); // X1 of function pen 3
    const SettingImage image = read(file);
    // INT32_MAX + 1 wraps to INT32_MIN, so adding 12 gives INT32_MIN + 11.
    EXPECT_EQ(image.trigPenIndex, INT32_MIN + 11);
    EXPECT_EQ(image.dispGroupPen[0][0], INT32_MIN + 11);
    // 30 is above the range of legacy pens but also above 12, so it is moved like a valid number:
    // 30 + 12 = 42.
    EXPECT_EQ(image.dispGroupPen[0][1], 42);
    // A negative index is below the boundary and stays as it is.
    EXPECT_EQ(image.fnInput1Pen[2], -5);
}

// With 12 channels the discrete input pen is pen 13, which an old file does not have; nor has
// version 1 comment groups, a subnet mask, a gateway or initial values.
TEST(LegacyFileValues, WhatVersion1LacksKeepsItsFactoryValue) {
    const SettingImage image = read(fixtureBytes("../../data/legacy-v1.QDP70"));
    SettingImage factory{};
    factoryReset(factory, DeviceText{Locale{}});
    // The checks of index 12 below rest on this channel count, so the test stops here if it
    // differs.
    ASSERT_EQ(image.sysInputChannels, 12);
    // Index 12 is pen 13 counted from 1. The old pens land on 0 to 11 and 24 to 35, so no value
    // from the file can arrive here.
    EXPECT_EQ(image.penEnable[12], 0);
    EXPECT_EQ(0, std::memcmp(image.penTag[12], factory.penTag[12], sizeof image.penTag[12]));
    // Compares the whole record, padding included; both images began as zeros.
    EXPECT_EQ(0, std::memcmp(&image.penAlarm[12], &factory.penAlarm[12], sizeof(PenAlarm)));
    EXPECT_EQ(image.penColor[12], factory.penColor[12]);
    EXPECT_EQ(0, std::memcmp(image.commentGroup, factory.commentGroup, sizeof image.commentGroup));
    EXPECT_EQ(0, std::memcmp(image.netSubnetMask, factory.netSubnetMask, 16));
    EXPECT_EQ(0, std::memcmp(image.netGateway, factory.netGateway, 16));
    // Written out as a literal, so the check does not depend on factoryReset. The value is a whole
    // number that a double holds exactly, so comparing with EQ is sound.
    EXPECT_EQ(image.fnInitial[0], 1.0e10);
    EXPECT_EQ(image.fnInitialText[0][0], '\0');
    EXPECT_EQ(image.reserved48, 1);
    EXPECT_EQ(image.commentDirectInput, 1);
    EXPECT_EQ(image.reserved7724, 0);
}

} // namespace
