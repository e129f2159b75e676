#pragma once

// The 35 analog input types. An input pen stores the row index, never the type code.
// A row index comes from a settings record and may be anything: every lookup accepts any row and
// answers a row outside 0..34 with a safe default (code -1, empty texts, not a temperature type,
// Voltage), so a damaged record never crashes a caller.

#include <cstdint>
#include <string_view>

struct SettingImage;

namespace AnalogTypes {

constexpr int kRowCount = 35;
constexpr int kVoltageRowCount = 8;

enum class Category { Voltage, Thermocouple, Rtd };
enum TempUnit : int { Celsius = 0, Fahrenheit = 1 };

struct Range {
    std::string_view low;
    std::string_view high;
};

bool isValidRow(int row);
// -1 for a row outside the table.
int typeCode(int row);
// UTF-8 name for the UI language (0 Japanese, anything else English); empty for a row outside the
// table.
std::string_view typeName(int row, int uiLang);
bool isTemperature(int row);
Category typeCategory(int row);
// Texts for the temperature unit (sysTempUnit: 0 Celsius, anything else Fahrenheit); both empty
// for a row outside the table.
Range usableRange(int row, int tempUnit);
Range defaultRange(int row, int tempUnit);
// Temperature types show at most one decimal place: every input pen of such a type with more
// gets 1.
void limitTemperatureDecimals(SettingImage& image);

// 8 while the storing interval is 100 ms or less (compared unsigned), else 35.
int offeredRowCount(const SettingImage& image);

} // namespace AnalogTypes
