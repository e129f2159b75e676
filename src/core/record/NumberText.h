#pragma once

// Reading and writing the numbers of number texts exactly as the C runtime does (atoi, strtod,
// "%.2f"), whatever locale the process runs in: a comma never becomes a decimal point.

#include "core/record/SettingImage.h"

#include <algorithm>
#include <cstddef>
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

// A time constant is kept as the "%.2f" text of its value; these are the values whose text leaves
// the field its terminating zero (at most seven characters).
constexpr double kTimeConstFieldLow = -999.99;
constexpr double kTimeConstFieldHigh = 9999.99;
// Whether the "%.2f" text of the value fits the field and reads back as a number.
bool timeConstFits(double value);

// Stores a typed time constant as the "%.2f" text of its value, and that value. A value whose
// text would not fit keeps the typed text and its value instead: cutting the text would change
// the number the next time it is read.
void storeTimeConstant(char (&text)[kNumberTextSize], double& value, std::string_view typed);

// A typed number text over the first seven bytes of its field (at most six characters); the
// last byte is left as it was.
template <std::size_t N> void writeTypedNumber(char (&field)[N], std::string_view text) {
    static_assert(N == kNumberTextSize);
    std::fill(field, field + (N - 1), '\0');
    std::copy_n(text.data(), std::min<std::size_t>(text.size(), N - 2), field);
}

// Copies the first six bytes of a number text: what can have been typed.
template <std::size_t N> void copyTypedNumber(char (&to)[N], const char (&from)[N]) {
    static_assert(N == kNumberTextSize);
    std::copy_n(from, N - 2, to);
}
