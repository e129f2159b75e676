/*
 * Converts a fixed-size settings record to a YAML text and back, and describes that text as a JSON
 * schema. Tables of keys, which give a name, a kind and a place in the record, drive all three, so
 * each kind has a case in several parallel switches. Writer also stores what it says in a second
 * record that begins as the base, and the bytes that still differ at the end go out as hex. Reader
 * stores values in a working copy, and the caller's record is replaced only when no problem was
 * found.
 */
#include "core/text/SettingsText.h"

#include "core/platform/Label.h"
#include "core/platform/Locale.h"
#include "core/record/DeviceText.h"
#include "core/record/FactoryDefaults.h"
#include "core/record/NumberText.h"
#include "core/text/SettingsKeys.h"
#include "core/text/SettingsTextTree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>

using namespace settingstext;

namespace {

// --- Bytes of the record --------------------------------------------------------------------

std::int64_t readInt(const SettingImage& image, std::size_t at, int width) {
    // A one-byte field reads as 0 to 255, and every other width is taken as a signed four-byte
    // value, so -1 stays -1. The 64-bit result holds both ranges, which lets callers compare it
    // with a key's limits directly.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&image) + at;
    if (width == 1) {
        return bytes[0];
    }
    std::int32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Keeps only the low bits of the value: 300 stored with width 1 becomes 44. Nothing is checked
// here, so the caller tests the range first, and the limits in a key's table have to fit its
// width.
void writeInt(SettingImage& image, std::size_t at, int width, std::int64_t value) {
    auto* bytes = reinterpret_cast<unsigned char*>(&image) + at;
    if (width == 1) {
        bytes[0] = static_cast<unsigned char>(value);
        return;
    }
    const auto v = static_cast<std::int32_t>(value);
    std::memcpy(bytes, &v, sizeof v);
}

// T has to be trivially copyable, since its bytes are copied as they are; memcpy also allows an
// offset that is not aligned for T. The offset plus the size of T has to stay inside the record,
// which nothing here checks.
template <typename T> T readAt(const SettingImage& image, std::size_t at) {
    T value;
    std::memcpy(&value, reinterpret_cast<const char*>(&image) + at, sizeof value);
    return value;
}

template <typename T> void writeAt(SettingImage& image, std::size_t at, const T& value) {
    std::memcpy(reinterpret_cast<char*>(&image) + at, &value, sizeof value);
}

// Size of one element, not of the whole key, as lists are compared element by element. An address
// is four 32-bit parts, hence 16. The capacity of a text counts 16-bit units, so 8 units take 16
// bytes.
std::size_t fieldBytes(const Key& key) {
    switch (key.kind) {
    case Kind::Address:
        return 16;
    case Kind::Number:
        return kNumberTextSize; // and its double, compared apart
    case Kind::Text:
        return sizeof(char16_t) * key.capacity;
    case Kind::Colour:
        return 4;
    default:
        return std::size_t(key.width);
    }
}

// Compares bytes, not meanings. Two texts that are equal up to their ending zero but hold
// different units behind it count as different, and so do two NaNs with different bits. The effect
// is that a key is written which could have been left out, never the reverse.
bool sameAsBase(const Key& key, const SettingImage& a, const SettingImage& b, std::size_t at) {
    const auto* x = reinterpret_cast<const char*>(&a);
    const auto* y = reinterpret_cast<const char*>(&b);
    if (std::memcmp(x + at, y + at, fieldBytes(key)) != 0) {
        return false;
    }
    if (key.kind == Kind::Number) {
        // The delta is added in signed arithmetic, so a double that stands before its text is
        // reached too: text at 200 and delta -8 give 192.
        const std::size_t v = std::size_t(std::ptrdiff_t(at) + key.valueDelta);
        return std::memcmp(x + v, y + v, sizeof(double)) == 0;
    }
    return true;
}

// --- Values ---------------------------------------------------------------------------------

constexpr std::string_view kNumberChars = "0123456789+-.eE";
// Longest number text the document takes. A longer one in the record fails isPlainNumberText(), so
// Writer leaves it to the raw bytes, and Reader refuses one that is typed in.
constexpr std::size_t kTypedNumberChars = 6;

// The value a number has when the document gives its text alone. Writer compares the stored double
// with this result and Reader stores it, so both have to use this function; if they differed, a
// number written in the short form would come back with another value.
double textValue(std::string_view text) {
    return text.empty() ? kNotSetValue : decimalValue(text);
}

// Bits instead of ==, because a NaN is unequal to itself and would get a needless value entry,
// while 0.0 and -0.0 are equal by == and the sign would be dropped.
bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string doubleText(double value) {
    // to_chars without a precision gives the shortest digits that read back to the same double, so
    // 0.1 stays 0.1. NaN and infinity are handled apart because YAML spells them with a leading
    // point.
    if (std::isnan(value)) {
        return ".nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-.inf" : ".inf";
    }
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

std::optional<double> parseDouble(std::string_view text) {
    if (text == ".nan" || text == ".NaN" || text == ".NAN") {
        return std::nan("");
    }
    if (text == ".inf" || text == "+.inf" || text == ".Inf" || text == "+.Inf") {
        return HUGE_VAL;
    }
    if (text == "-.inf" || text == "-.Inf") {
        return -HUGE_VAL;
    }
    // from_chars accepts no leading plus sign, so it is cut off first. The whole text must then be
    // used up: 1.5x gives nothing, and neither does 1e999, which does not fit a double.
    std::string_view t = text;
    if (!t.empty() && t.front() == '+') {
        t.remove_prefix(1);
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::int64_t> parseInt(std::string_view t, bool hex = false) {
    // The sign is taken off first, so that a 0x behind it can be recognised, and is applied at the
    // end. Empty text, leftover characters and a number too big for 64 bits give no result instead
    // of a shortened one: 12a and 1.0 are both refused.
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    int base = 10;
    // The size test asks for at least one digit behind 0x; a bare 0x stays decimal and fails on
    // the x. Only raw offsets and needsQuotes() ask for hex, so an ordinary setting written as
    // 0x10 is not a number.
    if (hex && t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        t.remove_prefix(2);
        base = 16;
    }
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, base);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

char hexDigit(unsigned v) {
    // The mask lets callers pass a value that was shifted but not cut: for 0xAB, the value shifted
    // by 4 gives a and the value itself gives b.
    return "0123456789abcdef"[v & 0xF];
}

std::string hex4(char16_t unit) {
    std::string s;
    for (int shift = 12; shift >= 0; shift -= 4) {
        s += hexDigit(unsigned(unit) >> shift);
    }
    return s;
}

// A device unit as it stands in the document: its character when the device text table has
// one, else an escape.
void appendUnit(QString& out, char16_t unit) {
    // Tested before the table, since a backslash starts an escape and has to be doubled even where
    // the device has that character.
    if (unit == u'\\') {
        out += QStringLiteral("\\\\");
    } else if (devicetable::localForUnit(unit) != 0) {
        out += QChar(unit);
    } else {
        out += QStringLiteral("\\u") + QString::fromLatin1(hex4(unit).c_str());
    }
}

// The text without quotes, as the comment beside a pen number needs it; the value of a key is
// written by deviceTextValue(). A field filled to its capacity has no ending zero, so the capacity
// ends the loop as well.
std::string deviceText(const SettingImage& image, std::size_t at, std::size_t capacity) {
    QString out;
    for (std::size_t k = 0; k < capacity; ++k) {
        const auto unit = readAt<char16_t>(image, at + 2 * k);
        if (unit == 0) {
            break;
        }
        appendUnit(out, unit);
    }
    return out.toStdString();
}

std::string colourText(Colour c) {
    // Red is in the lowest byte, so the bytes are taken from the bottom up, each with its high
    // digit first: 0x332211 becomes #112233. The top byte is not shown.
    std::string s = "#";
    for (int shift : {0, 8, 16}) {
        s += hexDigit((c >> (shift + 4)) & 0xF);
        s += hexDigit((c >> shift) & 0xF);
    }
    return s;
}

bool isPlainNumberText(std::string_view text) {
    // Tests which characters occur, not their order. An empty text passes, so a number without
    // text is written as a pair of quotes and read back through textValue().
    return text.size() <= kTypedNumberChars &&
           text.find_first_not_of(kNumberChars) == std::string_view::npos;
}

std::string_view numberTextAt(const SettingImage& image, std::size_t at) {
    // The result is a view into the record, valid only while the record lives and the field is
    // unchanged. strnlen stops at the end of the field, as a full one has no zero.
    const char* p = reinterpret_cast<const char*>(&image) + at;
    return std::string_view(p, strnlen(p, kNumberTextSize));
}

// Words a YAML 1.1 reader would take for something else than a text.
bool needsQuotes(std::string_view word) {
    static const char* const kSpecial[] = {"y",   "n",    "yes",   "no",   "on",
                                           "off", "true", "false", "null", "~"};
    for (const char* s : kSpecial) {
        if (word == s) {
            return true;
        }
    }
    // Words that look like numbers count too, hex ones included, since a plain 10 or 0x1F would be
    // read as a number. An empty word written plain would be null.
    return parseDouble(word).has_value() || parseInt(word, true).has_value() || word.empty();
}

// --- Messages -------------------------------------------------------------------------------

namespace msg {
// Each label holds the Japanese text first and the English one second. Some texts end open, such
// as the one for a group number, and the detail passed along with them completes the sentence.
constexpr Label kSyntax{"YAML の構文エラーです: ", "YAML syntax error: "};
constexpr Label kNotDocument{"設定テキストではありません。最初のキーは queld-settings: 1 です。",
                             "Not a settings text: its first key must be queld-settings: 1."};
constexpr Label kVersion{"形式のバージョンが違います。使える値: 1",
                         "Unknown format version; allowed: 1"};
constexpr Label kUnknownKey{"不明なキーです。使えるキー: ", "Unknown key; allowed: "};
constexpr Label kMapping{"キーと値の組が必要です。", "Expected a mapping of keys to values."};
constexpr Label kSequence{"リストが必要です。", "Expected a list."};
constexpr Label kListLength{"要素の数が違います。必要な数: ",
                            "Wrong number of elements; required: "};
constexpr Label kWholeNumber{"整数が必要です。範囲: ", "Expected a whole number; allowed: "};
constexpr Label kOutOfRange{"範囲外です。範囲: ", "Out of range; allowed: "};
constexpr Label kOneOf{"使える値ではありません。使える値: ", "Not an allowed value; allowed: "};
constexpr Label kNotInList{"リストにない語です。使える語: ", "Not a word of its list; allowed: "};
constexpr Label kBool{"true か false を指定してください。", "Expected true or false."};
constexpr Label kColour{"色は \"#rrggbb\" で指定してください。",
                        "Expected a colour as \"#rrggbb\"."};
constexpr Label kAddress{"アドレスは 0 から 255 の数 4 つを a.b.c.d で指定してください。",
                         "Expected an address a.b.c.d, each part 0 to 255."};
constexpr Label kNumberText{
    "数値は 6 文字以内の数字、符号、小数点、指数で指定してください。",
    "Expected a number text of at most 6 characters (digits, sign, point, exponent)."};
constexpr Label kNumberValue{"value には数値を指定してください。", "Expected a number for value."};
constexpr Label kNumberKeys{"数値は text と value で指定します。",
                            "A number with its value takes the keys text and value."};
constexpr Label kText{"文字列が必要です。", "Expected a text."};
constexpr Label kTooLong{"文字数がフィールドを超えています。最大文字数: ",
                         "Too long for its field; allowed characters at most: "};
constexpr Label kCannotStore{"記録計が保存できない文字です (\\uXXXX で指定できます): ",
                             "A character the device cannot store (write a unit as \\uXXXX): "};
constexpr Label kBadEscape{"エスケープが正しくありません。使えるもの: \\\\ と \\uXXXX (0000 以外)",
                           "Bad escape; allowed: \\\\ and \\uXXXX (not 0000)"};
// The limits are typed into this text, as they are for comment numbers, zones and raw offsets,
// while the checks for pens, comments and offsets use constants. A change of those constants has
// to be repeated in the words here.
constexpr Label kPenNumber{"ペン番号が必要です。範囲: 1 から 48",
                           "Expected a pen number; allowed: 1 to 48"};
constexpr Label kGroupNumber{"グループ番号が必要です。範囲: 1 から ",
                             "Expected a group number; allowed: 1 to "};
constexpr Label kCommentNumber{"コメント番号が必要です。範囲: 1 から 8",
                               "Expected a comment number; allowed: 1 to 8"};
constexpr Label kZones{"エリア番号 0 から 4 のリストが必要です。",
                       "Expected a list of zone numbers 0 to 4."};
constexpr Label kRawOffset{"offset は 0 から 40759 です。", "offset: allowed 0 to 40759."};
constexpr Label kRawBytes{"bytes は 1 バイト 2 桁の 16 進数で、記録の末尾を超えられません。",
                          "bytes: two hex digits per byte, not past the record's end."};
constexpr Label kRawKeys{"raw の要素は offset と bytes です。",
                         "An element of raw takes the keys offset and bytes."};
constexpr Label kPenKeyInput{"入力ペンにないキーです。使えるキー: ",
                             "Not a key of an input pen; allowed: "};
constexpr Label kPenKeyFunction{"演算ペンにないキーです。使えるキー: ",
                                "Not a key of a function pen; allowed: "};
} // namespace msg

// --- Writing --------------------------------------------------------------------------------
//
// The document is written straight from the key table, in the very form yaml-cpp's emitter
// gives it (block maps and lists indented by two, short lists and number pairs in flow style,
// a comment two spaces after its value), without an emitter's state per token: the writer runs
// once per file over a few thousand values.

void appendCodePoint(std::string& out, char32_t c) {
    // Plain UTF-8 encoding: U+3042 takes the third branch and gives E3 81 82. Surrogates are not
    // tested for and would give invalid UTF-8, so callers have to keep them out, as
    // deviceTextValue() does.
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// A character inside a double-quoted scalar, escaped where the emitter escapes it.
void appendQuoted(std::string& out, char32_t c) {
    switch (c) {
    case U'"':
        out += "\\\"";
        return;
    case U'\\':
        out += "\\\\";
        return;
    case U'\n':
        out += "\\n";
        return;
    case U'\t':
        out += "\\t";
        return;
    case U'\r':
        out += "\\r";
        return;
    case U'\b':
        out += "\\b";
        return;
    default:
        break;
    }
    // Control characters without a short form, and U+0080 to U+00A0, become two hex digits: U+001B
    // gives \x1b. Two digits are enough because all of them lie below 0x100.
    if (c < 0x20 || (c >= 0x80 && c <= 0xA0)) {
        out += "\\x";
        out += hexDigit(unsigned(c) >> 4);
        out += hexDigit(unsigned(c));
    } else if (c == 0xFEFF) {
        out += "\\ufeff";
    } else {
        appendCodePoint(out, c);
    }
}

void appendDecimal(std::string& out, std::int64_t v) {
    // The longest 64-bit number has 20 characters with its sign, so to_chars cannot run out of
    // room and its error code needs no look.
    char buffer[24];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

// Each word of every list as the emitter writes it as a map's value and inside a flow list:
// plain where it can stand plain, else double-quoted. Made once, by the emitter itself.
struct WordForm {
    std::string block;
    std::string flow;
};

const std::vector<std::vector<WordForm>>& wordForms() {
    // Built at the first export and shared by all later ones. Writer finds an entry by
    // wordListIndex() and the position of the word, so the order here has to stay that of
    // wordList().
    static const std::vector<std::vector<WordForm>> forms = [] {
        std::vector<std::vector<WordForm>> all(wordListCount());
        for (std::size_t l = 0; l < all.size(); ++l) {
            for (const std::string& w : wordList(l)) {
                YAML::Emitter block;
                // Each word goes through two tiny documents, so that the emitter decides about
                // quotes in each context. A word with a comma, for example, can stand plain as a
                // block value but not inside a flow list.
                block << YAML::BeginMap << YAML::Key << "k" << YAML::Value;
                if (needsQuotes(w)) {
                    block << YAML::DoubleQuoted;
                }
                block << w << YAML::EndMap;
                YAML::Emitter flow;
                flow << YAML::Flow << YAML::BeginSeq;
                if (needsQuotes(w)) {
                    flow << YAML::DoubleQuoted;
                }
                flow << w << YAML::EndSeq;
                // Only the word is kept: three characters, k, colon and space, are cut from the
                // block form and the two brackets from the flow form. Both are views into the
                // emitters, so they are copied into strings before the emitters go away.
                const std::string_view b = block.c_str();
                const std::string_view f = flow.c_str();
                all[l].push_back(
                    {std::string(b.substr(3)), std::string(f.substr(1, f.size() - 2))});
            }
        }
        return all;
    }();
    return forms;
}

// Builds the text in one pass and serves for one run only. The rule to keep is that whatever
// value() writes it also stores in m_rebuilt, because raw() finds by comparison what the named
// keys left unsaid. A kind that wrote without storing would appear a second time in raw whenever
// it differs from the base.
class Writer {
public:
    // Holds the image by reference and the version as a view, so both have to outlive the Writer.
    // The rebuilt record begins as the base because an import begins there too.
    Writer(const SettingImage& image, std::string_view version)
        : m_image(image), m_base(settingsTextBase()), m_rebuilt(std::make_unique<SettingImage>()),
          m_version(version), m_words(wordForms()) {
        *m_rebuilt = m_base;
        m_out.reserve(64 * 1024);
    }

    std::string run();

private:
    void section(const Section& s);
    void pens();
    void pen(int p, bool inUse);
    void displayGroups();
    void comments();
    void raw();

    // Writes the key at the column when it should stand in the document; `all`: whatever the
    // base holds.
    void key(const Key& key, int column, std::size_t origin, int index, bool all);
    // Whether the element can be said; when it can, value() writes it and stores it in the
    // rebuilt record.
    bool canSay(const Key& key, std::size_t at) const;
    void value(const Key& key, std::size_t at, bool flow);
    bool keyWanted(const Key& key, std::size_t origin, int index, bool all) const;
    void deviceTextValue(std::size_t at, std::size_t capacity);

    // "name:" at the column, or after the "- " of a list item just begun.
    void keyStart(int column, std::string_view name) {
        // The first key of a list item stands on the line of its dash. item(2) has already written
        // two spaces and the dash with its space, so that key is at column 4 without padding; the
        // keys after it are padded to 4.
        if (m_itemOpen) {
            m_itemOpen = false;
        } else {
            m_out.append(std::size_t(column), ' ');
        }
        m_out += name;
        m_out += ':';
    }
    void item(int column) {
        m_out.append(std::size_t(column), ' ');
        m_out += "- ";
        m_itemOpen = true;
    }
    void endLine() {
        // m_lineStart moves with every line ended here, because comment() measures its column from
        // it. A newline appended elsewhere would leave the next comment measuring from an older
        // line.
        m_out += '\n';
        m_lineStart = m_out.size();
    }
    // An empty block map, where a map was begun and nothing went into it.
    void emptyMap(std::size_t mark, int column) {
        // mark is the length of the text right after the line with the map's name. If it has not
        // grown, no key was written, and without the braces the value would be null, which Reader
        // reports as a missing mapping.
        if (m_out.size() == mark) {
            m_out.append(std::size_t(column), ' ');
            m_out += "{}";
            endLine();
        }
    }
    // "  # text" after a value; a line break in the text goes on as a comment below the first.
    void comment(std::string_view text) {
        m_out += "  ";
        // Taken once before the loop, so all continued lines line up. Each needs its own # or the
        // rest of the text would be read as part of the document.
        const std::size_t column = m_out.size() - m_lineStart;
        m_out += "# ";
        for (const char c : text) {
            if (c == '\n') {
                m_out += '\n';
                m_out.append(column, ' ');
                m_out += "# ";
            } else {
                m_out += c;
            }
        }
    }

    std::size_t address(const Key& key, std::size_t origin, int index, int elem) const {
        // Example with origin 0: offset 100, an index stride of 36 and an element stride of 4 put
        // element 1 of index 2 at 100 + 72 + 4 = 176.
        return origin + key.offset + std::size_t(index) * key.indexStride +
               std::size_t(elem) * key.elemStride;
    }

    const SettingImage& m_image;
    const SettingImage& m_base;
    // The base plus all values written so far; compared with m_image at the end.
    std::unique_ptr<SettingImage> m_rebuilt;
    std::string_view m_version;
    const std::vector<std::vector<WordForm>>& m_words;
    std::string m_out;
    std::size_t m_lineStart = 0;
    // Set by item() and cleared by the next keyStart(), so a key has to follow each item()
    // directly.
    bool m_itemOpen = false;
};
// An element that fails here is left out of the named keys, and its bytes get into the document
// through raw() where they differ from the base. No case may be looser than Reader: a value that
// is written but refused on import makes the whole document fail.
bool Writer::canSay(const Key& key, std::size_t at) const {
    const SettingImage& im = m_image;
    switch (key.kind) {
    case Kind::Int: {
        const std::int64_t v = readInt(im, at, key.width);
        return v >= key.lo && v <= key.hi;
    }
    case Kind::IntSet:
        return std::find(key.allowed.begin(), key.allowed.end(), readInt(im, at, key.width)) !=
               key.allowed.end();
    case Kind::Bool:
        return readInt(im, at, key.width) <= 1;
    case Kind::Choice:
    case Kind::CalcWord:
    case Kind::TypeWord: {
        const std::int64_t v = readInt(im, at, key.width);
        // The code becomes an index into m_words in value(), so it is bounded at both ends; a
        // four-byte field can hold a negative number.
        return v >= 0 && v < std::int64_t(wordsOf(key).size());
    }
    case Kind::Discrete: {
        const std::int64_t v = readInt(im, at, key.width);
        // Tested against the two stored states and not the length of the word list, since value()
        // may add 2 to reach the second pair of words.
        return v == 0 || v == 1;
    }
    case Kind::Address:
        for (int i = 0; i < 4; ++i) {
            const std::int64_t v = readInt(im, at + 4 * std::size_t(i), 4);
            if (v < 0 || v > 255) {
                return false;
            }
        }
        return true;
    case Kind::Number:
        return isPlainNumberText(numberTextAt(im, at));
    case Kind::PenRef: {
        const std::int64_t v = readInt(im, at, key.width);
        // Stored from 0, so kPenCount itself is already too high; value() writes one more than the
        // stored number.
        return v >= 0 && v < kPenCount;
    }
    case Kind::PenSlot: {
        const std::int64_t v = readInt(im, at, key.width);
        // Here kPenCount is still allowed, because this kind is stored just as it is written, from
        // 0 to kPenCount.
        return v >= 0 && v <= kPenCount;
    }
    case Kind::Colour:
    case Kind::Text:
    case Kind::ZoneMask:
        // No value of these kinds is refused. What they cannot express, such as the top byte of a
        // colour, units behind the ending zero of a text or mask bits above the fifth, is set to
        // zero in m_rebuilt, so anything else found there shows up in raw().
        return true;
    }
    return false;
}

void Writer::deviceTextValue(std::size_t at, std::size_t capacity) {
    // Its characters, `\\` for a backslash and `\uXXXX` for a unit no character maps to, then
    // quoted: the escapes of the text get a second backslash.
    m_out += '"';
    for (std::size_t k = 0; k < capacity; ++k) {
        const auto unit = readAt<char16_t>(m_image, at + 2 * k);
        if (unit == 0) {
            break;
        }
        if (unit == u'\\') {
            // Four backslashes in the file: YAML turns them into two inside the quotes, and the
            // escape of the text itself turns those into one.
            m_out += "\\\\\\\\";
        } else if (devicetable::localForUnit(unit) != 0 && !QChar::isSurrogate(unit)) {
            appendQuoted(m_out, unit);
        } else {
            // Unit 0x1234 without a character stands in the file with two backslashes before
            // u1234. YAML leaves one of them, and Reader resolves the rest. With a single one YAML
            // would make a character of it, and Reader would refuse that as one the device cannot
            // store. Surrogates take this way too, as a single one has no UTF-8 form.
            m_out += "\\\\u";
            m_out += hex4(unit);
        }
    }
    m_out += '"';
}

void Writer::value(const Key& key, std::size_t at, bool flow) {
    const SettingImage& im = m_image;
    SettingImage& re = *m_rebuilt;
    switch (key.kind) {
    case Kind::Int:
    case Kind::IntSet:
    case Kind::PenSlot: {
        const std::int64_t v = readInt(im, at, key.width);
        appendDecimal(m_out, v);
        writeInt(re, at, key.width, v);
        break;
    }
    case Kind::PenRef: {
        const std::int64_t v = readInt(im, at, key.width);
        // Pens count from 1 in the document and from 0 in the record: a stored 4 is written as 5,
        // and the rebuilt record gets the stored 4.
        appendDecimal(m_out, v + 1);
        writeInt(re, at, key.width, v);
        break;
    }
    case Kind::Bool: {
        const std::int64_t v = readInt(im, at, key.width);
        m_out += v != 0 ? "true" : "false";
        writeInt(re, at, key.width, v);
        break;
    }
    case Kind::Choice:
    case Kind::CalcWord:
    case Kind::TypeWord:
    case Kind::Discrete: {
        const std::int64_t v = readInt(im, at, key.width);
        // In store mode 3 the second pair of words is used: a stored 1 takes word 3, in the other
        // modes word 1. Reader goes back by taking the position modulo 2, so it needs no knowledge
        // of the store mode.
        const std::size_t word =
            key.kind == Kind::Discrete && im.storeMode == 3 ? std::size_t(v) + 2 : std::size_t(v);
        const WordForm& form = m_words[wordListIndex(key)][word];
        m_out += flow ? form.flow : form.block;
        writeInt(re, at, key.width, v);
        break;
    }
    case Kind::Colour: {
        const auto c = readAt<Colour>(im, at);
        m_out += '"';
        m_out += colourText(c);
        m_out += '"';
        writeAt<Colour>(re, at, c & 0xFFFFFFu);
        break;
    }
    case Kind::Address: {
        for (int i = 0; i < 4; ++i) {
            const std::int64_t v = readInt(im, at + 4 * std::size_t(i), 4);
            if (i) {
                m_out += '.';
            }
            appendDecimal(m_out, v);
            writeInt(re, at + 4 * std::size_t(i), 4, v);
        }
        break;
    }
    case Kind::Number: {
        // Only number characters (canSay): nothing to escape.
        const std::string_view text = numberTextAt(im, at);
        const std::size_t valueAt = std::size_t(std::ptrdiff_t(at) + key.valueDelta);
        const auto v = readAt<double>(im, valueAt);
        // The value is spelled out only when the stored double is not the one the text yields. If
        // text 1.5 has 1.25 stored beside it, the result is {text: "1.5", value: 1.25}; otherwise
        // just "1.5".
        const bool pair = !sameBits(v, textValue(text));
        m_out += pair ? "{text: \"" : "\"";
        m_out += text;
        m_out += '"';
        if (pair) {
            m_out += ", value: ";
            m_out += doubleText(v);
            m_out += '}';
        }
        // The text is padded with zeros, just as Reader stores it. Old characters behind the
        // ending zero of the record then count as a difference and are kept by raw().
        char field[kNumberTextSize] = {};
        std::memcpy(field, text.data(), text.size());
        std::memcpy(reinterpret_cast<char*>(&re) + at, field, sizeof field);
        writeAt<double>(re, valueAt, v);
        break;
    }
    case Kind::Text: {
        deviceTextValue(at, key.capacity);
        for (std::size_t k = 0; k < key.capacity; ++k) {
            const auto unit = readAt<char16_t>(im, at + 2 * k);
            if (unit == 0) {
                // From the first zero on, the rest of the rebuilt field is cleared. The inner loop
                // goes on with the same k, so the break below leaves nothing undone.
                for (; k < key.capacity; ++k) {
                    writeAt<char16_t>(re, at + 2 * k, 0);
                }
                break;
            }
            writeAt<char16_t>(re, at + 2 * k, unit);
        }
        break;
    }
    case Kind::ZoneMask: {
        const auto v = readInt(im, at, 1);
        m_out += '[';
        bool first = true;
        // Bit z stands for zone z: 0x15 has bits 0, 2 and 4 set and gives [0, 2, 4]. With none of
        // the five bits set the result is an empty list, which Reader takes as mask 0.
        for (int z = 0; z < 5; ++z) {
            if (v & (1 << z)) {
                m_out += first ? "" : ", ";
                m_out += char('0' + z);
                first = false;
            }
        }
        m_out += ']';
        writeInt(re, at, 1, v & 0x1F);
        break;
    }
    }
}

bool Writer::keyWanted(const Key& key, std::size_t origin, int index, bool all) const {
    // One element is enough to bring in the whole list. Without all, that element has to be both
    // sayable and different from the base. If the key is skipped, m_rebuilt still holds the base
    // there, so a difference in an unsayable element is found by raw().
    for (int e = 0; e < key.count; ++e) {
        const std::size_t at = address(key, origin, index, e);
        if (canSay(key, at) && (all || !sameAsBase(key, m_image, m_base, at))) {
            return true;
        }
    }
    return false;
}

void Writer::key(const Key& key, int column, std::size_t origin, int index, bool all) {
    if (!keyWanted(key, origin, index, all)) {
        return;
    }
    keyStart(column, key.name);
    m_out += ' ';
    if (key.count == 1) {
        value(key, address(key, origin, index, 0), false);
    } else {
        m_out += '[';
        for (int e = 0; e < key.count; ++e) {
            if (e) {
                m_out += ", ";
            }
            const std::size_t at = address(key, origin, index, e);
            if (canSay(key, at)) {
                value(key, at, true);
            } else {
                // The null holds the place, since Reader wants exactly key.count elements and
                // passes over null ones.
                m_out += '~'; // kept as it is; its bytes are in raw
            }
        }
        m_out += ']';
    }
    if (key.note != nullptr) {
        comment(key.note);
    }
    endLine();
}

void Writer::section(const Section& s) {
    keyStart(0, s.name);
    endLine();
    const std::size_t mark = m_out.size();
    for (const Key& k : s.keys) {
        // With all set, a key is missing from a section only when none of its elements can be
        // said.
        key(k, 2, 0, 0, true);
    }
    emptyMap(mark, 2);
}

void Writer::pen(int p, bool inUse) {
    // The decision comes before any output. A pen that is not in use appears only if one of its
    // own keys or alarm keys has a sayable difference from the base; a pen in use always appears,
    // with its alarm.
    bool any = inUse;
    for (const Key& k : penKeys()) {
        // keyAppliesToPen() has to be asked first: p - k.firstPen is an index into the key's
        // entries and has a meaning only for a pen the key belongs to.
        any = any || (keyAppliesToPen(k, p) && keyWanted(k, 0, p - k.firstPen, false));
    }
    bool alarm = inUse;
    for (const Key& k : alarmKeys()) {
        alarm = alarm || keyWanted(k, alarmOrigin(p), 0, false);
    }
    if (!any && !alarm) {
        return;
    }
    const bool input = p < kInputPenSlots;
    // p counts from 0 across both kinds of pen, and the note counts each kind from 1: pen 0 is
    // input 1, and pen 30 is function 7, as 30 % 24 + 1 = 7.
    std::string note = (input ? "input " : "function ") + std::to_string(p % 24 + 1);
    const std::string tag =
        deviceText(m_image, offsetof(SettingImage, penTag) + 18 * std::size_t(p), kTagChars);
    if (!tag.empty()) {
        note += ", " + tag;
    }
    if (!inUse) {
        note += ", not in use";
    }
    item(2);
    keyStart(4, "pen");
    m_out += ' ';
    appendDecimal(m_out, p + 1);
    comment(note);
    endLine();
    for (const Key& k : penKeys()) {
        if (keyAppliesToPen(k, p)) {
            // A pen in use lists every key that can be said, any other pen only what differs from
            // the base.
            key(k, 4, 0, p - k.firstPen, inUse);
        }
    }
    if (alarm) {
        keyStart(4, "alarm");
        endLine();
        const std::size_t mark = m_out.size();
        for (const Key& k : alarmKeys()) {
            // Alarm keys are reached through an origin that already belongs to the pen, so their
            // index is 0, while the pen keys above use origin 0 and the pen as the index.
            key(k, 6, alarmOrigin(p), 0, inUse);
        }
        emptyMap(mark, 6);
    }
}

void Writer::pens() {
    const int channels = m_image.sysInputChannels;
    // With any other channel count no input pen counts as in use, and input pens are then listed
    // only for their differences.
    const bool valid = channels == 2 || channels == 6 || channels == 12;
    keyStart(0, "pens");
    endLine();
    const std::size_t mark = m_out.size();
    for (int p = 0; p < kPenCount; ++p) {
        const bool inUse =
            p < kInputPenSlots ? valid && p <= channels : p < kInputPenSlots + kFunctionPensInUse;
        pen(p, inUse);
    }
    // A name with nothing behind it would be null, and Reader would report a missing list, so an
    // empty list is written.
    if (m_out.size() == mark) {
        m_out += "  []";
        endLine();
    }
}

void Writer::displayGroups() {
    keyStart(0, "display_groups");
    endLine();
    for (int g = 0; g < kDisplayGroups; ++g) {
        item(2);
        keyStart(4, "group");
        m_out += ' ';
        appendDecimal(m_out, g + 1);
        endLine();
        // If none of the slots can be said, the item holds its group number alone, which Reader
        // accepts.
        key(groupSlotsKey(), 4, displayGroupOrigin(g), 0, true);
    }
}

void Writer::comments() {
    keyStart(0, "comments");
    endLine();
    key(directInputKey(), 2, 0, 0, true);
    keyStart(2, "groups");
    endLine();
    for (int g = 0; g < kCommentGroups; ++g) {
        // The column for item() is two less than that of the keys inside it: dash at 4 with keys
        // at 6, and below them dash at 8 with keys at 10. The two have to be changed together.
        item(4);
        keyStart(6, "group");
        m_out += ' ';
        appendDecimal(m_out, g + 1);
        endLine();
        for (const Key& k : commentGroupKeys()) {
            key(k, 6, groupOrigin(g), 0, true);
        }
        keyStart(6, "comments");
        endLine();
        for (int j = 0; j < kCommentsPerGroup; ++j) {
            item(8);
            keyStart(10, "comment");
            m_out += ' ';
            appendDecimal(m_out, j + 1);
            endLine();
            for (const Key& k : commentKeys()) {
                // The group picks the origin and the comment is the index, so the index stride of
                // these keys is the distance between two comments of a group.
                key(k, 10, groupOrigin(g), j, true);
            }
        }
    }
}

void Writer::raw() {
    // Has to run after all the named keys, since a byte that a key has not yet stored in m_rebuilt
    // would be listed here as a difference. Being last in the document matters too: Reader goes
    // from top to bottom, so these bytes settle what the keys before them left or changed.
    const auto* a = reinterpret_cast<const unsigned char*>(&m_image);
    const auto* b = reinterpret_cast<const unsigned char*>(m_rebuilt.get());
    constexpr std::size_t kLine = 32; // bytes per entry
    constexpr std::size_t kGap = 4;   // equal bytes that do not end a run
    bool open = false;
    std::size_t i = 0;
    while (i < kSettingImageSize) {
        if (a[i] == b[i]) {
            ++i;
            continue;
        }
        // A run from i to its last differing byte, bridging short gaps, at most kLine bytes.
        std::size_t end = i + 1;
        std::size_t last = i;
        // Example with i = 100 and no other difference so far: bytes 101 to 104 are looked at. A
        // difference at 104 extends the run, and one at 105 begins a new entry. The length limit
        // counts from i, so a long run is cut into entries of 32 bytes.
        while (end < kSettingImageSize && end - i < kLine && end - last <= kGap) {
            if (a[end] != b[end]) {
                last = end;
            }
            ++end;
        }
        // Gives back the equal bytes that were looked at behind the last difference. An entry
        // therefore ends with a differing byte, and the scan goes on right after it.
        end = last + 1;
        if (!open) {
            keyStart(0, "raw");
            endLine();
            open = true;
        }
        m_out += "  - {offset: 0x";
        // Four digits reach up to 0xffff; the highest offset, 40759, is 0x9f37.
        for (int shift = 12; shift >= 0; shift -= 4) {
            m_out += hexDigit(unsigned(i) >> shift);
        }
        m_out += ", bytes: \"";
        for (std::size_t k = i; k < end; ++k) {
            m_out += hexDigit(a[k] >> 4);
            m_out += hexDigit(a[k]);
        }
        m_out += "\"}";
        endLine();
        i = end;
    }
}

std::string Writer::run() {
    // The version has to be the first key: document() refuses a text that begins with another one,
    // and isSettingsText() decides by the first line with content.
    keyStart(0, kSettingsTextVersionKey);
    m_out += ' ';
    appendDecimal(m_out, kSettingsTextVersion);
    if (!m_version.empty()) {
        comment("QUELDBLD " + std::string(m_version));
    }
    endLine();
    for (const Section& s : topSections()) {
        section(s);
    }
    pens();
    displayGroups();
    comments();
    raw();
    // m_out is a member, so a plain return would copy it. After the move the Writer has no text
    // left.
    return std::move(m_out);
}

// --- Reading --------------------------------------------------------------------------------

std::string joined(const std::vector<std::string>& words) {
    std::string s;
    for (const std::string& w : words) {
        s += (s.empty() ? "" : ", ") + w;
    }
    return s;
}

std::string keyNames(const std::vector<Key>& keys, std::initializer_list<const char*> more = {}) {
    // The extra names go in front of the table's names, so pen or group leads the list in a
    // message.
    std::vector<std::string> names(more.begin(), more.end());
    for (const Key& k : keys) {
        names.emplace_back(k.name);
    }
    return joined(names);
}

// Key paths for the messages, built only by the reader that reports them.
std::string child(const std::string& path, std::string_view name) {
    // The root has an empty path and adds no dot: pens stays pens, and alarm below pens[0] becomes
    // pens[0].alarm.
    return path.empty() ? std::string(name) : path + '.' + std::string(name);
}
std::string indexed(const std::string& path, std::size_t i) {
    return path + '[' + std::to_string(i) + ']';
}
const std::string& pathText(const std::string& path) {
    return path;
}
struct NoPath {
    NoPath() = default;
    // Accepts whatever a path can be made from, string literals included, and drops it. This lets
    // the calls in Reader that pass text as a path compile unchanged for the quick tree.
    template <class T> NoPath(const T&) {}
};
NoPath child(NoPath, std::string_view) {
    return {};
}
NoPath indexed(NoPath, std::size_t) {
    return {};
}
std::string pathText(NoPath) {
    return {};
}

void placeOf(const YAML::Node& n, TextProblem& p) {
    const YAML::Mark mark = n.Mark();
    // yaml-cpp counts lines and columns from 0 and editors from 1. Without a mark the problem
    // keeps its line as it is, and text() prints a place only for a line above 0.
    if (!mark.is_null()) {
        p.line = mark.line + 1;
        p.column = mark.column + 1;
    }
}
void placeOf(const TextTree::Node&, TextProblem&) {}

std::optional<std::int64_t> hexNumber(std::string_view digits) {
    // Takes digits without 0x. from_chars would also accept a minus sign, so each caller checks
    // the characters before it calls.
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

// Four hex digits as units of a text.
std::optional<std::int64_t> hexUnits(std::u16string_view units) {
    char digits[4];
    // The view must hold at least four units, which the caller tests. A unit from 0x80 up is
    // refused before the cast to char, which would drop its upper byte and let 0x0141 pass as the
    // letter A.
    for (std::size_t k = 0; k < 4; ++k) {
        const char16_t u = units[k];
        if (u >= 0x80 ||
            std::string_view("0123456789abcdefABCDEF").find(char(u)) == std::string_view::npos) {
            return std::nullopt;
        }
        digits[k] = char(u);
    }
    return hexNumber(std::string_view(digits, 4));
}

std::u16string utf16Of(std::string_view utf8) {
    // In pure ASCII each byte is one unit, so a copy is enough. A single byte with its top bit set
    // sends the whole text through Qt's decoder.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; })) {
        return std::u16string(utf8.begin(), utf8.end());
    }
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toStdU16String();
}

// The position of a word in its list (any case), as the first entry of that word.
std::optional<std::int64_t> wordCode(const Key& key, std::string_view word) {
    // The maps are made once and hold views into the strings of wordList(), so those lists have to
    // stay in place and unchanged for the rest of the run.
    static const std::vector<std::unordered_map<std::string_view, std::int64_t>> codes = [] {
        std::vector<std::unordered_map<std::string_view, std::int64_t>> all(wordListCount());
        for (std::size_t l = 0; l < all.size(); ++l) {
            const std::vector<std::string>& words = wordList(l);
            for (std::size_t w = 0; w < words.size(); ++w) {
                // emplace leaves an existing entry alone, so of two equal words the earlier
                // position counts.
                all[l].emplace(words[w], std::int64_t(w));
            }
        }
        return all;
    }();
    // Only the typed word is lowered, not the list, so a list word with a capital letter would
    // never be found. The cast to unsigned char in the lambda is needed because tolower is
    // undefined for negative values.
    std::string lower(word);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    const auto& list = codes[wordListIndex(key)];
    const auto it = list.find(lower);
    if (it == list.end()) {
        return std::nullopt;
    }
    return it->second;
}

// A key of a table by its name, through an index of the table made once.
const Key* findKey(std::span<const Key> keys, std::string_view name) {
    // Covers the spans made over a single key, such as groupSlotsKey(), which have no index and
    // need none.
    if (keys.size() <= 2) {
        for (const Key& k : keys) {
            if (name == k.name) {
                return &k;
            }
        }
        return nullptr;
    }
    struct Index {
        const Key* table;
        std::unordered_map<std::string_view, const Key*> byName;
    };
    // Holds the addresses of the tables and of their keys from the first call on. The tables must
    // not be copied elsewhere, grown or rebuilt afterwards, or these pointers would point to
    // nothing.
    static const std::vector<Index> indexes = [] {
        std::vector<const std::vector<Key>*> tables = {&penKeys(), &alarmKeys(),
                                                       &commentGroupKeys(), &commentKeys()};
        for (const Section& s : topSections()) {
            tables.push_back(&s.keys);
        }
        std::vector<Index> all;
        for (const std::vector<Key>* t : tables) {
            Index index{t->data(), {}};
            for (const Key& k : *t) {
                index.byName.emplace(k.name, &k);
            }
            all.push_back(std::move(index));
        }
        return all;
    }();
    for (const Index& index : indexes) {
        // A table is recognised by where its data begins. A copy of a table misses its index and
        // is served by the plain search below, with the same result.
        if (index.table == keys.data()) {
            const auto it = index.byName.find(name);
            return it == index.byName.end() ? nullptr : it->second;
        }
    }
    for (const Key& k : keys) { // a table without an index
        if (name == k.name) {
            return &k;
        }
    }
    return nullptr;
}

// The reader over a tree: yaml-cpp's (Path: the key path as text, for the messages) or the quick
// tree (Path: nothing; a problem there only sends the document to yaml-cpp).
template <class Node, class Path> class Reader {
public:
    // Values go into the image as they are read, and nothing is taken back after a problem. The
    // caller passes a working copy and looks at the problems before it uses the copy.
    Reader(SettingImage& image, int uiLang, std::vector<TextProblem>& problems)
        : m_image(image), m_lang(uiLang), m_problems(problems) {}

    void document(const Node& root);

private:
    void problem(const Node& at, const Path& path, Label message, const std::string& detail = {}) {
        // Reporting does not stop the reading: most callers go on with the next key or list item,
        // so one pass can collect several problems.
        TextProblem p;
        placeOf(at, p);
        p.path = pathText(path);
        p.message = std::string(message.pick(m_lang)) + detail;
        m_problems.push_back(std::move(p));
    }

    bool isMap(const Node& n, const Path& path) {
        if (n.IsMap()) {
            return true;
        }
        problem(n, path, msg::kMapping);
        return false;
    }
    bool isSeq(const Node& n, const Path& path) {
        if (n.IsSequence()) {
            return true;
        }
        problem(n, path, msg::kSequence);
        return false;
    }

    void section(const Section& s, const Node& n, const Path& path);
    void pens(const Node& n);
    void displayGroups(const Node& n);
    void comments(const Node& n);
    void raw(const Node& n);

    // Finds the key in the list and stores its value; false when the name is none of them.
    bool keyIn(std::span<const Key> keys, const Node& name, const Node& value, const Path& path,
               std::size_t origin, int index);
    void key(const Key& key, const Node& n, const Path& path, std::size_t origin, int index);
    void element(const Key& key, const Node& n, const Path& path, std::size_t at);
    std::optional<int> numbered(const Node& map, const char* name, int count, const Path& path,
                                Label message, const std::string& detail = {});

    std::optional<std::int64_t> integer(const Node& n, const Path& path, std::int64_t lo,
                                        std::int64_t hi) {
        // Either gives a value between lo and hi or has already reported why not, so callers need
        // no else branch. Text that is no whole number and a number outside the range get
        // different messages with the same limits.
        if (!n.IsScalar()) {
            problem(n, path, msg::kWholeNumber, range(lo, hi));
            return std::nullopt;
        }
        const auto v = parseInt(n.Scalar());
        if (!v) {
            problem(n, path, msg::kWholeNumber, range(lo, hi));
            return std::nullopt;
        }
        if (*v < lo || *v > hi) {
            problem(n, path, msg::kOutOfRange, range(lo, hi));
            return std::nullopt;
        }
        return v;
    }
    static std::string range(std::int64_t lo, std::int64_t hi) {
        return std::to_string(lo) + " .. " + std::to_string(hi);
    }

    SettingImage& m_image;
    int m_lang;
    std::vector<TextProblem>& m_problems;
};

template <class Node, class Path>
void Reader<Node, Path>::element(const Key& key, const Node& n, const Path& path, std::size_t at) {
    SettingImage& im = m_image;
    // Each case checks its whole node before it stores anything, so a refused element leaves its
    // field as it was.
    switch (key.kind) {
    case Kind::Int:
        if (const auto v = integer(n, path, key.lo, key.hi)) {
            writeInt(im, at, key.width, *v);
        }
        break;
    case Kind::IntSet: {
        // The text is tested before it is parsed, as Scalar() has nothing to give for a list or a
        // map; most cases below begin the same way.
        const auto v = n.IsScalar() ? parseInt(n.Scalar()) : std::nullopt;
        if (!v || std::find(key.allowed.begin(), key.allowed.end(), *v) == key.allowed.end()) {
            std::vector<std::string> allowed;
            for (const int a : key.allowed) {
                allowed.push_back(std::to_string(a));
            }
            problem(n, path, msg::kOneOf, joined(allowed));
            break;
        }
        writeInt(im, at, key.width, *v);
        break;
    }
    case Kind::PenRef:
        if (const auto v = integer(n, path, 1, kPenCount)) {
            // Back to the stored count from 0: pen 1 of the document becomes 0.
            writeInt(im, at, key.width, *v - 1);
        }
        break;
    case Kind::PenSlot:
        if (const auto v = integer(n, path, 0, kPenCount)) {
            writeInt(im, at, key.width, *v);
        }
        break;
    case Kind::Bool:
        // Only these two spellings in lower case are accepted; yes, on and 1 are refused.
        if (n.IsScalar() && (n.Scalar() == "true" || n.Scalar() == "false")) {
            writeInt(im, at, key.width, n.Scalar() == "true" ? 1 : 0);
        } else {
            problem(n, path, msg::kBool);
        }
        break;
    case Kind::Choice:
    case Kind::CalcWord:
    case Kind::TypeWord:
    case Kind::Discrete: {
        const auto code = n.IsScalar() ? wordCode(key, n.Scalar()) : std::nullopt;
        if (!code) {
            problem(n, path, msg::kNotInList, joined(wordsOf(key)));
            break;
        }
        // Positions 2 and 3 of the list stand for the same stored 0 and 1 as the first two.
        writeInt(im, at, key.width, key.kind == Kind::Discrete ? *code % 2 : *code);
        break;
    }
    case Kind::Colour: {
        const std::string_view s = n.IsScalar() ? std::string_view(n.Scalar()) : std::string_view();
        // Length and characters are tested here because hexNumber() takes any number of digits;
        // #abc is refused. A colour typed without quotes is a comment to YAML, so it arrives as
        // null and fails as well.
        const auto v =
            s.size() == 7 && s[0] == '#' &&
                    s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string_view::npos
                ? hexNumber(s.substr(1))
                : std::nullopt;
        if (!v) {
            problem(n, path, msg::kColour);
            break;
        }
        // #112233 is 0x112233 at this point and is stored as 0x332211: red and blue change places,
        // green stays, and the top byte becomes 0.
        const auto rgb = static_cast<Colour>(*v);
        // "#rrggbb" to 0x00BBGGRR
        writeAt<Colour>(im, at, ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
        break;
    }
    case Kind::Address: {
        const std::string_view s = n.IsScalar() ? std::string_view(n.Scalar()) : std::string_view();
        std::int32_t octets[4] = {};
        int parts = 0;
        std::size_t start = 0;
        bool ok = true;
        // Each turn takes the digits up to the next dot. The first three parts need a dot behind
        // them and the fourth has to end the text, so 1.2.3 and 1.2.3.4.5 both fail.
        while (ok && parts < 4) {
            // No dot found means the part runs to the end of the text. start can then lie one past
            // the end, where substr would throw, but the loop is over by that time: either the
            // part was refused or it was the fourth.
            const std::size_t dot = std::min(s.find('.', start), s.size());
            const std::string_view part = s.substr(start, dot - start);
            const auto v = part.find_first_not_of("0123456789") == std::string_view::npos &&
                                   !part.empty() && part.size() <= 3
                               ? parseInt(part)
                               : std::nullopt;
            ok = v && *v <= 255 && (parts == 3 ? dot == s.size() : dot < s.size());
            if (ok) {
                octets[parts++] = std::int32_t(*v);
            }
            start = dot + 1;
        }
        if (!ok) {
            problem(n, path, msg::kAddress);
            break;
        }
        for (int i = 0; i < 4; ++i) {
            writeInt(im, at + 4 * std::size_t(i), 4, octets[i]);
        }
        break;
    }
    case Kind::Number: {
        std::string text;
        std::optional<double> value;
        // Begins as n itself, which serves the short form without a map. If a map has no text key,
        // this is still the map, and the test after the loop reports it.
        Node textNode = n;
        if (n.IsMap()) {
            bool ok = true;
            for (const auto& kv : n) {
                const std::string_view name =
                    kv.first.IsScalar() ? std::string_view(kv.first.Scalar()) : std::string_view();
                if (name == "text") {
                    textNode.reset(kv.second); // rebinds; assigning would overwrite n itself
                } else if (name == "value") {
                    // A value that is no number leaves the optional empty. This has to be reported
                    // at once, since an empty value otherwise means that none was given.
                    value = kv.second.IsScalar() ? parseDouble(kv.second.Scalar()) : std::nullopt;
                    if (!value) {
                        problem(kv.second, child(path, "value"), msg::kNumberValue);
                        ok = false;
                    }
                } else {
                    problem(kv.first, path, msg::kNumberKeys);
                    ok = false;
                }
            }
            // Leaves the switch only after the loop, so that every wrong key of the pair is
            // reported.
            if (!ok) {
                break;
            }
            if (textNode.IsMap()) {
                problem(n, path, msg::kNumberKeys);
                break;
            }
        }
        // Null counts as an empty text: the field is filled with zeros, and the double becomes
        // kNotSetValue unless a value stands beside it.
        if (!textNode.IsNull()) {
            if (!textNode.IsScalar() || !isPlainNumberText(textNode.Scalar())) {
                problem(textNode, path, msg::kNumberText);
                break;
            }
            text = std::string(textNode.Scalar());
        }
        // The check above limits the text to kTypedNumberChars, so the copy fits as long as
        // kNumberTextSize is not smaller than that.
        char field[kNumberTextSize] = {};
        std::memcpy(field, text.data(), text.size());
        std::memcpy(reinterpret_cast<char*>(&im) + at, field, sizeof field);
        // An explicit value wins over the one the text yields, so {text: "1.5", value: 1.25}
        // stores 1.25.
        writeAt<double>(im, std::size_t(std::ptrdiff_t(at) + key.valueDelta),
                        value ? *value : textValue(text));
        break;
    }
    case Kind::Text: {
        if (!n.IsNull() && !n.IsScalar()) {
            problem(n, path, msg::kText);
            break;
        }
        const std::string_view utf8 =
            n.IsNull() ? std::string_view() : std::string_view(n.Scalar());
        const std::u16string s = utf16Of(utf8);
        const std::size_t size = s.size();
        std::u16string units;
        bool ok = true;
        for (std::size_t i = 0; ok && i < size; ++i) {
            const char16_t c = s[i];
            if (c == u'\\') {
                if (i + 1 < size && s[i + 1] == u'\\') {
                    units += u'\\';
                    ++i;
                    continue;
                }
                std::optional<std::int64_t> v;
                // An escape is six units long: backslash, u and four digits. The sum may equal the
                // size, for an escape at the very end of the text.
                if (i + 6 <= size && s[i + 1] == u'u') {
                    v = hexUnits(std::u16string_view(s).substr(i + 2, 4));
                }
                // Unit 0 is refused because it would end the text inside the record and hide
                // whatever follows it.
                const bool good = v && *v != 0;
                if (!good) {
                    problem(n, path, msg::kBadEscape);
                    ok = false;
                    break;
                }
                units += char16_t(*v);
                // Five here and one from the loop step over the six units of the escape.
                i += 5;
                continue;
            }
            // A character typed as itself must be in the device table. An escape is not held
            // against the table, which is how a unit without a character comes back from an
            // exported text.
            if (QChar::isSurrogate(c) || devicetable::localForUnit(c) == 0) {
                const char32_t cp = QChar::isHighSurrogate(c) && i + 1 < size
                                        ? QChar::surrogateToUcs4(c, s[i + 1])
                                        : c;
                problem(n, path, msg::kCannotStore,
                        "'" + QString::fromUcs4(&cp, 1).toStdString() + "' (U+" +
                            hex4(char16_t(cp)) + ")");
                ok = false;
                break;
            }
            units += c;
        }
        if (!ok) {
            break;
        }
        if (units.size() > key.capacity) {
            problem(n, path, msg::kTooLong, std::to_string(key.capacity));
            break;
        }
        // The rest of the field is filled with zeros, so a shorter text leaves no units of the old
        // one behind.
        for (std::size_t k = 0; k < key.capacity; ++k) {
            writeAt<char16_t>(im, at + 2 * k, k < units.size() ? units[k] : char16_t(0));
        }
        break;
    }
    case Kind::ZoneMask: {
        if (!n.IsSequence()) {
            problem(n, path, msg::kZones);
            break;
        }
        unsigned mask = 0;
        bool ok = true;
        for (std::size_t k = 0; k < n.size(); ++k) {
            const Node z = n[k];
            const auto v = z.IsScalar() ? parseInt(z.Scalar()) : std::nullopt;
            if (!v || *v < 0 || *v > 4) {
                problem(z, path, msg::kZones);
                ok = false;
                break;
            }
            // Order and repetition do not matter: [2, 0, 2] gives 4 | 1 = 5. The shift is bounded
            // by the test above.
            mask |= 1u << *v;
        }
        if (ok) {
            // Replaces the five zone bits and keeps the upper three: an old 0xE3 with mask 5
            // becomes 0xE5.
            const std::int64_t old = readInt(im, at, 1);
            writeInt(im, at, 1, (old & ~0x1F) | mask);
        }
        break;
    }
    }
}

template <class Node, class Path>
void Reader<Node, Path>::key(const Key& key, const Node& n, const Path& path, std::size_t origin,
                             int index) {
    // The same sum as in Writer::address(); the two have to be changed together.
    const std::size_t base = origin + key.offset + std::size_t(index) * key.indexStride;
    if (key.count == 1) {
        element(key, n, path, base);
        return;
    }
    if (!isSeq(n, path)) {
        return;
    }
    // A list is taken only at its full length. To change one element, the others are given as
    // null.
    if (int(n.size()) != key.count) {
        problem(n, path, msg::kListLength, std::to_string(key.count));
        return;
    }
    for (int e = 0; e < key.count; ++e) {
        const Node item = n[std::size_t(e)];
        if (!item.IsNull()) { // a null element keeps the setting
            element(key, item, indexed(path, e), base + std::size_t(e) * key.elemStride);
        }
    }
}

template <class Node, class Path>
bool Reader<Node, Path>::keyIn(std::span<const Key> keys, const Node& name, const Node& value,
                               const Path& path, std::size_t origin, int index) {
    const std::string_view s =
        name.IsScalar() ? std::string_view(name.Scalar()) : std::string_view();
    const Key* k = findKey(keys, s);
    if (k == nullptr) {
        return false;
    }
    key(*k, value, child(path, s), origin, index);
    // True even if the value was refused, because the name was known; the caller would otherwise
    // add a message about an unknown key.
    return true;
}

template <class Node, class Path>
void Reader<Node, Path>::section(const Section& s, const Node& n, const Path& path) {
    if (!isMap(n, path)) {
        return;
    }
    for (const auto& kv : n) {
        if (!keyIn(s.keys, kv.first, kv.second, path, 0, 0)) {
            problem(kv.first, path, msg::kUnknownKey, keyNames(s.keys));
        }
    }
}

template <class Node, class Path>
std::optional<int> Reader<Node, Path>::numbered(const Node& map, const char* name, int count,
                                                const Path& path, Label message,
                                                const std::string& detail) {
    // map is const, so asking for a missing name does not insert it. The node that comes back is
    // undefined and has no place, and so the problem is put at the map.
    const Node n = map[name];
    if (!n) {
        problem(map, child(path, name), message, detail);
        return std::nullopt;
    }
    const auto v = n.IsScalar() ? parseInt(n.Scalar()) : std::nullopt;
    if (!v || *v < 1 || *v > count) {
        problem(n, child(path, name), message, detail);
        return std::nullopt;
    }
    // The document counts from 1 and the origins and indexes from 0.
    return int(*v) - 1;
}

template <class Node, class Path> void Reader<Node, Path>::pens(const Node& n) {
    if (!isSeq(n, "pens")) {
        return;
    }
    for (std::size_t i = 0; i < n.size(); ++i) {
        const Node item = n[i];
        const Path path = indexed(Path("pens"), i);
        if (!isMap(item, path)) {
            continue;
        }
        // The number is fetched before the other keys are visited, because it decides where they
        // are stored; it may stand anywhere in the map. The position in the list has no meaning,
        // so a document can hold pen 7 alone. If a pen is listed twice, the later entry wins key
        // by key. Display groups, comment groups and comments work the same way.
        const auto p = numbered(item, "pen", kPenCount, path, msg::kPenNumber);
        if (!p) {
            continue;
        }
        for (const auto& kv : item) {
            const std::string_view name =
                kv.first.IsScalar() ? std::string_view(kv.first.Scalar()) : std::string_view();
            if (name == "pen") {
                continue;
            }
            if (name == "alarm") {
                const Path at = child(path, "alarm");
                if (!isMap(kv.second, at)) {
                    continue;
                }
                for (const auto& a : kv.second) {
                    if (!keyIn(alarmKeys(), a.first, a.second, at, alarmOrigin(*p), 0)) {
                        problem(a.first, at, msg::kUnknownKey, keyNames(alarmKeys()));
                    }
                }
                continue;
            }
            const Key* k = findKey(penKeys(), name);
            // A key that exists but belongs to the other kind of pen is treated like an unknown
            // one, and the message then lists only the keys this pen takes.
            if (k != nullptr && keyAppliesToPen(*k, *p)) {
                key(*k, kv.second, child(path, name), 0, *p - k->firstPen);
            } else {
                std::vector<Key> own;
                for (const Key& each : penKeys()) {
                    if (keyAppliesToPen(each, *p)) {
                        own.push_back(each);
                    }
                }
                problem(kv.first, path,
                        *p < kInputPenSlots ? msg::kPenKeyInput : msg::kPenKeyFunction,
                        keyNames(own, {"pen", "alarm"}));
            }
        }
    }
}

template <class Node, class Path> void Reader<Node, Path>::displayGroups(const Node& n) {
    if (!isSeq(n, "display_groups")) {
        return;
    }
    for (std::size_t i = 0; i < n.size(); ++i) {
        const Node item = n[i];
        const Path path = indexed(Path("display_groups"), i);
        if (!isMap(item, path)) {
            continue;
        }
        const auto g = numbered(item, "group", kDisplayGroups, path, msg::kGroupNumber,
                                std::to_string(kDisplayGroups));
        if (!g) {
            continue;
        }
        for (const auto& kv : item) {
            const std::string_view name =
                kv.first.IsScalar() ? std::string_view(kv.first.Scalar()) : std::string_view();
            if (name != "group" && !keyIn(std::span(&groupSlotsKey(), 1), kv.first, kv.second, path,
                                          displayGroupOrigin(*g), 0)) {
                // These names are typed out, so a new name for the key of groupSlotsKey() has to
                // be repeated here.
                problem(kv.first, path, msg::kUnknownKey, "group, pens");
            }
        }
    }
}

template <class Node, class Path> void Reader<Node, Path>::comments(const Node& n) {
    if (!isMap(n, "comments")) {
        return;
    }
    for (const auto& kv : n) {
        const std::string_view name =
            kv.first.IsScalar() ? std::string_view(kv.first.Scalar()) : std::string_view();
        // Tried before groups; a name that is not a scalar becomes an empty text and ends up as an
        // unknown key.
        if (keyIn(std::span(&directInputKey(), 1), kv.first, kv.second, "comments", 0, 0)) {
            continue;
        }
        if (name != "groups") {
            problem(kv.first, "comments", msg::kUnknownKey, "direct_input, groups");
            continue;
        }
        if (!isSeq(kv.second, "comments.groups")) {
            continue;
        }
        for (std::size_t i = 0; i < kv.second.size(); ++i) {
            const Node group = kv.second[i];
            const Path path = indexed(Path("comments.groups"), i);
            if (!isMap(group, path)) {
                continue;
            }
            const auto g = numbered(group, "group", kCommentGroups, path, msg::kGroupNumber,
                                    std::to_string(kCommentGroups));
            if (!g) {
                continue;
            }
            for (const auto& gk : group) {
                const std::string_view key =
                    gk.first.IsScalar() ? std::string_view(gk.first.Scalar()) : std::string_view();
                if (key == "group" ||
                    keyIn(commentGroupKeys(), gk.first, gk.second, path, groupOrigin(*g), 0)) {
                    continue;
                }
                if (key != "comments") {
                    problem(gk.first, path, msg::kUnknownKey,
                            keyNames(commentGroupKeys(), {"group", "comments"}));
                    continue;
                }
                const Path list = child(path, "comments");
                if (!isSeq(gk.second, list)) {
                    continue;
                }
                for (std::size_t c = 0; c < gk.second.size(); ++c) {
                    const Node comment = gk.second[c];
                    const Path at = indexed(list, c);
                    if (!isMap(comment, at)) {
                        continue;
                    }
                    // The comment number becomes the index of the keys below, and the group keeps
                    // supplying the origin.
                    const auto j =
                        numbered(comment, "comment", kCommentsPerGroup, at, msg::kCommentNumber);
                    if (!j) {
                        continue;
                    }
                    for (const auto& ck : comment) {
                        const std::string_view name2 = ck.first.IsScalar()
                                                           ? std::string_view(ck.first.Scalar())
                                                           : std::string_view();
                        if (name2 != "comment" &&
                            !keyIn(commentKeys(), ck.first, ck.second, at, groupOrigin(*g), *j)) {
                            problem(ck.first, at, msg::kUnknownKey,
                                    keyNames(commentKeys(), {"comment"}));
                        }
                    }
                }
            }
        }
    }
}

template <class Node, class Path> void Reader<Node, Path>::raw(const Node& n) {
    if (!isSeq(n, "raw")) {
        return;
    }
    for (std::size_t i = 0; i < n.size(); ++i) {
        const Node item = n[i];
        const Path path = indexed(Path("raw"), i);
        if (!isMap(item, path)) {
            continue;
        }
        const Node offset = item["offset"];
        const Node bytes = item["bytes"];
        // Both keys have to be there, and the size test refuses a third one.
        if (!offset || !bytes || item.size() != 2) {
            problem(item, path, msg::kRawKeys);
            continue;
        }
        const auto at = offset.IsScalar() ? parseInt(offset.Scalar(), true) : std::nullopt;
        if (!at || *at < 0 || *at >= std::int64_t(kSettingImageSize)) {
            problem(offset, child(path, "offset"), msg::kRawOffset);
            continue;
        }
        // The question mark makes anything but a scalar fail the test for an even length. An empty
        // text passes and writes nothing.
        const std::string_view hex =
            bytes.IsScalar() ? std::string_view(bytes.Scalar()) : std::string_view("?");
        // The offset is already known to lie inside the record, so the sum cannot wrap; at the
        // last offset one byte still fits and two do not.
        if (hex.size() % 2 != 0 ||
            hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos ||
            std::size_t(*at) + hex.size() / 2 > kSettingImageSize) {
            problem(bytes, child(path, "bytes"), msg::kRawBytes);
            continue;
        }
        auto* target = reinterpret_cast<unsigned char*>(&m_image) + *at;
        for (std::size_t k = 0; k < hex.size(); k += 2) {
            // The digits were checked above, so hexNumber() has a value here for each pair.
            target[k / 2] = static_cast<unsigned char>(*hexNumber(hex.substr(k, 2)));
        }
    }
}

template <class Node, class Path> void Reader<Node, Path>::document(const Node& root) {
    // The test for an empty map has to come before begin() is dereferenced.
    if (!root.IsMap() || root.size() == 0) {
        problem(root, "", msg::kNotDocument);
        return;
    }
    const auto first = *root.begin();
    if (!first.first.IsScalar() || first.first.Scalar() != kSettingsTextVersionKey) {
        problem(root, "", msg::kNotDocument);
        return;
    }
    // Another version ends the reading with this single problem, instead of one for each key that
    // version might name differently.
    if (!first.second.IsScalar() ||
        parseInt(first.second.Scalar()) != std::optional<std::int64_t>(kSettingsTextVersion)) {
        problem(first.second, kSettingsTextVersionKey, msg::kVersion);
        return;
    }
    std::vector<std::string> allowed = {kSettingsTextVersionKey};
    for (const Section& s : topSections()) {
        allowed.emplace_back(s.name);
    }
    for (const char* name : {"pens", "display_groups", "comments", "raw"}) {
        allowed.emplace_back(name);
    }
    bool head = true;
    // Keys are stored in document order and a later one overwrites an earlier one. A raw list
    // moved in front of a section would lose to it wherever both touch the same bytes.
    for (const auto& kv : root) {
        if (head) {
            head = false;
            continue;
        }
        const std::string_view name =
            kv.first.IsScalar() ? std::string_view(kv.first.Scalar()) : std::string_view();
        const auto s = std::find_if(topSections().begin(), topSections().end(),
                                    [&](const Section& x) { return name == x.name; });
        if (s != topSections().end()) {
            section(*s, kv.second, Path(std::string(name)));
        } else if (name == "pens") {
            pens(kv.second);
        } else if (name == "display_groups") {
            displayGroups(kv.second);
        } else if (name == "comments") {
            comments(kv.second);
        } else if (name == "raw") {
            raw(kv.second);
        } else {
            problem(kv.first, "", msg::kUnknownKey, joined(allowed));
        }
    }
}

// The document through the quick tree; false when it is outside the tree's form or has any
// problem (then the record may be half written).
bool readQuickly(std::string_view document, SettingImage& image, int uiLang) {
    TextTree tree;
    if (!tree.parse(document)) {
        return false;
    }
    // Kept local because problems found here carry no path or place; readInto() reads the document
    // again with yaml-cpp to get both.
    std::vector<TextProblem> problems;
    Reader<TextTree::Node, NoPath>(image, uiLang, problems).document(tree.root());
    return problems.empty();
}

bool readWithYamlCpp(std::string_view document, SettingImage& image, int uiLang,
                     std::vector<TextProblem>& problems) {
    // The caller's list may already hold problems, so success is judged by whether it grew.
    const std::size_t before = problems.size();
    YAML::Node root;
    try {
        root = YAML::Load(std::string(document));
    } catch (const YAML::Exception& e) {
        TextProblem p;
        if (!e.mark.is_null()) {
            p.line = e.mark.line + 1;
            p.column = e.mark.column + 1;
        }
        p.message = std::string(msg::kSyntax.pick(uiLang)) + e.msg;
        problems.push_back(std::move(p));
        return false;
    }
    auto work = std::make_unique<SettingImage>(image);
    try {
        Reader<YAML::Node, std::string>(*work, uiLang, problems).document(root);
    } catch (const YAML::Exception& e) {
        // Access to a node can throw during the reading as well. Turned into a problem, it also
        // keeps the record from being replaced.
        TextProblem p;
        p.message = std::string(msg::kSyntax.pick(uiLang)) + e.msg;
        problems.push_back(std::move(p));
    }
    if (problems.size() != before) {
        return false;
    }
    image = *work;
    return true;
}

bool readInto(std::string_view document, SettingImage& image, int uiLang,
              std::vector<TextProblem>& problems) {
    // The quick tree first; whatever it cannot take, and every problem with its place, comes
    // from yaml-cpp.
    auto work = std::make_unique<SettingImage>(image);
    // A failed quick pass may have written part of work. That copy is dropped, and yaml-cpp begins
    // again from the untouched image.
    if (readQuickly(document, *work, uiLang)) {
        image = *work;
        return true;
    }
    return readWithYamlCpp(document, image, uiLang, problems);
}

// --- Schema ---------------------------------------------------------------------------------

QJsonObject obj(std::initializer_list<std::pair<const char*, QJsonValue>> pairs) {
    QJsonObject o;
    // insert replaces, so a name given twice keeps its last value.
    for (const auto& [name, value] : pairs) {
        o.insert(QLatin1String(name), value);
    }
    return o;
}

QJsonObject elementSchema(const Key& key) {
    QJsonObject s;
    // Runs parallel to Reader::element() and has to be changed with it. It is looser in places:
    // the address pattern lets 999 through and the length of a number text is not limited, and
    // only Reader refuses those.
    switch (key.kind) {
    case Kind::Int:
        s[u"type"] = QStringLiteral("integer");
        s[u"minimum"] = double(key.lo);
        s[u"maximum"] = double(key.hi);
        break;
    case Kind::IntSet: {
        QJsonArray values;
        for (const int a : key.allowed) {
            values.append(a);
        }
        s[u"enum"] = values;
        break;
    }
    case Kind::Bool:
        s[u"type"] = QStringLiteral("boolean");
        break;
    case Kind::Choice:
    case Kind::CalcWord:
    case Kind::TypeWord:
    case Kind::Discrete: {
        QJsonArray values;
        // Words are listed as they are spelled in the table, although Reader takes them in any
        // case.
        for (const std::string& w : wordsOf(key)) {
            values.append(QString::fromStdString(w));
        }
        s[u"enum"] = values;
        break;
    }
    case Kind::Colour:
        s[u"type"] = QStringLiteral("string");
        s[u"pattern"] = QStringLiteral("^#[0-9a-fA-F]{6}$");
        break;
    case Kind::Address:
        s[u"type"] = QStringLiteral("string");
        s[u"pattern"] = QStringLiteral("^[0-9]{1,3}(\\.[0-9]{1,3}){3}$");
        break;
    case Kind::Number: {
        // An unquoted 1.5 is a number to a schema validator, even though Reader uses its text, so
        // both types are allowed. Null stands for the empty text.
        const QJsonObject text =
            obj({{"type", QJsonArray{QStringLiteral("string"), QStringLiteral("number"),
                                     QStringLiteral("null")}}});
        const QJsonObject pair =
            obj({{"type", QStringLiteral("object")},
                 {"properties",
                  obj({{"text", text}, {"value", obj({{"type", QStringLiteral("number")}})}})},
                 {"additionalProperties", false}});
        s[u"anyOf"] = QJsonArray{text, pair};
        break;
    }
    case Kind::Text:
        s[u"type"] = QJsonArray{QStringLiteral("string"), QStringLiteral("null")};
        s[u"description"] = QStringLiteral("device text of at most %1 characters; \\\\ for a "
                                           "backslash, \\uXXXX for a unit without a character")
                                .arg(key.capacity);
        break;
    case Kind::PenRef:
        s[u"type"] = QStringLiteral("integer");
        s[u"minimum"] = 1;
        s[u"maximum"] = kPenCount;
        break;
    case Kind::PenSlot:
        s[u"type"] = QStringLiteral("integer");
        s[u"minimum"] = 0;
        s[u"maximum"] = kPenCount;
        break;
    case Kind::ZoneMask:
        s[u"type"] = QStringLiteral("array");
        s[u"items"] = obj({{"type", QStringLiteral("integer")}, {"minimum", 0}, {"maximum", 4}});
        s[u"uniqueItems"] = true;
        break;
    }
    // A text key already has its own description, which the note must not replace.
    if (key.note != nullptr && !s.contains(u"description")) {
        s[u"description"] = QString::fromUtf8(key.note);
    }
    return s;
}

QJsonObject keySchema(const Key& key) {
    if (key.count == 1) {
        return elementSchema(key);
    }
    // Reader demands the exact length and passes over null elements, so the length is fixed from
    // both sides and each element may be null.
    return obj({{"type", QStringLiteral("array")},
                {"minItems", key.count},
                {"maxItems", key.count},
                {"items", obj({{"anyOf", QJsonArray{elementSchema(key),
                                                    obj({{"type", QStringLiteral("null")}})}}})}});
}

QJsonObject objectOf(const std::vector<Key>& keys, QJsonObject extra = {},
                     const QStringList& required = {}) {
    // The extra properties go in first, so a table key of the same name would replace one of them.
    QJsonObject properties = std::move(extra);
    for (const Key& k : keys) {
        properties[QString::fromLatin1(k.name)] = keySchema(k);
    }
    // Forbidding other properties matches the unknown-key problem that Reader reports.
    QJsonObject o = obj({{"type", QStringLiteral("object")},
                         {"properties", properties},
                         {"additionalProperties", false}});
    if (!required.isEmpty()) {
        o[u"required"] = QJsonArray::fromStringList(required);
    }
    return o;
}

QJsonObject numberFrom1(int count) {
    return obj({{"type", QStringLiteral("integer")}, {"minimum", 1}, {"maximum", count}});
}

} // namespace

std::string TextProblem::text() const {
    // With a place and a path the result looks like 12:5: pens[0].alarm: and then the message.
    // Either part is left out when it is not known.
    std::string s;
    if (line > 0) {
        s = std::to_string(line) + ':' + std::to_string(column) + ": ";
    }
    if (!path.empty()) {
        s += path + ": ";
    }
    return s + message;
}

const SettingImage& settingsTextBase() {
    // Built once and then shared. The language is fixed and not taken from the user interface,
    // because an export leaves out what equals this record and an import fills it in from here, so
    // both have to see the same one. A change of the factory defaults also changes what an older
    // text with left-out keys turns into.
    static const std::unique_ptr<SettingImage> base = [] {
        auto image = std::make_unique<SettingImage>();
        factoryReset(*image, DeviceText(localeFromLanguageId(kLangEnglishUs)));
        return image;
    }();
    return *base;
}

std::string exportSettingsText(const SettingImage& image, std::string_view programVersion) {
    return Writer(image, programVersion).run();
}

bool importSettingsText(std::string_view document, SettingImage& image, int uiLang,
                        std::vector<TextProblem>& problems) {
    // Starts from a copy of the base, so a setting the document does not name gets its base value
    // and the old content of image plays no part. On failure image is left alone.
    auto work = std::make_unique<SettingImage>(settingsTextBase());
    if (!readInto(document, *work, uiLang, problems)) {
        return false;
    }
    image = *work;
    return true;
}

bool applySettingsText(std::string_view document, SettingImage& image, int uiLang,
                       std::vector<TextProblem>& problems) {
    // Starts from the caller's record, so settings that are not named keep their present values.
    // An exported text leaves out unused pens that equal the base, and applying it to a record
    // that differs there does not reset them.
    return readInto(document, image, uiLang, problems);
}

bool settingstext::readSettingsTextWith(TextReader reader, std::string_view document,
                                        SettingImage& image, int uiLang,
                                        std::vector<TextProblem>& problems) {
    // Uses the chosen reader alone, without the fallback of readInto(). If the quick one fails, it
    // returns false and adds nothing to problems.
    if (reader == TextReader::YamlCpp) {
        return readWithYamlCpp(document, image, uiLang, problems);
    }
    auto work = std::make_unique<SettingImage>(image);
    if (!readQuickly(document, *work, uiLang)) {
        return false;
    }
    image = *work;
    return true;
}

bool isSettingsText(QByteArrayView bytes) {
    std::string_view s(bytes.data(), std::size_t(bytes.size()));
    // A UTF-8 byte order mark in front would otherwise count as part of the first line and hide
    // the key.
    if (s.substr(0, 3) == "\xEF\xBB\xBF") {
        s.remove_prefix(3);
    }
    while (!s.empty()) {
        const std::size_t end = std::min(s.find('\n'), s.size());
        std::string_view line = s.substr(0, end);
        const std::size_t first = line.find_first_not_of(" \t\r");
        line = first == std::string_view::npos ? std::string_view() : line.substr(first);
        // These lines may stand before the first key without being content: blank lines, comments,
        // the YAML directive and the document start.
        if (line.empty() || line.front() == '#' || line.substr(0, 5) == "%YAML" || line == "---" ||
            line.substr(0, 4) == "--- ") {
            // end is the size of the text when the last line has no newline, so one more would be
            // too much to remove.
            s.remove_prefix(std::min(end + 1, s.size()));
            continue;
        }
        const std::string_view key = kSettingsTextVersionKey;
        // Only the name and the colon right behind it are tested. A text with another version
        // still counts as a settings text, and the import can then report the version.
        return line.substr(0, key.size()) == key && line.substr(key.size(), 1) == ":";
    }
    return false;
}

QByteArray settingsTextSchema() {
    QJsonObject top;
    top[QString::fromLatin1(kSettingsTextVersionKey)] = obj({{"const", kSettingsTextVersion}});
    for (const Section& s : topSections()) {
        top[QString::fromLatin1(s.name)] = objectOf(s.keys);
    }
    // Holds the keys of input and function pens together, since the schema does not tie a key to a
    // pen number; the description says so in words, and Reader does the check. Names that Reader
    // handles outside the tables, such as pen and alarm, are added by hand here and must follow
    // it.
    QJsonObject pen = objectOf(
        penKeys(), obj({{"pen", numberFrom1(kPenCount)}, {"alarm", objectOf(alarmKeys())}}),
        {QStringLiteral("pen")});
    pen[u"description"] = QStringLiteral(
        "pen number 1..24: input pens 1..24, 25..48: function pens 1..24; input keys apply to "
        "input pens, function keys to function pens");
    top[u"pens"] = obj({{"type", QStringLiteral("array")}, {"items", pen}});
    top[u"display_groups"] =
        obj({{"type", QStringLiteral("array")},
             {"items", objectOf({groupSlotsKey()}, obj({{"group", numberFrom1(kDisplayGroups)}}),
                                {QStringLiteral("group")})}});
    const QJsonObject comment =
        objectOf(commentKeys(), obj({{"comment", numberFrom1(kCommentsPerGroup)}}),
                 {QStringLiteral("comment")});
    const QJsonObject group =
        objectOf(commentGroupKeys(),
                 obj({{"group", numberFrom1(kCommentGroups)},
                      {"comments", obj({{"type", QStringLiteral("array")}, {"items", comment}})}}),
                 {QStringLiteral("group")});
    top[u"comments"] =
        objectOf({directInputKey()},
                 obj({{"groups", obj({{"type", QStringLiteral("array")}, {"items", group}})}}));
    // The schema asks for pairs of digits but cannot tell whether the bytes run past the end of
    // the record; Reader::raw() tests that.
    const QJsonObject rawItem =
        obj({{"type", QStringLiteral("object")},
             {"properties",
              obj({{"offset", obj({{"type", QStringLiteral("integer")},
                                   {"minimum", 0},
                                   {"maximum", int(kSettingImageSize) - 1}})},
                   {"bytes", obj({{"type", QStringLiteral("string")},
                                  {"pattern", QStringLiteral("^([0-9a-fA-F]{2})*$")}})}})},
             {"required", QJsonArray{QStringLiteral("offset"), QStringLiteral("bytes")}},
             {"additionalProperties", false}});
    top[u"raw"] = obj({{"type", QStringLiteral("array")}, {"items", rawItem}});

    // Only the version is required, because any other part may be left out of a document.
    const QJsonObject schema =
        obj({{"$schema", QStringLiteral("https://json-schema.org/draft/2020-12/schema")},
             {"$id", QStringLiteral("queld-settings.schema.json")},
             {"title", QStringLiteral("QUELD recorder settings as text")},
             {"type", QStringLiteral("object")},
             {"required", QJsonArray{QString::fromLatin1(kSettingsTextVersionKey)}},
             {"properties", top},
             {"additionalProperties", false}});
    return QJsonDocument(schema).toJson(QJsonDocument::Indented);
}
