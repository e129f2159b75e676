/*
 * Checks the lookups that describe analog input types by row number, and the one routine here that
 * edits a settings image. Most tests walk a table of cases or a span of rows and stream the row
 * into the failure message, because one loop covers many rows. The expected values place the
 * category changes between rows 7 and 8 and between rows 20 and 21: voltages first, then
 * thermocouples, then RTDs. The tests share no state, so they can run in any order.
 */
#include "core/record/AnalogTypes.h"

#include "core/record/SettingImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

namespace {

using AnalogTypes::Category;
using AnalogTypes::Celsius;
using AnalogTypes::Fahrenheit;

// Language arguments of typeName, passed as plain ints: 0 asks for the Japanese name and 1 for the
// English one.
constexpr int kJapanese = 0;
constexpr int kEnglish = 1;

// One lookup with its four expected texts. Ranges are compared as text, so "12.0" and "12" would
// differ and the number of decimals is part of the expectation.
struct RangeCase {
    int row;
    // An int, so that a case can also pass a value that is neither named unit, as the last one
    // does with 7.
    int unit;
    std::string_view usableLow;
    std::string_view usableHigh;
    std::string_view defaultLow;
    std::string_view defaultHigh;
};

TEST(AnalogTypesTest, RangesFollowTheTemperatureUnit) {
    // Fahrenheit limits mostly follow F = C * 9 / 5 + 32: row 9 turns 1370 into 2466 + 32 = 2498,
    // and -270 into -486 + 32 = -454. Row 27 shows that this cannot be relied on, since its 1200
    // would be about 648.9 °C.
    const RangeCase cases[] = {
        {0, Celsius, "-12.0", "12.0", "0.0", "12.0"},
        {0, Fahrenheit, "-12.0", "12.0", "0.0", "12.0"},
        {3, Fahrenheit, "-1000", "1000", "0", "1000"},
        {9, Celsius, "-270", "1370", "0", "1000"},     // K(CA)
        {9, Fahrenheit, "-454", "2498", "32", "1832"}, // K(CA)
        {13, Celsius, "100", "1820", "400", "1500"},   // B(RH), the one default not from 0 °C
        {13, Fahrenheit, "212", "3308", "752", "2732"},
        {27, Fahrenheit, "-328", "1200", "32", "392"},
        {34, Celsius, "-50", "250", "0", "100"},
        {34, 7, "-58", "482", "32", "212"}, // any unit but 0 is Fahrenheit
    };
    for (const RangeCase& c : cases) {
        const auto usable = AnalogTypes::usableRange(c.row, c.unit);
        const auto defaults = AnalogTypes::defaultRange(c.row, c.unit);
        EXPECT_EQ(usable.low, c.usableLow) << "row " << c.row << " unit " << c.unit;
        EXPECT_EQ(usable.high, c.usableHigh) << "row " << c.row << " unit " << c.unit;
        EXPECT_EQ(defaults.low, c.defaultLow) << "row " << c.row << " unit " << c.unit;
        EXPECT_EQ(defaults.high, c.defaultHigh) << "row " << c.row << " unit " << c.unit;
    }
}

TEST(AnalogTypesTest, CategoryAndTemperatureFlagAtTheBoundaries) {
    struct Case {
        int row;
        int code;
        Category category;
        bool temperature;
    };
    // The rows lie on both sides of each category change. The code equals the row only at the
    // start: rows 8 and 20 give the row plus 8 (16 and 28), and rows 21 and 34 give the row plus
    // 27 (48 and 61).
    const Case cases[] = {
        {0, 0, Category::Voltage, false},       {2, 2, Category::Voltage, false},
        {7, 7, Category::Voltage, false},       {8, 16, Category::Thermocouple, true},
        {20, 28, Category::Thermocouple, true}, {21, 48, Category::Rtd, true},
        {34, 61, Category::Rtd, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AnalogTypes::typeCode(c.row), c.code) << "row " << c.row;
        EXPECT_EQ(AnalogTypes::typeCategory(c.row), c.category) << "row " << c.row;
        EXPECT_EQ(AnalogTypes::isTemperature(c.row), c.temperature) << "row " << c.row;
    }
}

TEST(AnalogTypesTest, OnlyRows21And27HaveTheirOwnJapaneseName) {
    EXPECT_EQ(AnalogTypes::typeName(21, kEnglish), "Pt100(DIN,IEC751)");
    EXPECT_EQ(AnalogTypes::typeName(21, kJapanese), "Pt100(JIS'97)");
    EXPECT_EQ(AnalogTypes::typeName(27, kEnglish), "Pt50(JIS'81)");
    // CE A9 is the UTF-8 form of U+03A9. The ohm sign U+2126 looks the same but is E2 84 A6, so
    // swapping one for the other fails here.
    EXPECT_EQ(AnalogTypes::typeName(27, kJapanese), "Pt50\xce\xa9(JIS'81)"); // Greek omega
    EXPECT_EQ(AnalogTypes::typeName(0, kEnglish), "-12 to 12 V");
    EXPECT_EQ(AnalogTypes::typeName(16, kJapanese), "C(Wre 5-26)");

    // The sweep also finds a Japanese name added to any other row, so the two exceptions below
    // must change together with the table.
    for (int row = 0; row < AnalogTypes::kRowCount; ++row) {
        EXPECT_FALSE(AnalogTypes::typeName(row, kEnglish).empty()) << "row " << row;
        if (row != 21 && row != 27) {
            EXPECT_EQ(AnalogTypes::typeName(row, kJapanese), AnalogTypes::typeName(row, kEnglish))
                << "row " << row;
        }
    }
}

// Range texts are copied into 8-byte fields that hold at most 6 characters.
TEST(AnalogTypesTest, EveryRangeTextFitsANumberField) {
    for (int row = 0; row < AnalogTypes::kRowCount; ++row) {
        for (const int unit : {Celsius, Fahrenheit}) {
            // The braced list needs a single element type, so both lookups have to return the same
            // type for this loop to compile.
            for (const auto range :
                 {AnalogTypes::usableRange(row, unit), AnalogTypes::defaultRange(row, unit)}) {
                EXPECT_FALSE(range.low.empty()) << "row " << row;
                EXPECT_FALSE(range.high.empty()) << "row " << row;
                // One character tighter than the field allows: 5 is the length of texts such as
                // -1000 and -12.0.
                EXPECT_LE(range.low.size(), 5U) << "row " << row;
                EXPECT_LE(range.high.size(), 5U) << "row " << row;
            }
        }
        // The unit must have no effect on a row that is not a temperature. One end of each range
        // is compared.
        if (!AnalogTypes::isTemperature(row)) {
            EXPECT_EQ(AnalogTypes::defaultRange(row, Celsius).low,
                      AnalogTypes::defaultRange(row, Fahrenheit).low);
            EXPECT_EQ(AnalogTypes::usableRange(row, Celsius).high,
                      AnalogTypes::usableRange(row, Fahrenheit).high);
        }
    }
}

TEST(AnalogTypesTest, RowsOutsideTheTableGiveSafeDefaults) {
    // The values just outside both ends, one far above, and the smallest int. The last is written
    // as a subtraction because 2147483648 does not fit in an int.
    for (const int row : {-1, AnalogTypes::kRowCount, 1000, -2147483647 - 1}) {
        EXPECT_FALSE(AnalogTypes::isValidRow(row)) << "row " << row;
        EXPECT_EQ(AnalogTypes::typeCode(row), -1) << "row " << row;
        EXPECT_TRUE(AnalogTypes::typeName(row, kEnglish).empty()) << "row " << row;
        EXPECT_FALSE(AnalogTypes::isTemperature(row)) << "row " << row;
        // Voltage is also the category of real rows, so a caller cannot recognise a bad row by it
        // and needs isValidRow or the code -1.
        EXPECT_EQ(AnalogTypes::typeCategory(row), Category::Voltage) << "row " << row;
        EXPECT_TRUE(AnalogTypes::usableRange(row, Celsius).low.empty()) << "row " << row;
        EXPECT_TRUE(AnalogTypes::defaultRange(row, Fahrenheit).high.empty()) << "row " << row;
    }
    EXPECT_TRUE(AnalogTypes::isValidRow(0));
    EXPECT_TRUE(AnalogTypes::isValidRow(AnalogTypes::kRowCount - 1));
}

TEST(AnalogTypesTest, OfferedRowsDependOnTheStoringInterval) {
    struct Case {
        std::int32_t storingMs;
        int offered;
    };
    // Intervals from 0 to 100 ms offer 8 rows, which stops just before row 8, a thermocouple; 101
    // ms offers all 35. Negative intervals fall outside that band and get 35 too, so a bare "not
    // above 100" check would be wrong.
    const Case cases[] = {
        {0, 8}, {100, 8}, {101, 35}, {500, 35}, {-1, 35}, {-2147483647 - 1, 35},
    };
    const auto image = std::make_unique<SettingImage>();
    for (const Case& c : cases) {
        image->storeSamplingMs = c.storingMs;
        EXPECT_EQ(AnalogTypes::offeredRowCount(*image), c.offered) << c.storingMs << " ms";
    }
}

} // namespace

namespace {

TEST(AnalogTypes, TemperatureTypesKeepAtMostOneDecimalPlace) {
    // The empty braces leave inAnalogType[2] at 0, a voltage row, which is why pen 2 keeps its 3
    // decimals below.
    SettingImage image{};
    image.inAnalogType[0] = 9; // K(CA)
    image.penDecimalPlace[0] = 3;
    image.inAnalogType[1] = 21; // an RTD
    image.penDecimalPlace[1] = 1;
    image.penDecimalPlace[2] = 3; // a voltage type
    image.inAnalogType[23] = 34;
    image.penDecimalPlace[23] = 2;
    image.penDecimalPlace[24] = 3; // function pens are not input pens
    // Lowers the image's decimals in place and never raises them here: pen 0 goes from 3 to 1, pen
    // 23 from 2 to 1, and pen 1 stays at 1. Pens 23 and 24 lie on either side of the border
    // between input and function pens.
    AnalogTypes::limitTemperatureDecimals(image);
    EXPECT_EQ(image.penDecimalPlace[0], 1);
    EXPECT_EQ(image.penDecimalPlace[1], 1);
    EXPECT_EQ(image.penDecimalPlace[2], 3);
    EXPECT_EQ(image.penDecimalPlace[23], 1);
    EXPECT_EQ(image.penDecimalPlace[24], 3);
}

} // namespace
