/*
 * Converts between local code-page bytes, 16-bit device units and the text of the UI. Both
 * directions look codes up in direct-index maps built from one table, with the degree signs
 * handled first, since some locales have a single code for what takes two units. The UI functions
 * follow one of two paths, chosen by showsCharacters(): through the code page and local bytes, or
 * straight between characters and units. Both field writers zero the field first and then copy no
 * more than its capacity.
 */
#include "core/record/DeviceText.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

constexpr devicetable::Pair kTable[] = {
#include "core/record/DeviceTextTable.inc"
};

// The last pair only ends the table.
constexpr std::size_t kSize = std::size(kTable) - 1;
// Ties the row count and the zero closing pair to the included table at compile time, so a row
// added or lost there stops the build.
static_assert(kSize == 7064);
static_assert(kTable[kSize].localCode == 0 && kTable[kSize].unit == 0);

// Direct-index maps in both directions; 0 means no entry. No code occurs twice in the table, so
// these give exactly what a search from the first row would.
struct Maps {
    // Sized for every 16-bit value, so a lookup needs no bounds check. The {} matters: codes the
    // table lacks must read as 0.
    std::array<char16_t, 0x10000> unitOf{};
    std::array<char16_t, 0x10000> localOf{};

    Maps() {
        for (std::size_t i = 0; i < kSize; ++i) {
            unitOf[kTable[i].localCode] = kTable[i].unit;
            localOf[kTable[i].unit] = kTable[i].localCode;
        }
    }
};

const Maps& maps() {
    static const Maps instance; // built once, on first use, thread-safe
    return instance;
}

} // namespace

namespace devicetable {

std::size_t size() {
    return kSize;
}

const Pair* pairs() {
    return kTable;
}

char16_t unitForLocal(char16_t localCode) {
    return maps().unitOf[localCode];
}

char16_t localForUnit(char16_t unit) {
    return maps().localOf[unit];
}

} // namespace devicetable

namespace {

constexpr char16_t kDegree = u'\uFF9F';

// A degree sign of a Korean or Chinese system, as local code and the units it stands for.
struct DegreeCase {
    std::uint16_t code;
    char16_t second; // u'C', u'F' or 0 for the degree sign alone
};

struct DegreeCodes {
    DegreeCase celsius;
    DegreeCase fahrenheit;
    DegreeCase alone;
};

// These codes are all above 0xFF, so they match only once toDeviceText has joined a lead byte and
// its trail byte. Their high bytes (A1, A2, A8) must therefore stay within what isLeadByte accepts
// for the locale.
constexpr DegreeCodes kKorean{{0xA1C9, u'C'}, {0xA2B5, u'F'}, {0xA1C6, 0}};
constexpr DegreeCodes kChineseSimplified{{0xA1E6, u'C'}, {0xA848, u'F'}, {0xA1E3, 0}};
constexpr DegreeCodes kChineseTraditional{{0xA24A, u'C'}, {0xA24B, u'F'}, {0xA258, 0}};

// The degree codes of the first locale flag that is set, in the codec's order of precedence.
const DegreeCodes* degreeCodes(const Locale& locale) {
    if (locale.korean)
        return &kKorean;
    if (locale.chineseSimplified)
        return &kChineseSimplified;
    if (locale.chineseTraditional)
        return &kChineseTraditional;
    return nullptr;
}

void appendLocalCode(std::string& out, std::uint16_t code) {
    // High byte first, the order in which toDeviceText joins them: 0xA1C9 goes out as A1, C9, and
    // 0x41 as one byte.
    if (code > 0xFF)
        out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
}

} // namespace

bool DeviceText::isLeadByte(unsigned char byte) const {
    // The flags are tested in the same order as in degreeCodes, so the byte pairing and the degree
    // codes belong to the same locale.
    if (m_locale.korean)
        return byte == 0xA1 || byte == 0xA2;
    if (m_locale.chineseSimplified)
        return byte >= 0xA1 && byte <= 0xA8;
    if (m_locale.chineseTraditional)
        return byte == 0xA2;
    if (m_locale.japanese())
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF);
    return false;
}

std::u16string DeviceText::toDeviceText(std::string_view local) const {
    const DegreeCodes* degrees = degreeCodes(m_locale);
    const bool english = m_locale.uiLang == English;
    const Maps& table = maps();
    std::u16string units;
    units.reserve(local.size());
    for (std::size_t i = 0; i < local.size(); ++i) {
        // Goes through unsigned char because a plain char may be signed: 0xB0 would otherwise
        // widen to 0xFFB0 and miss its entry.
        std::uint16_t code = static_cast<unsigned char>(local[i]);
        if (isLeadByte(static_cast<unsigned char>(code))) {
            // A lead byte at the very end pairs with the terminating zero and yields nothing.
            const auto trail = i + 1 < local.size() ? static_cast<unsigned char>(local[i + 1]) : 0;
            code = static_cast<std::uint16_t>(code << 8 | trail);
            ++i;
        }
        if (degrees) {
            const DegreeCase* match = nullptr;
            for (const DegreeCase* c : {&degrees->celsius, &degrees->fahrenheit, &degrees->alone}) {
                if (c->code == code)
                    match = c;
            }
            if (match) {
                units.push_back(kDegree);
                if (match->second)
                    units.push_back(match->second);
                continue;
            }
        }
        // Tested before the table lookup, so an English UI reads a lone 0xB0 as the degree sign
        // whatever the table holds for that code.
        if (english && code == 0xB0) {
            units.push_back(kDegree);
            continue;
        }
        if (const char16_t unit = table.unitOf[code])
            units.push_back(unit);
    }
    return units;
}

std::string DeviceText::toLocalText(const char16_t* units, std::size_t maxChars) const {
    const DegreeCodes* degrees = degreeCodes(m_locale);
    const bool english = m_locale.uiLang == English;
    const Maps& table = maps();
    std::string local;
    local.reserve(2 * maxChars);
    for (std::size_t k = 0; k < maxChars && units[k] != 0; ++k) {
        const char16_t unit = units[k];
        if (unit == kDegree) {
            // Only units within maxChars are read, so a field is never read past its end.
            const char16_t next = k + 1 < maxChars ? units[k + 1] : 0;
            if (degrees && (next == u'C' || next == u'F')) {
                appendLocalCode(local,
                                next == u'C' ? degrees->celsius.code : degrees->fahrenheit.code);
                // The letter is part of the code just written; without this skip it would appear a
                // second time.
                ++k;
                continue;
            }
            // A degree unit not joined to a letter. Outside an English UI it goes on to the table
            // like any other unit.
            if (english) {
                appendLocalCode(local, degrees ? degrees->alone.code : 0xB0);
                continue;
            }
        }
        if (const char16_t code = table.localOf[unit])
            appendLocalCode(local, code);
    }
    return local;
}

std::string DeviceText::cutToDeviceChars(std::string_view local, std::size_t n) const {
    // The cut counts units, not bytes, so no double-byte code is split. A degree-and-letter pair
    // can be: Korean 0xA1C9 cut to one character loses its C, and in an English UI comes back as
    // 0xA1C6.
    const std::u16string units = toDeviceText(local);
    return toLocalText(units.c_str(), std::min(n, units.size()));
}

void DeviceText::writeUnits(char16_t* units, std::size_t capacity, std::string_view local) const {
    // Clears capacity + 1 units, so the buffer must be at least that long; the copy below stops at
    // capacity and leaves the last unit zero.
    std::fill_n(units, capacity + 1, u'\0');
    const std::u16string converted = toDeviceText(local);
    std::copy_n(converted.begin(), std::min(capacity, converted.size()), units);
}

// --- Device text in the UI --------------------------------------------------------------------

namespace {

constexpr char16_t kDegreeSign = u'\u00B0';

} // namespace

bool DeviceText::isRepresentable(char16_t c) {
    // The degree sign of the UI is U+00B0, not the unit stored for it, so it is accepted apart
    // from the table.
    return c == kDegreeSign || (c != 0 && devicetable::localForUnit(c) != 0);
}

QString DeviceText::characters(const char16_t* units, std::size_t maxChars) {
    QString out;
    for (std::size_t k = 0; k < maxChars && units[k] != 0; ++k) {
        out += QChar(units[k] == kDegree ? kDegreeSign : units[k]);
    }
    return out;
}

std::u16string DeviceText::unitsOfCharacters(const QString& text) {
    std::u16string units;
    units.reserve(std::size_t(text.size()));
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == kDegreeSign) {
            units.push_back(kDegree);
        } else if (isRepresentable(u)) {
            units.push_back(u);
        }
    }
    return units;
}

QString DeviceText::toUi(const char16_t* units, std::size_t maxChars) const {
    if (showsCharacters()) {
        return characters(units, maxChars);
    }
    return m_codePage->toUi(toLocalText(units, maxChars));
}

std::u16string DeviceText::fromUi(const QString& text) const {
    if (showsCharacters()) {
        return unitsOfCharacters(text);
    }
    return toDeviceText(m_codePage->fromUi(text));
}

void DeviceText::writeUiUnits(char16_t* units, std::size_t capacity, const QString& text) const {
    if (!showsCharacters()) {
        writeUnits(units, capacity, m_codePage->fromUi(text));
        return;
    }
    std::fill_n(units, capacity + 1, u'\0');
    const std::u16string converted = fromUi(text);
    std::copy_n(converted.begin(), std::min(capacity, converted.size()), units);
}

QString DeviceText::cutUiToDeviceChars(const QString& text, std::size_t n) const {
    if (!showsCharacters()) {
        return m_codePage->toUi(cutToDeviceChars(m_codePage->fromUi(text), n));
    }
    // Characters without a unit are gone before the cut, so they do not count towards n.
    const std::u16string units = fromUi(text);
    return characters(units.c_str(), std::min(n, units.size()));
}

QString DeviceText::keepRepresentable(const QString& text) const {
    if (!showsCharacters()) {
        return text;
    }
    QString kept;
    for (const QChar c : text) {
        if (isRepresentable(c.unicode())) {
            kept += c;
        }
    }
    return kept;
}
