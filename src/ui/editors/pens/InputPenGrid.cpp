#include "ui/editors/pens/InputPenGrid.h"

#include "core/record/AnalogTypes.h"
#include "core/record/NumberText.h"
#include "ui/editors/pens/AnalogTypePicker.h"
#include "ui/widgets/SettingsGrid.h"

#include <algorithm>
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

constexpr GridColumn kColumns[InputPenGrid::kColumnCount] = {
    {"", "", 1400, 4, KindPlain, "", ""},
    {"ﾀｸﾞ名", "Tag", 3000, 4, KindMask, kTagMask, kTagMask},
    {"工業単位", "Unit", 1000, 4, KindMask, kUnitMask, kUnitMask},
    {"無効/有効", "Enable", 1000, 4, KindList, "#0;無効|#1;有効", "#0;Disable|#1;Enable"},
    {"色", "Color", 1000, 4, KindMask, "", ""},
    {"線種", "Line thickness", 1200, 4, KindList, "#0;通常|#1;太線", "#0;Normal|#1;Thick"},
    {"小数点位置", "Decimal place", 1200, 4, KindList, "#0;0|#1;1|#2;2|#3;3",
     "#0;0|#1;1|#2;2|#3;3"},
    {"ｱﾅﾛｸﾞﾀｲﾌﾟ", "Analog type", 2000, 4, KindMask, "", ""},
    {"下限測定範囲", "Sen. range(L)", 1200, 4, KindMask, kNumberMask, kNumberMask},
    {"上限測定範囲", "Sen. range(U)", 1200, 4, KindMask, kNumberMask, kNumberMask},
    {"下限入力ﾚﾝｼﾞ", "Input range(L)", 1200, 4, KindMask, kNumberMask, kNumberMask},
    {"上限入力ﾚﾝｼﾞ", "Input range(U)", 1200, 4, KindMask, kNumberMask, kNumberMask},
    {"下限ｽｹｰﾙ", "Eng. range(L)", 1200, 4, KindMask, kNumberMask, kNumberMask},
    {"上限ｽｹｰﾙ", "Eng. range(U)", 1200, 4, KindMask, kNumberMask, kNumberMask},
    {"下限ﾌﾟﾛｯﾄ範囲", "Plot pos.(L)", 1200, 4, KindMask, kNumberMask, kNumberMask},
    {"上限ﾌﾟﾛｯﾄ範囲", "Plot pos.(U)", 1200, 4, KindMask, kNumberMask, kNumberMask},
    {"ﾊﾞｲｱｽ", "Scale shift", 1000, 4, KindMask, "####;q; ", "####;q; "},
    {"ﾌﾟﾛｯﾄ", "Normal/Log", 1000, 4, KindList, "#0;通常|#1;対数1|#2;対数2",
     "#0;Normal|#1;Log1|#2;Log2"},
    {"指数桁", "Exp. scale", 1000, 4, KindList, "#0;10|#1;5|#2;4|#3;2|#4;1",
     "#0;10|#1;5|#2;4|#3;2|#4;1"},
    {"対数ﾌﾟﾛｯﾄ範囲", "Log plot pos.", 1300, 4, KindMask, "##;q; ", "##;q; "},
    {"開平", "Square root", 1000, 4, KindList, "#0;無し|#1;有効", "#0;Disable|#1;Enable"},
    {"ｵｰﾊﾞｰﾋﾞｭｰ", "Overview", 1000, 4, KindMask, "", ""},
    {"冷接点補償SW", "CJC SW", 1200, 4, KindList, "#0;ｵﾌ|#1;ｵﾝ", "#0;OFF|#1;ON"},
    {"ﾊﾞｰﾝｱｳﾄﾀｲﾌﾟ", "Barnout type", 1200, 4, KindList, "#0;無効|#1;上方|#2;下方",
     "#0;None|#1;UpScale|#2;DownScale"},
    {"ｵﾌ時表示", "OFF Description", 2000, 4, KindMask, kOnOffMask, kOnOffMask},
    {"ｵﾝ時表示", "ON Description", 2000, 4, KindMask, kOnOffMask, kOnOffMask},
};

// The dialog template: 514 x 174 dialog units, the grid 135 high.
constexpr GridEditor::Template kTemplate{514, 174, 135};

} // namespace

InputPenGrid::InputPenGrid(EditImage& image, const DeviceText& codec, const LocalCodePage& codePage,
                           QWidget* parent)
    : PenGridEditor(image, codec, codePage, kTemplate, parent) {
    setWindowTitle(QStringLiteral("Input pen setting(Bundle)"));
    setJapaneseTitle(QString::fromUtf8("入力ﾍﾟﾝ設定（一括）"));
    // A damaged channel count still names an input pen slot.
    const int channels = std::clamp<int>(image.sysInputChannels, 0, kInputPenSlots - 1);
    openGrid({columns(), channels + 1, 1, false, IdCopy, IdPaste});
}

InputPenGrid::~InputPenGrid() = default;

bool InputPenGrid::openOn(EditImage& image, const DeviceText& codec, const LocalCodePage& codePage,
                          QWidget* parent) {
    InputPenGrid dialog(image, codec, codePage, parent);
    return dialog.runModal() == QDialog::Accepted;
}

std::span<const GridColumn> InputPenGrid::columns() {
    return kColumns;
}

QString InputPenGrid::rowLabel(int penRow) const {
    return tr2("入力ﾍﾟﾝ %1", "Input pen %1").arg(penRow + 1);
}

std::optional<Colour> InputPenGrid::groupColour(int col) const {
    if (col == 8 || col == 9) {
        return GridCells::kPaleBlue;
    }
    if (col == 7 || (col >= 10 && col <= 20) || col == 22 || col == 23) {
        return GridCells::kLightBlue;
    }
    if (col == 24 || col == 25) {
        return GridCells::kLightYellow;
    }
    return std::nullopt;
}

bool InputPenGrid::isTemperaturePen(int p) const {
    return p >= 0 && p < kInputPenSlots && AnalogTypes::isTemperature(m_image.inAnalogType[p]);
}

bool InputPenGrid::isTyped(int row, int col) const {
    switch (col) {
    case 4:
    case 7:
    case 8:
    case 9:
    case 21:
        return false;
    case 10:
    case 11:
    case 12:
    case 13:
        return !isTemperaturePen(penOfRow(row));
    default:
        return true;
    }
}

Colour* InputPenGrid::colourField(int penRow, int col) {
    if (col == 4) {
        return &m_image.penColor[penRow];
    }
    if (col == 21) {
        return &m_image.penOverviewColor[penRow];
    }
    return nullptr;
}

void InputPenGrid::onPickerClick(int row, int col) {
    if (col != 7) {
        return;
    }
    grid().setCol(7);
    const int p = penOfRow(row);
    AnalogTypePicker picker(m_image, m_image.inAnalogType[p], uiLang(), this);
    if (picker.runModal() != QDialog::Accepted || picker.row() == m_image.inAnalogType[p]) {
        return;
    }
    // A new type brings its default ranges in the current temperature unit.
    m_image.inAnalogType[p] = picker.row();
    const AnalogTypes::Range range = AnalogTypes::defaultRange(picker.row(), m_image.sysTempUnit);
    setNumberText(m_image.inInputLowText[p], range.low);
    setNumberText(m_image.inEngLowText[p], range.low);
    setNumberText(m_image.inInputHighText[p], range.high);
    setNumberText(m_image.inEngHighText[p], range.high);
    m_image.inInputLow[p] = decimalValue(numberText(m_image.inInputLowText[p]));
    m_image.inInputHigh[p] = decimalValue(numberText(m_image.inInputHighText[p]));
    m_image.inEngLow[p] = decimalValue(numberText(m_image.inEngLowText[p]));
    m_image.inEngHigh[p] = decimalValue(numberText(m_image.inEngHighText[p]));
    // The type's cell last, so that it stays the current cell.
    for (const int c : {8, 9, 10, 11, 12, 13, 7}) {
        FillCells(row, c);
    }
}

KeyClass InputPenGrid::keyClass(int col) const {
    if (col >= 10 && col <= 15) {
        return KeyClass::Number;
    }
    if (col == 16 || col == 19) {
        return KeyClass::DigitsMinus;
    }
    return KeyClass::Any;
}

bool InputPenGrid::dropsWideChars(int col) const {
    return col >= 10 && col <= 15;
}

// --- Filling -----------------------------------------------------------------------------------

void InputPenGrid::FillCells(int row, int col) {
    forEachCell(row, col, [this](int r, int c) { fillCell(r, c); });
}

void InputPenGrid::fillCell(int row, int col) {
    const int p = penOfRow(row);
    const SettingImage& im = m_image;
    const bool temperature = isTemperaturePen(p);
    switch (col) {
    case 1:
        putDeviceText(im.penTag[p]);
        break;
    case 2:
        putDeviceText(im.penUnit[p]);
        break;
    case 3:
        putInt(im.penEnable[p]);
        break;
    case 4:
        putColour(im.penColor[p]);
        break;
    case 5:
        putInt(im.penLineThickness[p]);
        break;
    case 6:
        putInt(im.penDecimalPlace[p]);
        break;
    case 7:
        putUtf8(AnalogTypes::typeName(im.inAnalogType[p], uiLang()));
        break;
    case 8:
        putUtf8(AnalogTypes::usableRange(im.inAnalogType[p], im.sysTempUnit).low);
        break;
    case 9:
        putUtf8(AnalogTypes::usableRange(im.inAnalogType[p], im.sysTempUnit).high);
        break;
    case 10:
        temperature ? putText({}) : putNumberText(im.inInputLowText[p]);
        break;
    case 11:
        temperature ? putText({}) : putNumberText(im.inInputHighText[p]);
        break;
    case 12:
        temperature ? putText({}) : putNumberText(im.inEngLowText[p]);
        break;
    case 13:
        temperature ? putText({}) : putNumberText(im.inEngHighText[p]);
        break;
    case 14:
        putNumberText(im.penPlotLowText[p]);
        break;
    case 15:
        putNumberText(im.penPlotHighText[p]);
        break;
    case 16:
        putInt(im.penScaleShift[p]);
        break;
    case 17:
        putInt(im.penScaleMode[p]);
        break;
    case 18:
        putInt(im.penExpScale[p]);
        break;
    case 19:
        putInt(im.penLogPlotExp[p]);
        break;
    case 20:
        putInt(im.inSquareRoot[p]);
        break;
    case 21:
        putColour(im.penOverviewColor[p]);
        break;
    case 22:
        putInt(im.inCjcSw[p]);
        break;
    case 23:
        putInt(im.inBurnout[p]);
        break;
    case 24:
        putDeviceText(im.penOffText[p]);
        break;
    case 25:
        putDeviceText(im.penOnText[p]);
        break;
    default:
        break;
    }
}

// --- Editing -----------------------------------------------------------------------------------

void InputPenGrid::OnCellEdited(int row, int col) {
    if (col == 4 || col == 7 || col == 8 || col == 9 || col == 21) {
        return;
    }
    const int p = penOfRow(row);
    if (p < 0 || p >= penRowCount()) {
        return;
    }
    SettingImage& im = m_image;
    if (editCommonPenCell(row, col, 24, 25)) {
        return;
    }

    const std::string text = takeEditedText(row, col);
    const std::int32_t value = leadingInt(text);
    switch (col) {
    case 17:
        im.penScaleMode[p] = value;
        break;
    case 18:
        im.penExpScale[p] = value;
        break;
    case 20:
        im.inSquareRoot[p] = static_cast<std::uint8_t>(value);
        break;
    case 22:
        im.inCjcSw[p] = value;
        break;
    case 23:
        im.inBurnout[p] = value;
        break;
    case 10:
    case 11:
    case 12:
    case 13: {
        // A temperature type keeps its default range whatever was typed.
        char(&field)[kNumberTextSize] = col == 10   ? im.inInputLowText[p]
                                        : col == 11 ? im.inInputHighText[p]
                                        : col == 12 ? im.inEngLowText[p]
                                                    : im.inEngHighText[p];
        if (isTemperaturePen(p)) {
            const AnalogTypes::Range range =
                AnalogTypes::defaultRange(im.inAnalogType[p], im.sysTempUnit);
            writeTypedNumber(field, col == 10 || col == 12 ? range.low : range.high);
        } else {
            writeTypedNumber(field, text);
        }
        break;
    }
    case 14:
        writeTypedNumber(im.penPlotLowText[p], text);
        break;
    case 15:
        writeTypedNumber(im.penPlotHighText[p], text);
        break;
    case 16:
        if (value >= -100 && value <= 100) {
            im.penScaleShift[p] = value;
        } else {
            rejectEdit(row, col,
                       {"ﾊﾞｲｱｽは、-100～100を入力して下さい。", "Scale shift is -100-100!"});
        }
        break;
    case 19:
        if (value >= -9 && value <= 8) {
            im.penLogPlotExp[p] = value;
        } else {
            rejectEdit(row, col,
                       {"対数ﾌﾟﾛｯﾄ範囲は、-9～8を入力して下さい。", "Log Start Number is -9-8!"});
        }
        break;
    default:
        break;
    }
}

// --- Copy, paste and OK ------------------------------------------------------------------------

void InputPenGrid::copyPenRow(int fromPenRow, int toPenRow) {
    SettingImage& im = m_image;
    const int s = penOfRow(fromPenRow + 1);
    const int d = penOfRow(toPenRow + 1);
    std::copy(std::begin(im.penTag[s]), std::end(im.penTag[s]), im.penTag[d]);
    std::copy(std::begin(im.penUnit[s]), std::end(im.penUnit[s]), im.penUnit[d]);
    std::copy(std::begin(im.penOffText[s]), std::end(im.penOffText[s]), im.penOffText[d]);
    std::copy(std::begin(im.penOnText[s]), std::end(im.penOnText[s]), im.penOnText[d]);
    im.penEnable[d] = im.penEnable[s];
    im.penColor[d] = im.penColor[s];
    im.penLineThickness[d] = im.penLineThickness[s];
    im.penDecimalPlace[d] = im.penDecimalPlace[s];
    im.inAnalogType[d] = im.inAnalogType[s];
    copyTypedNumber(im.inInputLowText[d], im.inInputLowText[s]);
    copyTypedNumber(im.inInputHighText[d], im.inInputHighText[s]);
    copyTypedNumber(im.inEngLowText[d], im.inEngLowText[s]);
    copyTypedNumber(im.inEngHighText[d], im.inEngHighText[s]);
    copyTypedNumber(im.penPlotLowText[d], im.penPlotLowText[s]);
    copyTypedNumber(im.penPlotHighText[d], im.penPlotHighText[s]);
    im.penScaleShift[d] = im.penScaleShift[s];
    im.penScaleMode[d] = im.penScaleMode[s];
    im.penExpScale[d] = im.penExpScale[s];
    im.penLogPlotExp[d] = im.penLogPlotExp[s];
    im.inSquareRoot[d] = im.inSquareRoot[s];
    im.penOverviewColor[d] = im.penOverviewColor[s];
    im.inCjcSw[d] = im.inCjcSw[s];
    im.inBurnout[d] = im.inBurnout[s];
}

bool InputPenGrid::checkPens() {
    const SettingImage& im = m_image;
    const auto above = [](const char(&high)[kNumberTextSize], const char(&low)[kNumberTextSize]) {
        return decimalValue(numberText(high)) > decimalValue(numberText(low));
    };
    for (int p = 0; p < penRowCount(); ++p) {
        if (im.penEnable[p] == 0) {
            continue;
        }
        if (!above(im.inInputHighText[p], im.inInputLowText[p]) ||
            !above(im.inEngHighText[p], im.inEngLowText[p]) ||
            !above(im.penPlotHighText[p], im.penPlotLowText[p])) {
            showMessage({"下限値が上限値を越えています！", "Incorrect setting. Set high > low."});
            return false;
        }
    }
    return true;
}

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
