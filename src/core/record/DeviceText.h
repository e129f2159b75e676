#pragma once

// Converts local text (bytes in the PC's code page) to and from device text (the recorder's
// 16-bit units) with one Shift_JIS-based character table and the locale's degree-sign cases.
// Characters that cannot be represented are dropped in both directions; there is no failure.

#include "core/platform/Locale.h"

#include <cstddef>
#include <string>
#include <string_view>

class DeviceText {
public:
    explicit DeviceText(const Locale& locale) : m_locale(locale) {}

    const Locale& locale() const { return m_locale; }

    // Whether a byte of local text starts a double-byte character.
    bool isLeadByte(unsigned char byte) const;

    // The device units of a local text (at most one unit per byte). A lead byte at the very end is
    // paired with a zero byte and yields nothing.
    std::u16string toDeviceText(std::string_view local) const;

    // The local text of at most maxChars units, fewer when a zero unit comes first.
    std::string toLocalText(const char16_t* units, std::size_t maxChars) const;

    // Cuts a local text to n device characters: convert, stop after n units, convert back.
    std::string cutToDeviceChars(std::string_view local, std::size_t n) const;

    // Writes a field of N units (capacity N - 1): zero-fills it, then converts the text cut to the
    // capacity, so a text never runs past the field and a zero unit always ends it. A field with
    // more spare units than one (the comment group name: 12 units, 10 characters) goes through
    // writeUnits with its own capacity instead.
    template <std::size_t N> void writeField(char16_t (&field)[N], std::string_view local) const {
        writeUnits(field, N - 1, local);
    }

    // Reads a field of N units with its capacity as the character limit.
    template <std::size_t N> std::string readField(const char16_t (&field)[N]) const {
        return toLocalText(field, N - 1);
    }

    // Zero-fills units[0..capacity] and writes at most capacity units of the converted text.
    void writeUnits(char16_t* units, std::size_t capacity, std::string_view local) const;

private:
    Locale m_locale;
};

namespace devicetable {

struct Pair {
    char16_t localCode;
    char16_t unit;
};

// The 7064 pairs in table order.
std::size_t size();
const Pair* pairs();

// 0 when the code or unit has no entry (no entry maps to 0).
char16_t unitForLocal(char16_t localCode);
char16_t localForUnit(char16_t unit);

} // namespace devicetable
