/*
 * Turns stored choice positions into display texts in Japanese or English. One constant table
 * holds the lists, and text() is the bounds-checked way into it; entries() calls text() for rising
 * positions to collect a whole list. calcTypeName() applies the same kind of checks to a small
 * table of its own. The results are views of string literals, so they need no owner and no call
 * has to come before another.
 */
#include "core/record/ChoiceLists.h"

namespace ChoiceLists {
namespace {

// Both tables are indexed directly by uiLang, so the order of the texts is fixed: 0 is Japanese, 1
// is English. In kLists the language comes before the value, in kNames it comes after the type.
constexpr int kLanguageCount = 2;

// [list][uiLang][value]; entries past a list's end stay empty, which is also what ends a list.
constexpr std::string_view kLists[kListCount][kLanguageCount][kMaxEntries] = {
    {}, // 0
    {
        // 1
        {"デモ", "通常"},
        {"DEMO", "Normal"},
    },
    {
        // 2
        {"100ミリ秒", "500ミリ秒", "1秒", "2秒", "5秒", "10秒", "1分", "10分"},
        {"100msec.", "500msec", "1sec.", "2sec.", "5sec.", "10sec.", "1min.", "10min."},
    },
    {
        // 3
        {"摂氏", "華氏"},
        {"Centigrade", "Fahreheit"},
    },
    {
        // 4
        {"通常", "自動開始"},
        {"Cold start", "Hot start"},
    },
    {
        // 5
        {"4 バイト実数", "2 バイト整数"},
        {"Float", "Short int"},
    },
    {
        // 6
        {"4", "1", "1/5", "1/32", "1/160", "1/480", "1/960"},
        {"4", "1", "1/5", "1/32", "1/160", "1/480", "1/960"},
    },
    {
        // 7
        {"縦書き", "横書き"},
        {"Perpendicular", "Horizontal"},
    },
    {
        // 8
        {"タグ名＋値", "タグ名のみ", "値のみ"},
        {"Tag+Value", "Tag", "Value"},
    },
    {
        // 9
        {"自動的に隠す", "常時表示"},
        {"Auto hide", "Continuous"},
    },
    {
        // 10
        {"非表示", "表示"},
        {"Not shown", "Show"},
    },
    {
        // 11
        {"表示のみ", "連続収録", "トリガ連動", "トリガ収録", "時間指定収録"},
        {"No Storing", "Normal", "Remote Trigger", "Event recording", "Time specified"},
    },
    {
        // 12
        {"測定値　＞　条件値", "測定値　＜　条件値", "測定値　≧　条件値", "測定値　≦　条件値"},
        {"Value>Threshold", "Value<Threshold", "Value>=Threshold", "Value<=Threshold"},
    },
    {
        // 13
        {"1 回のみ", "毎日"},
        {"One time only", "Every day"},
    },
    {
        // 14
        {"無効", "有効"},
        {"Disable", "Enable"},
    },
    {
        // 15
        {"通常", "太線"},
        {"Normal", "Thick"},
    },
    {}, // 16
    {
        // 17
        {"通常", "対数1", "対数2"},
        {"Normal", "Log1", "Log2"},
    },
    {
        // 18
        {"10", "5", "4", "2", "1"},
        {"10", "5", "4", "2", "1"},
    },
    {
        // 19
        {"通常", "開平"},
        {"Normal", "Square root"},
    },
    {}, // 20
    {
        // 21
        {"エリア０", "エリア１", "エリア２", "エリア３", "エリア４"},
        {"Zone0", "Zone1", "Zone2", "Zone3", "Zone4"},
    },
    {
        // 22
        {"無効", "有効"},
        {"Disable", "Enable"},
    },
    {
        // 23
        {"オフ", "オン"},
        {"OFF", "ON"},
    },
    {
        // 24
        {"無効", "有効"},
        {"Disable", "Enable"},
    },
    {
        // 25
        {"日時指定", "最大値", "最小値"},
        {"Datetime", "Maximum", "Minimum"},
    },
    {
        // 26
        {"オフ", "オン"},
        {"OFF", "ON"},
    },
    {}, // 27
    {
        // 28
        {"無効", "有効"},
        {"Disable", "Enable"},
    },
    {
        // 29
        {"オフ", "オン"},
        {"OFF", "ON"},
    },
    {
        // 30
        {"2 点", "4 点", "6 点", "8 点"},
        {"2 Pens", "4 Pens", "6 Pens", "8 Pens"},
    },
    {
        // 31
        {"オフ", "オン"},
        {"OFF", "ON"},
    },
    {
        // 32
        {"無効", "上方", "下方"},
        {"None", "UpScale", "DownScale"},
    },
    {
        // 33
        {"高速", "中速", "低速"},
        {"Fast", "Medium", "Slow"},
    },
    {
        // 34
        {"50/60Hz兼用", "50Hz", "60Hz"},
        {"50/60Hz", "50Hz", "60Hz"},
    },
    {
        // 35
        {"アナログ", "デジタル"},
        {"Analog", "Discrete"},
    },
    {
        // 36
        {"オン時", "オフ時"},
        {"ON", "OFF"},
    },
    {
        // 37
        {"立上り", "立下り"},
        {"Up", "Down"},
    },
    {
        // 38
        {"2 点", "4 点", "6 点", "8 点", "16 点"},
        {"2 Pens", "4 Pens", "6 Pens", "8 Pens", "16 Pens"},
    },
    {
        // 39
        {"条件無し", "30 分", "1 時間", "2 時間", "3 時間", "4 時間", "6 時間", "12 時間",
         "24 時間"},
        {"None", "30 min.", "1 hour", "2 hours", "3 hours", "4 hours", "6 hours", "12 hours",
         "24 hours"},
    },
    {
        // 40
        {"条件無し", "立上り", "立下り", "オン時", "オフ時"},
        {"None", "Up", "Down", "On", "Off"},
    },
    {
        // 41
        {"0", "1", "2", "3"},
        {"0", "1", "2", "3"},
    },
    {
        // 42
        {"無効", "有効"},
        {"Disable", "Enable"},
    },
    {
        // 43
        {"オフ", "オン"},
        {"OFF", "ON"},
    },
    {
        // 44
        {"無効", "有効"},
        {"Disable", "Enable"},
    },
    {
        // 45
        {"無効", "有効"},
        {"Disable", "Enable"},
    },
    {
        // 46
        {"タイプ1", "タイプ2", "無し（明）", "無し（暗）", "無し（白）"},
        {"Gradation 1", "Gradation 2", "Plain(Light)", "Plain(Dark)", "Plain(White)"},
    },
    {
        // 47
        {"オン／オフ", "オン", "オフ"},
        {"On/Off", "On", "Off"},
    },
    {
        // 48
        {"無し", "秒", "分", "時", "日"},
        {"None", "Sec", "Min", "Hour", "Day"},
    },
    {
        // 49
        {"条件無し", "立上り", "立下り", "オン時", "オフ時"},
        {"None", "Up", "Down", "On", "Off"},
    },
    {
        // 50
        {"条件無し", "測定値　＜　条件値", "測定値　≦　条件値"},
        {"None", "Value<Limit", "Value<=Limit"},
    },
    {
        // 51
        {"無効", "有効"},
        {"Disable", "Enable"},
    },
    {
        // 52
        {"アナログ", "デジタル"},
        {"Analog", "Discrete"},
    },
    {
        // 53
        {"測定値　＞　条件値", "測定値　＜　条件値", "測定値　≧　条件値", "測定値　≦　条件値"},
        {"Value>Threshold", "Value<Threshold", "Value>=Threshold", "Value<=Threshold"},
    },
    {
        // 54
        {"立上り", "立下り"},
        {"Up", "Down"},
    },
    {
        // 55
        {"無効", "有効"},
        {"Disable", "Enable"},
    },
    {}, // 56
    {
        // 57
        {"英語", "日本語"},
        {"Eng", "Jpn"},
    },
};

} // namespace

// An empty result has several possible causes: a bad index, an unused slot or a list without
// entries. For Sampling in English, value 7 gives "10min.", value 8 reaches an unused slot, and
// value 10 is stopped by the bounds check; the last two look the same to the caller.
std::string_view text(ChoiceList choiceList, int value, int uiLang) {
    // The enum has int as its fixed underlying type, so a cast can put any int into it. The list
    // number therefore needs a range check like the other two indices.
    const int list = static_cast<int>(choiceList);
    // The value is checked against the common slot count, not against the length of the list. That
    // is enough because slots without an initializer are empty views. All checks must come before
    // the table access, as a negative index would read outside it.
    if (list < 0 || list >= kListCount || value < 0 || value >= kMaxEntries || uiLang < 0 ||
        uiLang >= kLanguageCount) {
        return {};
    }
    return kLists[list][uiLang][value];
}

// An unknown language gives an empty text here, whereas AnalogTypes::typeName falls back to
// English.
std::string_view calcTypeName(int type, int uiLang) {
    // The row position is the stored calculation type, so rows must not be reordered: type 2 with
    // language 1 is "Division".
    static constexpr std::string_view kNames[kCalcTypeCount][kLanguageCount] = {
        {"加減算", "Add / Subtract"},
        {"乗算", "Multiplication"},
        {"除算", "Division"},
        {"移動平均", "Moving average"},
        {"一次遅れ", "First order lag"},
        {"開平", "Square root"},
        {"ピークホールド（最大）", "Peak hold (MAX)"},
        {"ピークホールド（最小）", "Peak hold (MIN)"},
        {"累乗", "Power"},
        {"アナログ積算", "Analog accumulation"},
        {"Ｆ値演算", "F value calculation"},
        {"論理積", "AND"},
        {"論理和", "OR"},
        {"否定", "NOT"},
        {"排他的論理和", "XOR"},
        {"風向表示", "Anemoscope"},
    };
    if (type < 0 || type >= kCalcTypeCount || uiLang < 0 || uiLang >= kLanguageCount) {
        return {};
    }
    return kNames[type][uiLang];
}

// Because collecting starts at 0 and leaves no gaps, the position of an entry in the result equals
// the value to store. PenCount in English gives four entries, "2 Pens" to "8 Pens", and stops at
// value 4. An unknown list or language fails at value 0 and gives an empty vector.
std::vector<std::string_view> entries(ChoiceList list, int uiLang) {
    std::vector<std::string_view> result;
    // The longest list, ResetTime, has nine entries, so at present every list ends at an empty
    // slot. The bound matters once a list fills all ten.
    for (int value = 0; value < kMaxEntries; ++value) {
        const std::string_view entry = text(list, value, uiLang);
        // An empty text is the end mark, so a list cannot contain a blank choice in the middle:
        // the entries after it would never be shown.
        if (entry.empty()) {
            break;
        }
        // Only the view is stored; the characters stay in the constant table.
        result.push_back(entry);
    }
    return result;
}

} // namespace ChoiceLists
