#pragma once

// The messages of the pen rules and the pen editors. The pen grids and the individual pen editor
// word some checks differently; each wording is its own constant.

#include "core/platform/Label.h"

namespace PenMessages {

// --- Ranges ------------------------------------------------------------------------------------
constexpr Label kHighAboveLow{"下限値が上限値を越えています！",
                              "Incorrect setting. Set high > low."};
constexpr Label kScaleShiftRange{"ﾊﾞｲｱｽは、-100～100を入力して下さい。",
                                 "Scale shift is -100-100!"};
constexpr Label kResetHourRange{"時間は、0～23を入力して下さい。", "Time is 0-23!"};
constexpr Label kLogPlotExpRange{"対数ﾌﾟﾛｯﾄ範囲は、-9～8を入力して下さい。",
                                 "Log Start Number is -9-8!"};
constexpr Label kPowerA1Range{"A1は、-99.99～99.99を入力して下さい。",
                              "A1 is available to use from -99.99 to 99.99."};
constexpr Label kSamplesRange{"2-16を入力して下さい。", "available to use from 2 to 16."};
constexpr Label kTimeConstRange{"0.00-100.00を入力して下さい。",
                                "available to use from 0.00 to 100.00."};
// A time constant whose "%.2f" text would not fit its field.
constexpr Label kTimeConstFieldRange{"時定数は、-999.99～9999.99を入力して下さい。",
                                     "Time constant is available to use from -999.99 to 9999.99."};
// The low-end cutout as the function pen grid words it.
constexpr Label kGridLowEndCutoutRange{"ドロップアウトは、0～999999を入力して下さい。",
                                       "Low-end cutout is is available to use from 0 to 999999."};
// The low-end cutout as the individual pen editor words it.
constexpr Label kLowEndCutoutRange{"ドロップアウトは、0.0～999999を入力して下さい。",
                                   "Low-end cutout is available to use from 0.0 to 999999."};

// --- Inputs ------------------------------------------------------------------------------------
constexpr Label kNoPreviousValue{"前回値は選択できません！", "Can not select present data!"};

// --- Required fields: %1 is the field's name ---------------------------------------------------
constexpr Label kNotSet{"%1が設定されていません。", "The %1 is not set."};

// The names the individual pen editor puts in kNotSet.
constexpr Label kInputLowName{"入力ﾚﾝｼﾞ(L)", "Input range (L)"};
constexpr Label kInputHighName{"入力ﾚﾝｼﾞ(H)", "Input range (H)"};
constexpr Label kEngLowName{"スケール(L)", "Eng. range (L)"};
constexpr Label kEngHighName{"スケール(H)", "Eng. range (H)"};
constexpr Label kPlotLowName{"プロット範囲(L)", "Plot range (L)"};
constexpr Label kPlotHighName{"プロット範囲(H)", "Plot range (H)"};
constexpr Label kScaleShiftName{"バイアス", "Scale shift"};
constexpr Label kSamplesName{"ｻﾝﾌﾟﾘﾝｸﾞ数", "Samples"};
constexpr Label kTimeConstName{"時定数", "Time constant"};
constexpr Label kResetHourName{"時間", "Time"};
constexpr Label kLimitName{"条件値", "Limit"};
constexpr Label kRefTempName{"基準温度", "Ref temp"};
constexpr Label kZValueName{"Ｚ値", "Z value"};
constexpr Label kK1Name{"係数１", "Coefficient1"};
constexpr Label kK2Name{"係数２", "Coefficient2"};
constexpr Label kA1Name{"定数１", "Constant1"};
constexpr Label kA2Name{"定数２", "Constant2"};
constexpr Label kA3Name{"定数３", "Constant3"};

// --- Device text lengths -----------------------------------------------------------------------
constexpr Label kTagTooLong{"ﾀｸﾞ名は、8文字以内で入力して下さい。",
                            "Tag is limited to 8 characters."};
constexpr Label kUnitTooLong{"工業単位は、4文字以内で入力して下さい。",
                             "Unit is limited to 4 characters."};
constexpr Label kOffTextTooLong{"ｵﾌ時表示は、5文字以内で入力して下さい。",
                                "OFF Description is limited to 5 characters."};
constexpr Label kOnTextTooLong{"ｵﾝ時表示は、5文字以内で入力して下さい。",
                               "ON Description is limited to 5 characters."};

} // namespace PenMessages
