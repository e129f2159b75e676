#pragma once

// Reading and writing the numbers of number texts exactly as the C runtime does (atoi, strtod,
// "%.2f"), whatever locale the process runs in: a comma never becomes a decimal point.

#include <cstdint>
#include <string>
#include <string_view>

// The value of the leading whole number (optional sign, digits) as atoi reads it; 0 when there
// is none; clamped to the 32-bit range.
std::int32_t leadingInt(std::string_view text);

// The standard decimal reading of the longest leading number: 0.0 for none, +-HUGE_VAL on
// overflow and 0.0 on underflow, as strtod answers.
double decimalValue(std::string_view text);

// The "%.2f" text of a value.
std::string fixed2(double value);
