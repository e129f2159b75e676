/*
 * Opens the single-pen editor on a factory record, works its controls as a user would, and
 * compares both the screen and the record afterwards. Tests mostly go through open(), which
 * changes the record before the editor is built from it. The editor writes back into that same
 * record: OK, Next and Switch check the fields first, whereas the Alarm button and a change in a
 * list that reshapes the dialog store without checks. Message boxes, colour choices and modal
 * dialogs are answered by one shared prompter, so an answer is queued before the click that needs
 * it. Table-driven tests give each case its own Env, which keeps records apart.
 */
#include "ui/editors/pens/PenEditor.h"

#include "core/record/PenRules.h"
#include "draw/pens/GuidePictures.h"
#include "support/CodePage.h"
#include "support/NumberFields.h"
#include "support/ScriptedPrompter.h"
#include "ui/editors/alarms/AlarmEditor.h"
#include "ui/editors/pens/PenEditorFixture.h"
#include "ui/widgets/ColourSwatch.h"

#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

using namespace pentest;
using namespace Qt::StringLiterals;
using P = PenEditor;
using Ids = std::set<int>;
using testsupport::defaultPrompter;

namespace {

using Setup = std::function<void(SettingImage&)>;
using GuidePictures::calculationPicture;
using enum PenEditor::DetailRow;
// The fn arrays count function pens from 0, while the pen arrays hold inputs and functions
// together. Function pen f therefore has pen index kFn1 + f: index 25 goes with fnCalcType[1], and
// index 35 is function pen 12.
constexpr int kFn1 = kInputPenSlots; // pen index of function pen 1

// A disabled pen hides its tag and detail fields, so tests that walk over the function pens or
// type into them enable the pens first.
void enableFunctionPens(SettingImage& im) {
    for (int p = kFn1; p < kFn1 + kFunctionPensInUse; ++p) {
        im.penEnable[p] = 1;
    }
}

// A function pen 1 that is enabled and computes `type`.
Setup functionPen(int type, Setup more = {}) {
    // Captures by value, because the returned setup runs after this function has ended. The extra
    // setup runs last, so it can refine or override what was set for the type.
    return [type, more](SettingImage& im) {
        im.penEnable[kFn1] = 1;
        im.fnCalcType[0] = type;
        if (more) {
            more(im);
        }
    };
}

// The editor edits env.image in place, so the Env must outlive the returned dialog. An empty setup
// is skipped, since calling an empty std::function would throw.
std::unique_ptr<P> open(Env& env, int pen, const Setup& setup = {}) {
    if (setup) {
        setup(env.image);
    }
    return std::make_unique<P>(env.image, pen, env.codec, env.codePage);
}

// Judges a row by its label. Visibility is asked relative to the dialog, so this works for a
// dialog that has not been shown on screen.
std::set<int> shownRows(const P& dlg) {
    std::set<int> rows;
    for (int r = 0; r < P::kRowCount; ++r) {
        if (shown(dlg, P::IdRowLabel + r)) {
            rows.insert(r);
        }
    }
    return rows;
}

// Covers the two id ranges of the detail controls and leaves out the common ones such as tag, unit
// and colour, which the mode test checks on their own. Both ranges include their last id, and an
// id without a control fails the test in shown().
std::set<int> shownDetailControls(const P& dlg) {
    std::set<int> ids;
    for (int id = P::IdAnalogType; id <= P::IdOnText; ++id) {
        if (shown(dlg, id)) {
            ids.insert(id);
        }
    }
    for (int id = P::IdCalcType; id <= P::IdInitial; ++id) {
        if (shown(dlg, id)) {
            ids.insert(id);
        }
    }
    return ids;
}

// Row labels have consecutive ids, so the label of a row is found by adding the row number to the
// first id.
QLabel* rowLabel(const P& dlg, int row) {
    return ctl<QLabel>(dlg, P::IdRowLabel + row);
}

QString rowText(const P& dlg, int row) {
    return rowLabel(dlg, row)->text();
}

// The left set is taken by value, so the constants below stay unchanged. Both operators group from
// the left: `a - b + c` removes b first and then adds c, and an id in both b and c ends up in the
// result.
std::set<int> operator+(std::set<int> a, const std::set<int>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

std::set<int> operator-(std::set<int> a, const std::set<int>& b) {
    for (const int x : b) {
        a.erase(x);
    }
    return a;
}

// --- Display modes ----------------------------------------------------------------------------

const std::set<int> kVoltage = {
    P::IdAnalogType,     P::IdInputLow,       P::IdInputHigh,  P::IdEngLow,    P::IdEngHigh,
    P::IdPlotLow,        P::IdPlotHigh,       P::IdScaleShift, P::IdScaleMode, P::IdSquareRoot,
    P::IdOverviewSwatch, P::IdOverviewChange, P::IdCjc,        P::IdBurnout};
// Cold junction and burnout rows belong to the voltage layout although a voltage type cannot use
// them: they are shown disabled, not hidden. A thermocouple differs from this base just by losing
// the eng range.
const std::set<int> kVoltageRows = {RowType,       RowInputRange, RowEngRange,   RowPlotRange,
                                    RowScaleShift, RowScaleMode,  RowSquareRoot, RowOverview,
                                    RowCjc,        RowBurnout};
// What the numeric calculation types in the table share; each case adds the fields of its own
// type. AND and NOT are written out in full instead, because they have neither a plot range nor a
// scale.
const std::set<int> kFunctionBase = {P::IdCalcType,       P::IdPlotLow,   P::IdPlotHigh,
                                     P::IdScaleShift,     P::IdScaleMode, P::IdOverviewSwatch,
                                     P::IdOverviewChange, P::IdInput1};
const std::set<int> kFunctionRows = {RowType,      RowPlotRange, RowScaleShift,
                                     RowScaleMode, RowOverview,  RowInput1};

struct ModeCase {
    const char* name;
    int uiLang;
    int pen;
    Setup setup;
    std::set<int> rows;
    std::set<int> controls;
    // One flag for two controls: the unit and the decimal list appear and disappear together.
    bool unitShown;
    // Input pens and disabled function pens show the banner; an enabled function pen shows the
    // picture of its calculation type.
    int picture;
};

// Compares complete sets, so a control that appears where it does not belong fails the test just
// as one that stays hidden.
TEST(PenEditor, EachDisplayModeShowsItsRowsAndControls) {
    const auto disabled = [](SettingImage& im) { im.penEnable[0] = 0; };
    const auto log1 = [](SettingImage& im) { im.penScaleMode[0] = ScaleLog1; };
    const auto thermocouple = [](SettingImage& im) { im.inAnalogType[0] = 9; };
    const auto reset24 = [](SettingImage& im) { im.fnResetTime[0] = kResetTime24Hours; };
    const auto analogReset = [](SettingImage& im) { im.fnResetAnalog[0] = 1; };
    const int E = English;
    const int J = Japanese;
    const int banner = GuidePictures::kBanner;
    // Worked example, voltage input with Log1: the 14 voltage controls lose the two plot range
    // edits and gain the exponent scale and exponent lists, 14 again. The 10 rows lose one and
    // gain two, which makes 11.
    const std::vector<ModeCase> cases = {
        {"disabled input pen", E, 0, disabled, {}, {}, false, banner},
        {"voltage input", E, 0, {}, kVoltageRows, kVoltage, true, banner},
        {"voltage input, Log1", E, 0, log1,
         kVoltageRows - Ids{RowPlotRange} + Ids{RowExpScale, RowLogExp},
         kVoltage - Ids{P::IdPlotLow, P::IdPlotHigh} + Ids{P::IdExpScale, P::IdLogExp}, true,
         banner},
        {"thermocouple input", E, 0, thermocouple, kVoltageRows - Ids{RowEngRange},
         kVoltage - Ids{P::IdEngLow, P::IdEngHigh}, true, banner},
        {"discrete input",
         E,
         12,
         [](SettingImage& im) { im.penEnable[12] = 1; },
         {RowOffText, RowOnText},
         {P::IdOffText, P::IdOnText},
         false,
         banner},
        {"disabled function pen", E, kFn1, {}, {}, {}, false, banner},
        {"add / subtract", E, kFn1, functionPen(CalcAddSubtract),
         kFunctionRows + Ids{RowInput2, RowK1, RowK2, RowA1, RowInitial},
         kFunctionBase + Ids{P::IdInput2, P::IdK1, P::IdK2, P::IdA1, P::IdInitial}, true,
         calculationPicture(CalcAddSubtract)},
        {"division", E, kFn1, functionPen(CalcDivide),
         kFunctionRows + Ids{RowInput2, RowK1, RowK2, RowA1, RowA2, RowA3, RowInitial},
         kFunctionBase +
             Ids{P::IdInput2, P::IdK1, P::IdK2, P::IdA1, P::IdA2, P::IdA3, P::IdInitial},
         true, calculationPicture(CalcDivide)},
        {"moving average", E, kFn1, functionPen(CalcMovingAverage), kFunctionRows + Ids{RowSamples},
         kFunctionBase + Ids{P::IdSamples}, true, calculationPicture(CalcMovingAverage)},
        {"first order lag", E, kFn1, functionPen(CalcFirstOrderLag),
         kFunctionRows + Ids{RowTimeConst}, kFunctionBase + Ids{P::IdTimeConst}, true,
         calculationPicture(CalcFirstOrderLag)},
        {"square root", E, kFn1, functionPen(CalcSquareRoot),
         kFunctionRows + Ids{RowK1, RowInitial}, kFunctionBase + Ids{P::IdK1, P::IdInitial}, true,
         calculationPicture(CalcSquareRoot)},
        {"peak hold, no daily reset", E, kFn1, functionPen(CalcPeakMax),
         kFunctionRows + Ids{RowReset, RowInitial},
         kFunctionBase + Ids{P::IdResetTime, P::IdResetDi, P::IdInitial}, true,
         calculationPicture(CalcPeakMax)},
        {"peak hold, reset at 24 hours", E, kFn1, functionPen(CalcPeakMin, reset24),
         kFunctionRows + Ids{RowReset, RowResetHour, RowInitial},
         kFunctionBase + Ids{P::IdResetTime, P::IdResetDi, P::IdResetHour, P::IdInitial}, true,
         calculationPicture(CalcPeakMin)},
        {"power", E, kFn1, functionPen(CalcPower), kFunctionRows + Ids{RowA1, RowInitial},
         kFunctionBase + Ids{P::IdA1, P::IdInitial}, true, calculationPicture(CalcPower)},
        {"analog accumulation", E, kFn1, functionPen(CalcAnalogSum),
         kFunctionRows + Ids{RowReset, RowSumScale, RowA3, RowInitial},
         kFunctionBase + Ids{P::IdResetTime, P::IdResetDi, P::IdSumScale, P::IdA3, P::IdInitial},
         true, calculationPicture(CalcAnalogSum)},
        {"F value, no analog reset", E, kFn1, functionPen(CalcFValue),
         kFunctionRows + Ids{RowResetTrigger, RowResetAnalog, RowRefTemp, RowZValue, RowInterval},
         kFunctionBase +
             Ids{P::IdResetTrigger, P::IdResetAnalog, P::IdRefTemp, P::IdZValue, P::IdInterval},
         true, calculationPicture(CalcFValue)},
        {"F value with analog reset", E, kFn1, functionPen(CalcFValue, analogReset),
         kFunctionRows + Ids{RowResetTrigger, RowResetAnalog, RowInput2, RowRefTemp, RowZValue,
                             RowInterval, RowLimit, RowDeadband},
         kFunctionBase + Ids{P::IdResetTrigger, P::IdResetAnalog, P::IdRefTemp, P::IdZValue,
                             P::IdInterval, P::IdLimit, P::IdDeadband, P::IdInput2},
         true, calculationPicture(CalcFValue)},
        {"AND",
         E,
         kFn1,
         functionPen(CalcAnd),
         {RowType, RowOffText, RowOnText, RowInput1, RowInput2, RowInitial},
         {P::IdCalcType, P::IdOffText, P::IdOnText, P::IdInput1, P::IdInput2, P::IdInitial},
         false,
         calculationPicture(CalcAnd)},
        {"NOT",
         E,
         kFn1,
         functionPen(CalcNot),
         {RowType, RowOffText, RowOnText, RowInput1, RowInitial},
         {P::IdCalcType, P::IdOffText, P::IdOnText, P::IdInput1, P::IdInitial},
         false,
         calculationPicture(CalcNot)},
        {"anemoscope, English UI", E, kFn1, functionPen(CalcAnemoscope),
         kFunctionRows + Ids{RowInitial}, kFunctionBase + Ids{P::IdInitial}, true,
         calculationPicture(CalcAnemoscope)},
        {"anemoscope, Japanese UI", J, kFn1, functionPen(CalcAnemoscope),
         kFunctionRows + Ids{RowLanguage, RowInitial},
         kFunctionBase + Ids{P::IdInitial, P::IdLanguage}, true,
         calculationPicture(CalcAnemoscope)},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Env env(c.uiLang);
        auto dlg = open(env, c.pen, c.setup);
        EXPECT_EQ(shownRows(*dlg), c.rows);
        EXPECT_EQ(shownDetailControls(*dlg), c.controls);
        // Taken from the record after the setup ran, so the expectation for the common controls
        // needs no column of its own in the table.
        const bool enabled = env.image.penEnable[c.pen] == 1;
        // Shown for a disabled pen as well, since this list is the way to enable it again.
        EXPECT_TRUE(shown(*dlg, P::IdEnable));
        EXPECT_EQ(shown(*dlg, P::IdTag), enabled);
        EXPECT_EQ(shown(*dlg, P::IdColorSwatch), enabled);
        EXPECT_EQ(shown(*dlg, P::IdLine), enabled);
        EXPECT_EQ(shown(*dlg, P::IdUnit), c.unitShown);
        EXPECT_EQ(shown(*dlg, P::IdDecimal), c.unitShown);
        EXPECT_EQ(dlg->guidePictureNumber(), c.picture);
    }
}

TEST(PenEditor, RowTextsAndEnablingFollowTheTypeOfThePen) {
    // One record serves all the blocks. That works because no block stores anything: each setup
    // overwrites the type it depends on, and each dialog is gone before the next one opens.
    Env env;
    {
        auto dlg = open(env, 0, [](SettingImage& im) { im.inAnalogType[0] = 9; });
        EXPECT_EQ(rowText(*dlg, RowInputRange), u"Usable range(L,H)"_s);
        // The usable range of a temperature type is information and not input, so both the label
        // and the edit are greyed out.
        EXPECT_FALSE(rowLabel(*dlg, RowInputRange)->isEnabled());
        EXPECT_FALSE(ctl<QLineEdit>(*dlg, P::IdInputLow)->isEnabled());
        EXPECT_TRUE(ctl<QComboBox>(*dlg, P::IdCjc)->isEnabled());
        EXPECT_TRUE(ctl<QComboBox>(*dlg, P::IdBurnout)->isEnabled());
        // Two entries are 0 and 1 decimals, the limit for temperature types. The voltage block
        // below finds four, up to 3 decimals.
        EXPECT_EQ(ctl<QComboBox>(*dlg, P::IdDecimal)->count(), 2);
    }
    {
        // A resistance thermometer lies between the other two kinds: burnout applies to it, a cold
        // junction does not.
        auto dlg = open(env, 0, [](SettingImage& im) { im.inAnalogType[0] = 21; }); // RTD
        EXPECT_FALSE(ctl<QComboBox>(*dlg, P::IdCjc)->isEnabled());
        EXPECT_FALSE(rowLabel(*dlg, RowCjc)->isEnabled());
        EXPECT_TRUE(ctl<QComboBox>(*dlg, P::IdBurnout)->isEnabled());
    }
    {
        auto dlg = open(env, 0, [](SettingImage& im) { im.inAnalogType[0] = 2; }); // voltage
        EXPECT_EQ(rowText(*dlg, RowInputRange), u"Input range (L,H)"_s);
        EXPECT_TRUE(ctl<QLineEdit>(*dlg, P::IdInputLow)->isEnabled());
        EXPECT_FALSE(ctl<QComboBox>(*dlg, P::IdCjc)->isEnabled());
        EXPECT_FALSE(ctl<QComboBox>(*dlg, P::IdBurnout)->isEnabled());
        EXPECT_FALSE(rowLabel(*dlg, RowBurnout)->isEnabled());
        EXPECT_EQ(ctl<QComboBox>(*dlg, P::IdDecimal)->count(), 4);
    }
    {
        auto dlg = open(env, kFn1, functionPen(CalcAnalogSum));
        EXPECT_EQ(rowText(*dlg, RowReset), u"Reset"_s);
        EXPECT_EQ(rowText(*dlg, RowSumScale), u"Sum scale"_s);
        EXPECT_EQ(rowText(*dlg, RowA3), u"Low-end cutout (A3)"_s);
    }
    {
        auto dlg = open(env, kFn1,
                        functionPen(CalcFValue, [](SettingImage& im) { im.fnResetAnalog[0] = 2; }));
        EXPECT_EQ(rowText(*dlg, RowResetTrigger), u"Reset(Trigger)"_s);
        EXPECT_EQ(rowText(*dlg, RowRefTemp), u"Ref temp(T0)"_s);
        EXPECT_EQ(rowText(*dlg, RowInterval), u"Storing interval(ST)"_s);
        EXPECT_FALSE(rowLabel(*dlg, RowInterval)->isEnabled());
        EXPECT_FALSE(ctl<QLineEdit>(*dlg, P::IdInterval)->isEnabled());
        // The interval is displayed from the factory storing interval of 500 ms and cannot be
        // edited here.
        EXPECT_EQ(ctl<QLineEdit>(*dlg, P::IdInterval)->text(), u"500msec"_s);
        EXPECT_EQ(rowText(*dlg, RowLimit), u"Limit"_s);
        EXPECT_EQ(rowText(*dlg, RowDeadband), u"Deadband"_s);
    }
}

TEST(PenEditor, JapaneseUiReplacesTheTextsAsTheDialogOpens) {
    Env env(Japanese);
    auto dlg = open(env, 0);
    dlg->show();
    EXPECT_EQ(dlg->windowTitle(), q("ﾍﾟﾝ設定（個別）"));
    EXPECT_EQ(ctl<QPushButton>(*dlg, P::IdCancel)->text(), q("ｷｬﾝｾﾙ"));
    EXPECT_EQ(ctl<QPushButton>(*dlg, P::IdAlarm)->text(), q("ｱﾗｰﾑ"));
    EXPECT_EQ(ctl<QPushButton>(*dlg, P::IdOk)->text(), u"OK"_s);
    EXPECT_EQ(ctl<QGroupBox>(*dlg, P::IdCommonGroup)->title(), q("共通設定"));
    EXPECT_EQ(ctl<QGroupBox>(*dlg, P::IdDetailGroup)->title(), q("詳細設定"));
    EXPECT_EQ(ctl<QLabel>(*dlg, P::IdTagLabel)->text(), q("ﾀｸﾞ名"));
    EXPECT_EQ(ctl<QLabel>(*dlg, P::IdDecimalLabel)->text(), q("小数点位置"));
    EXPECT_EQ(ctl<QPushButton>(*dlg, P::IdColorChange)->text(), q("変更"));
    EXPECT_EQ(ctl<QPushButton>(*dlg, P::IdSwitch)->text(), q("演算"));
    EXPECT_EQ(ctl<QLabel>(*dlg, P::IdPenCaption)->text(), q("入力 1"));
    EXPECT_EQ(rowText(*dlg, 0), q("ｱﾅﾛｸﾞﾀｲﾌﾟ"));
    EXPECT_EQ(rowText(*dlg, 9), q("ＯＶグラフ表示色"));
    EXPECT_EQ(ctl<QComboBox>(*dlg, P::IdEnable)->itemText(1), q("有効"));
    EXPECT_EQ(ctl<QComboBox>(*dlg, P::IdBurnout)->itemText(2), q("下方"));

    // The button names the kind of pen it leads to, not the kind on screen. After the click its
    // text and the caption have therefore swapped their words.
    ctl<QPushButton>(*dlg, P::IdSwitch)->click();
    EXPECT_EQ(ctl<QPushButton>(*dlg, P::IdSwitch)->text(), q("入力"));
    EXPECT_EQ(ctl<QLabel>(*dlg, P::IdPenCaption)->text(), q("演算 1"));
}

TEST(PenEditor, EveryRowAndButtonKeepsItsPlaceWhateverThePenShows) {
    constexpr char16_t kKanjiTag[] = u"一二三四五六七八";
    for (const int lang : {English, Japanese}) {
        SCOPED_TRACE(lang);
        // Lives across both walks of a language, so a row has to keep its place from the first
        // walk to the second. English and Japanese get separate keepers, because their texts may
        // lead to different sizes.
        PlaceKeeper keeper;
        // Two walks through every pen: the function pens compute types 0 to 11, then 4 to 15.
        for (const int firstType : {0, 4}) {
            Env env(lang);
            SettingImage& im = env.image;
            enableFunctionPens(im);
            im.inAnalogType[1] = 9;  // thermocouple
            im.inAnalogType[2] = 20; // RTD
            im.penScaleMode[3] = ScaleLog2;
            im.penEnable[4] = 0;
            im.penEnable[12] = 1; // the discrete input
            // Long tags, which the input lists show.
            env.setTag(5, "WWWWWWWW");
            // The array holds eight characters and the terminating zero, nine units in all, and
            // the copy takes the zero along. The tag field has to have room for nine.
            std::copy(std::begin(kKanjiTag), std::end(kKanjiTag), im.penTag[6]);
            for (int f = 0; f < kFunctionPensInUse; ++f) {
                // Function pen index f computes type f in the first walk. In the second it
                // computes f + 4, so index 11 reaches type 15 and the two walks together cover
                // types 0 to 15.
                im.fnCalcType[f] = (firstType + f) % kCalcTypeCount;
                // The settings alternate so that different optional rows appear during the walk:
                // even indexes reset at 24 hours, odd ones have an analog reset, and each third
                // pen has a logarithmic scale.
                im.fnResetTime[f] = f % 2 == 0 ? kResetTime24Hours : 0;
                im.fnResetAnalog[f] = f % 2;
                im.penScaleMode[kFn1 + f] = f % 3 == 0 ? ScaleLog1 : ScaleNormal;
            }
            // The last function pen is disabled, so the walk also passes the layout in which the
            // detail rows are hidden.
            im.penEnable[kFn1 + 11] = 0;
            auto dlg = open(env, 0);
            dlg->show();
            const auto look = [&] {
                // Lets pending layout work finish; otherwise the rectangles could still be those
                // of the previous pen.
                QApplication::processEvents();
                keeper.check(placesOf(*dlg, {{P::IdOk, P::IdCancel},
                                             {P::IdPrev, P::IdGuide},
                                             {P::IdEnableLabel, P::IdDecimal},
                                             {P::IdRowLabel, P::IdRowLabel + P::kRowCount - 1},
                                             {P::IdAnalogType, P::IdOnText},
                                             {P::IdCalcType, P::IdInitial}}),
                             "pen " + std::to_string(dlg->currentPen()) + " from type " +
                                 std::to_string(firstType));
            };
            look();
            // Twelve steps from index 0 end on index 12, the discrete input. The places are
            // measured after each step.
            for (int n = 0; n < 12; ++n) {
                ctl<QPushButton>(*dlg, P::IdNext)->click();
                look();
            }
            ctl<QPushButton>(*dlg, P::IdSwitch)->click(); // to function pen 12, then back
            look();
            // Eleven steps back from index 35 reach index 24, function pen 1, which the assert
            // below confirms before the picture is taken.
            for (int n = 0; n < 11; ++n) {
                ctl<QPushButton>(*dlg, P::IdPrev)->click();
                look();
            }
            ASSERT_EQ(dlg->currentPen(), kFn1);
            if (firstType == 0) {
                // A function pen with both columns and its guide picture.
                for (int n = 0; n < CalcDivide; ++n) {
                    // In the first walk type and function index are equal, so as many Next clicks
                    // as the number of the division type lead from function pen 1 to the pen that
                    // computes it.
                    ctl<QPushButton>(*dlg, P::IdNext)->click();
                }
                saveScreenshot(*dlg, "pen-editor", lang);
            }
        }
    }
}

TEST(PenEditor, EnglishCaptionNamesTheKindAndTheNumber) {
    Env env;
    auto dlg = open(env, 12);
    EXPECT_EQ(ctl<QLabel>(*dlg, P::IdPenCaption)->text(), u"Input 13"_s);
    EXPECT_EQ(ctl<QPushButton>(*dlg, P::IdSwitch)->text(), u"Function"_s);
    // Index 35 is shown as 35 - 24 + 1 = 12: function pens are numbered afresh from 1 and do not
    // continue the input numbers.
    auto fn = open(env, 35);
    EXPECT_EQ(ctl<QLabel>(*fn, P::IdPenCaption)->text(), u"Function 12"_s);
    EXPECT_EQ(ctl<QPushButton>(*fn, P::IdSwitch)->text(), u"Input"_s);
}

// --- Navigation -------------------------------------------------------------------------------

struct NavCase {
    const char* name;
    int channels;
    int pen;
    int button;
    int expected; // the pen shown afterwards
};

// Prev and Next stop at the ends of their own group. Switch goes to the same position in the other
// group, limited to its last pen: index 12 would lead to 24 + 12 = 36 and ends on 35, and 31 at 6
// channels would lead to 7 and ends on 6, while 26 leads to 2.
TEST(PenEditor, NavigationStoresThePenAndMovesOrDoesNothingAtTheEdges) {
    const std::vector<NavCase> cases = {
        {"< on input pen 1", 12, 0, P::IdPrev, 0},
        {"> on the discrete input", 12, 12, P::IdNext, 12},
        {"< on function pen 1", 12, 24, P::IdPrev, 24},
        {"> on function pen 12", 12, 35, P::IdNext, 35},
        {"> on input pen 1", 12, 0, P::IdNext, 1},
        {"> onto the discrete input", 6, 5, P::IdNext, 6},
        {"< on function pen 6", 12, 29, P::IdPrev, 28},
        {"switch from the discrete input at 12 channels", 12, 12, P::IdSwitch, 35},
        {"switch from input pen 3", 12, 2, P::IdSwitch, 26},
        {"switch from the discrete input at 2 channels", 2, 2, P::IdSwitch, 26},
        {"switch from function pen 8 at 6 channels", 6, 31, P::IdSwitch, 6},
        {"switch from function pen 3 at 6 channels", 6, 26, P::IdSwitch, 2},
    };
    for (const NavCase& c : cases) {
        SCOPED_TRACE(c.name);
        Env env;
        env.image.sysInputChannels = c.channels;
        enableFunctionPens(env.image);
        // The bound is inclusive, because index `channels` is the discrete input. A disabled pen
        // would hide the tag that is typed into below.
        for (int p = 0; p <= c.channels; ++p) {
            env.image.penEnable[p] = 1;
        }
        const SettingImage before = env.image;
        auto dlg = open(env, c.pen);
        // The added Z is not stored yet and shows what the button does: it reaches the record when
        // the editor moves, and stays in the edit alone when the button has nowhere to go.
        typeAtEnd(ctl<QLineEdit>(*dlg, P::IdTag), u"Z"_s);
        ctl<QPushButton>(*dlg, c.button)->click();
        EXPECT_EQ(dlg->currentPen(), c.expected);
        if (c.expected == c.pen) {
            EXPECT_TRUE(sameBytes(env.image, before)) << "stored although nothing happened";
        } else {
            EXPECT_EQ(env.tag(c.pen), env.codec.readField(before.penTag[c.pen]) + "Z");
            // The edit has to be reloaded with the tag of the new pen, converted to UI text; a
            // leftover Z would show here.
            EXPECT_EQ(ctl<QLineEdit>(*dlg, P::IdTag)->text(),
                      env.codePage.toUi(env.tag(c.expected)));
        }
        EXPECT_TRUE(defaultPrompter().messages.empty());
    }
}

TEST(PenEditor, AFailedCheckKeepsThePenOnScreenAndTheRecordUnchanged) {
    Env env;
    const SettingImage before = env.image;
    auto dlg = open(env, 0);
    retype(ctl<QLineEdit>(*dlg, P::IdScaleShift), u"101"_s);
    // One dialog serves all three buttons, since a refusal leaves the pen and the typed 101 as
    // they were. The prompter is reset each time so that exactly one message per button is
    // counted.
    for (const int button : {P::IdNext, P::IdSwitch, P::IdOk}) {
        defaultPrompter().reset();
        ctl<QPushButton>(*dlg, button)->click();
        EXPECT_EQ(dlg->currentPen(), 0);
        EXPECT_EQ(defaultPrompter().messageTexts(), QStringList{u"Scale shift is -100-100!"_s});
    }
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(sameBytes(env.image, before));
    EXPECT_EQ(dlg->focusWidget(), dlg->control(P::IdScaleShift));
}

// --- Checks -----------------------------------------------------------------------------------

struct CheckCase {
    const char* name;
    int uiLang;
    int pen;
    Setup setup;
    int field; // 0: nothing typed
    const char* typed;
    const char* message; // nullptr: stored
    // With 0 the focus is not compared. That applies to the accepted cases and to a refusal whose
    // field is hidden and cannot take the focus.
    int focus;
};

// Types into one field, or leaves the setup to bring in the bad value, presses OK, and expects
// either silence and acceptance or exactly one message, the focus in the field and an untouched
// record.
TEST(PenEditor, EveryCheckShowsItsMessageAndFocusesItsField) {
    const int E = English;
    const auto log1 = [](SettingImage& im) { im.penScaleMode[0] = ScaleLog1; };
    const auto reset24 = [](SettingImage& im) { im.fnResetTime[0] = kResetTime24Hours; };
    const auto analogReset = [](SettingImage& im) { im.fnResetAnalog[0] = 1; };
    // Limits are tested on both sides: a scale shift of 100 passes and 101 does not, samples pass
    // at 16 and not at 17. Being hidden does not count the same everywhere: an empty plot range is
    // ignored under Log1, but a scale shift of 500 is refused even on the discrete input, which
    // does not show it. Deadband and initial value may stay empty.
    const std::vector<CheckCase> cases = {
        {"input range L",
         E,
         0,
         {},
         P::IdInputLow,
         "",
         "The Input range (L) is not set.",
         P::IdInputLow},
        {"input range H",
         E,
         0,
         {},
         P::IdInputHigh,
         "",
         "The Input range (H) is not set.",
         P::IdInputHigh},
        {"eng range L", E, 0, {}, P::IdEngLow, "", "The Eng. range (L) is not set.", P::IdEngLow},
        {"eng range H", E, 0, {}, P::IdEngHigh, "", "The Eng. range (H) is not set.", P::IdEngHigh},
        {"plot range L",
         E,
         0,
         {},
         P::IdPlotLow,
         "",
         "The Plot range (L) is not set.",
         P::IdPlotLow},
        {"plot range H",
         E,
         0,
         {},
         P::IdPlotHigh,
         "",
         "The Plot range (H) is not set.",
         P::IdPlotHigh},
        {"hidden plot range in Log1", E, 0, log1, P::IdPlotLow, "", nullptr, 0},
        {"scale shift empty",
         E,
         0,
         {},
         P::IdScaleShift,
         "",
         "The Scale shift is not set.",
         P::IdScaleShift},
        {"scale shift 101",
         E,
         0,
         {},
         P::IdScaleShift,
         "101",
         "Scale shift is -100-100!",
         P::IdScaleShift},
        {"scale shift -101",
         E,
         0,
         {},
         P::IdScaleShift,
         "-101",
         "Scale shift is -100-100!",
         P::IdScaleShift},
        {"scale shift -100", E, 0, {}, P::IdScaleShift, "-100", nullptr, 0},
        {"scale shift 100", E, 0, {}, P::IdScaleShift, "100", nullptr, 0},
        {"hidden scale shift of the discrete input", E, 12,
         [](SettingImage& im) { im.penScaleShift[12] = 500; }, 0, "", "Scale shift is -100-100!",
         0},
        {"Japanese name",
         Japanese,
         0,
         {},
         P::IdPlotLow,
         "",
         "プロット範囲(L)が設定されていません。",
         P::IdPlotLow},
        {"Japanese scale shift",
         Japanese,
         0,
         {},
         P::IdScaleShift,
         "-101",
         "ﾊﾞｲｱｽは、-100～100を入力して下さい。",
         P::IdScaleShift},

        {"samples 1", E, kFn1, functionPen(CalcMovingAverage), P::IdSamples, "1",
         "available to use from 2 to 16.", P::IdSamples},
        {"samples 17", E, kFn1, functionPen(CalcMovingAverage), P::IdSamples, "17",
         "available to use from 2 to 16.", P::IdSamples},
        {"samples 16", E, kFn1, functionPen(CalcMovingAverage), P::IdSamples, "16", nullptr, 0},
        {"samples empty", E, kFn1, functionPen(CalcMovingAverage), P::IdSamples, "",
         "The Samples is not set.", P::IdSamples},
        {"time constant 100.01", E, kFn1, functionPen(CalcFirstOrderLag), P::IdTimeConst, "100.01",
         "available to use from 0.00 to 100.00.", P::IdTimeConst},
        {"time constant -1", E, kFn1, functionPen(CalcFirstOrderLag), P::IdTimeConst, "-1",
         "available to use from 0.00 to 100.00.", P::IdTimeConst},
        {"time constant empty", E, kFn1, functionPen(CalcFirstOrderLag), P::IdTimeConst, "",
         "The Time constant is not set.", P::IdTimeConst},
        {"time 24", E, kFn1, functionPen(CalcPeakMax, reset24), P::IdResetHour, "24",
         "Time is 0-23!", P::IdResetHour},
        {"time 23", E, kFn1, functionPen(CalcPeakMax, reset24), P::IdResetHour, "23", nullptr, 0},
        {"time empty", E, kFn1, functionPen(CalcAnalogSum, reset24), P::IdResetHour, "",
         "The Time is not set.", P::IdResetHour},
        {"limit", E, kFn1, functionPen(CalcFValue, analogReset), P::IdLimit, "",
         "The Limit is not set.", P::IdLimit},
        {"limit before the plot range", E, kFn1,
         functionPen(CalcFValue,
                     [](SettingImage& im) {
                         // Two fields are empty in this case, the plot range and the limit. The
                         // single message expected names the limit, which fixes the order of the
                         // checks.
                         im.fnResetAnalog[0] = 1;
                         setNumberText(im.penPlotLowText[kFn1], "");
                     }),
         P::IdLimit, "", "The Limit is not set.", P::IdLimit},
        {"deadband is never required", E, kFn1, functionPen(CalcFValue, analogReset), P::IdDeadband,
         "", nullptr, 0},
        {"ref temp", E, kFn1, functionPen(CalcFValue), P::IdRefTemp, "", "The Ref temp is not set.",
         P::IdRefTemp},
        {"Z value", E, kFn1, functionPen(CalcFValue), P::IdZValue, "", "The Z value is not set.",
         P::IdZValue},
        {"function plot range", E, kFn1, functionPen(CalcAddSubtract), P::IdPlotHigh, "",
         "The Plot range (H) is not set.", P::IdPlotHigh},
        {"function scale shift", E, kFn1, functionPen(CalcAddSubtract), P::IdScaleShift, "-200",
         "Scale shift is -100-100!", P::IdScaleShift},
        {"K1", E, kFn1, functionPen(CalcAddSubtract), P::IdK1, "", "The Coefficient1 is not set.",
         P::IdK1},
        {"K2", E, kFn1, functionPen(CalcAddSubtract), P::IdK2, "", "The Coefficient2 is not set.",
         P::IdK2},
        {"A1", E, kFn1, functionPen(CalcAddSubtract), P::IdA1, "", "The Constant1 is not set.",
         P::IdA1},
        {"A2", E, kFn1, functionPen(CalcMultiply), P::IdA2, "", "The Constant2 is not set.",
         P::IdA2},
        {"A3", E, kFn1, functionPen(CalcDivide), P::IdA3, "", "The Constant3 is not set.", P::IdA3},
        {"initial value is never required", E, kFn1, functionPen(CalcAddSubtract), P::IdInitial, "",
         nullptr, 0},
        {"power A1 -100", E, kFn1, functionPen(CalcPower), P::IdA1, "-100",
         "A1 is available to use from -99.99 to 99.99.", P::IdA1},
        {"power A1 99.99", E, kFn1, functionPen(CalcPower), P::IdA1, "99.99", nullptr, 0},
        {"power A1 -99.99", E, kFn1, functionPen(CalcPower), P::IdA1, "-99.99", nullptr, 0},
        {"A1 -100 on add / subtract", E, kFn1, functionPen(CalcAddSubtract), P::IdA1, "-100",
         nullptr, 0},
        {"low-end cutout -1", E, kFn1, functionPen(CalcAnalogSum), P::IdA3, "-1",
         "Low-end cutout is available to use from 0.0 to 999999.", P::IdA3},
        {"low-end cutout 999999", E, kFn1, functionPen(CalcAnalogSum), P::IdA3, "999999", nullptr,
         0},
        {"Japanese samples", Japanese, kFn1, functionPen(CalcMovingAverage), P::IdSamples, "1",
         "2-16を入力して下さい。", P::IdSamples},
        {"Japanese time", Japanese, kFn1, functionPen(CalcPeakMin, reset24), P::IdResetHour, "30",
         "時間は、0～23を入力して下さい。", P::IdResetHour},
        {"Japanese A1", Japanese, kFn1, functionPen(CalcPower), P::IdA1, "100",
         "A1は、-99.99～99.99を入力して下さい。", P::IdA1},
        {"Japanese low-end cutout", Japanese, kFn1, functionPen(CalcAnalogSum), P::IdA3, "-5",
         "ドロップアウトは、0.0～999999を入力して下さい。", P::IdA3},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        defaultPrompter().reset();
        Env env(c.uiLang);
        auto dlg = open(env, c.pen, c.setup);
        if (c.field != 0) {
            retype(ctl<QLineEdit>(*dlg, c.field), q(c.typed));
            // The edits filter and shorten what is typed. This makes sure that the value reached
            // the field whole, so the check really sees the value of the case.
            ASSERT_EQ(ctl<QLineEdit>(*dlg, c.field)->text(), q(c.typed));
        }
        // Taken after typing and before OK, so the comparison at the end isolates what a refused
        // OK does to the record.
        const SettingImage before = env.image;
        ctl<QPushButton>(*dlg, P::IdOk)->click();
        if (c.message == nullptr) {
            EXPECT_TRUE(defaultPrompter().messages.empty());
            EXPECT_EQ(dlg->result(), QDialog::Accepted);
            continue;
        }
        ASSERT_EQ(defaultPrompter().messages.size(), 1u);
        EXPECT_EQ(defaultPrompter().messages[0].text, q(c.message));
        EXPECT_EQ(defaultPrompter().messages[0].buttons, MessageButtons::Ok);
        EXPECT_EQ(defaultPrompter().messages[0].icon, MessageIcon::None);
        if (c.focus != 0) {
            EXPECT_EQ(dlg->focusWidget(), dlg->control(c.focus));
        }
        EXPECT_NE(dlg->result(), QDialog::Accepted);
        EXPECT_TRUE(sameBytes(env.image, before));
    }
}

// --- Storing ----------------------------------------------------------------------------------

TEST(PenEditor, ATemperatureTypeShowsItsUsableRangeButStoresItsDefaultRange) {
    struct Case {
        int unit;
        const char* usableLow;
        const char* usableHigh;
        const char* low;
        const char* high;
    };
    for (const Case& c :
         {Case{0, "-270", "1370", "0", "1000"}, Case{1, "-454", "2498", "32", "1832"}}) {
        SCOPED_TRACE(c.unit);
        Env env;
        // The setup gives the pen an eng low of -5, which a temperature type does not show. OK
        // replaces it with the type's default, just like the input range.
        auto dlg = open(env, 3, [&](SettingImage& im) {
            im.sysTempUnit = c.unit;
            im.inAnalogType[3] = 9; // K(CA)
            setNumberText(im.inEngLowText[3], "-5");
        });
        // Screen and storage differ on purpose: with unit 0 the edits read -270 and 1370, and OK
        // stores 0 and 1000. Anyone changing the store must not copy these two edits for a
        // temperature type.
        EXPECT_EQ(ctl<QLineEdit>(*dlg, P::IdInputLow)->text(), q(c.usableLow));
        EXPECT_EQ(ctl<QLineEdit>(*dlg, P::IdInputHigh)->text(), q(c.usableHigh));
        ctl<QPushButton>(*dlg, P::IdOk)->click();
        ASSERT_EQ(dlg->result(), QDialog::Accepted);
        const SettingImage& im = env.image;
        EXPECT_EQ(numberText(im.inInputLowText[3]), c.low);
        EXPECT_EQ(numberText(im.inInputHighText[3]), c.high);
        EXPECT_EQ(numberText(im.inEngLowText[3]), c.low);
        EXPECT_EQ(numberText(im.inEngHighText[3]), c.high);
        // The numeric values must follow the stored defaults and not the usable range on screen,
        // so they are derived from the expected texts.
        EXPECT_EQ(im.inInputHigh[3], std::stod(c.high));
        EXPECT_EQ(im.inEngLow[3], std::stod(c.low));
    }
}

TEST(PenEditor, ChoosingAnAnalogTypePutsInItsDefaultRange) {
    Env env;
    env.image.penDecimalPlace[0] = 3;
    auto dlg = open(env, 0);
    // A new type takes effect when it is chosen: the type, its range texts and their numeric
    // values are in the record before OK is pressed.
    choose(ctl<QComboBox>(*dlg, P::IdAnalogType), 3); // -1000 to 1000 mV
    EXPECT_EQ(env.image.inAnalogType[0], 3);
    EXPECT_EQ(numberText(env.image.inInputLowText[0]), "0");
    EXPECT_EQ(numberText(env.image.inEngHighText[0]), "1000");
    EXPECT_EQ(env.image.inInputHigh[0], 1000.0);
    EXPECT_EQ(ctl<QLineEdit>(*dlg, P::IdEngHigh)->text(), u"1000"_s);
    // A voltage type offers 0 to 3 decimals, so the 3 from the setup survives. The temperature
    // type chosen next has two entries, and the 3 comes down to 1.
    EXPECT_EQ(ctl<QComboBox>(*dlg, P::IdDecimal)->currentIndex(), 3);

    // A temperature type allows one decimal at most: a larger one becomes 1.
    choose(ctl<QComboBox>(*dlg, P::IdAnalogType), 13); // B(RH)
    // The stored default starts at 400 while the edit shows 100, the lower end of the usable
    // range, so the two cannot be mistaken for each other here.
    EXPECT_EQ(numberText(env.image.inInputLowText[0]), "400");
    EXPECT_EQ(numberText(env.image.inEngHighText[0]), "1500");
    EXPECT_EQ(ctl<QLineEdit>(*dlg, P::IdInputLow)->text(), u"100"_s); // usable range shown
    EXPECT_FALSE(shown(*dlg, P::IdEngLow));
    EXPECT_EQ(ctl<QComboBox>(*dlg, P::IdDecimal)->count(), 2);
    EXPECT_EQ(ctl<QComboBox>(*dlg, P::IdDecimal)->currentIndex(), 1);
    EXPECT_TRUE(defaultPrompter().messages.empty());
}

TEST(PenEditor, AWheelPassingOverTheAnalogTypeKeepsTheTypedRanges) {
    Env env;
    auto dlg = open(env, 0, [](SettingImage& im) { im.inAnalogType[0] = 3; });
    dlg->show();
    // Keyboard focus needs an active window, and the test depends on which control has it: first
    // the edit, later the list.
    QApplication::setActiveWindow(dlg.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    auto* type = ctl<QComboBox>(*dlg, P::IdAnalogType);
    auto* low = ctl<QLineEdit>(*dlg, P::IdInputLow);
    low->setFocus();
    retype(low, u"123"_s);
    const SettingImage before = env.image;

    // Down and up again would bring the list back to index 3 even if it did react, so the index
    // alone proves little. The typed 123 and the unchanged record show that no type change ran in
    // between, since one would have put default ranges in.
    testsupport::turnWheel(type, -1);
    testsupport::turnWheel(type, 1);
    settle();
    EXPECT_EQ(type->currentIndex(), 3);
    EXPECT_EQ(low->text(), u"123"_s);
    EXPECT_TRUE(sameBytes(env.image, before));

    // With the focus the list takes the wheel as a choice.
    type->setFocus();
    // With the focus in the list the same wheel step is a choice: index 3 goes to 4 and is stored
    // at once.
    testsupport::turnWheel(type, -1);
    settle();
    EXPECT_EQ(type->currentIndex(), 4);
    EXPECT_EQ(env.image.inAnalogType[0], 4);
}

TEST(PenEditor, PickingTheAnalogTypeShownAgainKeepsTheTypedRanges) {
    Env env;
    auto dlg = open(env, 0, [](SettingImage& im) { im.inAnalogType[0] = 0; }); // -12 to 12 V
    // The entry is picked through the real popup, which needs a window on screen.
    dlg->show();
    auto* type = ctl<QComboBox>(*dlg, P::IdAnalogType);
    ASSERT_EQ(type->currentText(), u"-12 to 12 V"_s);
    retype(ctl<QLineEdit>(*dlg, P::IdInputLow), u"123"_s);
    const SettingImage before = env.image;

    // Picks the entry that is already current. The list reports a pick although its index does not
    // change, and the editor must not answer it with the default ranges.
    clickEntry(type, 0);
    EXPECT_EQ(ctl<QLineEdit>(*dlg, P::IdInputLow)->text(), u"123"_s);
    EXPECT_TRUE(sameBytes(env.image, before));
    ctl<QPushButton>(*dlg, P::IdOk)->click();
    ASSERT_EQ(dlg->result(), QDialog::Accepted);
    // The typed low end survives until OK and is stored there, while the high end keeps its text.
    EXPECT_EQ(numberText(env.image.inInputLowText[0]), "123");
    EXPECT_EQ(numberText(env.image.inInputHighText[0]), numberText(before.inInputHighText[0]));

    // Another entry still brings its default ranges.
    auto again = open(env, 0);
    again->show();
    clickEntry(ctl<QComboBox>(*again, P::IdAnalogType), 3); // -1000 to 1000 mV
    EXPECT_EQ(numberText(env.image.inInputLowText[0]), "0");
    EXPECT_EQ(ctl<QLineEdit>(*again, P::IdInputLow)->text(), u"0"_s);
}

// For each list whose change reshapes the dialog, picks the current entry again. A running handler
// would give itself away in one of two places: in the record, by storing the -7, or in the edit,
// by reloading it.
TEST(PenEditor, PickingTheEntryShownAgainRunsNoChangeHandler) {
    const auto peakDaily =
        functionPen(CalcPeakMax, [](SettingImage& im) { im.fnResetTime[0] = kResetTime24Hours; });
    const auto fValue = functionPen(CalcFValue, [](SettingImage& im) { im.fnResetAnalog[0] = 1; });
    // The alias is written with a leading `::` because GoogleTest's Test class has a member
    // function named Setup, which plain lookup inside a test body would find first.
    struct Case {
        const char* name;
        int pen;
        ::Setup setup;
        int list;
    };
    const Case cases[] = {
        {"Enable/Disable", 0, {}, P::IdEnable},
        {"Normal/Logarithmic", 0, {}, P::IdScaleMode},
        {"analog type", 0, {}, P::IdAnalogType},
        {"calculation type", kFn1, functionPen(CalcAddSubtract), P::IdCalcType},
        {"Reset (by time)", kFn1, peakDaily, P::IdResetTime},
        {"Reset(Trigger)", kFn1, fValue, P::IdResetTrigger},
        {"Reset(Analog)", kFn1, fValue, P::IdResetAnalog},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Env env;
        auto dlg = open(env, c.pen, c.setup);
        // Typed but not stored: a handler's store would put it into the record.
        retype(ctl<QLineEdit>(*dlg, P::IdPlotLow), u"-7"_s);
        // Taken after the typing, so the record still has the old plot low while the edit holds
        // -7. Any store would make the two differ.
        const SettingImage before = env.image;
        auto* list = ctl<QComboBox>(*dlg, c.list);
        // Choosing the current index leaves the selection as it is, and the helper still emits
        // activated() as a real pick does.
        choose(list, list->currentIndex());
        EXPECT_TRUE(sameBytes(env.image, before));
        EXPECT_EQ(ctl<QLineEdit>(*dlg, P::IdPlotLow)->text(), u"-7"_s);
    }
}

TEST(PenEditor, TextsNotEditedKeepTheirUnitsAndEditedOnesAreStored) {
    // Japanese device text in an English UI: shown as code-page bytes that do not convert back.
    constexpr int kFn7 = kFn1 + 6;
    constexpr char16_t kKanji[] = u"一二三四五六七八";
    Env env(English);
    SettingImage& im = env.image;
    // Copies nine units, the eight characters and the terminating zero, straight into the field,
    // so no conversion has touched the text before the editor loads it.
    std::copy(std::begin(kKanji), std::end(kKanji), im.penTag[kFn7]);
    std::copy_n(kKanji, 4, im.penUnit[kFn7]);
    std::copy_n(kKanji, 5, im.penOffText[kFn7]);
    // Starts three characters in, so the ON text differs from the OFF text and a mix-up of the two
    // would be noticed.
    std::copy_n(kKanji + 3, 5, im.penOnText[kFn7]);
    im.penEnable[kFn7] = 1;
    std::copy(std::begin(kKanji), std::end(kKanji), im.penTag[0]);
    const SettingImage before = im;

    auto dlg = open(env, kFn1);
    // Seven steps from function pen 1 lead over index kFn7 and one beyond. Leaving a pen stores
    // it, so the kanji pen is loaded and stored on the way, and OK then stores the last one.
    for (int n = 0; n < 7; ++n) {
        ctl<QPushButton>(*dlg, P::IdNext)->click();
    }
    ASSERT_EQ(dlg->currentPen(), kFn1 + 7);
    ctl<QPushButton>(*dlg, P::IdOk)->click();
    ASSERT_EQ(dlg->result(), QDialog::Accepted);
    // (Number values of empty texts are stored as 0 by rule; the texts are what must stay.)
    const auto sameField = [&](const auto& now, const auto& was) {
        // Compares the whole array, across all pens and including the units behind a terminating
        // zero, so a text that was rewritten with the same visible characters but another
        // remainder fails too.
        return std::memcmp(&now, &was, sizeof now) == 0;
    };
    EXPECT_TRUE(sameField(im.penTag, before.penTag));
    EXPECT_TRUE(sameField(im.penUnit, before.penUnit));
    EXPECT_TRUE(sameField(im.penOffText, before.penOffText));
    EXPECT_TRUE(sameField(im.penOnText, before.penOnText));

    // A store without checks (a list change) keeps them too; an edited text is stored.
    auto first = open(env, 0);
    // The change of scale mode stores the whole pen without checks, a second path on which an
    // unedited tag must not be converted back and forth.
    choose(ctl<QComboBox>(*first, P::IdScaleMode), ScaleLog1);
    EXPECT_TRUE(std::equal(std::begin(kKanji), std::end(kKanji), im.penTag[0]));
    typeAtEnd(ctl<QLineEdit>(*first, P::IdUnit), u"X"_s);
    ctl<QPushButton>(*first, P::IdOk)->click();
    // Editing is judged field by field: the unit received an X and is stored anew, while the tag
    // of the same pen keeps its units.
    EXPECT_EQ(env.codec.readField(im.penUnit[0]), env.codec.readField(before.penUnit[0]) + "X");
    EXPECT_TRUE(std::equal(std::begin(kKanji), std::end(kKanji), im.penTag[0]));
}

TEST(PenEditor, TheGuidePictureIsDrawnAtThePixelRatioItIsShownAt) {
    Env env;
    auto dlg = open(env, kFn1, functionPen(CalcDivide));
    QWidget* guide = dlg->control(P::IdGuide);
    ASSERT_NE(guide, nullptr);
    ASSERT_EQ(guide->size(), QSize(GuidePictures::kWidth, GuidePictures::kHeight));
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        // The image is sized in device pixels and then told its ratio, so the widget paints in its
        // normal coordinates. With ratio 2 it has twice the width and height, and a picture drawn
        // for ratio 1 would come out enlarged and unequal.
        QImage shown(guide->size() * ratio, QImage::Format_RGB32);
        shown.setDevicePixelRatio(ratio);
        guide->render(&shown);
        // Every device pixel as the picture drawn for that ratio, none scaled up.
        EXPECT_EQ(shown, GuidePictures::picture(calculationPicture(CalcDivide), English, ratio)
                             .convertToFormat(QImage::Format_RGB32));
    }
}

// Disabling hides the fields of the pen but must not clear them. The record afterwards has to
// equal a factory record in which just the one enable flag is 0.
TEST(PenEditor, ADisabledPenKeepsItsSettings) {
    Env env;
    auto dlg = open(env, 1);
    choose(ctl<QComboBox>(*dlg, P::IdEnable), 0);
    EXPECT_FALSE(shown(*dlg, P::IdTag));
    EXPECT_TRUE(shownRows(*dlg).empty());
    ctl<QPushButton>(*dlg, P::IdOk)->click();
    ASSERT_EQ(dlg->result(), QDialog::Accepted);
    SettingImage expected;
    factoryReset(expected, env.codec);
    expected.penEnable[1] = 0;
    EXPECT_TRUE(sameBytes(env.image, expected));
}

TEST(PenEditor, FunctionFieldsAreStoredInTheirOwnForms) {
    Env env;
    // Prepares values the editor does not show for this calculation type. They raise no message on
    // OK, but they are brought into a storable form.
    auto dlg = open(env, kFn1, functionPen(CalcAddSubtract, [](SettingImage& im) {
                        im.fnSamples[0] = 1;                  // hidden, out of range
                        setNumberText(im.fnLimitText[0], ""); // hidden, empty
                        im.fnLimit[0] = 7.0;
                        setNumberText(im.fnTimeConstText[0], "3.14159");
                    }));
    retype(ctl<QLineEdit>(*dlg, P::IdInitial), QString());
    retype(ctl<QLineEdit>(*dlg, P::IdK1), u"2.5e1"_s);
    ctl<QPushButton>(*dlg, P::IdOk)->click();
    ASSERT_EQ(dlg->result(), QDialog::Accepted);
    const SettingImage& im = env.image;
    // The hidden sample count of 1 is raised to 2, the low end of the range 2 to 16 that the
    // visible field enforces.
    EXPECT_EQ(im.fnSamples[0], 2);
    EXPECT_EQ(numberText(im.fnInitialText[0]), "");
    // An empty initial value is stored as 1.0e10, whereas the empty limit below becomes 0.0 in
    // place of the 7.0 it had. The two fields must not share one rule for empty texts.
    EXPECT_EQ(im.fnInitial[0], 1.0e10);
    EXPECT_EQ(numberText(im.fnLimitText[0]), "");
    EXPECT_EQ(im.fnLimit[0], 0.0);
    // The text stays in the form in which it was typed, and the value is worked out from it: 2.5e1
    // gives 25.
    EXPECT_EQ(numberText(im.fnK1Text[0]), "2.5e1");
    EXPECT_EQ(im.fnK1[0], 25.0);
    EXPECT_EQ(numberText(im.fnTimeConstText[0]), "3.14");
    // The value matches the shortened text, 3.14, and not the 3.14159 the setup put in, so text
    // and value agree after OK.
    EXPECT_EQ(im.fnTimeConst[0], 3.14);
    EXPECT_EQ(im.fnDeadband[0], 0.0); // empty deadband: value 0
}

TEST(PenEditor, TimeConstantIsStoredInTwoDecimalsAndNeverPastItsField) {
    {
        Env env;
        // 100.004 lies above the limit of 100.00 but is accepted, because two decimals turn it
        // into 100.00.
        auto dlg = open(env, kFn1, functionPen(CalcFirstOrderLag, [](SettingImage& im) {
                            setNumberText(im.fnTimeConstText[0], "100.004");
                        }));
        ctl<QPushButton>(*dlg, P::IdOk)->click();
        ASSERT_EQ(dlg->result(), QDialog::Accepted);
        EXPECT_EQ(numberText(env.image.fnTimeConstText[0]), "100.00");
        EXPECT_EQ(env.image.fnTimeConst[0], 100.0);
    }
    {
        // A hidden time constant stored without checks: "-99999.00" does not fit in 8 bytes, so
        // the text stays as typed, with its terminating zero.
        Env env;
        auto dlg = open(env, kFn1, functionPen(CalcAddSubtract, [](SettingImage& im) {
                            setNumberText(im.fnTimeConstText[0], "-99999");
                        }));
        choose(ctl<QComboBox>(*dlg, P::IdScaleMode), ScaleLog1); // stores without checks
        // Both strings are built with an explicit length of 8; a plain literal would end at the
        // first zero, and the padding behind the text would go unchecked.
        EXPECT_EQ(std::string(env.image.fnTimeConstText[0], 8), std::string("-99999\0\0", 8));
        // The texts of the pens lie next to each other, so a ninth byte written for function pen 1
        // would land on the first character of function pen 2.
        EXPECT_EQ(env.image.fnTimeConstText[1][0], '1'); // the next pen's text is untouched
        EXPECT_EQ(env.image.fnTimeConst[0], -99999.0);
    }
}

TEST(PenEditor, ATimeConstantTooWideForItsTextKeepsItsValueOverTwoOks) {
    // As the function pen grid used to let it through: 1e9 on an Add / Subtract pen, where the
    // editor hides the time constant. "%.2f" would make it "1000000000.00".
    Env env;
    env.image.penEnable[kFn1] = 1;
    env.image.fnCalcType[0] = CalcAddSubtract;
    setNumberText(env.image.fnTimeConstText[0], "1e9");
    env.image.fnTimeConst[0] = 1e9;
    // The second round opens the editor on what the first one stored, so a text that is shortened
    // or cut off on storing would show up as another value. "1000000000.00" has 13 characters
    // against the 8 bytes of the field.
    for (int ok = 1; ok <= 2; ++ok) {
        SCOPED_TRACE(ok);
        auto dlg = open(env, kFn1);
        dlg->show();
        QTest::mouseClick(ctl<QPushButton>(*dlg, P::IdOk), Qt::LeftButton);
        ASSERT_EQ(dlg->result(), QDialog::Accepted);
        EXPECT_EQ(std::string(env.image.fnTimeConstText[0], 8), std::string("1e9\0\0\0\0\0", 8));
        EXPECT_EQ(env.image.fnTimeConst[0], 1e9);
    }
}

TEST(PenEditor, EveryNumberTextEndsInItsFieldAfterOk) {
    // Every number text as wide as it can be typed, every pen the editor offers stored by OK.
    Env env;
    testsupport::widenNumberTexts(env.image);
    std::vector<int> pens;
    // The bound is inclusive to take in the discrete input after the analog channels.
    for (int p = 0; p <= env.image.sysInputChannels; ++p) {
        pens.push_back(p);
    }
    for (int p = kFn1; p < kFn1 + kFunctionPensInUse; ++p) {
        // Function pens start out disabled, which would hide their fields, so each is enabled
        // before its turn.
        env.image.penEnable[p] = 1;
        pens.push_back(p);
    }
    for (const int p : pens) {
        SCOPED_TRACE(p);
        auto dlg = open(env, p);
        dlg->show();
        QTest::mouseClick(ctl<QPushButton>(*dlg, P::IdOk), Qt::LeftButton);
        ASSERT_EQ(dlg->result(), QDialog::Accepted);
        // Scans the number texts of the whole record after each OK and not just those of the pen
        // stored, so a write that runs into a neighbour is reported with the pen that caused it.
        EXPECT_EQ(testsupport::unterminatedNumberTexts(env.image), std::vector<std::string>{});
    }
    // Two decimals would make this "999999.00", nine characters for a field of eight bytes, so the
    // text stays as it is and the value is taken from it.
    EXPECT_EQ(numberText(env.image.fnTimeConstText[0]), "999999") << "kept as it was typed";
    EXPECT_EQ(env.image.fnTimeConst[0], 999999.0);
}

TEST(PenEditor, AnemoscopeLanguageIsA3InTheJapaneseUiAndKeptInTheEnglishUi) {
    {
        Env env(Japanese);
        auto dlg = open(env, kFn1, functionPen(CalcAnemoscope));
        ASSERT_EQ(ctl<QComboBox>(*dlg, P::IdLanguage)->currentIndex(), 0);
        EXPECT_EQ(ctl<QComboBox>(*dlg, P::IdLanguage)->itemText(1), q("日本語"));
        // Moves the selection without reporting a pick. The language does not change the layout,
        // and it is read from the list when OK stores the pen.
        ctl<QComboBox>(*dlg, P::IdLanguage)->setCurrentIndex(1);
        ctl<QPushButton>(*dlg, P::IdOk)->click();
        // The language has no field of its own: the list index is kept in the third constant, so
        // index 1 becomes the text "1.0" and the value 1.0.
        EXPECT_EQ(numberText(env.image.fnA3Text[0]), "1.0");
        EXPECT_EQ(env.image.fnA3[0], 1.0);
    }
    {
        Env env;
        // The English UI has no language row for this type. OK must leave the constant as it is
        // and not treat the hidden list as a choice of index 0.
        auto dlg = open(env, kFn1, functionPen(CalcAnemoscope, [](SettingImage& im) {
                            setNumberText(im.fnA3Text[0], "1.0");
                            im.fnA3[0] = 1.0;
                        }));
        ctl<QPushButton>(*dlg, P::IdOk)->click();
        EXPECT_EQ(numberText(env.image.fnA3Text[0]), "1.0");
        EXPECT_EQ(env.image.fnA3[0], 1.0);
    }
}

TEST(PenEditor, SwitchingToAndMakesAnOnOffPen) {
    Env env;
    auto dlg = open(env, kFn1, functionPen(CalcAddSubtract));
    // Finds the entry by its calculation type, because the position in the list can shift: at 100
    // ms one type is left out.
    chooseData(ctl<QComboBox>(*dlg, P::IdCalcType), CalcAnd);
    EXPECT_EQ(env.image.fnCalcType[0], CalcAnd);
    // The new type is stored at once and the dialog rebuilt around it: the numeric fields go, and
    // the OFF and ON texts take their place.
    EXPECT_FALSE(shown(*dlg, P::IdUnit));
    EXPECT_FALSE(shown(*dlg, P::IdDecimal));
    EXPECT_FALSE(shown(*dlg, P::IdPlotLow));
    EXPECT_FALSE(shown(*dlg, P::IdScaleMode));
    EXPECT_TRUE(shown(*dlg, P::IdOffText));
    EXPECT_EQ(rowText(*dlg, RowOffText), u"OFF Display descrip."_s);
    EXPECT_EQ(rowText(*dlg, RowOnText), u"ON Display descrip."_s);
    EXPECT_EQ(dlg->guidePictureNumber(), calculationPicture(CalcAnd));
    EXPECT_EQ(ctl<QLineEdit>(*dlg, P::IdOffText)->text(), u"OFF"_s);
}

TEST(PenEditor, ResetListsReshapeTheRowsAtOnce) {
    Env env;
    auto dlg = open(env, kFn1, functionPen(CalcPeakMax));
    EXPECT_FALSE(shown(*dlg, P::IdResetHour));
    // The choice is stored before any OK, and the hour field appears with it. The same holds for
    // the analog reset below, which brings three controls: limit, deadband and the second input.
    choose(ctl<QComboBox>(*dlg, P::IdResetTime), kResetTime24Hours);
    EXPECT_EQ(env.image.fnResetTime[0], kResetTime24Hours);
    EXPECT_TRUE(shown(*dlg, P::IdResetHour));
    EXPECT_EQ(rowText(*dlg, RowResetHour), u"Time"_s);

    // Works on index 25 and so on fn index 1, which would expose an editor that mixes up pen index
    // and function index.
    auto fv = open(env, 25, [](SettingImage& im) {
        im.penEnable[25] = 1;
        im.fnCalcType[1] = CalcFValue;
    });
    EXPECT_FALSE(shown(*fv, P::IdLimit));
    choose(ctl<QComboBox>(*fv, P::IdResetAnalog), 2);
    EXPECT_EQ(env.image.fnResetAnalog[1], 2);
    EXPECT_TRUE(shown(*fv, P::IdLimit));
    EXPECT_TRUE(shown(*fv, P::IdDeadband));
    EXPECT_TRUE(shown(*fv, P::IdInput2));
}

// --- Lists ------------------------------------------------------------------------------------

TEST(PenEditor, CalculationTypeListLeavesOutFValueAt100ms) {
    for (const int ms : {100, 500}) {
        SCOPED_TRACE(ms);
        Env env;
        auto dlg =
            open(env, kFn1,
                 functionPen(CalcFValue, [ms](SettingImage& im) { im.storeSamplingMs = ms; }));
        QComboBox* types = ctl<QComboBox>(*dlg, P::IdCalcType);
        // The list has 16 types, and the short interval takes away one. AND is looked up as well
        // to show that later entries stay available under their own type numbers.
        EXPECT_EQ(types->count(), ms == 100 ? 15 : 16);
        EXPECT_EQ(types->findData(CalcFValue) >= 0, ms != 100);
        EXPECT_EQ(types->findData(CalcAnd) >= 0, true);
        ctl<QPushButton>(*dlg, P::IdOk)->click();
        ASSERT_EQ(dlg->result(), QDialog::Accepted);
        EXPECT_EQ(env.image.fnCalcType[0], CalcFValue); // kept even where the list lacks it
        if (ms == 100) {
            // Without an entry for the stored type nothing is selected, and OK has to keep the
            // stored value; writing the current item's data would replace it.
            EXPECT_EQ(types->currentIndex(), -1);
        } else {
            EXPECT_EQ(types->currentData().toInt(), CalcFValue);
        }
    }
}

TEST(PenEditor, ValuesTheListsDoNotOfferShowNoSelectionAndStayStored) {
    {
        Env env;
        auto dlg = open(env, 0, [](SettingImage& im) {
            im.storeSamplingMs = 100;
            im.inAnalogType[0] = 9;
        });
        EXPECT_EQ(ctl<QComboBox>(*dlg, P::IdAnalogType)->count(), 8);
        // Type 9 lies past the eight entries offered at 100 ms, so the list opens without a
        // selection and OK keeps the 9.
        EXPECT_EQ(ctl<QComboBox>(*dlg, P::IdAnalogType)->currentIndex(), -1);
        ctl<QPushButton>(*dlg, P::IdOk)->click();
        EXPECT_EQ(env.image.inAnalogType[0], 9);
    }
    {
        Env env;
        auto dlg = open(env, kFn1, functionPen(CalcAddSubtract, [](SettingImage& im) {
                            im.penScaleMode[kFn1] = ScaleLog2;
                        }));
        QComboBox* mode = ctl<QComboBox>(*dlg, P::IdScaleMode);
        // Function pens get two scale modes and input pens three, so Log2 is a valid stored value
        // that this list cannot show.
        EXPECT_EQ(mode->count(), 2);
        EXPECT_EQ(mode->currentIndex(), -1);
        EXPECT_TRUE(shown(*dlg, P::IdExpScale)); // still laid out as logarithmic
        ctl<QPushButton>(*dlg, P::IdOk)->click();
        EXPECT_EQ(env.image.penScaleMode[kFn1], ScaleLog2);
    }
    {
        Env env;
        auto dlg = open(env, 0, [](SettingImage& im) { im.penScaleMode[0] = ScaleLog2; });
        EXPECT_EQ(ctl<QComboBox>(*dlg, P::IdScaleMode)->count(), 3);
        EXPECT_EQ(ctl<QComboBox>(*dlg, P::IdScaleMode)->currentText(), u"Log2"_s);
    }
}

// Returns the item data in list order, so a test can compare both the values offered and their
// sequence with one list.
QList<int> listValues(const QComboBox* box) {
    QList<int> values;
    for (int i = 0; i < box->count(); ++i) {
        values.append(box->itemData(i).toInt());
    }
    return values;
}

TEST(PenEditor, InputListsOfferTheEnabledPensAndTheirPreviousValues) {
    Env env;
    env.image.sysInputChannels = 2;
    env.image.penEnable[1] = 0; // a disabled analog input
    env.image.penEnable[2] = 1; // the discrete input
    env.image.penEnable[3] = 1; // beyond the discrete input: never offered
    env.image.penEnable[25] = 1;
    auto dlg = open(env, kFn1, functionPen(CalcAddSubtract, [](SettingImage& im) {
                        im.fnInput1Pen[0] = 2;
                        im.fnInput1Prev[0] = 1;
                        im.fnInput2Pen[0] = 1; // a disabled pen: the first entry stands
                    }));
    QComboBox* x1 = ctl<QComboBox>(*dlg, P::IdInput1);
    QComboBox* x2 = ctl<QComboBox>(*dlg, P::IdInput2);
    constexpr int prev = kPreviousValueSource;
    // The enabled pens come first with their current values, followed by the same pens with the
    // previous-value offset added. Index 1 is left out as disabled, and index 3 as lying beyond
    // the discrete input.
    const QList<int> expected = {0, 2, 24, 25, prev + 0, prev + 2, prev + 24, prev + 25};
    EXPECT_EQ(listValues(x1), expected);
    EXPECT_EQ(listValues(x2), expected);
    EXPECT_EQ(x1->itemText(0), u"INPUT01"_s);
    EXPECT_EQ(x1->itemText(5), u"*INPUT03"_s);
    // The stored pair of pen 2 and previous flag 1 selects position 5 of the list, where the
    // asterisk marks the previous value.
    EXPECT_EQ(x1->currentText(), u"*INPUT03"_s);
    EXPECT_EQ(x2->currentIndex(), 0);

    x1->setCurrentIndex(x1->findData(25));
    // An entry is split again on storing: prev + 24 becomes pen 24 with the previous flag 1, and
    // the plain 25 becomes pen 25 with the flag 0.
    x2->setCurrentIndex(x2->findData(prev + 24));
    ctl<QPushButton>(*dlg, P::IdOk)->click();
    ASSERT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(env.image.fnInput1Pen[0], 25);
    EXPECT_EQ(env.image.fnInput1Prev[0], 0);
    EXPECT_EQ(env.image.fnInput2Pen[0], 24);
    EXPECT_EQ(env.image.fnInput2Prev[0], 1);
}

TEST(PenEditor, FValuePenTakesItselfAsX1ButNotAsX2AndNoPreviousValues) {
    Env env;
    env.image.penEnable[25] = 1;
    auto dlg = open(env, 25, [](SettingImage& im) {
        im.fnCalcType[1] = CalcFValue;
        im.fnResetAnalog[1] = 1;
    });
    const QList<int> x1 = listValues(ctl<QComboBox>(*dlg, P::IdInput1));
    const QList<int> x2 = listValues(ctl<QComboBox>(*dlg, P::IdInput2));
    EXPECT_TRUE(x1.contains(25));
    EXPECT_FALSE(x2.contains(25));
    // Twelve analog inputs and the pen itself make 13. The discrete input and the other function
    // pens are disabled at the factory and do not count. The second input lacks the pen itself,
    // which leaves 12.
    EXPECT_EQ(x1.size(), 12 + 1);
    EXPECT_EQ(x2.size(), 12);
    for (const int v : x1 + x2) {
        EXPECT_LT(v, kPreviousValueSource);
    }
    // Moving average and first order lag share the rule that no previous values are offered, so
    // each entry stays below the offset.
    for (const int type : {CalcMovingAverage, CalcFirstOrderLag}) {
        Env other;
        auto d = open(other, kFn1, functionPen(type));
        for (const int v : listValues(ctl<QComboBox>(*d, P::IdInput1))) {
            EXPECT_LT(v, kPreviousValueSource) << type;
        }
    }
}

// --- Keystrokes -------------------------------------------------------------------------------

struct TypingCase {
    const char* name;
    int uiLang;
    int pen;
    int field;
    const char* typed;
    const char* expected;
};

TEST(PenEditor, KeystrokeFiltersAndLimitsRewriteTheEditAsItIsTyped) {
    const int E = English;
    const int J = Japanese;
    // The length limits count characters, not bytes: eight kanji fit into a tag just as eight
    // half-width katakana do. A minus takes up one of the four places in the scale shift, so
    // "-1234" ends as "-123", and where a minus is not allowed "1-2" becomes "12".
    const std::vector<TypingCase> cases = {
        {"range keeps decimal characters", E, 0, P::IdInputLow, "12a3", "123"},
        {"number characters", E, 0, P::IdPlotHigh, "1.5e+3x", "1.5e+3"},
        {"number edits take 6 characters", E, 0, P::IdEngLow, "1234567", "123456"},
        {"scale shift takes a minus", E, 0, P::IdScaleShift, "-5", "-5"},
        {"scale shift takes 4 characters", E, 0, P::IdScaleShift, "-1234", "-123"},
        {"scale shift has no decimals", E, 0, P::IdScaleShift, "1.5", "15"},
        {"samples drop a minus", E, 26, P::IdSamples, "-3", "3"},
        {"samples take 2 digits", E, 26, P::IdSamples, "123", "12"},
        {"reset hour drops a minus", E, 27, P::IdResetHour, "1-2", "12"},
        {"K1", E, 24, P::IdK1, "1,5", "15"},
        {"tag of 9 characters", E, 0, P::IdTag, "ABCDEFGHI", "ABCDEFGH"},
        {"unit of 5 characters", E, 0, P::IdUnit, "ABCDE", "ABCD"},
        {"OFF text of 6 characters", E, 12, P::IdOffText, "ABCDEF", "ABCDE"},
        {"ON text of 6 characters", E, 12, P::IdOnText, "abcdef", "abcde"},
        {"tag of 8 kanji", J, 0, P::IdTag, "入力入力入力入力", "入力入力入力入力"},
        {"tag of 9 kanji", J, 0, P::IdTag, "入力入力入力入力入", "入力入力入力入力"},
        {"tag of 9 half-width katakana", J, 0, P::IdTag, "ｱｲｳｴｵｶｷｸｹ", "ｱｲｳｴｵｶｷｸ"},
        {"unit of 5 kanji", J, 0, P::IdUnit, "温度温度計", "温度温度"},
        {"OFF text of 6 kanji", J, 12, P::IdOffText, "開閉開閉開閉", "開閉開閉開"},
        {"English UI drops what the device cannot show", E, 0, P::IdTag, "Aé°C", "A°C"},
    };
    testsupport::CodePageCases shown;
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Beyond ASCII the Japanese cases are bytes of 932 and the English ones of 1252.
        const std::string_view typed(c.typed);
        // Goes through unsigned char, because a plain char may be signed and a byte from 0x80 up
        // would then be negative and pass for ASCII.
        const bool ascii = std::all_of(typed.begin(), typed.end(), [](char ch) {
            return static_cast<unsigned char>(ch) < 0x80;
        });
        // Cases beyond ASCII depend on the code page of their language. Where it cannot be had the
        // case is passed over, and the macro after the loop reports the test as skipped.
        if (!ascii && !(c.uiLang == J ? shown.runs(localeFromLanguageId(kLangJapanese), 932)
                                      : shown.runs(localeFromLanguageId(kLangEnglishUs), 1252))) {
            continue;
        }
        Env env(c.uiLang);
        enableFunctionPens(env.image);
        env.image.penEnable[12] = 1;
        // Gives function pen 3 (index 26) the samples field and function pen 4 (index 27) the
        // reset hour, so the fields named in the table are visible when they are typed into.
        env.image.fnCalcType[2] = CalcMovingAverage;
        env.image.fnCalcType[3] = CalcPeakMax;
        env.image.fnResetTime[3] = kResetTime24Hours;
        auto dlg = open(env, c.pen);
        QLineEdit* edit = ctl<QLineEdit>(*dlg, c.field);
        ASSERT_TRUE(edit->isVisibleTo(dlg.get()));
        retype(edit, q(c.typed));
        EXPECT_EQ(edit->text(), q(c.expected));
    }
    QUELD_SKIP_IF_CASES_LEFT_OUT(shown);
}

TEST(PenEditor, ARejectedCharacterLeavesTheCursorWhereTheUserTypes) {
    Env env;
    auto dlg = open(env, 0);
    QLineEdit* edit = ctl<QLineEdit>(*dlg, P::IdInputLow);
    retype(edit, u"1256"_s);
    // The cursor stands between "12" and "56". The rejected x must not move it, so the 3 lands at
    // position 2, giving 12356 with the cursor at 3.
    edit->setCursorPosition(2);
    testsupport::typeText(edit, u"x3"_s);
    EXPECT_EQ(edit->text(), u"12356"_s);
    EXPECT_EQ(edit->cursorPosition(), 3);

    // A full edit ignores the keystroke wherever it is typed.
    QLineEdit* high = ctl<QLineEdit>(*dlg, P::IdInputHigh);
    retype(high, u"123456"_s);
    // Typed near the front of an edit that already has its six characters: nothing may be
    // inserted, and the last digit must not be pushed out to make room.
    high->setCursorPosition(1);
    testsupport::typeText(high, u"9"_s);
    EXPECT_EQ(high->text(), u"123456"_s);
    EXPECT_EQ(high->cursorPosition(), 1);
}

// --- Colours, Alarm button, opening -----------------------------------------------------------

TEST(PenEditor, ColourDialogStartsFromTheColourAndAChoiceIsStoredWithThePen) {
    Env env;
    auto dlg = open(env, 0);
    const Colour before = env.image.penColor[0];
    defaultPrompter().colourAnswer(0x00123456);
    ctl<QPushButton>(*dlg, P::IdColorChange)->click();
    ASSERT_EQ(defaultPrompter().colourCalls.size(), 1u);
    // The colour dialog opens with the pen's present colour, so a user who wants a slight change
    // starts from it.
    EXPECT_EQ(defaultPrompter().colourCalls[0], before);
    EXPECT_EQ(ctl<ColourSwatch>(*dlg, P::IdColorSwatch)->colour(), 0x00123456u);
    // Until the pen is stored the new colour exists in the swatch alone, which lets Cancel drop
    // it.
    EXPECT_EQ(env.image.penColor[0], before); // not before the pen is stored

    // No answer is queued for this click, so the colour dialog counts as cancelled and the swatch
    // keeps the stored colour. The answer queued afterwards serves the second click.
    ctl<QPushButton>(*dlg, P::IdOverviewChange)->click(); // cancelled: unchanged
    EXPECT_EQ(ctl<ColourSwatch>(*dlg, P::IdOverviewSwatch)->colour(),
              env.image.penOverviewColor[0]);
    defaultPrompter().colourAnswer(0x00ABCDEF);
    ctl<QPushButton>(*dlg, P::IdOverviewChange)->click();

    ctl<QPushButton>(*dlg, P::IdOk)->click();
    EXPECT_EQ(env.image.penColor[0], 0x00123456u);
    EXPECT_EQ(env.image.penOverviewColor[0], 0x00ABCDEFu);

    // The swatch sits beside its button: 61 pixels wide, one less high than the button.
    const auto* swatch = ctl<ColourSwatch>(*dlg, P::IdColorSwatch);
    EXPECT_EQ(swatch->width(), 61);
    EXPECT_EQ(swatch->height(), ctl<QPushButton>(*dlg, P::IdColorChange)->sizeHint().height() - 1);
}

TEST(PenEditor, AlarmButtonStoresWithoutChecksAndOpensTheAlarmEditorOnThePen) {
    Env env;
    env.image.penEnable[25] = 1;
    auto dlg = open(env, 25);
    typeAtEnd(ctl<QLineEdit>(*dlg, P::IdTag), u"X"_s);
    // 300 is outside the range -100 to 100, and OK would refuse it. Here it serves to show that
    // the Alarm button stores the pen without a check and without a message.
    retype(ctl<QLineEdit>(*dlg, P::IdScaleShift), u"300"_s);
    int alarmPen = -1;
    std::string tagSeen;
    // Reads the tag from the record while the alarm editor is open, so the test proves that the
    // store comes before the opening and not after it. The cast to a reference throws if another
    // kind of dialog turns up.
    defaultPrompter().modal([&](QDialog& d) {
        alarmPen = dynamic_cast<AlarmEditor&>(d).currentPen();
        tagSeen = env.tag(25);
        return int(QDialog::Rejected);
    });
    ctl<QPushButton>(*dlg, P::IdAlarm)->click();
    EXPECT_TRUE(defaultPrompter().messages.empty());
    ASSERT_EQ(defaultPrompter().modalCalls.size(), 1u);
    EXPECT_EQ(defaultPrompter().modalCalls[0].className, u"AlarmEditor"_s);
    EXPECT_EQ(alarmPen, 25);
    EXPECT_EQ(tagSeen, "FUNC02X");
    EXPECT_EQ(env.image.penScaleShift[25], 300);
    // After the alarm editor has closed, the pen editor is still on the pen it was opened with.
    EXPECT_EQ(dlg->currentPen(), 25);
}

TEST(PenEditor, OpenOnEndsWithOkOrCancel) {
    Env env;
    defaultPrompter().modal([](QDialog& d) {
        auto& pen = dynamic_cast<PenEditor&>(d);
        retype(ctl<QLineEdit>(pen, P::IdTag), u"FIRST"_s);
        // Two ways of storing in one session: Next stores FIRST into pen 0 before it loads pen 1,
        // and OK stores SECOND there.
        ctl<QPushButton>(pen, P::IdNext)->click();
        retype(ctl<QLineEdit>(pen, P::IdTag), u"SECOND"_s);
        ctl<QPushButton>(pen, P::IdOk)->click();
        return d.result();
    });
    // The call returns after the scripted run. True stands for OK, and the Cancel run below gives
    // false.
    EXPECT_TRUE(PenEditor::openOn(env.image, 0, env.codec, env.codePage));
    EXPECT_EQ(env.tag(0), "FIRST");
    EXPECT_EQ(env.tag(1), "SECOND");
    EXPECT_EQ(defaultPrompter().modalCalls.at(0).title, u"Pen setting(Individual)"_s);

    defaultPrompter().modal([](QDialog& d) {
        auto& pen = dynamic_cast<PenEditor&>(d);
        EXPECT_EQ(pen.currentPen(), 24);
        ctl<QPushButton>(pen, P::IdCancel)->click();
        return d.result();
    });
    EXPECT_FALSE(PenEditor::openOn(env.image, 24, env.codec, env.codePage));
}

} // namespace

namespace {

TEST(PenEditor, AnEnglishEditorShowsAndKeepsJapaneseTextAsItsCharacters) {
    Env env(English);
    env.codec.writeUiField(env.image.penTag[0], QStringLiteral("温度計測点１２"));
    env.codec.writeUiField(env.image.penUnit[0], QStringLiteral("°C"));
    env.codec.writeUiField(env.image.penOffText[0], QStringLiteral("停止"));
    env.codec.writeUiField(env.image.penOnText[0], QStringLiteral("運転"));
    auto dlg = open(env, 0);
    auto* tag = ctl<QLineEdit>(*dlg, P::IdTag);
    EXPECT_EQ(tag->text(), u"温度計測点１２"_s);
    saveScreenshot(*dlg, "pen-editor-japanese-tags", English);
    // Typed at the end: a kanji fits, a letter no unit represents is refused as a keystroke.
    typeAtEnd(tag, u"é"_s);
    // The tag has seven of its eight characters, so there is still room: the letter is refused
    // because it cannot be stored, not because the field is full.
    EXPECT_EQ(tag->text(), u"温度計測点１２"_s);
    typeAtEnd(tag, u"Ａ"_s);
    EXPECT_EQ(tag->text(), u"温度計測点１２Ａ"_s);
    typeAtEnd(tag, u"Ｂ"_s); // past the tag's eight characters
    EXPECT_EQ(tag->text(), u"温度計測点１２Ａ"_s);
    ctl<QPushButton>(*dlg, P::IdOk)->click();
    ASSERT_EQ(dlg->result(), QDialog::Accepted);
    // Built with a fixed count because the tag now uses all eight characters; the comparison then
    // does not depend on what follows them.
    EXPECT_EQ(std::u16string(env.image.penTag[0], kTagChars), u"温度計測点１２Ａ");
}

} // namespace
