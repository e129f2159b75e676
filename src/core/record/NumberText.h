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
