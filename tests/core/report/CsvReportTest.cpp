/*
 * Checks the text report made from a setting record, and how that report reaches a file. A typical
 * test takes a factory record, changes a few fields, builds one section and compares its lines,
 * with helpers that cut the report down to a section or to the block of a single pen. Damaged
 * values outside the known codes are expected to give empty values or a bounded number of lines.
 * Later tests compare the rows and lines offered as data with the finished text, check the
 * Japanese bytes, and then write to real files and to devices that stop accepting data.
 */
#include "core/report/CsvReport.h"

#include "core/record/DeviceText.h"
#include "core/record/FactoryDefaults.h"
#include "support/CodePage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/FailingDevice.h"

#ifdef Q_OS_UNIX
#include "support/FileSizeLimit.h"
#endif

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAreArray;
using ::testing::IsSupersetOf;
using Lines = std::vector<std::string>;

const Locale kEnglish = localeFromLanguageId(kLangEnglishUs);
const Locale kJapanese = localeFromLanguageId(kLangJapanese);

// The locale matters twice in these tests: here it decides the texts stored in the record, such as
// the tag INPUT01, and in buildCsvReport it decides the labels. Tests therefore pass the same
// locale to both.
SettingImage factory(const Locale& locale) {
    SettingImage image;
    factoryReset(image, DeviceText(locale));
    return image;
}

// Folds the sections into one set of flags. The set keeps no order, so the order in which a test
// lists its sections cannot influence the report.
CsvSections only(std::initializer_list<CsvSection> chosen) {
    CsvSections sections;
    for (const CsvSection s : chosen) {
        sections |= s;
    }
    return sections;
}

CsvSections all() {
    return kAllCsvSections;
}

// Splits a report into its lines; every line must end with a single line feed.
Lines linesOf(const std::string& report) {
    EXPECT_TRUE(report.empty() || report.back() == '\n');
    EXPECT_EQ(report.find('\r'), std::string::npos);
    Lines lines;
    // Cuts at each line feed and leaves it out of the line. For "ab\ncd\n" the first round takes 0
    // to 2 and restarts at 3, the second takes 3 to 5 and restarts at 6, the size, which ends the
    // loop. A blank line is kept as an empty string, and an empty report gives no lines.
    std::size_t start = 0;
    while (start < report.size()) {
        const std::size_t end = report.find('\n', start);
        lines.push_back(report.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

Lines section(const SettingImage& image, CsvSection s, const Locale& locale = kEnglish) {
    Lines lines = linesOf(buildCsvReport(image, only({s}), locale));
    lines.erase(lines.begin()); // the title line
    return lines;
}

// The star must stand at both ends with something between them. A value such as
// "Input1(X1),*INPUT02" also holds a star but starts with its label, so it does not end a pen's
// block early.
bool isPenTitle(const std::string& line) {
    return line.size() > 2 && line.front() == '*' && line.back() == '*';
}

// The lines after a pen's title line up to the next title or the end of the section.
Lines penBlock(const SettingImage& image, const std::string& title) {
    const Lines lines = section(image, CsvPens);
    // Compares whole lines, stars included, so "Input 1" cannot match "*Input 12*". The labels are
    // English, because section is called with its default locale.
    auto it = std::find(lines.begin(), lines.end(), '*' + title + '*');
    EXPECT_NE(it, lines.end()) << title;
    // EXPECT_NE above records the failure but does not leave the function, so this return keeps
    // the code below from stepping past the end.
    if (it == lines.end()) {
        return {};
    }
    // Steps over the pen's own title; otherwise the search for the next title would stop right
    // there and return an empty block. A disabled pen gives an empty block too, since another
    // title or the end follows at once.
    ++it;
    return Lines(it, std::find_if(it, lines.end(), isPenTitle));
}

Lines penTitles(const SettingImage& image) {
    Lines titles;
    for (const std::string& line : section(image, CsvPens)) {
        if (isPenTitle(line)) {
            titles.push_back(line);
        }
    }
    return titles;
}

// Takes the first list by value, so it can be extended and returned while shared constants such as
// kFactoryAlarm stay unchanged. Calls are nested to join more than two parts in report order.
Lines concat(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The alarm lines of a factory pen with a numeric value.
const Lines kFactoryAlarm = {
    "Alarm Setpoint,,,,",
    "Normal Zone,2",
    "Deadband,,,,",
    "Relay disable",
    "UP1->2 message,Disable",
    "UP2->3 message,Disable",
    "UP3->4 message,Disable",
    "UP4->5 message,Disable",
    "DOWN1<-2 message,Disable",
    "DOWN2<-3 message,Disable",
    "DOWN3<-4 message,Disable",
    "DOWN4<-5 message,Disable",
    "Zone color1,RGB(255.255.255)",
    "Zone color2,RGB(255.255.255)",
    "Zone color3,RGB(255.255.255)",
    "Zone color4,RGB(255.255.255)",
    "Zone color5,RGB(255.255.255)",
};

// These two lines replace the whole list of setpoints, zones and transitions for a pen with an
// ON/OFF value. An enabled state gets a longer line with delay and message, as OnOffAlarmStates
// shows.
const Lines kFactoryOnOffAlarm = {"OFF alarm,Disable", "ON alarm,Disable"};

// Taking the array by reference keeps its length N in the type, so writeField receives the field
// itself and not a bare pointer. The text is converted as English device text, whatever locale the
// record was built with.
template <std::size_t N> void setText(char16_t (&field)[N], std::string_view local) {
    DeviceText(kEnglish).writeField(field, local);
}

// --- The factory report -------------------------------------------------------------------------

TEST(CsvReport, EnglishFactoryExampleIsByteExact) {
    // Compared as one string, so separators, line order and the last line feed count, which the
    // line-based tests check less strictly. Lines that depend on a switch are absent or empty
    // here: with error output disabled there is no contact logic line, and with the gateway off
    // its value is empty.
    const std::string expected = "Setting File Version 3\n"
                                 "# Basic information #\n"
                                 "Input channel,12 ch\n"
                                 "# System information #\n"
                                 "Communication setting,DEMO\n"
                                 "Temperayure unit,Centigrade\n"
                                 "Start mode,Cold start\n"
                                 "Data storing form,Float\n"
                                 "Data overwrite,ON\n"
                                 "Screen saver,0Min.\n"
                                 "IP address,192.168.0.1\n"
                                 "Subnet mask,255.255.255.0\n"
                                 "Default gw,\n"
                                 "Touch panel beep,ON\n"
                                 "# Data storing method information #\n"
                                 "Sampling rate,500msec\n"
                                 "Storing mode,No Storing\n"
                                 "# Display setting information #\n"
                                 "Chart speed,[4]\n"
                                 "Graph,Perpendicular\n"
                                 "Digital display pen No.,Tag+Value\n"
                                 "Digital display,Auto hide\n"
                                 "Use rate of DataFile,Not shown\n"
                                 "Display pen number,4 Pens\n"
                                 "Display pen number (OV),2 Pens\n"
                                 "Auto pen switching,Disable\n"
                                 "Chart color,Gradation 1\n"
                                 "# Error output information #\n"
                                 "Enable/Disable,Disable\n"
                                 "# Hardware configuration information #\n"
                                 "ADC speed,Medium\n"
                                 "Line noise filter,50/60Hz\n";
    // Listed out of report order on purpose of the check: the expected text still runs from basic
    // information to hardware configuration.
    const CsvSections sections =
        only({CsvHardware, CsvBasic, CsvErrorOutput, CsvSystem, CsvDisplay, CsvDataStoring});
    EXPECT_EQ(buildCsvReport(factory(kEnglish), sections, kEnglish), expected);
}

TEST(CsvReport, NoSectionGivesTheTitleOnly) {
    // An empty set is a valid request. It yields the title line with its line feed, not an empty
    // string, and anyCsvSection lets a caller tell this case apart beforehand.
    EXPECT_FALSE(anyCsvSection(CsvSections{}));
    EXPECT_TRUE(anyCsvSection(only({CsvComments})));
    EXPECT_EQ(buildCsvReport(factory(kEnglish), CsvSections{}, kEnglish),
              "Setting File Version 3\n");
}

TEST(CsvReport, SectionsComeInFixedOrder) {
    Lines headers;
    for (const std::string& line : linesOf(buildCsvReport(factory(kEnglish), all(), kEnglish))) {
        // Section headers are framed by # at both ends, pen titles by stars, so this filter picks
        // out the headers alone. ElementsAreArray then checks both their order and that none is
        // missing or repeated.
        if (line.size() > 1 && line.front() == '#' && line.back() == '#') {
            headers.push_back(line);
        }
    }
    EXPECT_THAT(headers, ElementsAreArray<std::string>({
                             "# Basic information #",
                             "# System information #",
                             "# Data storing method information #",
                             "# Display setting information #",
                             "# Error output information #",
                             "# Hardware configuration information #",
                             "# Pen setting information #",
                             "# Display pen select information #",
                             "# Comment information #",
                         }));
}

TEST(CsvReport, FactoryInputPen1Block) {
    // The full block of an enabled analog input. Its factory type is a voltage type, so the input
    // and engineering ranges are printed; a thermocouple prints a usable range in their place. The
    // scale lines and the alarm lines close the block.
    const Lines expected = concat(
        {
            "Tag,INPUT01",
            "Unit,%",
            "Color,RGB(255.0.0)",
            "Thick line,Normal",
            "Decimal place,2",
            "Analog type,-12 to 12 V",
            "Input range,0.0,12.0",
            "Eng. range,0.0,12.0",
            "Plot range,0.0,100.0",
            "Scale shift,0",
            "Normal/Logarithmic,Normal",
            "Square root,Normal",
            "Overview color,RGB(0.255.0)",
            "CJC SW,ON",
            "Barnout type,None",
        },
        kFactoryAlarm);
    EXPECT_THAT(penBlock(factory(kEnglish), "Input 1"), ElementsAreArray(expected));
}

// --- Which pens are visited ---------------------------------------------------------------------

Lines titles(int inputs) {
    // Builds the expected titles: the given number of inputs, then the twelve function pens, which
    // appear whatever the channel count is. titles(0) gives just the function pens.
    Lines t;
    for (int i = 1; i <= inputs; ++i) {
        t.push_back("*Input " + std::to_string(i) + '*');
    }
    for (int i = 1; i <= 12; ++i) {
        t.push_back("*Function " + std::to_string(i) + '*');
    }
    return t;
}

TEST(CsvReport, PenSectionVisitsTheInputsInUseAndTwelveFunctionPens) {
    struct Case {
        int channels;
        int inputTitles;
    };
    // A damaged channel count stays inside the input slots.
    for (const Case c : {Case{12, 13}, Case{6, 7}, Case{2, 3}, Case{99, 24}, Case{-1, 0}}) {
        SCOPED_TRACE(c.channels);
        SettingImage image = factory(kEnglish);
        // One title more than the channel count is expected, because the discrete input follows
        // the analog ones: 12 channels give 13 titles and 2 give 3. A count of 99 stops at the 24
        // input slots, and -1 gives no input title. Pens that are disabled still count, since they
        // keep their title.
        image.sysInputChannels = c.channels;
        EXPECT_THAT(penTitles(image), ElementsAreArray(titles(c.inputTitles)));
    }
}

TEST(CsvReport, DisabledPensGetOnlyTheirTitle) {
    // Factory: Input 13 (the discrete input) and every function pen are disabled.
    const Lines lines = section(factory(kEnglish), CsvPens);
    const auto from = std::find(lines.begin(), lines.end(), "*Input 13*");
    ASSERT_NE(from, lines.end());
    // Comparing up to the end of the section, and not just looking for the titles, proves that no
    // value line stands between them. The result must be exactly 13 titles: Input 13 and the
    // twelve function pens.
    EXPECT_THAT(Lines(from, lines.end()), ElementsAreArray(concat({"*Input 13*"}, titles(0))));
}

TEST(CsvReport, DiscreteInputOfTwoChannels) {
    SettingImage image = factory(kEnglish);
    image.sysInputChannels = 2; // pen 2 is now the discrete input, and it is enabled
    // The discrete input has no unit, decimal places, analog type or scale, although the factory
    // record still holds such values for this slot. Descriptions for the two states and the ON/OFF
    // alarm lines stand there instead.
    EXPECT_THAT(penBlock(image, "Input 3"), ElementsAreArray<std::string>({
                                                "Tag,INPUT03",
                                                "Color,RGB(160.255.0)",
                                                "Thick line,Normal",
                                                "OFF Display description,OFF",
                                                "ON Display description,ON",
                                                "OFF alarm,Disable",
                                                "ON alarm,Disable",
                                            }));
}

// --- Analog types -------------------------------------------------------------------------------

TEST(CsvReport, AnalogTypeRows) {
    struct Case {
        int row;
        int tempUnit;
        Lines expected; // the lines between "Decimal place" and "Plot range"
    };
    const Case cases[] = {
        {9, 0, {"Analog type,K(CA)", "Usable range,-270,1370"}},
        {9, 1, {"Analog type,K(CA)", "Usable range,-454,2498"}},
        {27, 0, {"Analog type,Pt50(JIS'81)", "Usable range,-200,649"}},
        {3, 0, {"Analog type,-1000 to 1000 mV", "Input range,0.0,12.0", "Eng. range,0.0,12.0"}},
        // Only a damaged file holds a row outside the table.
        {35, 0, {"Analog type,", "Input range,0.0,12.0", "Eng. range,0.0,12.0"}},
        {-1, 1, {"Analog type,", "Input range,0.0,12.0", "Eng. range,0.0,12.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        SettingImage image = factory(kEnglish);
        image.inAnalogType[0] = c.row;
        // The usable range comes from the type's table in the chosen unit, not from the pen's
        // stored range. Unit 0 is Celsius and 1 Fahrenheit: for row 9, -270 * 1.8 + 32 = -454 and
        // 1370 * 1.8 + 32 = 2498. Voltage rows and rows outside the table print the stored ranges,
        // here still the factory's 0.0 to 12.0.
        image.sysTempUnit = c.tempUnit;
        const Lines block = penBlock(image, "Input 1");
        const auto first = std::find(block.begin(), block.end(), "Decimal place,2");
        const auto last = std::find(block.begin(), block.end(), "Plot range,0.0,100.0");
        // Both markers must exist before the slice is formed: first + 1 would otherwise step past
        // the end of the block.
        ASSERT_TRUE(first != block.end() && last != block.end());
        EXPECT_THAT(Lines(first + 1, last), ElementsAreArray(c.expected));
    }
}

TEST(CsvReport, LogarithmicScaleAndInputOptions) {
    // With a logarithmic mode, the exponent scale and plot position lines appear and the plot
    // range line drops out, so the expected block is written out in full. The remaining settings
    // pair a changed code with its text, such as burnout code 2 with DownScale and CJC switch 0
    // with OFF.
    SettingImage image = factory(kEnglish);
    image.penScaleMode[0] = 2;
    image.penExpScale[0] = 3;
    image.penScaleShift[0] = -4;
    image.inSquareRoot[0] = 1;
    image.inCjcSw[0] = 0;
    image.inBurnout[0] = 2;
    image.penLineThickness[0] = 1;
    image.penDecimalPlace[0] = 3;
    // The report prints the low byte first, so 0x33, 0x22 and 0x11 become 51.34.17. With three
    // different bytes, a swapped order cannot pass unnoticed.
    image.penColor[0] = 0x00112233; // blue 0x11, green 0x22, red 0x33
    setText(image.penUnit[0], "degC");
    EXPECT_THAT(penBlock(image, "Input 1"), ElementsAreArray(concat(
                                                {
                                                    "Tag,INPUT01",
                                                    "Unit,degC",
                                                    "Color,RGB(51.34.17)",
                                                    "Thick line,Thick",
                                                    "Decimal place,3",
                                                    "Analog type,-12 to 12 V",
                                                    "Input range,0.0,12.0",
                                                    "Eng. range,0.0,12.0",
                                                    "Scale shift,-4",
                                                    "Normal/Logarithmic,Log2",
                                                    "Exp. scale,2",
                                                    "Log. plot position exp.,-1",
                                                    "Square root,Square root",
                                                    "Overview color,RGB(0.255.0)",
                                                    "CJC SW,OFF",
                                                    "Barnout type,DownScale",
                                                },
                                                kFactoryAlarm)));
}

// --- Function pens ------------------------------------------------------------------------------

// The lines of function pen 1 after it is enabled and set up.
TEST(CsvReport, FunctionPenCalculations) {
    // The expected blocks are assembled from parts in report order: head, the lines of the
    // calculation, scale, then the alarm lines. Function pens have no analog type, square root,
    // CJC or burnout lines, so the scale part is shorter than that of an input.
    const Lines head = {"Tag,FUNC01", "Unit,%", "Color,RGB(255.128.128)", "Thick line,Normal",
                        "Decimal place,2"};
    const Lines scale = {"Plot range,0.0,100.0", "Scale shift,0", "Normal/Logarithmic,Normal",
                         "Overview color,RGB(0.255.0)"};
    struct Case {
        const char* name;
        std::function<void(SettingImage&)> setup;
        Lines expected;
    };
    const Case cases[] = {
        {"AND",
         [](SettingImage& im) {
             // Calculation 11 has an ON/OFF result, so the block drops the unit, decimal place and
             // scale lines and ends with the ON/OFF alarms. Pen fields count from 0, so value 1 is
             // printed as INPUT02.
             im.fnCalcType[0] = 11;
             im.fnInput2Pen[0] = 1;
         },
         concat({"Tag,FUNC01", "Color,RGB(255.128.128)", "Thick line,Normal", "Function,AND",
                 "Initial Value,", "Input1(X1),INPUT01", "Input2(X2),INPUT02",
                 "OFF Display description,OFF", "ON Display description,ON"},
                kFactoryOnOffAlarm)},
        {"F value without analog reset",
         [](SettingImage& im) { im.fnCalcType[0] = 10; },
         concat(concat(concat(head, {"Function,F value calculation", "Reset(Trigger),None",
                                     "Reset(Analog),None", "Ref temp(T0),121.1",
                                     "Z value(Z),10.0", "Input1(X1),INPUT01"}),
                       scale),
                kFactoryAlarm)},
        {"F value with analog reset",
         [](SettingImage& im) {
             // An analog reset brings in the limit and deadband lines and the second input. In the
             // case above, where the reset is None, these three are missing, in line with the rule
             // that X2 applies to an F value only with an analog reset.
             im.fnCalcType[0] = 10;
             im.fnResetAnalog[0] = 2;
             im.fnResetTrigger[0] = 3;
             setNumberText(im.fnDeadbandText[0], "0.5");
         },
         concat(concat(concat(head, {"Function,F value calculation", "Reset(Trigger),On",
                                     "Reset(Analog),Value<=Limit", "Limit,0.0", "Deadband,0.5",
                                     "Ref temp(T0),121.1", "Z value(Z),10.0",
                                     "Input1(X1),INPUT01", "Input2(X2),INPUT01"}),
                       scale),
                kFactoryAlarm)},
        {"moving average of a previous value",
         [](SettingImage& im) {
             // The previous-value flag puts a star in front of the tag, so pen index 1 appears as
             // *INPUT02. Moving average has no initial value, which is why that line is absent.
             im.fnCalcType[0] = 3;
             im.fnInput1Pen[0] = 1;
             im.fnInput1Prev[0] = 1;
         },
         concat(concat(concat(head, {"Function,Moving average", "Samples,5",
                                     "Input1(X1),*INPUT02"}),
                       scale),
                kFactoryAlarm)},
        {"analog accumulation with a daily reset",
         [](SettingImage& im) {
             // Reset code 8 stands for the 24-hour reset and is followed by a line with the hour,
             // here 5. The reset line itself carries two values, the period and the state of the
             // digital input.
             im.fnCalcType[0] = 9;
             im.fnResetTime[0] = 8;
             im.fnResetDi[0] = 4;
             im.fnResetHour[0] = 5;
             setNumberText(im.fnInitialText[0], "1.5");
         },
         concat(concat(concat(head, {"Function,Analog accumulation", "Reset,24 hours,Off",
                                     "Time,5", "Sum scale,Hour", "Initial Value,1.5",
                                     "Input1(X1),INPUT01",
                                     "Constant3(A3) Low-end cutout,0.0"}),
                       scale),
                kFactoryAlarm)},
        {"division",
         [](SettingImage& im) {
             // Pen index 24 is the first function pen, so this pen refers to its own previous
             // value. The constants are set through their text fields alone, and the report shows
             // them as typed: "-2" stays "-2" and is not reformatted to match "1.0".
             im.fnCalcType[0] = 2;
             im.fnInput2Pen[0] = 24;
             im.fnInput2Prev[0] = 1;
             setNumberText(im.fnK2Text[0], "-2");
             setNumberText(im.fnA3Text[0], "3.5");
         },
         concat(concat(concat(head, {"Function,Division", "Initial Value,", "Input1(X1),INPUT01",
                                     "Input2(X2),*FUNC01", "Coefficient1(K1),1.0",
                                     "Coefficient2(K2),-2", "Constant1(A1),0.0",
                                     "Constant2(A2),0.0", "Constant3(A3),3.5"}),
                       scale),
                kFactoryAlarm)},
        {"first order lag",
         [](SettingImage& im) { im.fnCalcType[0] = 4; },
         concat(concat(concat(head, {"Function,First order lag", "Time constant,1.00",
                                     "Input1(X1),INPUT01"}),
                       scale),
                kFactoryAlarm)},
        {"anemoscope in Japanese",
         [](SettingImage& im) {
             // An anemoscope takes its language from the numeric fnA3 field: 1.0 gives Jpn, and
             // the untouched factory value in the next case gives Eng.
             im.fnCalcType[0] = 15;
             im.fnA3[0] = 1.0;
         },
         concat(concat(concat(head, {"Function,Anemoscope", "Language,Jpn", "Initial Value,",
                                     "Input1(X1),INPUT01"}),
                       scale),
                kFactoryAlarm)},
        {"anemoscope in English",
         [](SettingImage& im) { im.fnCalcType[0] = 15; },
         concat(concat(concat(head, {"Function,Anemoscope", "Language,Eng", "Initial Value,",
                                     "Input1(X1),INPUT01"}),
                       scale),
                kFactoryAlarm)},
        // Only a damaged file holds these: empty values, no crash.
        {"unknown calculation",
         [](SettingImage& im) {
             // Code 20 has no name, so the function line keeps its label and comma with nothing
             // behind them. No operand line follows, but the initial value line is still printed.
             im.fnCalcType[0] = 20;
             im.fnResetTime[0] = 0;
         },
         concat(concat(concat(head, {"Function,", "Initial Value,"}), scale), kFactoryAlarm)},
        {"peak hold with operand outside the record",
         [](SettingImage& im) {
             // Three values are out of range together: the reset period and the digital input give
             // two empty values, hence "Reset,,", and pen index 48, one past the last pen, gives
             // an empty tag.
             im.fnCalcType[0] = 6;
             im.fnResetTime[0] = 9;
             im.fnResetDi[0] = -1;
             im.fnInput1Pen[0] = 48;
         },
         concat(concat(concat(head, {"Function,Peak hold (MAX)", "Reset,,", "Initial Value,",
                                     "Input1(X1),"}),
                       scale),
                kFactoryAlarm)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingImage image = factory(kEnglish);
        // Function pens are disabled in the factory record and would show just their title,
        // leaving penBlock empty. The record is built anew for each case, so no setting carries
        // over to the next one.
        image.penEnable[24] = 1;
        c.setup(image);
        EXPECT_THAT(penBlock(image, "Function 1"), ElementsAreArray(c.expected));
    }
}

// --- Alarms -------------------------------------------------------------------------------------

TEST(CsvReport, AlarmWithRelayAndMessages) {
    SettingImage image = factory(kEnglish);
    PenAlarm& r = image.penAlarm[0];
    // Setpoints 1 and 4 are filled and the two between stay empty. Their places are kept by
    // commas, giving "10.0,,,-5", so a reader can still tell which setpoint a value belongs to.
    setNumberText(r.setpointText[0], "10.0");
    setNumberText(r.setpointText[3], "-5");
    setNumberText(r.deadbandText[1], "0.1");
    r.normalZone = 0;
    r.alarmOutput = 1;
    // Bits 0, 2 and 4 are set, which prints ON for zones 1, 3 and 5 and OFF for zones 2 and 4. The
    // zone output line appears because alarmOutput is on; the factory block has "Relay disable"
    // instead.
    r.zoneRelayMask = 0b10101;
    // The eight transitions run upwards first and then downwards: index 0 is UP1->2 and index 7 is
    // DOWN4<-5. An enabled transition has its message appended after another comma.
    r.transitionOutput[0] = 1;
    r.transitionOutput[7] = 1;
    setText(r.transitionMessage[0], "HI,ONE"); // a comma stands in the line as it is
    // A damaged message without its zero unit: only the field's capacity is read.
    std::fill(std::begin(r.transitionMessage[7]), std::end(r.transitionMessage[7]), u'x');
    r.zoneColor[4] = 0x000000FF;
    // Looks for the changed lines only; their order and the rest of the block are not checked
    // here. The factory block tests cover those.
    EXPECT_THAT(penBlock(image, "Input 1"), IsSupersetOf<std::string>({
                                                "Alarm Setpoint,10.0,,,-5",
                                                "Normal Zone,0",
                                                "Deadband,,0.1,,",
                                                "Relayoutput",
                                                "Zone output,ON,OFF,ON,OFF,ON",
                                                "UP1->2 message,Enable,HI,ONE",
                                                "UP2->3 message,Disable",
                                                "DOWN4<-5 message,Enable,xxxxxxxxxxxx",
                                                "Zone color5,RGB(255.0.0)",
                                            }));
}

TEST(CsvReport, OnOffAlarmStates) {
    SettingImage image = factory(kEnglish);
    PenAlarm& r = image.penAlarm[12]; // Input 13, the discrete input
    // The discrete input is disabled in the factory record, so without this its block would be
    // empty.
    image.penEnable[12] = 1;
    // In the disc arrays index 0 belongs to the OFF state and index 1 to the ON state. The two are
    // set differently so that an exchange would show: ON has a delay of 30 and a message, OFF has
    // an alarm with no delay and no message.
    r.discAlarmOutput[1] = 1;
    r.discDelaySec[1] = 30;
    r.discMessageOutput[1] = 1;
    setText(r.discMessage[1], "Door open");
    r.discAlarmOutput[0] = 1;
    const Lines block = penBlock(image, "Input 13");
    // Guards the end() - 2 below, which would be invalid for a shorter block. The alarm lines are
    // the last two, so the slice needs no search.
    ASSERT_GE(block.size(), 2u);
    EXPECT_THAT(Lines(block.end() - 2, block.end()),
                ElementsAreArray<std::string>({
                    "OFF alarm,Enable,Delay,0 sec.,Message output,Disable,",
                    "ON alarm,Enable,Delay,30 sec.,Message output,Enable,Door open",
                }));
}

// --- Sections 2 to 6 with other values ----------------------------------------------------------

TEST(CsvReport, SystemWithGatewayAndDamagedCodes) {
    SettingImage image = factory(kEnglish);
    // The four parts of the gateway are printed only with this switch on; the factory report
    // leaves the value empty. Just the first and last part are set, so the two in the middle show
    // that a zero part is still written.
    image.netGatewayEnable = 1;
    image.netGateway[0] = 10;
    image.netGateway[3] = 254;
    image.sysOperationMode = 1;
    // Codes on either side of the list, 7 above and -3 below, both give an empty value while the
    // label and comma stay. The section thus keeps its number of lines even for a damaged record.
    image.sysTempUnit = 7; // past the end of its list
    image.sysStartMode = -3;
    image.dispScreenSaverMin = 15;
    EXPECT_THAT(section(image, CsvSystem), ElementsAreArray<std::string>({
                                               "# System information #",
                                               "Communication setting,Normal",
                                               "Temperayure unit,",
                                               "Start mode,",
                                               "Data storing form,Float",
                                               "Data overwrite,ON",
                                               "Screen saver,15Min.",
                                               "IP address,192.168.0.1",
                                               "Subnet mask,255.255.255.0",
                                               "Default gw,10.0.0.254",
                                               "Touch panel beep,ON",
                                           }));
}

TEST(CsvReport, DisplayErrorOutputAndHardwareCodes) {
    SettingImage image = factory(kEnglish);
    image.dispChartSpeed = 6;
    image.dispPenCountOv = 4;
    image.dispChartColor = 10;
    // Switching the error output on adds the contact logic line, which the factory report does not
    // have. Chart color 10 and ADC speed 3 lie outside their lists and give empty values.
    image.errOutputEnable = 1;
    image.errContactLogic = 1;
    image.hwAdcSpeed = 3;
    EXPECT_THAT(section(image, CsvDisplay),
                IsSupersetOf<std::string>(
                    {"Chart speed,[1/960]", "Display pen number (OV),16 Pens", "Chart color,"}));
    EXPECT_THAT(section(image, CsvErrorOutput),
                ElementsAreArray<std::string>(
                    {"# Error output information #", "Enable/Disable,Enable", "Contact logic,ON"}));
    EXPECT_THAT(section(image, CsvHardware),
                ElementsAreArray<std::string>({"# Hardware configuration information #",
                                               "ADC speed,", "Line noise filter,50/60Hz"}));
}

TEST(CsvReport, DataStoringModes) {
    struct Case {
        const char* name;
        std::function<void(SettingImage&)> setup;
        Lines expected; // after the header and the sampling line
    };
    const Case cases[] = {
        {"remote trigger, analog",
         [](SettingImage& im) {
             // Remote trigger with an analog signal needs a threshold, a condition and a pen. The
             // index counts from 0 across inputs and function pens, so 25 is the second function
             // pen, FUNC02.
             im.storeMode = 2;
             im.trigSignalKind = 0;
             im.trigAnalogCondition = 3;
             im.trigPenIndex = 25;
         },
         {"Storing mode,Remote Trigger", "Discrete/Analog,Analog", "Threshold,100.0",
          "Condition,Value<=Threshold", "Pen number,FUNC02"}},
        {"remote trigger, discrete",
         [](SettingImage& im) {
             // The signal kind is left at its factory value, which is discrete. Condition 1 reads
             // OFF here but Down in the event recording case below: the same field is worded
             // according to the storing mode.
             im.storeMode = 2;
             im.trigDiscreteCondition = 1;
         },
         {"Storing mode,Remote Trigger", "Discrete/Analog,Discrete", "Threshold,OFF"}},
        {"event recording, discrete",
         [](SettingImage& im) {
             // Event recording adds the pretrigger and posttrigger lines, which remote trigger
             // lacks. Changing just one of them shows that the two values are not mixed up: 7
             // before and the factory's 1200 after.
             im.storeMode = 3;
             im.trigDiscreteCondition = 1;
             im.trigPretrigger = 7;
         },
         {"Storing mode,Event recording", "Discrete/Analog,Discrete", "Threshold,Down",
          "Pretrigger,7", "Posttrigger,1200"}},
        {"event recording, analog on a pen outside the record",
         [](SettingImage& im) {
             // A negative pen index names no pen, so the tag is empty, and the trigger lines after
             // it are still written.
             im.storeMode = 3;
             im.trigSignalKind = 0;
             im.trigPenIndex = -2;
         },
         {"Storing mode,Event recording", "Discrete/Analog,Analog", "Threshold,100.0",
          "Condition,Value>Threshold", "Pen number,", "Pretrigger,1200", "Posttrigger,1200"}},
        {"time specified, one time",
         [](SettingImage& im) {
             // Hours, minutes and seconds are padded to two digits, 07:00:05, while the duration
             // is a plain number, "3hours". A single recording also has a date line.
             im.storeMode = 4;
             im.timedHour = 7;
             im.timedSecond = 5;
             im.timedDurationHours = 3;
         },
         {"Storing mode,Time specified", "Condition,One time only", "Date,2006/01/01",
          "Time,07:00:05", "Storing hours,3hours", "Storing min.,1minutes"}},
        {"time specified, every day",
         [](SettingImage& im) {
             im.storeMode = 4;
             // Repeating every day makes the date meaningless, so that line is dropped and the
             // time stays.
             im.timedRepeat = 1;
         },
         {"Storing mode,Time specified", "Condition,Every day", "Time,00:00:00",
          "Storing hours,0hours", "Storing min.,1minutes"}},
        {"damaged mode", [](SettingImage& im) { im.storeMode = 9; }, {"Storing mode,"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingImage image = factory(kEnglish);
        c.setup(image);
        const Lines lines = section(image, CsvDataStoring);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1], "Sampling rate,500msec");
        EXPECT_THAT(Lines(lines.begin() + 2, lines.end()), ElementsAreArray(c.expected));
    }
}

// --- Sections 8 and 9 ---------------------------------------------------------------------------

TEST(CsvReport, DisplayPenGroupSlots) {
    SettingImage image = factory(kEnglish);
    // Display slots count pens from 1, unlike the other pen fields, because 0 means that no pen is
    // selected. So 25 is pen index 24, FUNC01. The number is padded to three digits, and 99 is
    // still shown although no tag belongs to it.
    image.dispGroupPen[0][0] = 25;
    image.dispGroupPen[0][2] = 0;
    image.dispGroupPen[1][1] = 99; // a damaged pen number has no tag
    EXPECT_THAT(section(image, CsvDisplayPenGroups), ElementsAreArray<std::string>({
                                                         "# Display pen select information #",
                                                         "Group 1",
                                                         "01:[025]FUNC01",
                                                         "02:[002]INPUT02",
                                                         "03:No select",
                                                         "04:[004]INPUT04",
                                                         "Group 2",
                                                         "01:No select",
                                                         "02:[099]",
                                                         "03:No select",
                                                         "04:No select",
                                                         "Group 3",
                                                         "01:No select",
                                                         "02:No select",
                                                         "03:No select",
                                                         "04:No select",
                                                         "Group 4",
                                                         "01:No select",
                                                         "02:No select",
                                                         "03:No select",
                                                         "04:No select",
                                                     }));
}

TEST(CsvReport, DisplayPenGroupSlotCount) {
    struct Case {
        int code;
        int slotCount;
    };
    // A damaged code shows all eight slots the record holds.
    for (const Case c : {Case{0, 2}, Case{1, 4}, Case{2, 6}, Case{3, 8}, Case{4, 8}, Case{-1, 8}}) {
        SCOPED_TRACE(c.code);
        SettingImage image = factory(kEnglish);
        image.dispPenCount = c.code;
        const Lines lines = section(image, CsvDisplayPenGroups);
        // One header, then four groups of a title and their slots. Four slots give 1 + 4 * 5 = 21
        // lines, eight give 1 + 4 * 9 = 37.
        EXPECT_EQ(lines.size(), 1u + 4u * (1u + static_cast<unsigned>(c.slotCount)));
        ASSERT_GT(lines.size(), 2u + static_cast<unsigned>(c.slotCount));
        EXPECT_EQ(lines[2 + c.slotCount], "Group 2");
    }
}

TEST(CsvReport, Comments) {
    SettingImage image = factory(kEnglish);
    image.commentDirectInput = 0;
    CommentGroup& g = image.commentGroup[0];
    // The high byte of the three is blue, so this prints as RGB(0.0.255).
    g.color = 0x00FF0000;
    setText(g.comment[0], "Start, then stop"); // unquoted
    // Automatic writing opens the detail lines of a comment. For an analog signal these are the
    // signal kind, threshold, condition and pen; the pen index counts from 0, so 3 is INPUT04.
    g.autoWrite[0] = 1;
    g.analogCondition[0] = 2;
    g.penIndex[0] = 3;
    g.autoWrite[1] = 1;
    // A discrete signal has no threshold line and takes its condition from discreteCondition, so
    // this comment has three detail lines where the first has four. Together with the plain lines
    // that makes 2 + 7 * 19 + 7 = 142 lines in the section.
    g.signalKind[1] = 1;
    g.discreteCondition[1] = 1;
    g.analogCondition[1] = 3; // not reported for a discrete signal
    const Lines lines = section(image, CsvComments);
    const Lines expectedStart = {
        "# Comment information #",
        "Direct input,Disable",
        "Group 1",
        "Name,Gr1",
        "Color,RGB(0.0.255)",
        "Comment 1,Start, then stop",
        "Auto write in,Enable",
        "Discrete/Analog,Analog",
        "Threshold,100.0",
        "Condition,Value>=Threshold",
        "Pen number,INPUT04",
        "Comment 2,",
        "Auto write in,Enable",
        "Discrete/Analog,Discrete",
        "Condition,Down",
        "Pen number,INPUT01",
        "Comment 3,",
        "Auto write in,Disable",
    };
    // Protects the begin() + size below: a section shorter than the expected start ends the test
    // here.
    ASSERT_GE(lines.size(), expectedStart.size());
    EXPECT_THAT(Lines(lines.begin(), lines.begin() + expectedStart.size()),
                ElementsAreArray(expectedStart));
    // Each group: 3 lines and 2 per disabled comment; group 1 has 4 more for its two comments.
    EXPECT_EQ(lines.size(), 2u + 7u * (3u + 8u * 2u) + 4u + 3u);
    // The last line belongs to comment 8 of group 7, which is not written automatically, and the
    // name checked next shows that the seventh group was reached.
    EXPECT_EQ(lines.back(), "Auto write in,Disable");
    EXPECT_THAT(lines, ::testing::Contains("Name,Gr7 Free"));
}

// --- The rows as data ---------------------------------------------------------------------------

const CsvRow* findRow(const std::vector<CsvRow>& rows, int pen, Label key) {
    // Returns the first row with this pen and key, or null, so a caller must check before using
    // it. Keys that occur several times in a pen, such as the zone colors, yield just the first.
    // The pointer leads into the vector passed in and is valid only while that stays alive and
    // unchanged.
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const CsvRow& r) {
        return r.pen == pen && r.key.en == key.en;
    });
    return it == rows.end() ? nullptr : &*it;
}

TEST(CsvReport, RowsAreTheReportsLines) {
    for (const Locale& locale : {kEnglish, kJapanese}) {
        SettingImage image = factory(locale);
        // A factory record leaves function pens and the alarm relay off. Turning on one of each
        // brings their lines into the comparison, so that rows and text are also compared for
        // parts that appear on demand.
        image.penEnable[kInputPenSlots] = 1;
        image.penAlarm[0].alarmOutput = 1;
        // The title is no row, so it is taken from the report itself. Each row is then turned into
        // text and given its line feed, and the joined result must equal the report byte for byte
        // in both languages.
        std::string joined = linesOf(buildCsvReport(image, all(), locale)).front() + '\n';
        for (const CsvRow& row : csvRows(image, all(), locale)) {
            joined += csvText(row) + '\n';
        }
        EXPECT_EQ(joined, buildCsvReport(image, all(), locale));
    }
}

TEST(CsvReport, RowsCarryTheirSectionPenAndKey) {
    SettingImage image = factory(kEnglish);
    image.dispGroupPen[0][0] = 25;
    image.dispGroupPen[1][1] = 99;
    const std::vector<CsvRow> rows =
        csvRows(image, only({CsvSystem, CsvPens, CsvDisplayPenGroups}), kEnglish);

    // Rows that belong to no pen carry -1. The ASSERT on the pointer is needed because the next
    // lines read through it.
    const CsvRow* ip = findRow(rows, -1, CsvLabels::kIpAddress);
    ASSERT_NE(ip, nullptr);
    EXPECT_EQ(ip->section, CsvSystem);
    EXPECT_THAT(ip->values, ElementsAreArray<std::string>({"192.168.0.1"}));

    // A pen's title and every line of its block name the pen.
    const CsvRow* title = findRow(rows, 0, CsvLabels::kInput);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->level, CsvLevel::Block);
    EXPECT_EQ(title->label, "Input 1");
    EXPECT_EQ(title->frame, "*");
    EXPECT_EQ(title->number, 1);
    const CsvRow* tag = findRow(rows, 0, CsvLabels::kTag);
    ASSERT_NE(tag, nullptr);
    EXPECT_THAT(tag->values, ElementsAreArray<std::string>({"INPUT01"}));
    const CsvRow* plot = findRow(rows, 0, CsvLabels::kPlotRange);
    ASSERT_NE(plot, nullptr);
    EXPECT_THAT(plot->values, ElementsAreArray<std::string>({"0.0", "100.0"}));
    std::vector<int> zones;
    // Collects the rows itself, because findRow would stop at zone 1. The expected 1 to 5 show
    // that a repeated key is told apart by its number, which starts at 1.
    for (const CsvRow& r : rows) {
        if (r.pen == 0 && r.key.en == CsvLabels::kZoneColor.en) {
            zones.push_back(r.number);
        }
    }
    EXPECT_THAT(zones, ElementsAreArray({1, 2, 3, 4, 5}));
    EXPECT_EQ(findRow(rows, kInputPenSlots, CsvLabels::kTag), nullptr); // disabled

    // A display group slot names the pen it shows; a damaged number names none.
    std::vector<std::pair<int, int>> shown; // (number, pen) of group 1 and 2's first two slots
    // The colon separates slot rows from the group titles, and the number limit keeps slots 1 and
    // 2 of each group. Entries 0 and 1 are therefore group 1, and 2 and 3 are group 2. Slot value
    // 25 becomes pen 24, the factory's 2 becomes pen 1, and 99 becomes -1.
    for (const CsvRow& r : rows) {
        if (r.section == CsvDisplayPenGroups && r.separator == ':' && r.number <= 2) {
            shown.emplace_back(r.number, r.pen);
        }
    }
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown[0], std::make_pair(1, kInputPenSlots));
    EXPECT_EQ(shown[1], std::make_pair(2, 1));
    EXPECT_EQ(shown[3], std::make_pair(2, -1));
}

TEST(CsvReport, ALineFeedInATextStaysInsideItsLine) {
    // Only the bytes of a damaged number text can hold one; the comparison keeps the setting whole.
    SettingImage image = factory(kEnglish);
    setNumberText(image.penPlotLowText[0], "0\n5");
    // Uses the ready-made lines, since splitting the finished text at line feeds, as linesOf does,
    // would tear this setting in two.
    const std::vector<CsvReportLine> lines = csvReportLines(image, only({CsvPens}), kEnglish);
    const auto plot = std::find_if(lines.begin(), lines.end(), [](const CsvReportLine& l) {
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix. The first hit belongs to Input 1, the first pen in the section.
        return l.text.rfind("Plot range,", 0) == 0;
    });
    ASSERT_NE(plot, lines.end());
    EXPECT_EQ(plot->text, "Plot range,0\n5,100.0");
    EXPECT_EQ(plot->block, "*Input 1*");
    // The line after the damaged one must be the next setting, not the "5" left over from the
    // text.
    EXPECT_EQ((plot + 1)->text, "Scale shift,0");
}

// --- Japanese -----------------------------------------------------------------------------------

TEST(CsvReport, JapaneseReportIsInCodePage932) {
    // The expected bytes exist only where the Japanese locale really converts to code page 932, so
    // the test is skipped elsewhere. Splitting at line feeds still works on these bytes, because
    // the second byte of a character in that code page is 0x40 or higher.
    QUELD_SKIP_UNLESS_CODE_PAGE(kJapanese, 932);
    const Lines lines = linesOf(buildCsvReport(factory(kJapanese), all(), kJapanese));
    ASSERT_FALSE(lines.empty());
    // 設定ファイル情報 Version 3
    EXPECT_EQ(lines[0], "\x90\xDD\x92\xE8\x83t\x83@\x83"
                        "C\x83\x8B\x8F\xEE\x95\xF1 Version 3");
    // ★基本情報★, 入力チャンネル数,12 ch
    EXPECT_EQ(lines[1], "\x81\x9A\x8A\xEE\x96{\x8F\xEE\x95\xF1\x81\x9A");
    EXPECT_EQ(lines[2], "\x93\xFC\x97\xCD\x83`\x83\x83\x83\x93\x83l\x83\x8B\x90\x94,12 ch");
    EXPECT_THAT(lines, IsSupersetOf<std::string>({
                           // 収録周期,500ミリ秒
                           "\x8E\xFB\x98^\x8E\xFC\x8A\xFA,500\x83~\x83\x8A\x95"
                           "b",
                           // ★ﾊｰﾄﾞｳｪｱｺﾝﾌｨｷﾞｭﾚｰｼｮﾝ情報★ (half-width katakana are single bytes)
                           "\x81\x9A\xCA\xB0\xC4\xDE\xB3\xAA\xB1\xBA\xDD\xCC\xA8\xB7\xDE\xAD\xDA"
                           "\xB0\xBC\xAE\xDD\x8F\xEE\x95\xF1\x81\x9A",
                           // ■入力 1■, ■演算 12■
                           "\x81\xA1\x93\xFC\x97\xCD 1\x81\xA1",
                           "\x81\xA1\x89\x89\x8E"
                           "Z 12\x81\xA1",
                           // タグ名,入力ペン：０１ (a tag from the record through the codec)
                           "\x83^\x83O\x96\xBC,\x93\xFC\x97\xCD\x83y\x83\x93\x81"
                           "F\x82O\x82P",
                           // 上り1→2メッセージ,無効
                           "\x8F\xE3\x82\xE8"
                           "1\x81\xA8"
                           "2\x83\x81\x83"
                           "b\x83Z\x81[\x83W,\x96\xB3\x8C\xF8",
                           // 01:[001]入力ペン：０１
                           "01:[001]\x93\xFC\x97\xCD\x83y\x83\x93\x81"
                           "F\x82O\x82P",
                           // グループ名,Gr7 フリー
                           "\x83O\x83\x8B\x81[\x83v\x96\xBC,Gr7 \x83t\x83\x8A\x81[",
                       }));
}

TEST(CsvReport, JapaneseAnalogTypeName) {
    QUELD_SKIP_UNLESS_CODE_PAGE(kJapanese, 932);
    SettingImage image = factory(kJapanese);
    image.inAnalogType[0] = 27;
    // アナログタイプ,Pt50Ω(JIS'81)
    EXPECT_THAT(section(image, CsvPens, kJapanese),
                ::testing::Contains("\x83"
                                    "A\x83i\x83\x8D\x83O\x83^\x83"
                                    "C\x83v,Pt50\x83\xB6(JIS'81)"));
}

// --- File name and writing ----------------------------------------------------------------------

TEST(CsvReport, EnsureCsvExtension) {
    struct Case {
        const char16_t* chosen;
        const char16_t* result;
    };
    const Case cases[] = {
        {u"report.csv", u"report.csv"},
        {u"report.CsV", u"report.CsV"},
        {u"/a/b/report.CSV", u"/a/b/report.CSV"},
        {u".csv", u".csv"},
        {u"report.txt", u"report.txt.CSV"},
        {u"report", u"report.CSV"},
        {u"report.csvx", u"report.csvx.CSV"},
        {u"reportcsv", u"reportcsv.CSV"},
        {u"csv", u"csv.CSV"},
        {u"report.c\u017Fv", u"report.c\u017Fv.CSV"}, // only the ASCII letters count
        {u"", u".CSV"},
    };
    for (const Case& c : cases) {
        // The two columns cover both outcomes: a name that already ends in the extension, in
        // whatever case, is returned unchanged, and another name gets .CSV appended, even after an
        // extension of its own. A name without the dot, such as "reportcsv", does not count as
        // having one.
        const QString chosen = QString::fromUtf16(c.chosen);
        EXPECT_EQ(ensureCsvExtension(chosen), QString::fromUtf16(c.result)) << chosen.toStdString();
    }
    EXPECT_EQ(kCsvInitialFileName, "temp.CSV");
}

// A file that cannot be opened and an empty file give the same empty result, so the tests compare
// with contents that are not empty.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because the ASSERT macros need that. A failed one leaves this helper but not the
// calling test. The file is closed and flushed when the QFile goes out of scope, so the bytes are
// in place on return.
void putFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(CsvReport, WriteReplacesTheFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("report.CSV"));
    EXPECT_FALSE(csvTargetExists(path));
    // The old content is longer than the new one, so a write that did not shorten the file would
    // leave a tail and fail the comparison.
    putFile(path, QByteArrayLiteral("old content that is longer than the new one\n"));
    EXPECT_TRUE(csvTargetExists(path));
    ASSERT_TRUE(writeCsvReport(path, "Setting File Version 3\n"));
    EXPECT_EQ(contents(path), QByteArrayLiteral("Setting File Version 3\n"));
}

TEST(CsvReport, FileThatCannotBeCreated) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notADir = dir.filePath(QStringLiteral("plain"));
    putFile(notADir, QByteArrayLiteral("x"));
    // A plain file stands where the path needs a directory, so creation fails whatever rights the
    // user has. A write-protected directory would not stop a superuser. The checks then confirm
    // that nothing was created and that the file in the way is untouched.
    const QString path = notADir + QStringLiteral("/report.CSV");
    EXPECT_FALSE(writeCsvReport(path, "Setting File Version 3\n"));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(contents(notADir), QByteArrayLiteral("x"));
    EXPECT_EQ(csvOutputFileError(English), "Output File input error!");
    EXPECT_EQ(csvOutputFileError(Japanese), "出力ファイルエラー！");
    EXPECT_EQ(csvOverwriteQuestion(English), "Are you sure you want to rewrite?");
    EXPECT_EQ(csvOverwriteQuestion(Japanese), "上書きしてよろしいですか？");
}

using testsupport::FailingDevice;

TEST(CsvReport, DeviceThatFailsPartWay) {
    const std::string report = buildCsvReport(factory(kEnglish), all(), kEnglish);
    // The device takes 100 bytes, fewer than the report has, so the write starts well and then
    // fails. The result must be false even though part of the data was accepted.
    FailingDevice failing(100);
    EXPECT_FALSE(writeCsvBytes(failing, report));
    EXPECT_EQ(failing.written().size(), 100);
    // Room for exactly the report's size is the other side of the boundary: a device that is full
    // but has taken the last byte counts as a success.
    FailingDevice roomy(static_cast<qint64>(report.size()));
    EXPECT_TRUE(writeCsvBytes(roomy, report));
    EXPECT_EQ(roomy.written().toStdString(), report);
}

#ifdef Q_OS_UNIX
using testsupport::FileSizeLimit;

TEST(CsvReport, FailedWriteKeepsTheOldFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("report.CSV"));
    const QByteArray old = QByteArrayLiteral("the previous report\n");
    putFile(path, old);
    const std::string report = buildCsvReport(factory(kEnglish), all(), kEnglish);
    // Starts as true, so that only a false result from writeCsvReport can satisfy the check below.
    bool written = true;
    {
        // The limit of 256 bytes is well below the size of the full report, so the write begins
        // and then fails. The inner scope ends the limit object before the checks that follow.
        FileSizeLimit limit(256);
        ASSERT_TRUE(limit.ok());
        written = writeCsvReport(path, report);
    }
    EXPECT_FALSE(written);
    // The previous report must survive whole, neither cut short nor partly overwritten. The size
    // is printed on failure to show how much was left.
    EXPECT_EQ(contents(path), old) << contents(path).size();
    // Lists the directory to make sure that the failed attempt left no second file beside the old
    // report.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("report.CSV")});
}
#endif

} // namespace
