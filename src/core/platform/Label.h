#pragma once

// A constant text of the program in UTF-8, as a Japanese/English pair picked by the UI language.

#include <string_view>

struct Label {
    std::string_view ja;
    std::string_view en;

    // 0 is Japanese, anything else English.
    constexpr std::string_view pick(int uiLang) const { return uiLang == 0 ? ja : en; }
};
