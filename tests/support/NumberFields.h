#pragma once

// Every number text field of a record (8 bytes of typed text beside its double), found through the
// settings text's key table, and which of them leave no terminating zero inside their field.

#include "core/record/SettingImage.h"
#include "core/text/SettingsKeys.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace testsupport {

struct NumberField {
    std::size_t offset;
    std::string name;
    std::ptrdiff_t valueDelta; // from the text to its double
};

inline std::vector<NumberField> numberTextFields() {
    using namespace settingstext;
    std::vector<NumberField> fields;
    const auto add = [&fields](const Key& key, std::size_t origin, int index,
                               const std::string& where) {
        if (key.kind != Kind::Number) {
            return;
        }
        for (int e = 0; e < key.count; ++e) {
            fields.push_back({origin + key.offset + key.indexStride * std::size_t(index) +
                                  key.elemStride * std::size_t(e),
                              where + key.name + '[' + std::to_string(e) + ']', key.valueDelta});
        }
    };
    for (const Section& section : topSections()) {
        for (const Key& key : section.keys) {
            add(key, 0, 0, section.name + std::string("."));
        }
    }
    for (int p = 0; p < kPenCount; ++p) {
        const std::string pen = "pen " + std::to_string(p) + '.';
        for (const Key& key : penKeys()) {
            if (keyAppliesToPen(key, p)) {
                add(key, 0, p - key.firstPen, pen);
            }
        }
        for (const Key& key : alarmKeys()) {
            add(key, alarmOrigin(p), 0, pen + "alarm.");
        }
    }
    for (int g = 0; g < kCommentGroups; ++g) {
        const std::string group = "comment group " + std::to_string(g) + '.';
        for (const Key& key : commentGroupKeys()) {
            add(key, groupOrigin(g), 0, group);
        }
        for (int j = 0; j < kCommentsPerGroup; ++j) {
            for (const Key& key : commentKeys()) {
                add(key, groupOrigin(g), j, group + std::to_string(j) + '.');
            }
        }
    }
    return fields;
}

// The fields whose eight bytes hold no zero: their text runs to the field's end.
inline std::vector<std::string> unterminatedNumberTexts(const SettingImage& image) {
    std::vector<std::string> names;
    const char* bytes = reinterpret_cast<const char*>(&image);
    for (const NumberField& field : numberTextFields()) {
        if (std::memchr(bytes + field.offset, 0, kNumberTextSize) == nullptr) {
            names.push_back(field.name);
        }
    }
    return names;
}

} // namespace testsupport

namespace testsupport {

// Every number text as wide as the editors let it be typed, each with its double: the lows of the
// ranges "-99999", everything else "999999" (so that every high stays above its low).
inline void widenNumberTexts(SettingImage& image) {
    char* bytes = reinterpret_cast<char*>(&image);
    for (const NumberField& field : numberTextFields()) {
        const bool low = field.name.find("_low") != std::string::npos;
        char text[kNumberTextSize] = {};
        std::memcpy(text, low ? "-99999" : "999999", 6);
        std::memcpy(bytes + field.offset, text, sizeof text);
        const double value = low ? -99999.0 : 999999.0;
        std::memcpy(bytes + std::ptrdiff_t(field.offset) + field.valueDelta, &value, sizeof value);
    }
}

} // namespace testsupport
