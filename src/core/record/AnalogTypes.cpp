/*
 * Answers questions about the analog input types out of one constant table. A lookup checks its
 * row with isValidRow, then reads a column of kRows, or derives the category from the code column.
 * Two functions work on a SettingImage instead: offeredRowCount turns its storing interval into a
 * number of rows, and limitTemperatureDecimals lowers decimal places in it. No state is kept
 * between calls, so they can come in any order.
 */
#include "core/record/AnalogTypes.h"

#include "core/record/SettingImage.h"

namespace AnalogTypes {
namespace {

// An input pen stores the position of a row, not its code, so inserting or reordering rows would
// change what existing settings mean. Position and code part after the voltage rows: row 8 has
// code 16 and row 21 has code 48.
struct Row {
    std::int32_t code;
    // Only the value 1 means a temperature type; the voltage rows keep their own values.
    std::int32_t temperatureFlag;
    // The two names differ only in rows 21 and 27.
    std::string_view nameJapanese;
    std::string_view nameEnglish;
    // Ranges are kept as texts, so each row fixes its own number of decimals. The Fahrenheit
    // columns hold the converted Celsius limits, rounded to whole degrees: 1370 gives 1370 * 1.8 +
    // 32 = 2498, and 649 gives 1200. Voltage rows repeat the same texts in both units.
    Range usableCelsius;
    Range defaultCelsius;
    Range usableFahrenheit;
    Range defaultFahrenheit;
};

// clang-format off
// code, flag, names; usable and default range in °C, then in °F
constexpr Row kRows[kRowCount] = {
    {0, 3, "-12 to 12 V", "-12 to 12 V",
        {"-12.0", "12.0"}, {"0.0", "12.0"}, {"-12.0", "12.0"}, {"0.0", "12.0"}},
    {1, 3, "-6 to 6 V", "-6 to 6 V",
        {"-6.0", "6.0"}, {"0.0", "6.0"}, {"-6.0", "6.0"}, {"0.0", "6.0"}},
    {2, 2, "-3 to 3 V", "-3 to 3 V",
        {"-3.0", "3.0"}, {"0.0", "3.0"}, {"-3.0", "3.0"}, {"0.0", "3.0"}},
    {3, 5, "-1000 to 1000 mV", "-1000 to 1000 mV",
        {"-1000", "1000"}, {"0", "1000"}, {"-1000", "1000"}, {"0", "1000"}},
    {4, 5, "-500 to 500 mV", "-500 to 500 mV",
        {"-500", "500"}, {"0", "500"}, {"-500", "500"}, {"0", "500"}},
    {5, 4, "-250 to 250 mV", "-250 to 250 mV",
        {"-250", "250"}, {"0", "250"}, {"-250", "250"}, {"0", "250"}},
    {6, 4, "-125 to 125 mV", "-125 to 125 mV",
        {"-125", "125"}, {"0", "125"}, {"-125", "125"}, {"0", "125"}},
    {7, 4, "-60 to 60 mV", "-60 to 60 mV",
        {"-60", "60"}, {"0", "60"}, {"-60", "60"}, {"0", "60"}},
    {16, 1, "(PR)", "(PR)",
        {"0", "1770"}, {"0", "1000"}, {"32", "3218"}, {"32", "1832"}},
    {17, 1, "K(CA)", "K(CA)",
        {"-270", "1370"}, {"0", "1000"}, {"-454", "2498"}, {"32", "1832"}},
    {18, 1, "E(CRC)", "E(CRC)",
        {"-270", "1000"}, {"0", "1000"}, {"-454", "1832"}, {"32", "1832"}},
    {19, 1, "J(IC)", "J(IC)",
        {"-210", "1200"}, {"0", "1000"}, {"-346", "2192"}, {"32", "1832"}},
    {20, 1, "T(CC)", "T(CC)",
        {"-270", "400"}, {"0", "200"}, {"-454", "752"}, {"32", "392"}},
    {21, 1, "B(RH)", "B(RH)",
        {"100", "1820"}, {"400", "1500"}, {"212", "3308"}, {"752", "2732"}},
    {22, 1, "R", "R",
        {"-50", "1760"}, {"0", "1000"}, {"-58", "3200"}, {"32", "1832"}},
    {23, 1, "S", "S",
        {"-50", "1760"}, {"0", "1000"}, {"-58", "3200"}, {"32", "1832"}},
    {24, 1, "C(Wre 5-26)", "C(Wre 5-26)",
        {"0", "2320"}, {"0", "2000"}, {"32", "4208"}, {"32", "3632"}},
    {25, 1, "N", "N",
        {"-270", "1300"}, {"0", "1000"}, {"-454", "2372"}, {"32", "1832"}},
    {26, 1, "U", "U",
        {"-200", "600"}, {"0", "200"}, {"-328", "1112"}, {"32", "392"}},
    {27, 1, "L", "L",
        {"-200", "900"}, {"0", "500"}, {"-328", "1652"}, {"32", "932"}},
    {28, 1, "P(Platinel2)", "P(Platinel2)",
        {"0", "1395"}, {"0", "1000"}, {"32", "2543"}, {"32", "1832"}},
    {48, 1, "Pt100(JIS'97)", "Pt100(DIN,IEC751)",
        {"-200", "850"}, {"0", "200"}, {"-328", "1562"}, {"32", "392"}},
    {49, 1, "Pt200", "Pt200",
        {"-200", "850"}, {"0", "200"}, {"-328", "1562"}, {"32", "392"}},
    {50, 1, "Pt300", "Pt300",
        {"-200", "850"}, {"0", "200"}, {"-328", "1562"}, {"32", "392"}},
    {51, 1, "Pt400", "Pt400",
        {"-200", "850"}, {"0", "200"}, {"-328", "1562"}, {"32", "392"}},
    {52, 1, "Pt500", "Pt500",
        {"-200", "850"}, {"0", "200"}, {"-328", "1562"}, {"32", "392"}},
    {53, 1, "Pt1000", "Pt1000",
        {"-200", "850"}, {"0", "200"}, {"-328", "1562"}, {"32", "392"}},
    {54, 1, "Pt50Ω(JIS'81)", "Pt50(JIS'81)",
        {"-200", "649"}, {"0", "200"}, {"-328", "1200"}, {"32", "392"}},
    {55, 1, "Pt100(JIS'89)", "Pt100(JIS'89)",
        {"-200", "660"}, {"0", "200"}, {"-328", "1220"}, {"32", "392"}},
    {56, 1, "JPt100(JIS'89)", "JPt100(JIS'89)",
        {"-200", "510"}, {"0", "200"}, {"-328", "950"}, {"32", "392"}},
    {57, 1, "Ni100", "Ni100",
        {"-80", "260"}, {"0", "100"}, {"-112", "500"}, {"32", "212"}},
    {58, 1, "Ni120", "Ni120",
        {"-80", "260"}, {"0", "100"}, {"-112", "500"}, {"32", "212"}},
    {59, 1, "Ni508.4", "Ni508.4",
        {"-50", "280"}, {"0", "100"}, {"-58", "536"}, {"32", "212"}},
    {60, 1, "Ni-Fe604", "Ni-Fe604",
        {"-200", "200"}, {"0", "100"}, {"-328", "392"}, {"32", "212"}},
    {61, 1, "Cu10", "Cu10",
        {"-50", "250"}, {"0", "100"}, {"-58", "482"}, {"32", "212"}},
};
// clang-format on

constexpr std::int32_t kFirstThermocoupleCode = 16;
// Compared with the code, not with the row index.
constexpr std::int32_t kFirstRtdCode = 48;
constexpr std::uint32_t kFastestStoringMs = 100;

} // namespace

bool isValidRow(int row) {
    return row >= 0 && row < kRowCount;
}

// No row has a negative code, so -1 cannot be mistaken for a type.
int typeCode(int row) {
    return isValidRow(row) ? kRows[row].code : -1;
}

std::string_view typeName(int row, int uiLang) {
    if (!isValidRow(row)) {
        return {};
    }
    // The views point at string literals and stay valid for the whole run.
    return uiLang == 0 ? kRows[row].nameJapanese : kRows[row].nameEnglish;
}

// Voltage rows carry flags 2 to 5, so the test must be for exactly 1 and not for nonzero.
bool isTemperature(int row) {
    return isValidRow(row) && kRows[row].temperatureFlag == 1;
}

// Voltage is also the answer for an invalid row; a caller that must tell the two apart has to ask
// isValidRow. Row 20 (code 28) gives Thermocouple, row 21 (code 48) gives Rtd.
Category typeCategory(int row) {
    if (!isValidRow(row)) {
        return Category::Voltage;
    }
    const std::int32_t code = kRows[row].code;
    if (code < kFirstThermocoupleCode) {
        return Category::Voltage;
    }
    return code < kFirstRtdCode ? Category::Thermocouple : Category::Rtd;
}

Range usableRange(int row, int tempUnit) {
    if (!isValidRow(row)) {
        return {};
    }
    // Any unit other than 0 selects Fahrenheit, so a damaged unit still yields a usable text.
    return tempUnit == Celsius ? kRows[row].usableCelsius : kRows[row].usableFahrenheit;
}

Range defaultRange(int row, int tempUnit) {
    if (!isValidRow(row)) {
        return {};
    }
    return tempUnit == Celsius ? kRows[row].defaultCelsius : kRows[row].defaultFahrenheit;
}

// A plain count is enough as a filter because the voltage types fill rows 0 to 7; a voltage row
// placed further down would not be offered at short intervals.
int offeredRowCount(const SettingImage& image) {
    // Compared unsigned, so a negative interval counts as a very long one.
    const auto storingMs = static_cast<std::uint32_t>(image.storeSamplingMs);
    // The limit is inclusive: 100 gives 8 rows and 500 gives 35. An interval of -1 becomes
    // 4294967295 and also gives 35.
    return storingMs <= kFastestStoringMs ? kVoltageRowCount : kRowCount;
}

// Touches input pens only and never raises a value: a K(CA) pen with 2 places ends with 1, while a
// voltage pen keeps its 2. An invalid row is not a temperature type, so its pen is left alone.
void limitTemperatureDecimals(SettingImage& image) {
    for (int p = 0; p < kInputPenSlots; ++p) {
        if (isTemperature(image.inAnalogType[p]) && image.penDecimalPlace[p] > 1) {
            image.penDecimalPlace[p] = 1;
        }
    }
}

} // namespace AnalogTypes
