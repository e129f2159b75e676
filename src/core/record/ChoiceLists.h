#pragma once

// The constant bilingual choice lists: a choice setting stores the position of its value.

#include "core/record/SettingImage.h"

#include <string_view>
#include <vector>

// The lists by number: the numbers are fixed, since stored values and the report refer to them.
// Lists named by number only serve no setting of their own.
enum class ChoiceList : int {
    Empty0 = 0,
    OperationMode = 1,
    Sampling = 2,
    TempUnit = 3,
    StartMode = 4,
    DataForm = 5,
    ChartSpeed = 6,
    GraphDirection = 7,
    DigitalType = 8,
    DigitalMode = 9,
    DataFileUsage = 10,
    StoreMode = 11,
    TrigAnalogCondition = 12,
    TimedRepeat = 13,
    PenEnable = 14,
    LineThickness = 15,
    Empty16 = 16,
    ScaleMode = 17,
    ExpScale = 18,
    SquareRoot = 19,
    Empty20 = 20,
    NormalZone = 21,
    DisableEnable22 = 22,
    OffOn23 = 23,
    DisableEnable24 = 24,
    PointKind25 = 25,
    TouchBeep = 26,
    Empty27 = 27,
    ErrOutputEnable = 28,
    ErrContactLogic = 29,
    PenCount = 30,
    CjcSw = 31,
    Burnout = 32,
    AdcSpeed = 33,
    LineFilter = 34,
    TrigSignalKind = 35,
    TrigDiscreteMode2 = 36,
    TrigDiscreteMode3 = 37,
    PenCountOv = 38,
    ResetTime = 39,
    ResetDi = 40,
    DecimalPlace = 41,
    AutoPenSwitch = 42,
    Overwrite = 43,
    DisableEnable44 = 44,
    DisableEnable45 = 45,
    ChartColor = 46,
    DiscNormalState = 47,
    SumScale = 48,
    ResetTrigger = 49,
    ResetAnalog = 50,
    CommentAutoWrite = 51,
    CommentSignalKind = 52,
    CommentAnalogCondition = 53,
    CommentDiscreteCondition = 54,
    DirectInput = 55,
    Empty56 = 56,
    AnemoscopeLanguage = 57,
};

namespace ChoiceLists {

constexpr int kListCount = 58;
constexpr int kMaxEntries = 10;

// Entry `value` of list `list` in UTF-8 for the UI language (0 Japanese, 1 English); empty past the
// end of the list, for a negative value, an unknown list or an unknown language.
std::string_view text(ChoiceList list, int value, int uiLang);

// The function pen calculations (fnCalcType 0..15) have no list of their own.
std::string_view calcTypeName(int type, int uiLang);

// The entries a combo box gets: entries 0, 1, ... up to the first empty text.
std::vector<std::string_view> entries(ChoiceList list, int uiLang);

} // namespace ChoiceLists
