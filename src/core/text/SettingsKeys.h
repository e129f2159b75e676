#pragma once

// The one key table of the settings text: every setting of the record by its key, its place and
// the kind of value it takes. The writer, the reader and the schema all walk it.

#include "core/record/ChoiceLists.h"
#include "core/record/SettingImage.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace settingstext {

enum class Kind {
    Int,      // a whole number lo..hi
    IntSet,   // one of a few numbers (the record keeps the number itself)
    Bool,     // true / false for a byte 0 / 1
    Choice,   // a word of a choice list; the record keeps its position
    CalcWord, // a function pen's calculation
    TypeWord, // an input pen's analog type (the row of the type table)
    Discrete, // the discrete trigger: its list depends on the storing mode
    Colour,   // "#rrggbb"
    Address,  // "a.b.c.d" over four int32
    Number,   // a number text as typed and its double
    Text,     // a device text
    PenRef,   // a pen index p, written as its pen number p + 1
    PenSlot,  // a display group slot: a pen number 1..48 or 0 for empty
    ZoneMask, // a byte of zone bits 0..4, written as the list of its zones
};

struct Key {
    const char* name;
    Kind kind;
    std::size_t offset;          // from the scope's origin
    int width = 4;               // bytes of an integer field: 1 or 4
    std::size_t indexStride = 0; // per pen (p - firstPen) or per comment
    int count = 1;               // more than 1: a list of that many elements
    std::size_t elemStride = 0;
    std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    ChoiceList list = ChoiceList::Empty0;
    std::size_t capacity = 0;      // Text: characters; the field has one unit more (or more spare)
    std::ptrdiff_t valueDelta = 0; // Number: from the text to its double
    std::span<const int> allowed = {};
    int firstPen = 0; // pen keys: the first pen and how many pens have the field
    int pens = kPenCount;
    const char* note = nullptr; // a unit or range, for readers of the document and the schema
};

struct Section {
    const char* name;
    std::vector<Key> keys;
};

// system, storing, display, error_output, hardware: origin 0.
const std::vector<Section>& topSections();
// Keys of a pen: origin 0, index p - firstPen.
const std::vector<Key>& penKeys();
// Keys of a pen's alarm: origin the pen's alarm record.
const std::vector<Key>& alarmKeys();
// The slots of a display group: origin the group's first slot.
const Key& groupSlotsKey();
// The comment settings outside the groups (origin 0), a group's keys (origin the group) and a
// comment's keys (origin the group, index the comment).
const Key& directInputKey();
const std::vector<Key>& commentGroupKeys();
const std::vector<Key>& commentKeys();

// The stable words of a list or a word kind, by position; an empty word ends the list.
const std::vector<std::string>& wordsOf(const Key& key);
// The same lists by a number 0..wordListCount() - 1, for tables kept beside them.
std::size_t wordListCount();
std::size_t wordListIndex(const Key& key);
const std::vector<std::string>& wordList(std::size_t index);
// The lower-case form of an English entry: "Gradation 1" -> "gradation-1".
std::string wordOf(std::string_view english);

inline bool keyAppliesToPen(const Key& key, int p) {
    return p >= key.firstPen && p < key.firstPen + key.pens;
}

inline std::size_t alarmOrigin(int p) {
    return offsetof(SettingImage, penAlarm) + sizeof(PenAlarm) * std::size_t(p);
}
inline std::size_t groupOrigin(int g) {
    return offsetof(SettingImage, commentGroup) + sizeof(CommentGroup) * std::size_t(g);
}
inline std::size_t displayGroupOrigin(int g) {
    return offsetof(SettingImage, dispGroupPen) + sizeof(std::int32_t) * kDisplayGroupSlots * g;
}

} // namespace settingstext
