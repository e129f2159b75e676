#pragma once

// Converts local text (bytes in the PC's code page) to and from device text (the recorder's
// 16-bit units) with one Shift_JIS-based character table and the locale's degree-sign cases.
// Characters that cannot be represented are dropped in both directions; there is no failure.
//
// The UI shows and takes device text through toUi and fromUi alone. A Japanese UI goes through the
// local code page, as the program always has; any other UI shows the characters themselves, since
// its code page cannot hold Japanese text.

#include "core/platform/LocalCodePage.h"
#include "core/platform/Locale.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class DeviceText {
public:
    explicit DeviceText(const Locale& locale)
        : m_locale(locale), m_codePage(std::make_shared<const LocalCodePage>(locale)) {}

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

    // --- Device text in the UI ----------------------------------------------------------------

    // The text the UI shows for at most maxChars units (fewer when a zero unit comes first).
    QString toUi(const char16_t* units, std::size_t maxChars) const;
    // The units of a text the user typed; characters no unit represents are dropped.
    std::u16string fromUi(const QString& text) const;

    template <std::size_t N> QString uiField(const char16_t (&field)[N]) const {
        return toUi(field, N - 1);
    }
    template <std::size_t N> void writeUiField(char16_t (&field)[N], const QString& text) const {
        writeUiUnits(field, N - 1, text);
    }
    // Zero-fills units[0..capacity] and writes at most capacity units of the typed text.
    void writeUiUnits(char16_t* units, std::size_t capacity, const QString& text) const;
    // The typed text cut to n device characters, as the UI shows what would be stored.
    QString cutUiToDeviceChars(const QString& text, std::size_t n) const;
    // The typed text without the characters that no unit represents (a refused keystroke); a
    // Japanese UI takes every character here and drops in the conversion, as it always did.
    QString keepRepresentable(const QString& text) const;

    // --- Device text as its characters, in every language ---------------------------------------

    // The characters of at most maxChars units; the recorder's degree sign shows as "°".
    static QString characters(const char16_t* units, std::size_t maxChars);
    template <std::size_t N> static QString characters(const char16_t (&field)[N]) {
        return characters(field, N - 1);
    }
    // The units of a text of characters; "°" is the recorder's degree sign and a character that
    // no unit represents is dropped.
    static std::u16string unitsOfCharacters(const QString& text);
    // Whether the character is one of the recorder's (or "°").
    static bool isRepresentable(char16_t c);

private:
    bool showsCharacters() const { return !m_locale.japanese(); }

    Locale m_locale;
    // Shared by the copies: the code page opens its converters once.
    std::shared_ptr<const LocalCodePage> m_codePage;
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
