/*
 * Converts text between the bytes of a local system and the 16-bit units a device field holds, in
 * both directions and for five locales. A DeviceText is built from a Locale, which decides the
 * lead bytes and the codes for the degree sign; the other characters go through one table, tested
 * here for order, size and being one-to-one. Fields are cut by device units, not by local bytes,
 * and their rest is zeroed. The UI calls carry characters straight to units, except on a Japanese
 * UI, where they must match the route through local bytes.
 */
#include "core/record/DeviceText.h"
#include "core/record/SettingImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

// UI language and system flags are separate switches: the Korean and Chinese locales keep an
// English UI and differ by their flag alone.
const Locale kJapanese{.uiLang = Japanese};
const Locale kEnglish{.uiLang = English};
const Locale kKorean{.uiLang = English, .korean = true};
const Locale kChineseSimplified{.uiLang = English, .chineseSimplified = true};
const Locale kChineseTraditional{.uiLang = English, .chineseTraditional = true};

// Spaced hex makes a failed comparison readable where the bytes are not printable: "25\xb0"
// becomes "32 35 b0 ".
std::string hex(const std::string& bytes) {
    std::string out;
    // Must be unsigned: where char is signed, 0xB0 would be negative and b >> 4 would index before
    // the digits.
    for (unsigned char b : bytes) {
        static const char digits[] = "0123456789abcdef";
        out += digits[b >> 4];
        out += digits[b & 0xF];
        out += ' ';
    }
    return out;
}

// Widened to unsigned so that a failure prints unit numbers. The braces pick the constructor
// taking two iterators.
std::vector<unsigned> codes(const std::u16string& units) {
    return {units.begin(), units.end()};
}

// back is kept apart from local because the way through the units can lose something. Characters
// without a unit vanish, and different bytes can share one unit: on the English locale both 0xB0
// and 0xDF become U+FF9F, which returns as 0xB0.
struct RoundTrip {
    const char* what;
    const Locale* locale;
    std::string local;
    std::u16string units;
    std::string back;
};

// Local text -> device units -> local text.
const RoundTrip kRoundTrips[] = {
    // Japanese system
    {"half-width katakana with a voiced mark", &kJapanese, "\xc0\xb8\xde", u"\uFF80\uFF78\uFF9E",
     "\xc0\xb8\xde"},
    {"two kanji", &kJapanese, "\x93\xfc\x97\xcd", u"\u5165\u529B", "\x93\xfc\x97\xcd"},
    {"yen key", &kJapanese, "a\x5c", u"a\u00A5", "a\x5c"},
    {"overline", &kJapanese, "\x7e", u"\u203E", "\x7e"},
    {"double-byte backslash", &kJapanese, "\x81\x5f", u"\\", "\x81\x5f"},
    {"wave dash", &kJapanese, "\x81\x60", u"\u301C", "\x81\x60"},
    {"degree Celsius character", &kJapanese, "\x81\x8e", u"\u2103", "\x81\x8e"},
    {"katakana sound mark and C", &kJapanese, "\xdf\x43", u"\uFF9FC", "\xdf\x43"},
    {"0xB0 is a katakana prolonged mark", &kJapanese, "25\xb0", u"25\uFF70", "25\xb0"},
    {"NEC circled number and unit symbol", &kJapanese, "\x87\x40\x87\x6f", u"\u2460\u339C",
     "\x87\x40\x87\x6f"},
    {"NEC roman numeral is dropped", &kJapanese, "A\x87\x54\x42", u"AB", "AB"},
    {"IBM extension is dropped", &kJapanese, "\xed\x40\x41", u"A", "A"},
    {"0xFA is no lead byte", &kJapanese, "\xfa\x40", u"@", "@"},
    {"control codes and unmapped bytes", &kJapanese, "\x01\x1f\x7f\x80\xa0\xf0\x41", u"A", "A"},
    {"lead byte with a bad trail eats the trail", &kJapanese, "\x81\x20\x41", u"A", "A"},
    {"lead byte at the very end", &kJapanese, "A\x93", u"A", "A"},
    // English system
    {"degree sign between digits and C", &kEnglish, "25\xb0\x43", u"25\uFF9FC", "25\xb0\x43"},
    {"Latin letter is dropped", &kEnglish, "caf\xe9", u"caf", "caf"},
    {"0xD1 is half-width katakana", &kEnglish, "\xd1", u"\uFF91", "\xd1"},
    {"katakana sound mark comes back as degree", &kEnglish, "\xdf", u"\uFF9F", "\xb0"},
    {"no lead bytes", &kEnglish, "\x93\xfc\x81\x40", u"@", "@"},
    {"yen sign", &kEnglish, "\x5c", u"\u00A5", "\x5c"},
    // Korean system
    {"degree Celsius", &kKorean, "\xa1\xc9", u"\uFF9FC", "\xa1\xc9"},
    {"degree Fahrenheit", &kKorean, "\xa2\xb5", u"\uFF9FF", "\xa2\xb5"},
    {"degree sign", &kKorean, "\xa1\xc6", u"\uFF9F", "\xa1\xc6"},
    {"0xB0 of a Hangul syllable", &kKorean, "\xb0\xa1", u"\uFF9F", "\xa1\xc6"},
    {"other double-byte symbol is dropped", &kKorean, "\xa1\xa1\x41", u"A", "A"},
    {"digits, 0xB0 and C", &kKorean, "25\xb0\x43", u"25\uFF9FC", "25\xa1\xc9"},
    // Simplified Chinese system
    {"degree Celsius", &kChineseSimplified, "\xa1\xe6", u"\uFF9FC", "\xa1\xe6"},
    {"degree Fahrenheit", &kChineseSimplified, "\xa8\x48", u"\uFF9FF", "\xa8\x48"},
    {"degree sign", &kChineseSimplified, "\xa1\xe3", u"\uFF9F", "\xa1\xe3"},
    {"full-width symbol is dropped", &kChineseSimplified, "\xa3\xa1", u"", ""},
    {"hanzi read as two single bytes", &kChineseSimplified, "\xd6\xd0", u"\uFF96\uFF90",
     "\xd6\xd0"},
    // Traditional Chinese system
    {"degree Celsius", &kChineseTraditional, "\xa2\x4a", u"\uFF9FC", "\xa2\x4a"},
    {"degree Fahrenheit", &kChineseTraditional, "\xa2\x4b", u"\uFF9FF", "\xa2\x4b"},
    {"degree sign", &kChineseTraditional, "\xa2\x58", u"\uFF9F", "\xa2\x58"},
    {"0xA1 is a single byte", &kChineseTraditional, "\xa1\x40", u"\uFF61@", "\xa1\x40"},
    {"other 0xA2 code is dropped", &kChineseTraditional, "\xa2\x41\x41", u"A", "A"},
};

TEST(DeviceText, ConvertsBothWaysPerLocale) {
    for (const auto& c : kRoundTrips) {
        SCOPED_TRACE(c.what);
        // The locale decides how bytes pair up. In the Korean row "\xb0\xa1", 0xB0 is no lead byte
        // and becomes the degree unit alone; 0xA1 is one, but has no trail byte and is dropped. In
        // the Japanese row "\x81\x20\x41" the lead byte takes the bad 0x20 with it, and only A is
        // left.
        const DeviceText codec(*c.locale);
        const std::u16string units = codec.toDeviceText(c.local);
        EXPECT_EQ(codes(units), codes(c.units));
        // The way back starts from the units just produced. A degree unit followed by C or F can
        // merge into one double-byte code, so Korean "25\xb0\x43" returns as "25\xa1\xc9".
        EXPECT_EQ(hex(codec.toLocalText(units.c_str(), units.size())), hex(c.back));
    }
}

// maxChars limits how many units are read, and a zero unit ends the text earlier. With maxChars 1
// the C behind a degree unit is never looked at, so the pair does not merge. A null locale selects
// the Japanese UI with a Korean flag that the test builds itself.
struct FromDevice {
    const char* what;
    const Locale* locale;
    std::u16string units;
    std::size_t maxChars;
    std::string local;
};

// Device units as a recorder or a file holds them -> local text.
const FromDevice kFromDevice[] = {
    {"stops at the zero unit", &kJapanese, std::u16string(u"ABCDEFG\0X", 9), 8, "ABCDEFG"},
    {"stops at maxChars", &kJapanese, u"ABCDEFGH", 3, "ABC"},
    {"double-byte character high byte first", &kJapanese, u"\u3000", 1, "\x81\x40"},
    {"unit without entry is dropped", &kJapanese, u"A\u00E9\u007EB", 4, "AB"},
    {"degree and C without a locale flag", &kJapanese, u"\uFF9FC", 2, "\xdf\x43"},
    {"lone degree on English", &kEnglish, u"\uFF9F", 1, "\xb0"},
    {"degree and F on English", &kEnglish, u"\uFF9FF", 2, "\xb0\x46"},
    {"table bytes regardless of the locale", &kEnglish, u"\u3000", 1, "\x81\x40"},
    {"degree and another letter", &kKorean, u"\uFF9FX", 2, "\xa1\xc6X"},
    {"degree pair split by maxChars", &kKorean, u"\uFF9FC", 1, "\xa1\xc6"},
    {"degree and F", &kChineseSimplified, u"\uFF9FF", 2, "\xa8\x48"},
    {"degree and C", &kChineseTraditional, u"\uFF9FC", 2, "\xa2\x4a"},
    {"Japanese UI with a locale flag", nullptr, u"\uFF9FC\uFF9F", 3, "\xa1\xc9\xdf"},
};

TEST(DeviceText, ConvertsDeviceUnitsToLocalText) {
    // The two switches act on different things here: the degree and C pair follows the Korean flag
    // and gives A1 C9, while a lone degree unit still gives the Japanese byte DF.
    const Locale japaneseKorean{.uiLang = Japanese, .korean = true};
    for (const auto& c : kFromDevice) {
        SCOPED_TRACE(c.what);
        const DeviceText codec(c.locale ? *c.locale : japaneseKorean);
        // data() with a count, not a C string: units may hold a zero in the middle, and maxChars
        // must not exceed the length of units.
        EXPECT_EQ(hex(codec.toLocalText(c.units.data(), c.maxChars)), hex(c.local));
    }
}

TEST(DeviceText, LeadBytesDependOnTheLocale) {
    // The expected ranges are written out per locale, independently of the codec. The lambdas
    // capture nothing, so they convert to plain function pointers.
    const struct {
        const Locale* locale;
        bool (*lead)(unsigned);
    } cases[] = {
        {&kJapanese,
         [](unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF); }},
        {&kEnglish, [](unsigned) { return false; }},
        {&kKorean, [](unsigned b) { return b == 0xA1 || b == 0xA2; }},
        {&kChineseSimplified, [](unsigned b) { return b >= 0xA1 && b <= 0xA8; }},
        {&kChineseTraditional, [](unsigned b) { return b == 0xA2; }},
    };
    for (const auto& c : cases) {
        const DeviceText codec(*c.locale);
        // The counter is wider than a byte, since an unsigned char would wrap at 255 and the loop
        // would not end.
        for (unsigned b = 0; b < 256; ++b)
            EXPECT_EQ(codec.isLeadByte(static_cast<unsigned char>(b)), c.lead(b)) << "byte " << b;
    }
}

// n counts device units, while local and cut are local bytes: eight kanji fit n = 8 although they
// take 16 bytes.
struct Cut {
    const char* what;
    const Locale* locale;
    std::string local;
    std::size_t n;
    std::string cut;
};

// The degree rows show the counting. "123456" with A1 C9 makes six digits, a degree unit and C,
// eight units, and is kept whole. With "1234567" it makes nine, so C falls off and the remaining
// degree unit becomes A1 C6, a code that was not in the input. Dropped characters use up no place.
const Cut kCuts[] = {
    {"8 kanji fit a tag of 8", &kJapanese,
     "\x93\xfc\x97\xcd\x89\xb7\x93\x78\x88\xb3\x97\xcd\x97\xac\x97\xca", 8,
     "\x93\xfc\x97\xcd\x89\xb7\x93\x78\x88\xb3\x97\xcd\x97\xac\x97\xca"},
    {"the 9th kanji is cut", &kJapanese,
     "\x93\xfc\x97\xcd\x89\xb7\x93\x78\x88\xb3\x97\xcd\x97\xac\x97\xca\x90\x85", 8,
     "\x93\xfc\x97\xcd\x89\xb7\x93\x78\x88\xb3\x97\xcd\x97\xac\x97\xca"},
    {"mixed single and double bytes", &kJapanese, "AB\x93\xfc\xc0\x43\x44", 4, "AB\x93\xfc\xc0"},
    {"shorter text is kept", &kJapanese, "TAG", 8, "TAG"},
    {"nothing left of 0", &kJapanese, "TAG", 0, ""},
    {"dropped characters count as none", &kEnglish, "\xe9\xe9ZYXWVUTSRQ", 8, "ZYXWVUTS"},
    {"degree C counts as two and fits", &kKorean, "123456\xa1\xc9", 8, "123456\xa1\xc9"},
    {"degree C split leaves the degree", &kKorean, "1234567\xa1\xc9", 8, "1234567\xa1\xc6"},
    {"lead byte at the end yields nothing", &kJapanese, "AB\x93", 8, "AB"},
};

TEST(DeviceText, CutsToDeviceCharacters) {
    for (const auto& c : kCuts) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(hex(DeviceText(*c.locale).cutToDeviceChars(c.local, c.n)), hex(c.cut));
    }
}

TEST(DeviceText, FieldWriterClearsTheFieldAndNeverRunsPastIt) {
    const DeviceText codec(kJapanese);
    // A tag of 8 characters and its zero unit, followed by a neighbour that must survive.
    std::array<char16_t, 13> units;
    // The filler shows what a write touched: units 0 to 8 must lose their X, units 9 to 12 must
    // keep it.
    units.fill(u'X');
    const std::string nineKanji =
        "\x93\xfc\x97\xcd\x89\xb7\x93\x78\x88\xb3\x97\xcd\x97\xac\x97\xca\x90\x85";
    // The 8 leaves out the terminator, so the call writes nine units: eight characters and a zero.
    codec.writeUnits(units.data(), 8, nineKanji);
    // The explicit length keeps the final zero in the string; built from the literal alone it
    // would end before it.
    const std::u16string eightKanji(u"\u5165\u529B\u6E29\u5EA6\u5727\u529B\u6D41\u91CF\0", 9);
    EXPECT_EQ(std::u16string(units.data(), 9), eightKanji);
    EXPECT_TRUE(std::all_of(units.begin() + 9, units.end(), [](char16_t u) { return u == u'X'; }));

    // A shorter text over a longer one: units 2 to 8 must become zero, or kanji of the first write
    // would stay in the record behind the terminator.
    codec.writeUnits(units.data(), 8, "AB");
    EXPECT_EQ(std::u16string(units.data(), 9), std::u16string(u"AB\0\0\0\0\0\0\0", 9));
    EXPECT_EQ(units[9], u'X');
}

TEST(DeviceText, FieldsRoundTripThroughTheirCapacity) {
    const DeviceText codec(kKorean);
    // Nine units make a field of eight characters and its zero; writeField and readField get the
    // array alone, with no separate count.
    char16_t tag[9];
    // Makes nine units, so C is cut and the degree unit stands last. It therefore reads back as
    // the plain degree code, not as degree Celsius.
    codec.writeField(tag, "1234567\xa1\xc9");
    EXPECT_EQ(std::u16string(tag, 9), std::u16string(u"1234567\uFF9F\0", 9));
    EXPECT_EQ(codec.readField(tag), "1234567\xa1\xc6");

    // A terminator unit that is not zero is not read as part of the text.
    tag[8] = u'C';
    // Reading the ninth unit would join it to the degree unit before it and give A1 C9.
    EXPECT_EQ(codec.readField(tag), "1234567\xa1\xc6");

    // Here the pair has room, as it takes two of four characters, and comes back as the same
    // double-byte code.
    char16_t unit[5];
    codec.writeField(unit, "\xa1\xc9");
    EXPECT_EQ(codec.readField(unit), "\xa1\xc9");
}

TEST(DeviceTextTable, HoldsTheRowsInTableOrder) {
    // ASSERT, because the rows below index the array directly.
    ASSERT_EQ(devicetable::size(), 7064u);
    const devicetable::Pair* p = devicetable::pairs();
    // Block borders. Rows 0 to 94 hold 0x20 to 0x7E, 4899 double-byte rows follow, then 63
    // katakana bytes 0xA1 to 0xDF, then the codes from 0xE040. Two runs starting at 0x876F and
    // 0x8740 close the table, so it is not sorted by local code and a plain binary search over it
    // would miss rows. Index 7064 lies one past size() and must hold a zero pair.
    const struct {
        std::size_t index;
        char16_t localCode;
        char16_t unit;
    } rows[] = {
        {0, 0x20, 0x20},
        {94, 0x7E, 0x203E},
        {95, 0x8140, 0x3000},
        {94 + 4899, 0x9FFC, 0x6ECC},
        {95 + 4899, 0xA1, 0xFF61},
        {157 + 4899, 0xDF, 0xFF9F},
        {158 + 4899, 0xE040, 0x6F3E},
        {7036, 0xEAA4, 0x7199},
        {7037, 0x876F, 0x339C},
        {7044, 0x8740, 0x2460},
        {7063, 0x8753, 0x2473},
        {7064, 0, 0},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(p[r.index].localCode, r.localCode) << "row " << r.index;
        EXPECT_EQ(p[r.index].unit, r.unit) << "row " << r.index;
    }
}

TEST(DeviceTextTable, DiffersFromCodePage932InNineCodes) {
    // Columns are the local code, the table's unit and the unit code page 932 has for that code.
    // Swapping the table for a system conversion would change these characters.
    const struct {
        char16_t localCode;
        char16_t unit;
        char16_t cp932Unit;
    } differences[] = {
        {0x5C, 0x00A5, 0x005C},   {0x7E, 0x203E, 0x007E},   {0x815F, 0x005C, 0xFF3C},
        {0x8160, 0x301C, 0xFF5E}, {0x8161, 0x2016, 0x2225}, {0x817C, 0x2212, 0xFF0D},
        {0x8191, 0x00A2, 0xFFE0}, {0x8192, 0x00A3, 0xFFE1}, {0x81CA, 0x00AC, 0xFFE2},
    };
    for (const auto& d : differences) {
        EXPECT_EQ(devicetable::unitForLocal(d.localCode), d.unit)
            << std::hex << unsigned{d.localCode};
        EXPECT_EQ(devicetable::localForUnit(d.unit), d.localCode) << std::hex << unsigned{d.unit};
        // The code page's unit may still have an entry, only not this one: U+005C belongs to
        // 0x815F here, so looking it up must not give 0x5C.
        EXPECT_NE(devicetable::localForUnit(d.cp932Unit), d.localCode)
            << std::hex << unsigned{d.cp932Unit};
    }
}

TEST(DeviceTextTable, KeepsOnly27CodesOfTheNecRow) {
    std::vector<unsigned> kept;
    // Sweeps everything behind lead byte 0x87, including values that are no valid trail byte; they
    // must have no unit either.
    for (char16_t code = 0x8740; code <= 0x87FC; ++code) {
        if (devicetable::unitForLocal(code))
            kept.push_back(code);
    }
    // Two runs, 20 codes from 0x8740 and 7 from 0x876F, make the 27. Comparing whole vectors also
    // catches an extra code between them.
    std::vector<unsigned> expected;
    for (unsigned code = 0x8740; code <= 0x8753; ++code)
        expected.push_back(code);
    for (unsigned code = 0x876F; code <= 0x8775; ++code)
        expected.push_back(code);
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(devicetable::unitForLocal(0x8772), 0x338E);
    EXPECT_EQ(devicetable::unitForLocal(0x8775), 0x33A1);
}

TEST(DeviceTextTable, IsOneToOneAndLeavesOtherCodesOut) {
    std::size_t locals = 0;
    std::size_t units = 0;
    // An unsigned counter, since a char16_t could never exceed 0xFFFF and the loop would run on.
    for (unsigned v = 0; v <= 0xFFFF; ++v) {
        const auto c = static_cast<char16_t>(v);
        // A zero result means no entry, so the condition both fetches the unit and skips codes
        // without one.
        if (const char16_t unit = devicetable::unitForLocal(c)) {
            ++locals;
            EXPECT_EQ(devicetable::localForUnit(unit), c) << std::hex << v;
        }
        if (const char16_t local = devicetable::localForUnit(c)) {
            ++units;
            EXPECT_EQ(devicetable::unitForLocal(local), c) << std::hex << v;
        }
    }
    // Equal counts rule out duplicates. If two rows shared a unit, at most size() - 1 distinct
    // units could be found and the second count would fall short.
    EXPECT_EQ(locals, devicetable::size());
    EXPECT_EQ(units, devicetable::size());
    // Neighbours of the mapped ranges, such as 0x1F and 0x7F around the single bytes and 0xEAA5
    // just after the last code, and codes from rows the table leaves out.
    for (char16_t code : {0x00, 0x1F, 0x7F, 0x80, 0xA0, 0xE0, 0x8540, 0xED40, 0xFA40, 0xEAA5})
        EXPECT_EQ(devicetable::unitForLocal(code), 0) << std::hex << unsigned{code};
}

} // namespace

// --- Device text in the UI ----------------------------------------------------------------------

namespace {

TEST(DeviceTextUi, AUiThatIsNotJapaneseShowsAndTakesTheCharacters) {
    // Seven characters, read below with a limit of 8: the literal's own zero ends the text.
    const std::u16string tag = u"温度計測点１２";
    // These locales have no Japanese lead bytes, so a detour through local bytes would not bring
    // the kanji back as units.
    for (const Locale* locale : {&kEnglish, &kKorean, &kChineseSimplified, &kChineseTraditional}) {
        const DeviceText codec(*locale);
        EXPECT_EQ(codec.toUi(tag.c_str(), 8), QString::fromStdU16String(tag));
        EXPECT_EQ(codec.fromUi(QString::fromStdU16String(tag)), tag);
    }
    const DeviceText english(kEnglish);
    // The typed degree sign becomes U+FF9F and is shown as a degree sign again. The tilde drops
    // out because the table gives byte 0x7E to the overline and has no entry for unit U+007E. The
    // emoji is a surrogate pair, and both halves must go.
    const struct {
        const char* what;
        QString typed;
        std::u16string units;
        QString shown;
    } cases[] = {
        {"the recorder's degree sign", QStringLiteral("25°C"), u"25\uFF9FC",
         QStringLiteral("25°C")},
        {"yen sign and backslash are distinct units", QStringLiteral("¥\\"), u"\u00A5\\",
         QStringLiteral("¥\\")},
        {"a character no unit represents is dropped", QStringLiteral("a~é한b"), u"ab",
         QStringLiteral("ab")},
        {"a character outside the 16-bit range is dropped", QStringLiteral("x😀y"), u"xy",
         QStringLiteral("xy")},
    };
    for (const auto& c : cases) {
        const std::u16string units = english.fromUi(c.typed);
        EXPECT_EQ(codes(units), codes(c.units)) << c.what;
        EXPECT_EQ(english.toUi(units.c_str(), units.size()), c.shown) << c.what;
    }
}

TEST(DeviceTextUi, AJapaneseUiKeepsTheLocalCodePagePath) {
    const DeviceText codec(kJapanese);
    // Expected values are composed from the code page and the local-text calls, so this pins the
    // route and not a fixed text.
    const LocalCodePage codePage(kJapanese);
    // Six units before the literal's zero, matching the 6 passed below.
    const char16_t field[] = u"ﾀｸﾞ\uFF9FC¥";
    EXPECT_EQ(codec.toUi(field, 6), codePage.toUi(codec.toLocalText(field, 6)));
    const QString typed = QStringLiteral("入力€12345678");
    EXPECT_EQ(codec.fromUi(typed), codec.toDeviceText(codePage.fromUi(typed)));
    EXPECT_EQ(codec.cutUiToDeviceChars(typed, 4),
              codePage.toUi(codec.cutToDeviceChars(codePage.fromUi(typed), 4)));
    // On a Japanese UI the text comes back as typed; the English codec in the next test filters
    // it.
    EXPECT_EQ(codec.keepRepresentable(typed), typed);
}

TEST(DeviceTextUi, WritingAFieldCutsToItsCapacityAndZeroFills) {
    const DeviceText english(kEnglish);
    char16_t tag[kTagChars + 1];
    // Without the filler, units the write left alone could pass for zeroed ones.
    std::fill(std::begin(tag), std::end(tag), u'x');
    english.writeUiField(tag, QStringLiteral("流量計測点ＡＢＣ"));
    EXPECT_EQ(std::u16string(tag, kTagChars), u"流量計測点ＡＢＣ");
    EXPECT_EQ(tag[kTagChars], u'\0');
    // Ten characters for a field of eight: the last two are cut.
    english.writeUiField(tag, QStringLiteral("長西青麦黄歯亀／ーー"));
    EXPECT_EQ(english.uiField(tag), QStringLiteral("長西青麦黄歯亀／"));
    // The tilde leaves no gap, so "T1" takes units 0 and 1 and everything after them, with the
    // kanji written before, must be zero.
    english.writeUiField(tag, QStringLiteral("T~1"));
    EXPECT_EQ(english.uiField(tag), QStringLiteral("T1"));
    EXPECT_TRUE(std::all_of(tag + 2, std::end(tag), [](char16_t u) { return u == 0; }));

    // The tilde is not counted, so a, b, c and the degree sign make four. The sign and its C are
    // two characters here, and the cut may fall between them.
    EXPECT_EQ(english.cutUiToDeviceChars(QStringLiteral("a~bc°Cd"), 4), QStringLiteral("abc°"));
    EXPECT_EQ(english.keepRepresentable(QStringLiteral("a~é°")), QStringLiteral("a°"));
}

} // namespace
