/*
 * Shows the input pens as a grid, one pen per row under a single heading row, and turns typed
 * cells, picked analog types and pasted rows into changes of the setting image. Filling goes from
 * image to cell through fillCell, editing goes from cell to image through onCellEdited. Range
 * settings exist twice in the image, as text and as double: typing and pasting change the text,
 * and computeDoubles derives the doubles from it, so the doubles lag behind until it runs. A
 * temperature type fixes its input and engineering ranges, which is why several methods ask
 * isTemperaturePen first.
 */
#include "ui/editors/pens/InputPenGrid.h"

#include "core/record/AnalogTypes.h"
#include "core/record/NumberText.h"
#include "core/record/PenMessages.h"
#include "core/record/PenRules.h"
#include "ui/editors/pens/AnalogTypePicker.h"
#include "ui/widgets/SettingsGrid.h"

#include <iterator>

using GridCells::KeyClass;

namespace {

// The masks hold 16, 8, 6 and 10 places, the same numbers as the typing limits of the individual
// pen editor for tag, unit, numbers and ON/OFF texts. A change to one of them belongs in both
// editors.
constexpr const char* kTagMask = "&&&&&&&&&&&&&&&&;q; ";
constexpr const char* kUnitMask = "&&&&&&&&;q; ";
constexpr const char* kNumberMask = "&&&&&&;q; ";
constexpr const char* kOnOffMask = "&&&&&&&&&&;q; ";

using GridCells::KindList;
using GridCells::KindMask;
using GridCells::KindPlain;
constexpr std::int32_t kCentre = GridCells::kAlignCentre;

// One entry per column, in the order of InputPenGrid's column names.
constexpr GridColumn kColumns[] = {
    {"", "", 1400, kCentre, KindPlain, "", ""},
    {"ﾀｸﾞ名", "Tag", 3000, kCentre, KindMask, kTagMask, kTagMask},
    {"工業単位", "Unit", 1000, kCentre, KindMask, kUnitMask, kUnitMask},
    {"無効/有効", "Enable", 1000, kCentre, KindList, "#0;無効|#1;有効", "#0;Disable|#1;Enable"},
    {"色", "Color", 1000, kCentre, KindMask, "", ""},
    {"線種", "Line thickness", 1200, kCentre, KindList, "#0;通常|#1;太線", "#0;Normal|#1;Thick"},
    {"小数点位置", "Decimal place", 1200, kCentre, KindList, "#0;0|#1;1|#2;2|#3;3",
     "#0;0|#1;1|#2;2|#3;3"},
    {"ｱﾅﾛｸﾞﾀｲﾌﾟ", "Analog type", 2000, kCentre, KindMask, "", ""},
    {"下限測定範囲", "Sen. range(L)", 1200, kCentre, KindMask, kNumberMask, kNumberMask},
    {"上限測定範囲", "Sen. range(U)", 1200, kCentre, KindMask, kNumberMask, kNumberMask},
    {"下限入力ﾚﾝｼﾞ", "Input range(L)", 1200, kCentre, KindMask, kNumberMask, kNumberMask},
    {"上限入力ﾚﾝｼﾞ", "Input range(U)", 1200, kCentre, KindMask, kNumberMask, kNumberMask},
    {"下限ｽｹｰﾙ", "Eng. range(L)", 1200, kCentre, KindMask, kNumberMask, kNumberMask},
    {"上限ｽｹｰﾙ", "Eng. range(U)", 1200, kCentre, KindMask, kNumberMask, kNumberMask},
    {"下限ﾌﾟﾛｯﾄ範囲", "Plot pos.(L)", 1200, kCentre, KindMask, kNumberMask, kNumberMask},
    {"上限ﾌﾟﾛｯﾄ範囲", "Plot pos.(U)", 1200, kCentre, KindMask, kNumberMask, kNumberMask},
    {"ﾊﾞｲｱｽ", "Scale shift", 1000, kCentre, KindMask, "####;q; ", "####;q; "},
    {"ﾌﾟﾛｯﾄ", "Normal/Log", 1000, kCentre, KindList, "#0;通常|#1;対数1|#2;対数2",
     "#0;Normal|#1;Log1|#2;Log2"},
    {"指数桁", "Exp. scale", 1000, kCentre, KindList, "#0;10|#1;5|#2;4|#3;2|#4;1",
     "#0;10|#1;5|#2;4|#3;2|#4;1"},
    {"対数ﾌﾟﾛｯﾄ範囲", "Log plot pos.", 1300, kCentre, KindMask, "##;q; ", "##;q; "},
    {"開平", "Square root", 1000, kCentre, KindList, "#0;無し|#1;有効", "#0;Disable|#1;Enable"},
    {"ｵｰﾊﾞｰﾋﾞｭｰ", "Overview", 1000, kCentre, KindMask, "", ""},
    {"冷接点補償SW", "CJC SW", 1200, kCentre, KindList, "#0;ｵﾌ|#1;ｵﾝ", "#0;OFF|#1;ON"},
    {"ﾊﾞｰﾝｱｳﾄﾀｲﾌﾟ", "Barnout type", 1200, kCentre, KindList, "#0;無効|#1;上方|#2;下方",
     "#0;None|#1;UpScale|#2;DownScale"},
    {"ｵﾌ時表示", "OFF Description", 2000, kCentre, KindMask, kOnOffMask, kOnOffMask},
    {"ｵﾝ時表示", "ON Description", 2000, kCentre, KindMask, kOnOffMask, kOnOffMask},
};
// Catches a column added to the enum without a table entry, or the reverse. It compares the counts
// only, so two entries in swapped order still compile and put the wrong heading and list over a
// column.
static_assert(std::size(kColumns) == InputPenGrid::kColumnCount);

// The dialog template: 514 x 174 dialog units, the grid 135 high.
constexpr GridEditor::Template kTemplate{514, 174, 135};

} // namespace

// The row count is the usable channels plus one: with 6 channels there are 7 pen rows, at grid
// rows 1 to 7. The single heading row has to agree with penOfRow, which subtracts exactly one.
InputPenGrid::InputPenGrid(EditImage& image, const DeviceText& codec, const LocalCodePage& codePage,
                           QWidget* parent)
    : PenGridEditor(image, codec, codePage, kTemplate, parent) {
    setWindowTitle(QStringLiteral("Input pen setting(Bundle)"));
    setJapaneseTitle(QString::fromUtf8("入力ﾍﾟﾝ設定（一括）"));
    // The analog inputs and the ON/OFF input pen after them.
    openGrid({.columns = columns(),
              .penRows = usableChannels(image) + 1,
              .headingRows = 1,
              .mergeHeadings = false,
              .copyCommand = IdCopy,
              .pasteCommand = IdPaste});
}

InputPenGrid::~InputPenGrid() = default;

bool InputPenGrid::openOn(EditImage& image, const DeviceText& codec, const LocalCodePage& codePage,
                          QWidget* parent) {
    // The dialog lives for this call only, while the image belongs to the opener and has to
    // outlive it.
    InputPenGrid dialog(image, codec, codePage, parent);
    return dialog.runModal() == QDialog::Accepted;
}

std::span<const GridColumn> InputPenGrid::columns() {
    return kColumns;
}

QString InputPenGrid::rowLabel(int penRow) const {
    return text({"入力ﾍﾟﾝ %1", "Input pen %1"}).arg(penRow + 1);
}

// The test from ColInputLow to ColSquareRoot relies on the enum order: a column inserted between
// the two takes the light blue as well. A column outside the groups gets no colour of its own.
std::optional<Colour> InputPenGrid::groupColour(int col) const {
    if (col == ColUsableLow || col == ColUsableHigh) {
        return GridCells::kPaleBlue;
    }
    if (col == ColAnalogType || (col >= ColInputLow && col <= ColSquareRoot) || col == ColCjcSw ||
        col == ColBurnout) {
        return GridCells::kLightBlue;
    }
    if (col == ColOffText || col == ColOnText) {
        return GridCells::kLightYellow;
    }
    return std::nullopt;
}

// The range check comes first because the analog types are kept for input slots only; an index
// outside them, such as -1 for the heading row, counts as not a temperature pen.
bool InputPenGrid::isTemperaturePen(int p) const {
    return p >= 0 && p < kInputPenSlots && AnalogTypes::isTemperature(m_image.inAnalogType[p]);
}

// The excluded columns are the two colours, the analog type, which comes from a picker, and the
// usable range, which is looked up from the type and has no field in the image.
bool InputPenGrid::takesText(int, int col) const {
    return col != ColColor && col != ColAnalogType && col != ColUsableLow && col != ColUsableHigh &&
           col != ColOverviewColor;
}

// Narrower than takesText: the input and engineering ranges of a temperature pen take text but are
// not typed. onCellEdited asks takesText, so text that reaches such a cell still runs into the
// branch that puts the default range back.
bool InputPenGrid::isTyped(int row, int col) const {
    if (!takesText(row, col)) {
        return false;
    }
    switch (col) {
    case ColInputLow:
    case ColInputHigh:
    case ColEngLow:
    case ColEngHigh:
        return !isTemperaturePen(penOfRow(row));
    default:
        return true;
    }
}

// Hands out the address of the field inside the image, so a write through it changes the pen at
// once. The pen row serves directly as pen index because input pens begin at index 0. Null marks a
// column without a colour.
Colour* InputPenGrid::colourField(int penRow, int col) {
    if (col == ColColor) {
        return &m_image.penColor[penRow];
    }
    if (col == ColOverviewColor) {
        return &m_image.penOverviewColor[penRow];
    }
    return nullptr;
}

void InputPenGrid::onPickerClick(int row, int col) {
    if (col != ColAnalogType) {
        return;
    }
    grid().setCol(ColAnalogType);
    const int p = penOfRow(row);
    AnalogTypePicker picker(m_image, m_image.inAnalogType[p], uiLang(), this);
    // Picking the type the pen already has counts as no change: setAnalogType would replace ranges
    // the user typed with the defaults.
    if (picker.runModal() != QDialog::Accepted || picker.row() == m_image.inAnalogType[p]) {
        return;
    }
    setAnalogType(row, picker.row());
}

bool InputPenGrid::repeatsPick(int col) const {
    return col == ColAnalogType;
}

// Gives the type of one row to another. A row that already has it keeps its ranges and still
// counts as done, so the result is false only for a column other than the analog type.
bool InputPenGrid::repeatPick(int fromRow, int toRow, int col, Label&) {
    if (col != ColAnalogType) {
        return false;
    }
    // The picker offers every pen the same types: the one picked suits each row.
    const std::int32_t type = m_image.inAnalogType[penOfRow(fromRow)];
    if (m_image.inAnalogType[penOfRow(toRow)] != type) {
        setAnalogType(toRow, type);
    }
    return true;
}

void InputPenGrid::setAnalogType(int row, std::int32_t type) {
    const int p = penOfRow(row);
    // A new type brings its default ranges in the current temperature unit.
    m_image.inAnalogType[p] = type;
    // The default range goes into both the input and the engineering range, low and high, which
    // makes the new scale one to one.
    const AnalogTypes::Range range = AnalogTypes::defaultRange(type, m_image.sysTempUnit);
    setNumberText(m_image.inInputLowText[p], range.low);
    setNumberText(m_image.inEngLowText[p], range.low);
    setNumberText(m_image.inInputHighText[p], range.high);
    setNumberText(m_image.inEngHighText[p], range.high);
    // The doubles are read back from the stored text, not taken from the range, so both forms hold
    // the same value whatever the text field kept.
    m_image.inInputLow[p] = decimalValue(numberText(m_image.inInputLowText[p]));
    m_image.inInputHigh[p] = decimalValue(numberText(m_image.inInputHighText[p]));
    m_image.inEngLow[p] = decimalValue(numberText(m_image.inEngLowText[p]));
    m_image.inEngHigh[p] = decimalValue(numberText(m_image.inEngHighText[p]));
    // The type's cell last, so that it stays the current cell.
    for (const int c : {ColUsableLow, ColUsableHigh, ColInputLow, ColInputHigh, ColEngLow,
                        ColEngHigh, ColAnalogType}) {
        fillCells(row, c);
    }
}

// Six neighbouring columns, from the low input range to the high plot position, take number keys.
// Scale shift and log exponent are whole numbers that can be negative, so they take digits and the
// minus sign only.
KeyClass InputPenGrid::keyClass(int col) const {
    if (col >= ColInputLow && col <= ColPlotHigh) {
        return KeyClass::Number;
    }
    if (col == ColScaleShift || col == ColLogPlotExp) {
        return KeyClass::DigitsMinus;
    }
    return KeyClass::Any;
}

bool InputPenGrid::dropsWideChars(int col) const {
    return col >= ColInputLow && col <= ColPlotHigh;
}

// --- Filling -----------------------------------------------------------------------------------

void InputPenGrid::fillCells(int row, int col) {
    // The put functions called by fillCell take no row or column: they write to the cell
    // forEachCell has reached, so fillCell is to be called from here only.
    forEachCell(row, col, [this](int r, int c) { fillCell(r, c); });
}

void InputPenGrid::fillCell(int row, int col) {
    const int p = penOfRow(row);
    const SettingImage& im = m_image;
    const bool temperature = isTemperaturePen(p);
    // True means the column was one of the scale columns that start at ColPlotLow. They have no
    // case in the switch below.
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
    case ColAnalogType:
        putUtf8(AnalogTypes::typeName(im.inAnalogType[p], uiLang()));
        break;
    case ColUsableLow:
        // Derived from type and temperature unit on each fill. Whoever changes the type has to
        // refill both usable range cells, as setAnalogType does.
        putUtf8(AnalogTypes::usableRange(im.inAnalogType[p], im.sysTempUnit).low);
        break;
    case ColUsableHigh:
        putUtf8(AnalogTypes::usableRange(im.inAnalogType[p], im.sysTempUnit).high);
        break;
    case ColInputLow:
        // A temperature pen shows empty range cells although the image holds its default range;
        // the blank cell does not mean that the setting is empty.
        temperature ? putText({}) : putNumberText(im.inInputLowText[p]);
        break;
    case ColInputHigh:
        temperature ? putText({}) : putNumberText(im.inInputHighText[p]);
        break;
    case ColEngLow:
        temperature ? putText({}) : putNumberText(im.inEngLowText[p]);
        break;
    case ColEngHigh:
        temperature ? putText({}) : putNumberText(im.inEngHighText[p]);
        break;
    case ColSquareRoot:
        putInt(im.inSquareRoot[p]);
        break;
    case ColOverviewColor:
        putColour(im.penOverviewColor[p]);
        break;
    case ColCjcSw:
        putInt(im.inCjcSw[p]);
        break;
    case ColBurnout:
        putInt(im.inBurnout[p]);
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

void InputPenGrid::onCellEdited(int row, int col) {
    if (!takesText(row, col)) {
        return;
    }
    const int p = penOfRow(row);
    // The heading row gives pen -1 here and is turned away before it can index the image.
    if (p < 0 || p >= penRowCount()) {
        return;
    }
    SettingImage& im = m_image;
    // True means the cell was a common setting or one of the two ON/OFF texts and has been dealt
    // with.
    if (editCommonPenCell(row, col, ColOffText, ColOnText)) {
        return;
    }

    const std::string text = takeEditedText(row, col);
    if (editScaleCell(row, col, ColPlotLow, p, text)) {
        return;
    }
    // List cells carry the number of their entry, as putInt fills them: DownScale in the burnout
    // column is 2 and is stored as 2. The range columns below ignore this value and use the text.
    const std::int32_t value = leadingInt(text);
    switch (col) {
    case ColSquareRoot:
        im.inSquareRoot[p] = static_cast<std::uint8_t>(value);
        break;
    case ColCjcSw:
        im.inCjcSw[p] = value;
        break;
    case ColBurnout:
        im.inBurnout[p] = value;
        break;
    case ColInputLow:
    case ColInputHigh:
    case ColEngLow:
    case ColEngHigh: {
        // A temperature type keeps its default range whatever was typed.
        char(&field)[kNumberTextSize] = col == ColInputLow    ? im.inInputLowText[p]
                                        : col == ColInputHigh ? im.inInputHighText[p]
                                        : col == ColEngLow    ? im.inEngLowText[p]
                                                              : im.inEngHighText[p];
        if (isTemperaturePen(p)) {
            const AnalogTypes::Range range =
                AnalogTypes::defaultRange(im.inAnalogType[p], im.sysTempUnit);
            writeTypedNumber(field,
                             col == ColInputLow || col == ColEngLow ? range.low : range.high);
            // The cell shows what a fill shows for the type (nothing), not the typed text.
            fillCells(row, col);
        } else {
            writeTypedNumber(field, text);
        }
        break;
    }
    default:
        break;
    }
}

// --- Copy, paste and OK ------------------------------------------------------------------------

void InputPenGrid::copyPenRow(int fromPenRow, int toPenRow) {
    // The arguments count pens from 0 while penOfRow expects a grid row, hence the added heading
    // rows: pen row 0 becomes grid row 1 and comes back as pen 0.
    SettingImage& im = m_image;
    const int s = penOfRow(fromPenRow + headingRows());
    const int d = penOfRow(toPenRow + headingRows());
    copyCommonPenSettings(im, s, d);
    im.inAnalogType[d] = im.inAnalogType[s];
    // Only the number texts are copied. The doubles of the target pen keep their old values until
    // computeDoubles runs.
    copyTypedNumber(im.inInputLowText[d], im.inInputLowText[s]);
    copyTypedNumber(im.inInputHighText[d], im.inInputHighText[s]);
    copyTypedNumber(im.inEngLowText[d], im.inEngLowText[s]);
    copyTypedNumber(im.inEngHighText[d], im.inEngHighText[s]);
    im.inSquareRoot[d] = im.inSquareRoot[s];
    im.inCjcSw[d] = im.inCjcSw[s];
    im.inBurnout[d] = im.inBurnout[s];
}

// Reports the first failure alone and leads to its cell: a failure with index 2 belongs to grid
// row 3, below the heading row. The result false keeps the dialog from ending with OK.
bool InputPenGrid::checkPens() {
    const std::vector<RuleFailure> failures = checkInputPenGrid(m_image);
    if (failures.empty()) {
        return true;
    }
    const RuleFailure& first = failures.front();
    refuseOk(std::span(&first, 1), headingRows() + first.index, failureColumn(first.field));
    return false;
}

// The high plot position doubles as the answer for any field not named here, so a new rule on
// another setting needs its own case to lead to the right column.
int InputPenGrid::failureColumn(RuleField field) {
    switch (field) {
    case RuleField::InputLow:
        return ColInputLow;
    case RuleField::InputHigh:
        return ColInputHigh;
    case RuleField::EngLow:
        return ColEngLow;
    case RuleField::EngHigh:
        return ColEngHigh;
    case RuleField::PlotLow:
        return ColPlotLow;
    default:
        return ColPlotHigh;
    }
}

// One counter serves as row and pen index, which works because input pens start at index 0. The
// range includes the ON/OFF pen in the last row.
void InputPenGrid::computeDoubles() {
    SettingImage& im = m_image;
    for (int p = 0; p < penRowCount(); ++p) {
        im.inInputLow[p] = decimalValue(numberText(im.inInputLowText[p]));
        im.inInputHigh[p] = decimalValue(numberText(im.inInputHighText[p]));
        im.inEngLow[p] = decimalValue(numberText(im.inEngLowText[p]));
        im.inEngHigh[p] = decimalValue(numberText(im.inEngHighText[p]));
        im.penPlotLow[p] = decimalValue(numberText(im.penPlotLowText[p]));
        im.penPlotHigh[p] = decimalValue(numberText(im.penPlotHighText[p]));
    }
}
