/*
 * Shows one row per function pen and one column per setting, and edits the caller's edit copy in
 * place. Cells are filled from the record by fillCell; typed and listed values come back through
 * onCellEdited, while the two input columns are set through a picker. Most decimal settings are
 * kept as the typed text, and computeDoubles derives their numeric values from it. checkPens tests
 * the whole record and blocks OK on a failure. Two indices run through the code: p counts all
 * pens, and j = p - kInputPenSlots counts function pens only and indexes the fn arrays.
 */
#include "ui/editors/pens/FunctionPenGrid.h"

#include "core/record/PenMessages.h"
#include "core/record/PenRules.h"
#include "ui/editors/pens/TagPicker.h"
#include "ui/widgets/SettingsGrid.h"

#include <iterator>

using GridCells::KeyClass;

namespace {

constexpr const char* kTagMask = "&&&&&&&&&&&&&&&&;q; ";
constexpr const char* kUnitMask = "&&&&&&&&;q; ";
constexpr const char* kNumberMask = "&&&&&&;q; ";
constexpr const char* kOnOffMask = "&&&&&&&&&&;q; ";

using GridCells::KindList;
using GridCells::KindMask;
using GridCells::KindPlain;
constexpr std::int32_t kCentre = GridCells::kAlignCentre;

// The function column's list depends on the storing interval (see columnMask); the entry holds the
// variant for every interval but 100 ms.
constexpr const char* kCalcTypesJa =
    "#0;加減算|#1;乗算|#2;除算|#3;移動平均|#4;一次遅れ|#5;開平|#6;ﾋﾟｰｸﾎｰﾙﾄﾞ(最大)|"
    "#7;ﾋﾟｰｸﾎｰﾙﾄﾞ(最小)|#8;累乗|#9;アナログ積算|#10;Ｆ値演算|#11;論理積|#12;論理和|#13;否定|"
    "#14;排他的論理和|#15;風向表示";
// Each entry carries its stored number before the semicolon, so the Japanese and English lists
// must pair the same number with the same function.
constexpr const char* kCalcTypesEn =
    "#0;Add / Subtract|#1;Multiplication|#2;Division|#3;Moving average|#4;First order lag|"
    "#5;Square root|#6;Peak hold (MAX)|#7;Peak hold (MIN)|#8;Power|#9;Analog accumulation|"
    "#10;F value calculation|#11;AND|#12;OR|#13;NOT|#14;XOR|#15;AnemoScope";
// At 100 ms the F value calculation cannot be chosen.
constexpr const char* kCalcTypes100Ja =
    "#0;加減算|#1;乗算|#2;除算|#3;移動平均|#4;一次遅れ|#5;開平|#6;ﾋﾟｰｸﾎｰﾙﾄﾞ(最大)|"
    "#7;ﾋﾟｰｸﾎｰﾙﾄﾞ(最小)|#8;累乗|#9;アナログ積算|#11;論理積|#12;論理和|#13;否定|"
    "#14;排他的論理和|#15;風向表示";
// The numbers jump from #9 to #11 on purpose: AND keeps the number 11 that it has in the full
// list, so a stored type means the same at every interval.
constexpr const char* kCalcTypes100En =
    "#0;Add / Subtract|#1;Multiplication|#2;Division|#3;Moving average|#4;First order lag|"
    "#5;Square root|#6;Peak hold (MAX)|#7;Peak hold (MIN)|#8;Power|#9;Analog accumulation|"
    "#11;AND|#12;OR|#13;NOT|#14;XOR|#15;AnemoScope";
// Shared by the digital input and the trigger reset columns, so a change here alters both.
constexpr const char* kResetInputJa = "#0;条件無し|#1;立上り|#2;立下り|#3;オン|#4;オフ";
constexpr const char* kResetInputEn = "#0;None|#1;Up|#2;Down|#3;On|#4;Off";

// One entry per column, in the order of FunctionPenGrid's column names.
constexpr GridColumn kColumns[] = {
    {"", "", 1400, kCentre, KindPlain, "", ""},
    {"ﾀｸﾞ名", "Tag", 3000, kCentre, KindMask, kTagMask, kTagMask},
    {"工業単位", "Unit", 1000, kCentre, KindMask, kUnitMask, kUnitMask},
    {"無効/有効", "Enable", 1000, kCentre, KindList, "#0;無効|#1;有効", "#0;Disable|#1;Enable"},
    {"色", "Color", 1000, kCentre, KindMask, "", ""},
    {"線種", "Line thickness", 1200, kCentre, KindList, "#0;通常|#1;太線", "#0;Normal|#1;Thick"},
    {"小数点位置", "Decimal place", 1200, kCentre, KindList, "#0;0|#1;1|#2;2|#3;3",
     "#0;0|#1;1|#2;2|#3;3"},
    {"演算種別", "Function", 1800, kCentre, KindList, kCalcTypesJa, kCalcTypesEn},
    {"ｻﾝﾌﾟﾘﾝｸﾞ数", "Samples", 1000, kCentre, KindMask, "99;q; ", "99;q; "},
    {"時定数", "Time constant", 1200, kCentre, KindMask, kNumberMask, kNumberMask},
    {"ﾘｾｯﾄ条件(時間)", "Reset(Time)", 1400, kCentre, KindList,
     "#0;条件無し|#1;30 分|#2;1 時間|#3;2 時間|#4;3 時間|#5;4 時間|#6;6 時間|#7;12 時間|#8;24 時間",
     "#0;None|#1;30 min.|#2;1 hour|#3;2 hours|#4;3 hours|#5;4 hours|#6;6 hours|#7;12 hours|"
     "#8;24 hours"},
    {"ﾘｾｯﾄ条件(DI)", "Reset(DI)", 1200, kCentre, KindList, kResetInputJa, kResetInputEn},
    {"ﾘｾｯﾄ時間", "Time", 1200, kCentre, KindMask, "&&;q; ", "&&;q; "},
    {"積算単位", "Sum scale", 1200, kCentre, KindList, "#0;無し|#1;秒|#2;分|#3;時|#4;日",
     "#0;Non|#1;Sec|#2;Min|#3;Hour|#4;Day"},
    {"初期値", "Initial value", 1300, kCentre, KindMask, kNumberMask, kNumberMask},
    {"ﾘｾｯﾄ条件(ﾄﾘｶﾞ)", "Reset(Trigger)", 1400, kCentre, KindList, kResetInputJa, kResetInputEn},
    {"ﾘｾｯﾄ条件(ｱﾅﾛｸﾞ)", "Reset(Analog)", 1600, kCentre, KindList,
     "#0;条件無し|#1;測定値＜条件値|#2;測定値≦条件値",
     "#0;None|#1;Value＜Threshold|#2;Value≦Threshold"},
    {"条件値", "Threshold", 1200, kCentre, KindMask, kNumberMask, kNumberMask},
    {"不感帯", "Deadband", 1200, kCentre, KindMask, kNumberMask, kNumberMask},
    {"基準温度(T0)", "Ref temp(T0)", 1200, kCentre, KindMask, kNumberMask, kNumberMask},
    {"Ｚ値(Z)", "Z value(Z)", 1200, kCentre, KindMask, kNumberMask, kNumberMask},
    {"表示言語", "Language", 1000, kCentre, KindList, "#0;英語|#1;日本語", "#0;Eng|#1;Jpn"},
    {"入力１(X1)", "Input1(X1)", 3000, kCentre, KindMask, kTagMask, kTagMask},
    {"入力２(X2)", "Input2(X2)", 3000, kCentre, KindMask, kTagMask, kTagMask},
    {"係数１(K1)", "Coefficient1(K1)", 1400, kCentre, KindMask, kNumberMask, kNumberMask},
    {"係数２(K2)", "Coefficient2(K2)", 1400, kCentre, KindMask, kNumberMask, kNumberMask},
    {"定数１(A1)", "Constant1(A1)", 1200, kCentre, KindMask, kNumberMask, kNumberMask},
    {"定数２(A2)", "Constant2(A2)", 1200, kCentre, KindMask, kNumberMask, kNumberMask},
    {"定数３(A3)", "Constant3(A3)", 1200, kCentre, KindMask, kNumberMask, kNumberMask},
    {"下限ﾌﾟﾛｯﾄ範囲", "Plot pos.(L)", 1200, kCentre, KindMask, kNumberMask, kNumberMask},
    {"上限ﾌﾟﾛｯﾄ範囲", "Plot pos.(U)", 1200, kCentre, KindMask, kNumberMask, kNumberMask},
    {"ﾊﾞｲｱｽ", "Scale shift", 1000, kCentre, KindMask, "####;q; ", "####;q; "},
    {"ﾌﾟﾛｯﾄ", "Normal/Log", 1000, kCentre, KindList, "#0;通常|#1;対数1", "#0;Normal|#1;Log1"},
    {"指数桁", "Exp. scale", 1000, kCentre, KindList, "#0;10|#1;5|#2;4|#3;2|#4;1",
     "#0;10|#1;5|#2;4|#3;2|#4;1"},
    {"対数ﾌﾟﾛｯﾄ範囲", "Log plot pos.", 1300, kCentre, KindMask, "##;q; ", "##;q; "},
    {"ｵｰﾊﾞｰﾋﾞｭｰ", "Overview", 1000, kCentre, KindMask, "", ""},
    {"ｵﾌ時表示", "OFF Description", 2000, kCentre, KindMask, kOnOffMask, kOnOffMask},
    {"ｵﾝ時表示", "ON Description", 2000, kCentre, KindMask, kOnOffMask, kOnOffMask},
};
// Catches a missing or surplus entry, but not two entries in the wrong order; the table must still
// be matched by hand to the column names.
static_assert(std::size(kColumns) == FunctionPenGrid::kColumnCount);

// The dialog template: 514 x 162 dialog units, the grid 126 high.
constexpr GridEditor::Template kTemplate{514, 162, 126};

} // namespace

// The grid is opened from the constructor body rather than by the base constructor: only from here
// on do virtual calls reach the overrides of this class, such as columnMask and rowLabel.
FunctionPenGrid::FunctionPenGrid(EditImage& image, const DeviceText& codec,
                                 const LocalCodePage& codePage, QWidget* parent)
    : PenGridEditor(image, codec, codePage, kTemplate, parent) {
    setWindowTitle(QStringLiteral("Function pen setting(Bundle)"));
    setJapaneseTitle(QString::fromUtf8("演算ﾍﾟﾝ設定（一括）"));
    openGrid({.columns = columns(),
              .penRows = kFunctionPensInUse,
              .headingRows = 1,
              .mergeHeadings = false,
              .copyCommand = IdCopy,
              .pasteCommand = IdPaste});
}

FunctionPenGrid::~FunctionPenGrid() = default;

// Edits go into the image as they are made, so a false result does not mean that the image is
// unchanged; the caller has to discard its edit copy in that case.
bool FunctionPenGrid::openOn(EditImage& image, const DeviceText& codec,
                             const LocalCodePage& codePage, QWidget* parent) {
    FunctionPenGrid dialog(image, codec, codePage, parent);
    return dialog.runModal() == QDialog::Accepted;
}

std::span<const GridColumn> FunctionPenGrid::columns() {
    return kColumns;
}

// Pen rows count from 0, the label from 1: row 0 reads "Function pen 1".
QString FunctionPenGrid::rowLabel(int penRow) const {
    return text({"演算ﾍﾟﾝ %1", "Function pen %1"}).arg(penRow + 1);
}

// Only the function column depends on the record. The choice is made on each call, so the static
// column table can stay constant and hold the full list.
QString FunctionPenGrid::columnMask(int col) const {
    if (col == ColCalcType && !isFValueOffered(m_image)) {
        return tr2(kCalcTypes100Ja, kCalcTypes100En);
    }
    return GridEditor::columnMask(col);
}

std::optional<Colour> FunctionPenGrid::groupColour(int col) const {
    // The ranges rely on the order of the column names. The first ends at the language column and
    // the second starts at K1, which leaves the two input columns between them without a group
    // colour. A column inserted inside a range takes on its colour.
    if ((col >= ColSamples && col <= ColLanguage) || (col >= ColK1 && col <= ColLogPlotExp)) {
        return GridCells::kLightBlue;
    }
    if (col == ColOffText || col == ColOnText) {
        return GridCells::kLightYellow;
    }
    return std::nullopt;
}

bool FunctionPenGrid::isTyped(int row, int col) const {
    return takesText(row, col);
}

// The two colour columns and the two input columns hold no typed text: colours are reached through
// colourField and inputs through the picker. onCellEdited uses the same test to ignore them.
bool FunctionPenGrid::takesText(int, int col) const {
    return col != ColColor && col != ColInput1 && col != ColInput2 && col != ColOverviewColor;
}

// Returns a pointer into the edit copy, so writing through it changes the record at once; null
// means that the column holds no colour.
Colour* FunctionPenGrid::colourField(int penRow, int col) {
    const int p = kInputPenSlots + penRow;
    if (col == ColColor) {
        return &m_image.penColor[p];
    }
    if (col == ColOverviewColor) {
        return &m_image.penOverviewColor[p];
    }
    return nullptr;
}

void FunctionPenGrid::onPickerClick(int row, int col) {
    if (col != ColInput1 && col != ColInput2) {
        return;
    }
    grid().setCol(col);
    const int p = penOfRow(row);
    const int j = p - kInputPenSlots;
    SettingImage& im = m_image;
    const bool x1 = col == ColInput1;
    // References into the record, so the code below is the same for X1 and X2 and its assignments
    // store directly.
    std::int32_t& pen = x1 ? im.fnInput1Pen[j] : im.fnInput2Pen[j];
    std::uint8_t& previous = x1 ? im.fnInput1Prev[j] : im.fnInput2Prev[j];
    // Pen number and previous-value flag travel through the picker as one number: pen 3 with the
    // flag set becomes kPreviousValueSource + 3. The split after the picker reverses this.
    const int source = pen + (previous != 0 ? kPreviousValueSource : 0);
    TagPicker picker(im, m_codec, m_codePage, x1 ? QStringLiteral("X1") : QStringLiteral("X2"),
                     im.fnCalcType[j], p, source, this);
    // The source already stored changes nothing (a damaged pen number stays as it is).
    if (picker.runModal() != QDialog::Accepted || picker.source() == source) {
        return;
    }
    const int chosen = picker.source();
    // Both fields are written in either case; otherwise a switch from a previous value to a
    // current one would leave the old flag standing.
    if (chosen >= kPreviousValueSource) {
        pen = chosen - kPreviousValueSource;
        previous = 1;
    } else {
        pen = chosen;
        previous = 0;
    }
    fillCells(row, col);
}

// Like groupColour, this relies on the column order: the limit to Z value range takes in the
// deadband and the reference temperature, and the K1 to upper plot range takes in K2, A1 to A3 and
// the lower plot position.
KeyClass FunctionPenGrid::keyClass(int col) const {
    if (col == ColSamples || col == ColResetHour) {
        return KeyClass::Digits;
    }
    if (col == ColInitial || (col >= ColLimit && col <= ColZValue) ||
        (col >= ColK1 && col <= ColPlotHigh)) {
        return KeyClass::Number;
    }
    // These two are whole numbers that may be negative, hence the minus sign but no decimal point.
    if (col == ColScaleShift || col == ColLogPlotExp) {
        return KeyClass::DigitsMinus;
    }
    return KeyClass::Any;
}

// Covers the columns that keyClass treats as Number, plus the time constant and the reset hour.
bool FunctionPenGrid::dropsWideChars(int col) const {
    return col == ColTimeConst || col == ColResetHour || col == ColInitial ||
           (col >= ColLimit && col <= ColZValue) || (col >= ColK1 && col <= ColPlotHigh);
}

// --- Filling -----------------------------------------------------------------------------------

void FunctionPenGrid::fillCells(int row, int col) {
    forEachCell(row, col, [this](int r, int c) { fillCell(r, c); });
}

QString FunctionPenGrid::inputTag(int pen, bool previous) const {
    // The stored pen number may be damaged, so it is checked before it indexes the tags; an
    // invalid one shows as an empty cell.
    if (pen < 0 || pen >= kPenCount) {
        return {};
    }
    const QString tag = m_codec.uiField(m_image.penTag[pen]);
    // The asterisk marks an input that takes the pen's previous value: tag T1 then shows as *T1.
    return previous ? QStringLiteral("*") + tag : tag;
}

void FunctionPenGrid::fillCell(int row, int col) {
    const int p = penOfRow(row);
    // Settings common to all pens are read with p, those of function pens with j; mixing them up
    // would show another pen's data.
    const int j = p - kInputPenSlots;
    const SettingImage& im = m_image;
    // The scale columns are tried first, with the lower plot column given as their position in
    // this grid. When the call reports the cell as done, the switch is skipped, which is why it
    // has no cases for them.
    if (fillScaleCell(p, col, ColPlotLow)) {
        return;
    }
    switch (col) {
    case ColTag:
        putDeviceText(im.penTag[p]);
        break;
    case ColUnit:
        putDeviceText(im.penUnit[p]);
        break;
    case ColEnable:
        putInt(im.penEnable[p]);
        break;
    case ColColor:
        putColour(im.penColor[p]);
        break;
    case ColLineThickness:
        putInt(im.penLineThickness[p]);
        break;
    case ColDecimalPlace:
        putInt(im.penDecimalPlace[p]);
        break;
    case ColCalcType:
        putInt(im.fnCalcType[j]);
        break;
    case ColSamples:
        putInt(im.fnSamples[j]);
        break;
    case ColTimeConst:
        putNumberText(im.fnTimeConstText[j]);
        break;
    case ColResetTime:
        putInt(im.fnResetTime[j]);
        break;
    case ColResetDi:
        putInt(im.fnResetDi[j]);
        break;
    case ColResetHour:
        putInt(im.fnResetHour[j]);
        break;
    case ColSumScale:
        putInt(im.fnSumScale[j]);
        break;
    case ColInitial:
        putNumberText(im.fnInitialText[j]);
        break;
    case ColResetTrigger:
        putInt(im.fnResetTrigger[j]);
        break;
    case ColResetAnalog:
        putInt(im.fnResetAnalog[j]);
        break;
    case ColLimit:
        putNumberText(im.fnLimitText[j]);
        break;
    case ColDeadband:
        putNumberText(im.fnDeadbandText[j]);
        break;
    case ColRefTemp:
        putNumberText(im.fnRefTempText[j]);
        break;
    case ColZValue:
        putNumberText(im.fnZValueText[j]);
        break;
    case ColLanguage:
        // The language has no field of its own: it is read from the A3 constant, where 0.0 means
        // English (0) and anything else Japanese (1). The numeric A3 is read here, not its text.
        putInt(im.fnA3[j] == 0.0 ? 0 : 1);
        break;
    case ColInput1:
        putText(inputTag(im.fnInput1Pen[j], im.fnInput1Prev[j] != 0));
        break;
    case ColInput2:
        putText(inputTag(im.fnInput2Pen[j], im.fnInput2Prev[j] != 0));
        break;
    case ColK1:
        putNumberText(im.fnK1Text[j]);
        break;
    case ColK2:
        putNumberText(im.fnK2Text[j]);
        break;
    case ColA1:
        putNumberText(im.fnA1Text[j]);
        break;
    case ColA2:
        putNumberText(im.fnA2Text[j]);
        break;
    case ColA3:
        putNumberText(im.fnA3Text[j]);
        break;
    case ColOverviewColor:
        putColour(im.penOverviewColor[p]);
        break;
    case ColOffText:
        putDeviceText(im.penOffText[p]);
        break;
    case ColOnText:
        putDeviceText(im.penOnText[p]);
        break;
    default:
        break;
    }
}

// --- Editing -----------------------------------------------------------------------------------

void FunctionPenGrid::onCellEdited(int row, int col) {
    // Colour and input cells are not stored from text, so an edit reported for them must not reach
    // the parsing below.
    if (!takesText(row, col)) {
        return;
    }
    const int p = penOfRow(row);
    const int j = p - kInputPenSlots;
    // Keeps j inside the function pens in use before it indexes the fn arrays.
    if (j < 0 || j >= kFunctionPensInUse) {
        return;
    }
    SettingImage& im = m_image;
    // Handles the tag, unit, enable, line thickness, decimal place and the two description
    // columns. The switch below has no cases for them, so this call has to come first.
    if (editCommonPenCell(row, col, ColOffText, ColOnText)) {
        return;
    }

    // The text is taken once and then shared by the scale columns and all cases of the switch.
    const std::string text = takeEditedText(row, col);
    if (editScaleCell(row, col, ColPlotLow, p, text)) {
        return;
    }
    // Used by the list columns and the whole-number columns. The decimal columns ignore it and
    // work from the text, so that no fraction is lost.
    const std::int32_t value = leadingInt(text);
    switch (col) {
    case ColCalcType:
        im.fnCalcType[j] = value;
        break;
    case ColSamples:
        im.fnSamples[j] = value;
        break;
    case ColResetTime:
        im.fnResetTime[j] = value;
        break;
    case ColResetDi:
        im.fnResetDi[j] = value;
        break;
    case ColSumScale:
        im.fnSumScale[j] = value;
        break;
    case ColResetTrigger:
        im.fnResetTrigger[j] = value;
        break;
    case ColResetAnalog:
        im.fnResetAnalog[j] = value;
        break;
    case ColTimeConst:
        // The pen editor keeps the time constant as its "%.2f" text: that text must fit too.
        if (timeConstFits(decimalValue(text))) {
            // The typed text is what gets stored; the matching double is not touched here and
            // follows in computeDoubles.
            writeTypedNumber(im.fnTimeConstText[j], text);
        } else {
            rejectEdit(row, col, PenMessages::kTimeConstFieldRange);
        }
        break;
    case ColInitial:
        writeTypedNumber(im.fnInitialText[j], text);
        break;
    case ColLimit:
        writeTypedNumber(im.fnLimitText[j], text);
        break;
    case ColDeadband:
        writeTypedNumber(im.fnDeadbandText[j], text);
        break;
    case ColRefTemp:
        writeTypedNumber(im.fnRefTempText[j], text);
        break;
    case ColZValue:
        writeTypedNumber(im.fnZValueText[j], text);
        break;
    case ColK1:
        writeTypedNumber(im.fnK1Text[j], text);
        break;
    case ColK2:
        writeTypedNumber(im.fnK2Text[j], text);
        break;
    case ColA2:
        writeTypedNumber(im.fnA2Text[j], text);
        break;
    case ColResetHour:
        // Accepts 0 to kResetHourMax, both ends included; the message is for values outside.
        storeInRange(row, col, im.fnResetHour[j], value, 0, kResetHourMax,
                     PenMessages::kResetHourRange);
        break;
    case ColLanguage:
        // For an AnemoScope pen the language is its A3 constant; other types ignore it.
        if (im.fnCalcType[j] == CalcAnemoscope) {
            // The list hands back its entry number, 0 for English and 1 for Japanese, so any
            // nonzero value counts as Japanese.
            const bool japanese = decimalValue(text) != 0.0;
            // Text and double are both set: fillCell shows the language from the double, while
            // computeDoubles later rebuilds the double from the text. Setting only one would show
            // the old language or lose the choice.
            writeTypedNumber(im.fnA3Text[j], japanese ? "1.0" : "0.0");
            im.fnA3[j] = japanese ? 1.0 : 0.0;
        } else {
            // The cell goes on showing the stored value it ignored the choice for.
            fillCells(row, col);
        }
        break;
    case ColA1:
        // The limit applies only while the pen is enabled and set to Power; otherwise the text is
        // stored without this test. Both limits themselves are allowed, and writing the test as a
        // negated range also turns down a value that is not a number.
        if (im.penEnable[p] == 1 && im.fnCalcType[j] == CalcPower &&
            !(decimalValue(text) >= -kPowerA1Limit && decimalValue(text) <= kPowerA1Limit)) {
            rejectEdit(row, col, PenMessages::kPowerA1Range);
        } else {
            writeTypedNumber(im.fnA1Text[j], text);
        }
        break;
    case ColA3:
        // Only an enabled analog accumulation pen refuses a negative A3; zero passes. For other
        // types A3 is an ordinary constant and may be negative.
        if (im.penEnable[p] == 1 && im.fnCalcType[j] == CalcAnalogSum && decimalValue(text) < 0.0) {
            rejectEdit(row, col, PenMessages::kGridLowEndCutoutRange);
        } else {
            writeTypedNumber(im.fnA3Text[j], text);
        }
        break;
    default:
        break;
    }
}

// --- Copy, paste and OK ------------------------------------------------------------------------

void FunctionPenGrid::copyPenRow(int fromPenRow, int toPenRow) {
    SettingImage& im = m_image;
    // The common settings need pen indices, which are the row numbers shifted by kInputPenSlots;
    // the fn arrays take the row numbers as they are.
    const int s = kInputPenSlots + fromPenRow;
    const int d = kInputPenSlots + toPenRow;
    const int sj = fromPenRow;
    const int dj = toPenRow;
    copyCommonPenSettings(im, s, d);
    im.fnCalcType[dj] = im.fnCalcType[sj];
    im.fnSamples[dj] = im.fnSamples[sj];
    im.fnResetTime[dj] = im.fnResetTime[sj];
    im.fnResetDi[dj] = im.fnResetDi[sj];
    im.fnResetHour[dj] = im.fnResetHour[sj];
    im.fnSumScale[dj] = im.fnSumScale[sj];
    im.fnResetTrigger[dj] = im.fnResetTrigger[sj];
    im.fnResetAnalog[dj] = im.fnResetAnalog[sj];
    // Each input is a pen number together with its previous-value flag; the two must be copied as
    // a pair or the target would read a different source.
    im.fnInput1Pen[dj] = im.fnInput1Pen[sj];
    im.fnInput1Prev[dj] = im.fnInput1Prev[sj];
    im.fnInput2Pen[dj] = im.fnInput2Pen[sj];
    im.fnInput2Prev[dj] = im.fnInput2Prev[sj];
    // Only the texts of the typed numbers are copied from here on; computeDoubles derives the
    // target's doubles from them.
    copyTypedNumber(im.fnTimeConstText[dj], im.fnTimeConstText[sj]);
    copyTypedNumber(im.fnInitialText[dj], im.fnInitialText[sj]);
    copyTypedNumber(im.fnLimitText[dj], im.fnLimitText[sj]);
    copyTypedNumber(im.fnDeadbandText[dj], im.fnDeadbandText[sj]);
    copyTypedNumber(im.fnRefTempText[dj], im.fnRefTempText[sj]);
    copyTypedNumber(im.fnZValueText[dj], im.fnZValueText[sj]);
    copyTypedNumber(im.fnK1Text[dj], im.fnK1Text[sj]);
    copyTypedNumber(im.fnK2Text[dj], im.fnK2Text[sj]);
    copyTypedNumber(im.fnA1Text[dj], im.fnA1Text[sj]);
    copyTypedNumber(im.fnA2Text[dj], im.fnA2Text[sj]);
    copyTypedNumber(im.fnA3Text[dj], im.fnA3Text[sj]);
}

// Returns true when no rule fails. Otherwise it refuses OK and reports one pen at a time, so a
// second failing pen comes up only at the next attempt.
bool FunctionPenGrid::checkPens() {
    const std::vector<RuleFailure> failures = checkFunctionPenGrid(m_image);
    if (failures.empty()) {
        return true;
    }
    // Every failed test of the first failing pen shows its message; the cursor goes to the first.
    const RuleFailure& first = failures.front();
    std::vector<RuleFailure> shown;
    for (const RuleFailure& failure : failures) {
        if (failure.index == first.index) {
            shown.push_back(failure);
        }
    }
    // The failure index counts all pens, so the input pens are taken off and the heading rows
    // added: with one heading row, index kInputPenSlots + 4 lands on grid row 5.
    refuseOk(shown, headingRows() + first.index - kInputPenSlots, failureColumn(first.field));
    return false;
}

// Any field without a case of its own puts the cursor on the upper plot column, so a new rule on
// another field needs a case here.
int FunctionPenGrid::failureColumn(RuleField field) {
    switch (field) {
    case RuleField::Input1:
        return ColInput1;
    case RuleField::A3:
        return ColA3;
    case RuleField::PlotLow:
        return ColPlotLow;
    default:
        return ColPlotHigh;
    }
}

// Rebuilds the doubles from the typed texts for all function pens in use, enabled or not. It
// overwrites what the doubles held, so a value set only as a double does not survive.
void FunctionPenGrid::computeDoubles() {
    SettingImage& im = m_image;
    // Takes the field by reference to an array of exact size, so a text field of another length
    // fails to compile instead of being misread.
    const auto value = [](const char(&text)[kNumberTextSize]) {
        return decimalValue(numberText(text));
    };
    for (int j = 0; j < kFunctionPensInUse; ++j) {
        const int p = kInputPenSlots + j;
        // An empty initial value is stored as kNotSetValue, which keeps "none given" apart from a
        // typed 0. The other fields make no such distinction.
        im.fnInitial[j] =
            numberText(im.fnInitialText[j]).empty() ? kNotSetValue : value(im.fnInitialText[j]);
        im.fnTimeConst[j] = value(im.fnTimeConstText[j]);
        im.fnLimit[j] = value(im.fnLimitText[j]);
        im.fnDeadband[j] = value(im.fnDeadbandText[j]);
        im.fnRefTemp[j] = value(im.fnRefTempText[j]);
        im.fnZValue[j] = value(im.fnZValueText[j]);
        im.fnK1[j] = value(im.fnK1Text[j]);
        im.fnK2[j] = value(im.fnK2Text[j]);
        im.fnA1[j] = value(im.fnA1Text[j]);
        im.fnA2[j] = value(im.fnA2Text[j]);
        im.fnA3[j] = value(im.fnA3Text[j]);
        // The plot range belongs to the settings of all pens and is therefore indexed with p,
        // unlike the fn fields above.
        im.penPlotLow[p] = value(im.penPlotLowText[p]);
        im.penPlotHigh[p] = value(im.penPlotHighText[p]);
    }
}
