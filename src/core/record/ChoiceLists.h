#pragma once

// The constant bilingual choice lists: a choice setting stores the position of its value.

#include <string_view>
#include <vector>

namespace ChoiceLists {

constexpr int kListCount = 58;
constexpr int kMaxEntries = 10;

// Entry `value` of list `list` in UTF-8 for the UI language (0 Japanese, 1 English); empty past the
// end of the list, for a negative value, an unknown list or an unknown language.
std::string_view text(int list, int value, int uiLang);

// The function pen calculations (fnCalcType 0..15) have no list of their own.
constexpr int kCalcTypeCount = 16;
std::string_view calcTypeName(int type, int uiLang);

// The entries a combo box gets: entries 0, 1, ... up to the first empty text.
std::vector<std::string_view> entries(int list, int uiLang);

} // namespace ChoiceLists
