/*
 * Reads integers and decimals from the start of a text and formats doubles with two decimals. The
 * readers skip leading blanks, stop at the first character that does not belong to the number, and
 * give 0 when there is none. storeTimeConstant combines both directions, so that the stored text
 * and the stored value agree.
 */
#include "core/record/NumberText.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view skipBlanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) {
        ++i;
    }
    return text.substr(i);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether an out-of-range decimal text is too large (true) or too small: the power of ten of its
// leading significant digit decides.
bool overflows(std::string_view number) {
    std::size_t i = 0;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) {
        ++i;
    }
    // Power of ten of the first non-zero digit: "250" gives 2, and "0.004" gives -3, one for each
    // zero after the point and one for the 4.
    long long magnitude = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    for (; i < number.size(); ++i) {
        const char c = number[i];
        if (c == '.') {
            if (seenPoint) {
                break;
            }
            seenPoint = true;
        } else if (isDigit(c)) {
            if (!seenDigit && c == '0') {
                if (seenPoint) {
                    --magnitude;
                }
                continue;
            }
            if (!seenDigit) {
                seenDigit = true;
                magnitude += seenPoint ? -1 : 0;
            } else if (!seenPoint) {
                ++magnitude;
            }
        } else {
            break;
        }
    }
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        // The exponent shifts that power: "0.001e400" gives -3 + 400 = 397, too large, while
        // "1e-400" gives -400, too small. leadingInt limits the exponent to 32 bits, so the sum
        // cannot overflow.
        magnitude += leadingInt(number.substr(i + 1));
    }
    return magnitude > 0;
}

} // namespace

std::int32_t leadingInt(std::string_view text) {
    text = skipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::int64_t value = 0;
    for (const char c : text) {
        if (!isDigit(c)) {
            break;
        }
        // Capping at each digit keeps a long text from overflowing 64 bits. The cap is one above
        // INT_MAX so that "-2147483648" is still reached exactly; without a minus sign the clamp
        // below brings it to INT_MAX.
        value = std::min<std::int64_t>(value * 10 + (c - '0'), std::int64_t(INT_MAX) + 1);
    }
    value = negative ? -value : value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

double decimalValue(std::string_view text) {
    text = skipBlanks(text);
    bool negative = false;
    std::string_view number = text;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars takes no sign of its own; a second sign is no number for strtod either.
    if (text.empty() || text.front() == '+' || text.front() == '-') {
        return 0.0;
    }
    double value = 0.0;
    const auto result =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value untouched when out of range, for too large and too small
        // alike, so the text itself has to decide.
        value = overflows(number) ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

std::string fixed2(double value) {
    // Room for the longest finite double: 309 digits, a sign, the point and two decimals.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    if (result.ec != std::errc()) {
        return std::string();
    }
    return std::string(buffer, result.ptr);
}

bool timeConstFits(double value) {
    return std::isfinite(value) && fixed2(value).size() < kNumberTextSize;
}

void storeTimeConstant(char (&text)[kNumberTextSize], double& value, std::string_view typed) {
    const double typedValue = decimalValue(typed);
    if (timeConstFits(typedValue)) {
        const std::string formatted = fixed2(typedValue);
        setNumberText(text, formatted);
        // Read back from the rounded text, not taken from the typed value: "0.126" is stored as
        // "0.13" with the value 0.13.
        value = decimalValue(formatted);
    } else {
        // With no fitting two-decimal form the typed text is stored, and the value comes from what
        // the field then holds.
        setNumberText(text, typed);
        value = decimalValue(numberText(text));
    }
}
