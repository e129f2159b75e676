/*
 * Edits one pen at a time. loadPen copies the pen from the edit image into the controls,
 * updateLayout decides, mostly from that image, which rows the pen shows, and storePenInto writes
 * the controls back. Moving to another pen or pressing OK stores through a checked copy, so a
 * refused pen leaves the image unchanged; a choice that alters the layout is stored unchecked,
 * then loaded and laid out again. Input and function pens share one index range, function pens
 * starting at kInputPenSlots, and controls of the kind not shown are hidden, not removed.
 */
#include "ui/editors/pens/PenEditor.h"

#include "core/record/AnalogTypes.h"
#include "core/record/ChoiceLists.h"
#include "core/record/NumberText.h"
#include "core/record/PenMessages.h"
#include "core/record/PenRules.h"
#include "ui/editors/alarms/AlarmEditor.h"
#include "ui/editors/common/EditFilters.h"
#include "ui/editors/common/ListPicker.h"
#include "ui/editors/pens/GuideView.h"
#include "ui/widgets/ChoiceListBox.h"
#include "ui/widgets/ColourSwatch.h"
#include "ui/widgets/Prompter.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

constexpr int kNumberChars = 6;
constexpr int kScaleShiftChars = 4;
constexpr int kTwoDigitChars = 2;
// Limits in bytes of the local code page, not in characters: where a double-width character takes
// two bytes, a tag holds sixteen narrow or eight wide ones.
constexpr std::size_t kTagBytes = 16;
constexpr std::size_t kUnitBytes = 8;
constexpr std::size_t kOnOffBytes = 10;
// Decimal places 0..3; a temperature type offers 0 and 1 only.
constexpr int kDecimalChoices = 4;
constexpr int kTemperatureDecimalChoices = 2;
// The anemoscope's language list.
constexpr int kAnemoscopeEnglish = 0;
// These are positions in the anemoscope's own list and the values kept in A3. They are not the UI
// language numbers, where 0 is Japanese.
constexpr int kAnemoscopeJapanese = 1;

// The kinds of pen, in the caption and on the switch.
constexpr Label kInputKind{"入力", "Input"};
constexpr Label kFunctionKind{"演算", "Function"};

// The texts of the detail rows; every one of them fits the label columns.
constexpr Label kAnalogTypeRow{"ｱﾅﾛｸﾞﾀｲﾌﾟ", "Analog type"};
constexpr Label kFunctionRow{"演算種別", "Function"};
constexpr Label kInputRangeRow{"入力ﾚﾝｼﾞ(L,H)", "Input range (L,H)"};
constexpr Label kUsableRangeRow{"測定範囲(L,H)", "Usable range(L,H)"};
constexpr Label kEngRangeRow{"スケール(L,H)", "Eng. range (L,H)"};
constexpr Label kOffTextRow{"ｵﾌ時表示名", "OFF Display descrip."};
constexpr Label kOnTextRow{"ｵﾝ時表示名", "ON Display descrip."};
constexpr Label kPlotRangeRow{"プロット範囲(L,H)", "Plot range (L,H)"};
constexpr Label kScaleShiftRow{"バイアス", "Scale shift"};
constexpr Label kScaleModeRow{"通常／対数", "Normal/Logarithmic"};
constexpr Label kExpScaleRow{"指数桁", "Exp. scale"};
constexpr Label kLogExpRow{"対数プロット範囲", "Log. exp."};
constexpr Label kSquareRootRow{"開平", "Square root"};
constexpr Label kOverviewRow{"ＯＶグラフ表示色", "Overview color"};
constexpr Label kCjcRow{"冷接点補償ＳＷ", "CJC SW"};
constexpr Label kBurnoutRow{"バーンアウトタイプ", "Barnout type"};
constexpr Label kInput1Row{"入力１(X1)", "Input1 (X1)"};
constexpr Label kInput2Row{"入力２(X2)", "Input2 (X2)"};
constexpr Label kK1Row{"係数１(K1)", "Coefficient1 (K1)"};
constexpr Label kK2Row{"係数２(K2)", "Coefficient2 (K2)"};
constexpr Label kA1Row{"定数１(A1)", "Constant1 (A1)"};
constexpr Label kA2Row{"定数２(A2)", "Constant2 (A2)"};
constexpr Label kA3Row{"定数３(A3)", "Constant3 (A3)"};
// Shares its text with the messages, so the row label and the name PenMessages uses for the
// setting cannot drift apart. The time constant and limit rows do the same.
constexpr Label kSamplesRow = PenMessages::kSamplesName;
constexpr Label kTimeConstRow = PenMessages::kTimeConstName;
constexpr Label kResetRow{"ﾘｾｯﾄ条件", "Reset"};
constexpr Label kResetHourRow{"ﾘｾｯﾄ時間", "Time"};
constexpr Label kSumScaleRow{"積算単位", "Sum scale"};
constexpr Label kLowEndCutoutRow{"ﾄﾞﾛｯﾌﾟｱｳﾄ (A3)", "Low-end cutout (A3)"};
constexpr Label kResetTriggerRow{"ﾘｾｯﾄ条件(ﾄﾘｶﾞ)", "Reset(Trigger)"};
constexpr Label kResetAnalogRow{"ﾘｾｯﾄ条件(ｱﾅﾛｸﾞ)", "Reset(Analog)"};
constexpr Label kLimitRow = PenMessages::kLimitName;
constexpr Label kDeadbandRow{"不感帯", "Deadband"};
constexpr Label kRefTempRow{"基準温度(T0)", "Ref temp(T0)"};
constexpr Label kZValueRow{"Ｚ値(Z)", "Z value(Z)"};
constexpr Label kIntervalRow{"収録周期(ST)", "Storing interval(ST)"};
constexpr Label kInitialRow{"初期値", "Initial Value"};
constexpr Label kLanguageRow{"表示言語", ""}; // shown in the Japanese UI only
// The width of the label columns is measured once from this table. A row text that is not listed
// here could be longer than the measured width, widen its column when it appears and push the
// controls aside.
constexpr const Label* kRowTexts[] = {
    &kAnalogTypeRow,  &kFunctionRow,  &kInputRangeRow, &kUsableRangeRow,  &kEngRangeRow,
    &kOffTextRow,     &kOnTextRow,    &kPlotRangeRow,  &kScaleShiftRow,   &kScaleModeRow,
    &kExpScaleRow,    &kLogExpRow,    &kSquareRootRow, &kOverviewRow,     &kCjcRow,
    &kBurnoutRow,     &kInput1Row,    &kInput2Row,     &kK1Row,           &kK2Row,
    &kA1Row,          &kA2Row,        &kA3Row,         &kSamplesRow,      &kTimeConstRow,
    &kResetRow,       &kResetHourRow, &kSumScaleRow,   &kLowEndCutoutRow, &kResetTriggerRow,
    &kResetAnalogRow, &kLimitRow,     &kDeadbandRow,   &kRefTempRow,      &kZValueRow,
    &kIntervalRow,    &kInitialRow,   &kLanguageRow,
};

// Selects position `value`, or nothing when the list does not offer it.
void selectIndex(QComboBox* box, int value) {
    // A value the list does not offer, say 5 in a list of four entries, leaves the list without a
    // selection. storePenInto takes that as a sign to keep the stored value, so an odd setting
    // survives loading and storing.
    box->setCurrentIndex(value >= 0 && value < box->count() ? value : -1);
}

QLineEdit* numberEdit(QWidget* parent, int width = 64) {
    auto* edit = new QLineEdit(parent);
    edit->setFixedWidth(width);
    return edit;
}

// A face only places its controls: without a name of its own (the toolkit would give it the
// group's title) a screen reader reads its controls as the group's.
constexpr const char* kFaceProperty = "queldRowFace";

class FaceAccessible : public QAccessibleWidget {
public:
    explicit FaceAccessible(QWidget* face) : QAccessibleWidget(face, QAccessible::Pane) {}

    // Only the name is blanked; the other texts still come from the toolkit's own implementation.
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? QString() : QAccessibleWidget::text(t);
    }
};

// Asked for any object in the program that needs an accessible interface, so it answers only for
// widgets carrying the face property. Null hands the object on to the toolkit's other factories.
QAccessibleInterface* faceFactory(const QString&, QObject* object) {
    if (object != nullptr && object->isWidgetType() && object->property(kFaceProperty).toBool()) {
        return new FaceAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

void showAll(std::initializer_list<QWidget*> widgets, bool visible) {
    for (QWidget* w : widgets) {
        w->setVisible(visible);
    }
}

} // namespace

// The order of the calls matters: the controls must exist before their lists are filled, loadPen
// selects entries and therefore needs filled lists, and updateLayout reads the enable and scale
// mode lists that loadPen has set. The starting pen is computed from m_channels, so that member
// has to be declared before m_pen.
PenEditor::PenEditor(EditImage& image, int firstPen, const DeviceText& codec,
                     const LocalCodePage& codePage, QWidget* parent)
    : Dialog(codec.locale().uiLang, parent), m_image(image), m_codec(codec), m_codePage(codePage),
      m_channels(usableChannels(image)), m_pen(startingPen(firstPen, m_channels)) {
    buildDialog();
    fillFixedLists();
    loadPen();
    updateLayout();
}

PenEditor::~PenEditor() = default;

// False after Cancel does not mean that the image is untouched: pens left by navigation, and
// choices that changed the layout, are already stored in it. The opener has to pass a copy it can
// drop.
bool PenEditor::openOn(EditImage& image, int firstPen, const DeviceText& codec,
                       const LocalCodePage& codePage, QWidget* parent) {
    PenEditor dialog(image, firstPen, codec, codePage, parent);
    return dialog.runModal() == QDialog::Accepted;
}

// --- Construction -----------------------------------------------------------------------------

void PenEditor::buildDialog() {
    // The list of accessible factories belongs to the whole process, so one installation serves
    // each later dialog.
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(faceFactory); });
    setWindowTitle(QStringLiteral("Pen setting(Individual)"));
    setJapaneseTitle(QString::fromUtf8("ﾍﾟﾝ設定（個別）"));

    auto* top = new QVBoxLayout(this);
    // Sized once for the largest face: every control keeps its place whatever the pen shows.
    top->setSizeConstraint(QLayout::SetFixedSize);

    // Navigation
    auto* nav = new QHBoxLayout;
    m_prev = makeButton(IdPrev, {"", "<"});
    m_caption = makeLabel(IdPenCaption, {});
    m_caption->setAlignment(Qt::AlignCenter);
    m_next = makeButton(IdNext, {"", ">"});
    m_switch = makeButton(IdSwitch, {"", "Function"});
    for (QPushButton* b : {m_prev, m_next}) {
        b->setFixedWidth(32);
    }
    nav->addWidget(m_prev);
    nav->addWidget(m_caption);
    nav->addWidget(m_next);
    nav->addSpacing(12);
    nav->addWidget(m_switch);
    nav->addStretch();
    top->addLayout(nav);

    // Common setting
    auto* common = makeGroup(IdCommonGroup, {"共通設定", "Common setting"});
    auto* cg = new QGridLayout(common);
    m_enableLabel = makeLabel(IdEnableLabel, {"有効／無効", "Enable/Disable"}, common);
    m_enable = reg(IdEnable, new QComboBox(common));
    m_tagLabel = makeLabel(IdTagLabel, {"ﾀｸﾞ名", "Tag"}, common);
    m_tag = reg(IdTag, new QLineEdit(common));
    m_tag->setMinimumWidth(130);
    m_unitLabel = makeLabel(IdUnitLabel, {"工業単位", "Unit"}, common);
    m_unit = reg(IdUnit, new QLineEdit(common));
    m_unit->setFixedWidth(70);
    m_colorLabel = makeLabel(IdColorLabel, {"表示色", "Color"}, common);
    m_colorSwatch = reg(IdColorSwatch, new ColourSwatch(common));
    // Not built with makeButton: auto-default as the toolkit makes it, so Enter on the focused
    // button opens the colour dialog.
    m_colorChange = reg(IdColorChange, new QPushButton(QStringLiteral("Change"), common));
    setJapaneseText(m_colorChange, QString::fromUtf8("変更"));
    m_lineLabel = makeLabel(IdLineLabel, {"線種", "Line thickness"}, common);
    m_line = reg(IdLine, new QComboBox(common));
    m_decimalLabel = makeLabel(IdDecimalLabel, {"小数点位置", "Decimal place"}, common);
    m_decimal = reg(IdDecimal, new QComboBox(common));
    m_decimal->setMinimumWidth(60);

    auto* colourBox = new QHBoxLayout;
    colourBox->setSpacing(0);
    colourBox->addWidget(m_colorSwatch);
    colourBox->addWidget(m_colorChange);
    colourBox->addStretch();
    cg->addWidget(m_enableLabel, 0, 0);
    cg->addWidget(m_enable, 0, 1, Qt::AlignLeft);
    cg->addWidget(m_tagLabel, 0, 2);
    cg->addWidget(m_tag, 0, 3, Qt::AlignLeft);
    cg->addWidget(m_unitLabel, 0, 4);
    cg->addWidget(m_unit, 0, 5, Qt::AlignLeft);
    cg->addWidget(m_colorLabel, 1, 0);
    cg->addLayout(colourBox, 1, 1);
    cg->addWidget(m_lineLabel, 1, 2);
    cg->addWidget(m_line, 1, 3, Qt::AlignLeft);
    cg->addWidget(m_decimalLabel, 1, 4);
    cg->addWidget(m_decimal, 1, 5, Qt::AlignLeft);
    cg->setColumnStretch(6, 1);
    m_enableLabel->setBuddy(m_enable);
    m_tagLabel->setBuddy(m_tag);
    m_unitLabel->setBuddy(m_unit);
    m_lineLabel->setBuddy(m_line);
    m_decimalLabel->setBuddy(m_decimal);
    m_colorLabel->setBuddy(m_colorChange);
    nameControl(m_colorChange, {"表示色", "Color"}, {" 変更", ", change"});
    nameSymbolButton(m_prev, {"前のﾍﾟﾝ", "Previous pen"});
    nameSymbolButton(m_next, {"次のﾍﾟﾝ", "Next pen"});
    // The height of a list is the minimum for the rows here and in the detail grid, so a row that
    // holds only an edit or a label is spaced like one with a list.
    const int rowHeight = m_enable->sizeHint().height();
    cg->setRowMinimumHeight(0, rowHeight);
    cg->setRowMinimumHeight(1, rowHeight);
    top->addWidget(common);

    // Detail setting: the left column holds the type, the two range rows, limit, deadband and
    // initial value, then the scale rows; the right one the operands. A row holds one face of
    // controls at a time, all faces on the same spot, so a row looks the same whichever it shows.
    auto* detail = makeGroup(IdDetailGroup, {"詳細設定", "Detail setting"});
    auto* dg = new QGridLayout(detail);
    // The position in this array is the grid row: RowEngRange stands third and lands in grid row
    // 2. Reordering the entries moves the rows on screen without touching the row constants.
    static constexpr int leftOrder[] = {RowType,      RowInputRange, RowEngRange,  RowLimit,
                                        RowDeadband,  RowInitial,    RowPlotRange, RowScaleShift,
                                        RowScaleMode, RowExpScale,   RowLogExp,    RowSquareRoot,
                                        RowOverview};
    // The right column takes ten consecutive row constants starting at RowInput1, so those
    // constants must stay together and in display order.
    constexpr int kFirstRightRow = RowInput1;
    constexpr int kRightRowCount = 10;
    // Filled by placeRow and read by face. A row that was never placed would keep 0, 0, and its
    // controls would land on the label of the first row, so the labels are placed before the first
    // face is made.
    std::array<std::pair<int, int>, kRowCount> cells{}; // grid row and value column of a row
    auto placeRow = [&](int r, int gridRow, int column) {
        m_rowLabels[r] = makeLabel(IdRowLabel + r, {}, detail);
        dg->addWidget(m_rowLabels[r], gridRow, column);
        cells[static_cast<std::size_t>(r)] = {gridRow, column + 1};
    };
    for (int i = 0; i < static_cast<int>(std::size(leftOrder)); ++i) {
        placeRow(leftOrder[i], i, 0);
    }
    for (int i = 0; i < kRightRowCount; ++i) {
        placeRow(kFirstRightRow + i, i, 2);
    }
    // The label columns are as wide as the longest row text of the language.
    int labelWidth = 0;
    for (const Label* rowText : kRowTexts) {
        labelWidth = std::max(labelWidth, fontMetrics().horizontalAdvance(text(*rowText)));
    }
    for (QLabel* label : m_rowLabels) {
        if (label != nullptr) {
            label->setMinimumWidth(labelWidth + 8);
        }
    }
    dg->setColumnMinimumWidth(1, 260);
    dg->setColumnStretch(1, 1);
    dg->setColumnStretch(3, 1);
    for (int i = 0; i < static_cast<int>(std::size(leftOrder)); ++i) {
        dg->setRowMinimumHeight(i, rowHeight);
    }

    // One face: controls side by side at the left of their row's cell.
    auto face = [&](int r, std::initializer_list<QWidget*> controls) {
        // Several faces can share a grid cell. updateLayout later hides the ones whose controls
        // are all hidden, so the faces need no explicit switching.
        auto* box = new QWidget(detail);
        box->setProperty(kFaceProperty, true);
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(r == RowOverview ? 0 : 4);
        for (QWidget* w : controls) {
            line->addWidget(w);
            // Remembered by row as well, so that nameRowControls can name the controls after the
            // row's label whichever face is showing.
            m_rowControls[static_cast<std::size_t>(r)].push_back(w);
        }
        line->addStretch();
        const auto [gridRow, column] = cells[static_cast<std::size_t>(r)];
        dg->addWidget(box, gridRow, column, Qt::AlignLeft | Qt::AlignVCenter);
        m_faces.push_back(box);
    };
    m_analogType = reg(IdAnalogType, new QComboBox(detail));
    m_analogType->setMinimumWidth(170);
    m_calcType = reg(IdCalcType, new QComboBox(detail));
    m_calcType->setMinimumWidth(170);
    // Both lists sit on the same spot: the analog type shows for input pens only and the
    // calculation type for function pens only.
    face(RowType, {m_analogType});
    face(RowType, {m_calcType});

    m_inputLow = reg(IdInputLow, numberEdit(detail));
    m_inputHigh = reg(IdInputHigh, numberEdit(detail));
    m_offText = reg(IdOffText, numberEdit(detail, 80));
    m_samples = reg(IdSamples, numberEdit(detail, 40));
    m_timeConst = reg(IdTimeConst, numberEdit(detail));
    m_resetTime = reg(IdResetTime, new QComboBox(detail));
    m_resetDi = reg(IdResetDi, new QComboBox(detail));
    m_resetTrigger = reg(IdResetTrigger, new QComboBox(detail));
    face(RowInputRange, {m_inputLow, m_inputHigh});
    face(RowOffText, {m_offText});
    face(RowSamples, {m_samples});
    face(RowTimeConst, {m_timeConst});
    face(RowReset, {m_resetTime, m_resetDi});
    face(RowResetTrigger, {m_resetTrigger});
    m_engLow = reg(IdEngLow, numberEdit(detail));
    m_engHigh = reg(IdEngHigh, numberEdit(detail));
    m_onText = reg(IdOnText, numberEdit(detail, 80));
    m_resetHour = reg(IdResetHour, numberEdit(detail, 40));
    m_resetAnalog = reg(IdResetAnalog, new QComboBox(detail));
    face(RowEngRange, {m_engLow, m_engHigh});
    face(RowOnText, {m_onText});
    face(RowResetHour, {m_resetHour});
    face(RowResetAnalog, {m_resetAnalog});
    m_plotLow = reg(IdPlotLow, numberEdit(detail));
    m_plotHigh = reg(IdPlotHigh, numberEdit(detail));
    face(RowPlotRange, {m_plotLow, m_plotHigh});
    m_scaleShift = reg(IdScaleShift, numberEdit(detail, 50));
    face(RowScaleShift, {m_scaleShift});
    m_scaleMode = reg(IdScaleMode, new QComboBox(detail));
    face(RowScaleMode, {m_scaleMode});
    m_expScale = reg(IdExpScale, new QComboBox(detail));
    face(RowExpScale, {m_expScale});
    m_logExp = reg(IdLogExp, new QComboBox(detail));
    face(RowLogExp, {m_logExp});
    m_squareRoot = reg(IdSquareRoot, new QComboBox(detail));
    face(RowSquareRoot, {m_squareRoot});
    m_overviewSwatch = reg(IdOverviewSwatch, new ColourSwatch(detail));
    // Auto-default as the colour's Change button.
    m_overviewChange = reg(IdOverviewChange, new QPushButton(QStringLiteral("Change"), detail));
    setJapaneseText(m_overviewChange, QString::fromUtf8("変更"));
    face(RowOverview, {m_overviewSwatch, m_overviewChange});

    // The input lists hold tags of any pen: as wide as the longest ("*" and eight double-width
    // characters) whatever the tags are.
    constexpr int kInputListChars = 2 * kTagChars + 1;
    m_cjc = reg(IdCjc, new QComboBox(detail));
    m_input1 = reg(IdInput1, new QComboBox(detail));
    m_burnout = reg(IdBurnout, new QComboBox(detail));
    m_input2 = reg(IdInput2, new QComboBox(detail));
    for (QComboBox* list : {m_input1, m_input2}) {
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(kInputListChars);
    }
    face(RowCjc, {m_cjc});
    face(RowInput1, {m_input1});
    m_sumScale = reg(IdSumScale, new QComboBox(detail));
    face(RowBurnout, {m_burnout});
    face(RowInput2, {m_input2});
    face(RowSumScale, {m_sumScale});
    m_k1 = reg(IdK1, numberEdit(detail));
    m_refTemp = reg(IdRefTemp, numberEdit(detail));
    face(RowK1, {m_k1});
    face(RowRefTemp, {m_refTemp});
    m_k2 = reg(IdK2, numberEdit(detail));
    m_zValue = reg(IdZValue, numberEdit(detail));
    face(RowK2, {m_k2});
    face(RowZValue, {m_zValue});
    m_a1 = reg(IdA1, numberEdit(detail));
    m_interval = reg(IdInterval, numberEdit(detail, 90));
    // Shows the storing interval, which F value pens depend on. It is filled once from the image
    // and nothing in this dialog writes it back.
    m_interval->setReadOnly(true);
    face(RowA1, {m_a1});
    face(RowInterval, {m_interval});
    m_a2 = reg(IdA2, numberEdit(detail));
    face(RowA2, {m_a2});
    m_a3 = reg(IdA3, numberEdit(detail));
    face(RowA3, {m_a3});
    m_language = reg(IdLanguage, new QComboBox(detail));
    face(RowLanguage, {m_language});
    m_limit = reg(IdLimit, numberEdit(detail));
    face(RowLimit, {m_limit});
    m_deadband = reg(IdDeadband, numberEdit(detail));
    face(RowDeadband, {m_deadband});
    m_initial = reg(IdInitial, numberEdit(detail));
    face(RowInitial, {m_initial});
    top->addWidget(detail);

    // Guide picture below the detail area
    m_guide = reg(IdGuide, new GuidePictures::View(this));
    top->addWidget(m_guide, 0, Qt::AlignRight);

    // Buttons
    auto* buttons = new QHBoxLayout;
    m_alarm = makeButton(IdAlarm, {"ｱﾗｰﾑ", "Alarm"});
    // Not built with makeButton: the default button stays auto-default as the toolkit makes it.
    m_ok = reg(IdOk, new QPushButton(QStringLiteral("OK"), this));
    m_ok->setDefault(true);
    m_cancel = makeButton(IdCancel, {"ｷｬﾝｾﾙ", "Cancel"});
    buttons->addWidget(m_alarm);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    top->addLayout(buttons);

    // The texts of the language before anything is measured.
    applyLanguage();

    // Swatches: 61 pixels wide, one pixel less high than their button.
    const int swatchHeight = m_colorChange->sizeHint().height() - 1;
    for (ColourSwatch* s : {m_colorSwatch, m_overviewSwatch}) {
        s->setFixedSize(61, swatchHeight);
    }

    // A hidden control keeps its room, so the rows around it stay where they are.
    for (QWidget* w : findChildren<QWidget*>()) {
        // This walks over the widgets that exist now. A control created after this point would
        // give up its room when hidden and let the rows around it move.
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    fixTextWidths();

    // Wiring
    connect(m_prev, &QPushButton::clicked, this, &PenEditor::onPrev);
    connect(m_next, &QPushButton::clicked, this, &PenEditor::onNext);
    connect(m_switch, &QPushButton::clicked, this, &PenEditor::onSwitch);
    connect(m_ok, &QPushButton::clicked, this, &PenEditor::onOk);
    connect(m_cancel, &QPushButton::clicked, this, &PenEditor::onCancel);
    connect(m_alarm, &QPushButton::clicked, this, &PenEditor::onAlarm);
    connect(m_colorChange, &QPushButton::clicked, this, &PenEditor::onColorChange);
    connect(m_overviewChange, &QPushButton::clicked, this, &PenEditor::onOverviewColorChange);
    // A pick of the entry shown changes nothing: it would store, reload or put in new ranges.
    for (QComboBox* box : {m_enable, m_scaleMode, m_calcType}) {
        onNewChoice(box, this, [this] { onRelayoutChanged(); });
    }
    // Kept apart from the lists above: a new analog type also has to bring its default ranges
    // before the pen is stored and shown again.
    onNewChoice(m_analogType, this, [this] { onAnalogTypeChanged(); });
    for (QComboBox* box : {m_resetTime, m_resetTrigger, m_resetAnalog}) {
        onNewChoice(box, this, [this] { onResetChanged(); });
    }

    const auto onEdit = [this](QLineEdit* edit, auto handler) {
        // textEdited is sent for typing but not for setText, so the filters can rewrite the edit
        // without calling themselves, and loading a pen does not trigger them.
        connect(edit, &QLineEdit::textEdited, this, handler);
    };
    onEdit(m_tag, [this] {
        // Two limits apply to the same text: its length in bytes of the local code page, then its
        // length in characters of the device. A text can meet one and exceed the other, so both
        // run on each edit.
        EditFilters::limitLocalBytes(m_tag, m_codePage, kTagBytes);
        limitTextField(TextTag, kTagChars);
    });
    onEdit(m_unit, [this] {
        EditFilters::limitLocalBytes(m_unit, m_codePage, kUnitBytes);
        limitTextField(TextUnit, kUnitChars);
    });
    onEdit(m_offText, [this] {
        EditFilters::limitLocalBytes(m_offText, m_codePage, kOnOffBytes);
        limitTextField(TextOffText, kOnOffTextChars);
    });
    onEdit(m_onText, [this] {
        EditFilters::limitLocalBytes(m_onText, m_codePage, kOnOffBytes);
        limitTextField(TextOnText, kOnOffTextChars);
    });
    // The loop runs through the field numbers, so the integer fields must stay consecutive from
    // scale shift to reset hour. Scale shift may have four characters, a minus sign included;
    // sample count and reset hour have two.
    for (int field = IntegerScaleShift; field <= IntegerResetHour; ++field) {
        const int limit = field == IntegerScaleShift ? kScaleShiftChars : kTwoDigitChars;
        onEdit(integerField(field), [this, field, limit] {
            // Filtering comes before the limit, so characters that are dropped do not use up room:
            // "1a2" pasted into a two-digit edit becomes "12".
            filterIntegerField(field);
            EditFilters::limitChars(integerField(field), limit);
        });
    }
    // Runs through the number fields in the same way, from NumberInputLow to NumberZValue, each
    // limited to six characters after filtering.
    for (int field = NumberInputLow; field <= NumberZValue; ++field) {
        onEdit(numberField(field), [this, field] {
            filterNumberField(field);
            EditFilters::limitChars(numberField(field), kNumberChars);
        });
    }
}

// Has to run after the language is applied, since it measures translated texts. Both widths are
// then fixed, so the navigation buttons stay in place when the pen changes.
void PenEditor::fixTextWidths() {
    // The caption and the switch name either kind of pen: as wide as the wider of the two.
    constexpr Label kinds[] = {kInputKind, kFunctionKind};
    int captionWidth = 0;
    int switchWidth = 0;
    for (const Label& kind : kinds) {
        // A two-digit number is measured, so pen numbers of one or two digits both fit the
        // caption.
        captionWidth = std::max(captionWidth, fontMetrics().horizontalAdvance(
                                                  QStringLiteral("%1 %2").arg(text(kind)).arg(24)));
        // The button is given each text only to ask for its size hint. The text left over from the
        // last round is replaced by loadPen.
        m_switch->setText(text(kind));
        switchWidth = std::max(switchWidth, m_switch->sizeHint().width());
    }
    m_caption->setFixedWidth(std::max(110, captionWidth + 16));
    m_switch->setFixedWidth(switchWidth);
}

// Fills the lists whose entries do not depend on the pen, once per dialog. Scale mode, decimal
// places and the two input lists differ from pen to pen and are filled again while loading.
void PenEditor::fillFixedLists() {
    const int lang = uiLang();
    fillOptionList(m_enable, ChoiceList::PenEnable, lang);
    fillOptionList(m_line, ChoiceList::LineThickness, lang);
    fillOptionList(m_expScale, ChoiceList::ExpScale, lang);
    fillOptionList(m_squareRoot, ChoiceList::SquareRoot, lang);
    fillOptionList(m_cjc, ChoiceList::CjcSw, lang);
    fillOptionList(m_burnout, ChoiceList::Burnout, lang);
    fillOptionList(m_resetTime, ChoiceList::ResetTime, lang);
    fillOptionList(m_resetDi, ChoiceList::ResetDi, lang);
    fillOptionList(m_sumScale, ChoiceList::SumScale, lang);
    fillOptionList(m_resetTrigger, ChoiceList::ResetTrigger, lang);
    fillOptionList(m_resetAnalog, ChoiceList::ResetAnalog, lang);
    fillOptionList(m_language, ChoiceList::AnemoscopeLanguage, lang);
    m_logExp->clear();
    // Entries start at the smallest exponent, so a position is the exponent minus kLogPlotExpMin.
    // If the minimum were -5, exponent -3 would sit at position 2; loadPen subtracts the minimum
    // and storePenInto adds it back.
    for (int e = kLogPlotExpMin; e <= kLogPlotExpMax; ++e) {
        m_logExp->addItem(QString::number(e));
    }
    m_analogType->clear();
    const int offered = AnalogTypes::offeredRowCount(m_image);
    // The types are added from 0 without gaps, so the list position is the type number itself and
    // can be stored as it is.
    for (int row = 0; row < offered; ++row) {
        m_analogType->addItem(utf8(AnalogTypes::typeName(row, lang)));
    }
    // Each entry carries its type number; F value needs a storing interval above 100 ms.
    m_calcType->clear();
    for (int type = 0; type < kCalcTypeCount; ++type) {
        if (type == CalcFValue && !isFValueOffered(m_image)) {
            continue;
        }
        // Because F value may be left out, position and type number need not agree in this list.
        // It has to be read through the entry's data and selected with findData, never by index.
        m_calcType->addItem(calcTypeName(type, lang), type);
    }
    m_interval->setText(utf8(
        ChoiceLists::text(ChoiceList::Sampling, samplingIndex(m_image.storeSamplingMs), lang)));
}

// --- Helpers ----------------------------------------------------------------------------------

std::string PenEditor::localText(const QLineEdit* edit) const {
    return m_codePage.fromUi(edit->text());
}

void PenEditor::setLocalText(QLineEdit* edit, std::string_view local) {
    edit->setText(m_codePage.toUi(local));
}

QLineEdit* PenEditor::integerField(int field) const {
    switch (field) {
    case IntegerScaleShift:
        return m_scaleShift;
    case IntegerSamples:
        return m_samples;
    case IntegerResetHour:
        return m_resetHour;
    default:
        return nullptr;
    }
}

// The table must follow the enum exactly, since the number picks the entry by its distance from
// NumberInputLow: a field inserted in only one of the two would shift the filters to the wrong
// edits. A number outside the range gives null.
QLineEdit* PenEditor::numberField(int field) const {
    // In NumberField order.
    const std::array<QLineEdit*, NumberZValue> fields = {
        m_inputLow,  m_inputHigh, m_engLow,  m_engHigh, m_plotLow, m_plotHigh,
        m_timeConst, m_k1,        m_k2,      m_a1,      m_a2,      m_a3,
        m_limit,     m_deadband,  m_initial, m_refTemp, m_zValue};
    return field >= NumberInputLow && field <= NumberZValue
               ? fields[static_cast<std::size_t>(field - NumberInputLow)]
               : nullptr;
}

QLineEdit* PenEditor::textField(int field) const {
    switch (field) {
    case TextTag:
        return m_tag;
    case TextUnit:
        return m_unit;
    case TextOffText:
        return m_offText;
    case TextOnText:
        return m_onText;
    default:
        return nullptr;
    }
}

// Function pens have no analog type and answer 0, a valid type number. Lookups by type therefore
// work for them too, but callers have to test the kind of pen before using the result.
int PenEditor::analogRow() const {
    return isInputPen() ? m_image.inAnalogType[m_pen] : 0;
}

// Gives the type selected in the list, or the stored one when nothing is selected, which happens
// when the pen has a type the list does not offer. Input pens answer -1, which is no type.
int PenEditor::calcTypeShown() const {
    if (isInputPen()) {
        return -1;
    }
    const QVariant data = m_calcType->currentData();
    return data.isValid() ? data.toInt() : m_image.fnCalcType[fnIndex()];
}

int PenEditor::scaleModeShown() const {
    // Falls back to the stored mode when the list has no selection: a function pen stored with
    // Log2, which its list lacks, still reports Log2 and keeps the logarithmic rows.
    const int shown = m_scaleMode->currentIndex();
    return shown >= 0 ? shown : m_image.penScaleMode[m_pen];
}

// Disabled pens, input pens and types outside the known range show the banner. Otherwise the
// picture number is one above the type: type 3 shows picture 4.
int PenEditor::guidePictureNumber() const {
    if (isInputPen() || m_image.penEnable[m_pen] != 1) {
        return GuidePictures::kBanner;
    }
    const int type = m_image.fnCalcType[fnIndex()];
    return type >= 0 && type < kCalcTypeCount ? GuidePictures::calculationPicture(type)
                                              : GuidePictures::kBanner;
}

// --- Loading ----------------------------------------------------------------------------------

void PenEditor::loadPen() {
    const SettingImage& im = m_image;
    const int p = m_pen;
    const bool input = isInputPen();

    // The switch names the kind it leads to, the caption the kind on show. The remainder makes
    // both kinds count from 1: index 0 is input pen 1, and index kInputPenSlots + 2 is function
    // pen 3.
    m_switch->setText(text(input ? kFunctionKind : kInputKind));
    m_caption->setText(QStringLiteral("%1 %2")
                           .arg(text(input ? kInputKind : kFunctionKind))
                           .arg(p % kInputPenSlots + 1));

    selectIndex(m_enable, im.penEnable[p]);
    selectIndex(m_line, im.penLineThickness[p]);
    // The colours are held in members until the pen is stored, and the swatches only show them.
    m_color = im.penColor[p];
    m_overviewColor = im.penOverviewColor[p];
    m_colorSwatch->setColour(m_color);
    m_overviewSwatch->setColour(m_overviewColor);
    m_scaleShift->setText(QString::number(im.penScaleShift[p]));
    // Filled anew for each pen because the kind of pen may have changed and the entry taken out
    // below must come back for input pens. The entry is selected by position, so position and
    // stored mode have to stay equal.
    fillOptionList(m_scaleMode, ChoiceList::ScaleMode, uiLang());
    if (!input) {
        m_scaleMode->removeItem(ScaleLog2); // no Log2 for function pens
    }
    selectIndex(m_scaleMode, im.penScaleMode[p]);
    selectIndex(m_expScale, im.penExpScale[p]);
    selectIndex(m_logExp, im.penLogPlotExp[p] - kLogPlotExpMin);
    setLocalText(m_plotLow, numberText(im.penPlotLowText[p]));
    setLocalText(m_plotHigh, numberText(im.penPlotHighText[p]));
    m_offText->setText(m_codec.uiField(im.penOffText[p]));
    m_onText->setText(m_codec.uiField(im.penOnText[p]));
    m_tag->setText(m_codec.uiField(im.penTag[p]));
    m_unit->setText(m_codec.uiField(im.penUnit[p]));

    if (input) {
        const int row = im.inAnalogType[p];
        selectIndex(m_analogType, row);
        // For a temperature type the edits show the usable range and not the stored one. That text
        // is never saved, because storePenInto passes over these edits for temperature types and
        // writes the default range.
        if (AnalogTypes::isTemperature(row)) {
            const auto usable = AnalogTypes::usableRange(row, im.sysTempUnit);
            setLocalText(m_inputLow, usable.low);
            setLocalText(m_inputHigh, usable.high);
        } else {
            setLocalText(m_inputLow, numberText(im.inInputLowText[p]));
            setLocalText(m_inputHigh, numberText(im.inInputHighText[p]));
        }
        setLocalText(m_engLow, numberText(im.inEngLowText[p]));
        setLocalText(m_engHigh, numberText(im.inEngHighText[p]));
        selectIndex(m_squareRoot, im.inSquareRoot[p]);
        selectIndex(m_cjc, im.inCjcSw[p]);
        selectIndex(m_burnout, im.inBurnout[p]);
    } else {
        const int f = fnIndex();
        // Needs the calculation type from the image, since the type decides which pens are offered
        // and whether previous values are.
        fillInputLists();
        // findData gives -1 for a type that is not offered, which clears the selection. The stored
        // type then survives until the user picks another one.
        m_calcType->setCurrentIndex(m_calcType->findData(im.fnCalcType[f]));
        m_samples->setText(QString::number(im.fnSamples[f]));
        setLocalText(m_timeConst, numberText(im.fnTimeConstText[f]));
        selectIndex(m_resetTime, im.fnResetTime[f]);
        selectIndex(m_resetDi, im.fnResetDi[f]);
        m_resetHour->setText(QString::number(im.fnResetHour[f]));
        selectIndex(m_sumScale, im.fnSumScale[f]);
        selectIndex(m_resetTrigger, im.fnResetTrigger[f]);
        selectIndex(m_resetAnalog, im.fnResetAnalog[f]);
        setLocalText(m_limit, numberText(im.fnLimitText[f]));
        setLocalText(m_deadband, numberText(im.fnDeadbandText[f]));
        setLocalText(m_refTemp, numberText(im.fnRefTempText[f]));
        setLocalText(m_zValue, numberText(im.fnZValueText[f]));
        setLocalText(m_initial, numberText(im.fnInitialText[f]));
        setLocalText(m_k1, numberText(im.fnK1Text[f]));
        setLocalText(m_k2, numberText(im.fnK2Text[f]));
        setLocalText(m_a1, numberText(im.fnA1Text[f]));
        setLocalText(m_a2, numberText(im.fnA2Text[f]));
        setLocalText(m_a3, numberText(im.fnA3Text[f]));
        // The anemoscope's language is derived from A3: exactly 0.0 selects English, any other
        // value Japanese. It is set for each function pen, though the list shows for the
        // anemoscope only.
        selectIndex(m_language, im.fnA3[f] == 0.0 ? kAnemoscopeEnglish : kAnemoscopeJapanese);
    }
    fillDecimalPlaces();
}

void PenEditor::fillDecimalPlaces() {
    // The type is taken from the image and not from the list, so a new analog type has to be
    // stored before this runs.
    const bool temperature = isInputPen() && AnalogTypes::isTemperature(analogRow());
    const int count = temperature ? kTemperatureDecimalChoices : kDecimalChoices;
    m_decimal->clear();
    const auto entries = ChoiceLists::entries(ChoiceList::DecimalPlace, uiLang());
    for (int i = 0; i < count && i < static_cast<int>(entries.size()); ++i) {
        m_decimal->addItem(utf8(entries[static_cast<std::size_t>(i)]));
    }
    int value = m_image.penDecimalPlace[m_pen];
    // A value beyond the offered choices is shown as one decimal place: a temperature pen stored
    // with 3 gets 1, and so does any other pen with a value above 3. The next store writes the
    // shown value to the image.
    if (value > count - 1) {
        value = kTemperatureDecimalChoices - 1;
    }
    selectIndex(m_decimal, value);
}

void PenEditor::fillInputLists() {
    m_input1->clear();
    m_input2->clear();
    if (isInputPen()) {
        return;
    }
    const SettingImage& im = m_image;
    const int f = fnIndex();
    const int type = im.fnCalcType[f];
    std::vector<int> candidates;
    // The upper bound is included on purpose: index m_channels is the ON/OFF input pen after the
    // analog inputs. With 6 channels the candidates are 0 to 6, then the function pens in use from
    // kInputPenSlots on.
    for (int p = 0; p <= m_channels; ++p) {
        candidates.push_back(p);
    }
    for (int p = kInputPenSlots; p < kInputPenSlots + kFunctionPensInUse; ++p) {
        candidates.push_back(p);
    }
    std::vector<std::pair<int, QString>> enabled;
    for (const int p : candidates) {
        // Only enabled pens are offered. The pen index travels with each entry as its data, since
        // position says nothing about the pen once disabled ones are left out.
        if (im.penEnable[p] == 1) {
            enabled.emplace_back(p, m_codec.uiField(im.penTag[p]));
        }
    }
    for (const auto& [p, tag] : enabled) {
        m_input1->addItem(tag, p);
        // An F value pen is not offered itself as X2. The two lists can therefore differ in
        // length, and the same position may mean different pens.
        if (!(type == CalcFValue && p == m_pen)) {
            m_input2->addItem(tag, p);
        }
    }
    // For types that can work on previous values, each pen appears a second time with a star. The
    // entry's data adds kPreviousValueSource to the index, so a single number holds both the pen
    // and the choice.
    if (takesPreviousValues(type)) {
        for (const auto& [p, tag] : enabled) {
            m_input1->addItem(QStringLiteral("*") + tag, p + kPreviousValueSource);
            m_input2->addItem(QStringLiteral("*") + tag, p + kPreviousValueSource);
        }
    }
    const auto select = [](QComboBox* box, int pen, std::uint8_t prev) {
        // Looks for the stored pen in the coded form: pen 3 with its previous value is searched as
        // 3 + kPreviousValueSource. If it is not offered, perhaps because it was disabled since,
        // the first entry is selected and becomes the input with the next store. An empty list
        // stays unselected, which leaves the stored input alone.
        const int index = box->findData(pen + (prev == 1 ? kPreviousValueSource : 0));
        box->setCurrentIndex(index >= 0 ? index : (box->count() > 0 ? 0 : -1));
    };
    select(m_input1, im.fnInput1Pen[f], im.fnInput1Prev[f]);
    select(m_input2, im.fnInput2Pen[f], im.fnInput2Prev[f]);
}

// --- Layout -----------------------------------------------------------------------------------

void PenEditor::updateLayout() {
    // Decides row by row what the pen shows, first the labels, then the controls. It expects
    // loadPen to have run for the same pen, because it mixes values from the image with the state
    // of two lists; each caller does so.
    const SettingImage& im = m_image;
    const int p = m_pen;
    const bool input = isInputPen();
    // Has a meaning for function pens only. Each use below stands behind a test for the kind of
    // pen, and that test must come first.
    const int f = fnIndex();
    const bool listEnabled = m_enable->currentIndex() == 1;
    const bool enabled = im.penEnable[p] == 1;
    const bool onOff = isOnOffPen(im, p);
    const int row = analogRow();
    const bool temperature = input && AnalogTypes::isTemperature(row);
    const auto category = AnalogTypes::typeCategory(row);
    const int type = input ? -1 : im.fnCalcType[f];

    // "Normal", "Log1" and, for input pens, "Log2"; a value the list lacks stays unselected.
    const int scaleMode = scaleModeShown();
    // The mode was read just before, because filling the list again loses its selection.
    fillOptionList(m_scaleMode, ChoiceList::ScaleMode, uiLang());
    if (!input) {
        m_scaleMode->removeItem(ScaleLog2);
    }
    selectIndex(m_scaleMode, scaleMode);
    const bool logMode = scaleMode != ScaleNormal;

    showAll({m_tagLabel, m_tag, m_colorLabel, m_colorSwatch, m_colorChange, m_lineLabel, m_line},
            listEnabled);
    // An ON/OFF pen shows texts in place of numbers, so unit and decimal places have no use there.
    showAll({m_unitLabel, m_unit, m_decimalLabel, m_decimal}, listEnabled && !onOff);

    // An empty text means that the row's label is hidden. Rows can be set and cleared freely until
    // the loop further down applies the result, and the last setting wins.
    std::array<QString, kRowCount> texts;
    std::array<bool, kRowCount> labelEnabled;
    labelEnabled.fill(true);
    const auto set = [&](int r, Label label) { texts[static_cast<std::size_t>(r)] = text(label); };
    const auto setScaleRows = [&] {
        set(RowPlotRange, kPlotRangeRow);
        set(RowScaleShift, kScaleShiftRow);
        set(RowScaleMode, kScaleModeRow);
        set(RowExpScale, kExpScaleRow);
        set(RowLogExp, kLogExpRow);
        set(RowOverview, kOverviewRow);
    };
    const auto setOnOffRows = [&] {
        set(RowOffText, kOffTextRow);
        set(RowOnText, kOnTextRow);
    };
    // The three branches are numeric input pens, the ON/OFF input pen and function pens. A
    // disabled pen takes none of them, so its texts stay empty and its detail labels hidden.
    if (enabled && input && !onOff) {
        set(RowType, kAnalogTypeRow);
        set(RowInputRange, kInputRangeRow);
        set(RowEngRange, kEngRangeRow);
        setScaleRows();
        set(RowSquareRoot, kSquareRootRow);
        set(RowCjc, kCjcRow);
        set(RowBurnout, kBurnoutRow);
        // A temperature type has fixed ranges: its first range row is renamed and greyed to show
        // the usable range, and the engineering row is dropped. This has to follow the general
        // settings above, which it overrides.
        if (temperature) {
            set(RowInputRange, kUsableRangeRow);
            labelEnabled[RowInputRange] = false;
            texts[RowEngRange].clear();
        }
        // Cold junction compensation applies to thermocouples only, and burnout detection to
        // anything but a voltage input. Both rows stay visible and are merely greyed, so the
        // layout is the same for each analog type.
        labelEnabled[RowCjc] = category == AnalogTypes::Category::Thermocouple;
        labelEnabled[RowBurnout] = category != AnalogTypes::Category::Voltage;
    } else if (enabled && input) {
        setOnOffRows();
    } else if (enabled) {
        set(RowType, kFunctionRow);
        if (onOff) {
            setOnOffRows();
        } else {
            setScaleRows();
        }
        struct Operand {
            const char* name;
            int row;
            const Label& label;
        };
        // Pairs the operand name that usesOperand understands with its row and label. The
        // calculation type alone does not decide here: the question is put with the image and the
        // function index.
        static constexpr Operand operands[] = {
            {"X1", RowInput1, kInput1Row}, {"X2", RowInput2, kInput2Row}, {"K1", RowK1, kK1Row},
            {"K2", RowK2, kK2Row},         {"A1", RowA1, kA1Row},         {"A2", RowA2, kA2Row},
            {"A3", RowA3, kA3Row},
        };
        for (const Operand& operand : operands) {
            if (usesOperand(im, f, operand.name)) {
                set(operand.row, operand.label);
            }
        }
        if (hasInitialValue(type)) {
            set(RowInitial, kInitialRow);
        }
        switch (type) {
        case CalcMovingAverage:
            set(RowSamples, kSamplesRow);
            break;
        case CalcFirstOrderLag:
            set(RowTimeConst, kTimeConstRow);
            break;
        case CalcPeakMax:
        case CalcPeakMin:
        case CalcAnalogSum:
            set(RowReset, kResetRow);
            // Read from the image and not from the list, which is why a change of the reset lists
            // is stored before the layout runs. The hour has a meaning only with a reset every 24
            // hours.
            if (im.fnResetTime[f] == kResetTime24Hours) {
                set(RowResetHour, kResetHourRow);
            }
            // Comes after the operand loop, so the cutout label replaces the general one if the
            // loop has set A3.
            if (type == CalcAnalogSum) {
                set(RowSumScale, kSumScaleRow);
                set(RowA3, kLowEndCutoutRow);
            }
            break;
        case CalcFValue:
            set(RowResetTrigger, kResetTriggerRow);
            set(RowResetAnalog, kResetAnalogRow);
            // Limit and deadband belong to the analog reset and stay away while it is off, which
            // is value 0.
            if (im.fnResetAnalog[f] != 0) {
                set(RowLimit, kLimitRow);
                set(RowDeadband, kDeadbandRow);
            }
            set(RowRefTemp, kRefTempRow);
            set(RowZValue, kZValueRow);
            set(RowInterval, kIntervalRow);
            labelEnabled[RowInterval] = false;
            break;
        case CalcAnemoscope:
            // The label has no English text, and storePenInto writes the language in the Japanese
            // UI only, so the row is left out elsewhere.
            if (japanese()) {
                set(RowLanguage, kLanguageRow);
            }
            break;
        default:
            break;
        }
    }
    if (enabled && !onOff) {
        // The linear plot range and the two logarithmic rows exclude each other: a log mode drops
        // the first, the normal mode drops the others.
        if (logMode) {
            texts[RowPlotRange].clear();
        } else {
            texts[RowExpScale].clear();
            texts[RowLogExp].clear();
        }
    }
    for (int r = 0; r < kRowCount; ++r) {
        QLabel* l = m_rowLabels[static_cast<std::size_t>(r)];
        l->setText(texts[static_cast<std::size_t>(r)]);
        l->setVisible(!texts[static_cast<std::size_t>(r)].isEmpty());
        l->setEnabled(labelEnabled[static_cast<std::size_t>(r)]);
    }

    // Input pen and common scaling controls
    const bool analog = enabled && input && !onOff;
    const bool numeric = enabled && !onOff;
    m_analogType->setVisible(analog);
    showAll({m_inputLow, m_inputHigh}, analog);
    m_inputLow->setEnabled(!temperature);
    m_inputHigh->setEnabled(!temperature);
    // The edits the checks cover follow the rule the checks use.
    const auto shown = [&](RuleField field) { return penEditShown(im, p, field); };
    showAll({m_engLow, m_engHigh}, shown(RuleField::EngLow));
    showAll({m_plotLow, m_plotHigh}, shown(RuleField::PlotLow));
    showAll({m_scaleShift, m_scaleMode, m_overviewSwatch, m_overviewChange}, numeric);
    showAll({m_expScale, m_logExp}, numeric && logMode);
    showAll({m_squareRoot, m_cjc, m_burnout}, analog);
    m_cjc->setEnabled(category == AnalogTypes::Category::Thermocouple);
    m_burnout->setEnabled(category != AnalogTypes::Category::Voltage);
    showAll({m_offText, m_onText}, enabled && onOff);

    // Function pen controls: only for the stored type
    const bool fn = enabled && !input;
    m_calcType->setVisible(fn);
    m_samples->setVisible(shown(RuleField::Samples));
    m_timeConst->setVisible(shown(RuleField::TimeConstant));
    const bool peakOrSum =
        fn && (type == CalcPeakMax || type == CalcPeakMin || type == CalcAnalogSum);
    showAll({m_resetTime, m_resetDi}, peakOrSum);
    m_resetHour->setVisible(shown(RuleField::ResetHour));
    m_sumScale->setVisible(fn && type == CalcAnalogSum);
    const bool fValue = fn && type == CalcFValue;
    showAll({m_resetTrigger, m_resetAnalog, m_refTemp, m_zValue, m_interval}, fValue);
    // Greyed in addition to being read-only, to match its label.
    m_interval->setEnabled(false);
    showAll({m_limit, m_deadband}, shown(RuleField::Limit));
    m_language->setVisible(fn && type == CalcAnemoscope && japanese());
    m_input1->setVisible(shown(RuleField::Input1));
    // The test for a function pen must stand first: for an input pen the function index is
    // meaningless and must not reach usesOperand.
    m_input2->setVisible(fn && usesOperand(im, f, "X2"));
    m_k1->setVisible(shown(RuleField::K1));
    m_k2->setVisible(shown(RuleField::K2));
    m_a1->setVisible(shown(RuleField::A1));
    m_a2->setVisible(shown(RuleField::A2));
    m_a3->setVisible(shown(RuleField::A3));
    m_initial->setVisible(fn && hasInitialValue(type));

    // A face shows while one of its controls does.
    for (QWidget* face : m_faces) {
        // Direct children only, because a list has inner widgets of its own that say nothing about
        // the face. isVisibleTo asks whether a control would show if its face did; isVisible would
        // be false for all of them while the face is hidden or the dialog has not opened yet.
        const QList<QWidget*> controls = face->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        face->setVisible(std::any_of(controls.begin(), controls.end(),
                                     [face](const QWidget* w) { return w->isVisibleTo(face); }));
    }
    // Has to follow the switching of controls and faces, since it picks the buddy of each label by
    // what is visible.
    nameRowControls();

    m_guide->setPicture(guidePictureNumber(), uiLang());
    update();
}

void PenEditor::nameRowControls() {
    for (int r = 0; r < kRowCount; ++r) {
        const auto& controls = m_rowControls[static_cast<std::size_t>(r)];
        // The buddy is the first control that shows in the row. A swatch takes no input and is
        // passed over, so the overview row leads to its Change button; a row without a visible
        // control gets no buddy.
        const auto named = std::find_if(controls.begin(), controls.end(), [this](QWidget* w) {
            return w->isVisibleTo(this) && qobject_cast<ColourSwatch*>(w) == nullptr;
        });
        m_rowLabels[static_cast<std::size_t>(r)]->setBuddy(named != controls.end() ? *named
                                                                                   : nullptr);
    }
    // The label's text changes with the pen: named again on every layout.
    struct Shared {
        QWidget* control;
        int row;
        Label suffix;
    };
    constexpr Label low{" 下限", " low"};
    constexpr Label high{" 上限", " high"};
    // Rows with two controls need a suffix, or a screen reader would read the same name twice. The
    // overview button is listed to say what it does.
    const Shared shared[] = {
        {m_inputLow, RowInputRange, low},
        {m_inputHigh, RowInputRange, high},
        {m_engLow, RowEngRange, low},
        {m_engHigh, RowEngRange, high},
        {m_plotLow, RowPlotRange, low},
        {m_plotHigh, RowPlotRange, high},
        {m_resetTime, RowReset, {" 時間", ", by time"}},
        {m_resetDi, RowReset, {" DI", ", by discrete input"}},
        {m_overviewChange, RowOverview, {" 変更", ", change"}},
    };
    // The toolkit finds a buddy label among the control's siblings only, and a face holds the
    // control: every control of a row is named from its label.
    for (int r = 0; r < kRowCount; ++r) {
        for (QWidget* w : m_rowControls[static_cast<std::size_t>(r)]) {
            if (qobject_cast<ColourSwatch*>(w) == nullptr) {
                nameControl(w, m_rowLabels[static_cast<std::size_t>(r)], {});
            }
        }
    }
    // Runs after the loop above and replaces its plain names: the low plot edit is first named
    // "Plot range (L,H)", then the same with " low" added.
    for (const Shared& s : shared) {
        nameControl(s.control, m_rowLabels[static_cast<std::size_t>(s.row)], s.suffix);
    }
}

// --- Keystroke filters ------------------------------------------------------------------------

void PenEditor::filterIntegerField(int field) {
    if (QLineEdit* edit = integerField(field)) {
        // Only the scale shift passes true, as the one whole number here that can be negative;
        // sample count and reset hour are digits alone.
        EditFilters::keepIntegerChars(edit, field == IntegerScaleShift);
    }
}

void PenEditor::filterNumberField(int field) {
    if (QLineEdit* edit = numberField(field)) {
        EditFilters::keepChars(edit, &EditFilters::isNumberChar);
    }
}

void PenEditor::limitTextField(int field, int maxChars) {
    if (QLineEdit* edit = textField(field)) {
        // The lower bound of 0 guards the conversion: a negative count turned into an unsigned
        // size would become a huge limit, which is no limit at all.
        EditFilters::limitDeviceChars(edit, m_codec, m_codePage,
                                      static_cast<std::size_t>(std::max(maxChars, 0)));
    }
}

// --- Storing ----------------------------------------------------------------------------------

QLineEdit* PenEditor::checkedEdit(RuleField field) const {
    // Maps the setting a rule names to the edit that shows it. Null means that the setting has no
    // edit here; checkStoredPen then still shows the message but leaves the focus where it is.
    switch (field) {
    case RuleField::InputLow:
        return m_inputLow;
    case RuleField::InputHigh:
        return m_inputHigh;
    case RuleField::EngLow:
        return m_engLow;
    case RuleField::EngHigh:
        return m_engHigh;
    case RuleField::PlotLow:
        return m_plotLow;
    case RuleField::PlotHigh:
        return m_plotHigh;
    case RuleField::ScaleShift:
        return m_scaleShift;
    case RuleField::Samples:
        return m_samples;
    case RuleField::TimeConstant:
        return m_timeConst;
    case RuleField::ResetHour:
        return m_resetHour;
    case RuleField::Limit:
        return m_limit;
    case RuleField::RefTemp:
        return m_refTemp;
    case RuleField::ZValue:
        return m_zValue;
    case RuleField::K1:
        return m_k1;
    case RuleField::K2:
        return m_k2;
    case RuleField::A1:
        return m_a1;
    case RuleField::A2:
        return m_a2;
    case RuleField::A3:
        return m_a3;
    default:
        return nullptr;
    }
}

// Works on the copy made by storePen and may change it. True lets the copy replace the image;
// false comes after the message has been shown and the edit in question focused.
bool PenEditor::checkStoredPen(SettingImage& stored) {
    const int p = m_pen;
    // Has to run before the search for empty edits below: a sample count the pen does not use is
    // put right in the copy and in the edit, so an empty one no longer counts as empty. The edit
    // keeps the new text even when a later check refuses the pen.
    if (resetUnusedSamples(stored, p)) {
        // The edit shows what is kept, as if the user had typed it.
        m_samples->setText(QString::number(stored.fnSamples[fnIndex()]));
    }
    // The record keeps these as whole numbers; only their edits can be empty.
    EmptyEntries empty;
    for (const RuleField field : {RuleField::ScaleShift, RuleField::Samples,
                                  RuleField::TimeConstant, RuleField::ResetHour}) {
        if (checkedEdit(field)->text().isEmpty()) {
            empty.add(field);
        }
    }
    const std::vector<RuleFailure> failures =
        isInputPen() ? checkInputPen(stored, p, empty) : checkFunctionPen(stored, p, empty);
    if (failures.empty()) {
        return true;
    }
    // Only the first failure is reported. The user corrects it and tries again, and the next one,
    // if any, comes up then.
    Prompter::instance().plain(this, utf8(ruleMessage(failures.front(), uiLang())));
    if (QLineEdit* edit = checkedEdit(failures.front().field)) {
        edit->setFocus();
    }
    return false;
}

template <std::size_t N> void PenEditor::storeText(char16_t (&field)[N], const QLineEdit* edit) {
    // A text that still shows what the field holds keeps its units: what it shows need not
    // convert back to them (Japanese device text in another code page, for one).
    if (edit->text() != m_codec.uiField(field)) {
        m_codec.writeUiField(field, edit->text());
    }
}

// The double is read back from the field and not from the edit, so number and text agree even when
// the field cannot hold what was typed.
template <std::size_t N>
void PenEditor::storeNumber(char (&text)[N], double& value, const QLineEdit* edit) {
    setNumberText(text, localText(edit));
    value = decimalValue(numberText(text));
}

// With skipChecks the controls go straight into the image and the result is true. That path serves
// choices that change the layout, when the pen may be half entered; it is checked later, when the
// user leaves it or presses OK.
bool PenEditor::storePen(bool skipChecks) {
    if (skipChecks) {
        storePenInto(m_image);
        return true;
    }
    // The pen goes into a copy first: a failed check stores nothing.
    SettingImage stored = m_image;
    storePenInto(stored);
    if (!checkStoredPen(stored)) {
        return false;
    }
    // The copy differs from the image only in the pen just stored, so taking it over whole changes
    // nothing else.
    m_image = stored;
    return true;
}

void PenEditor::storePenInto(SettingImage& im) {
    const int p = m_pen;
    // A list without a selection shows a value it does not offer: that value stays.
    const auto storeIndex = [](const QComboBox* box, auto& field) {
        // Lists hold the stored value as their position, so the index is written as it is. The
        // cast follows the type of the field, since the record keeps some choices in a byte and
        // others in 32 bits.
        if (box->currentIndex() >= 0) {
            field = static_cast<std::remove_reference_t<decltype(field)>>(box->currentIndex());
        }
    };

    storeIndex(m_enable, im.penEnable[p]);
    storeText(im.penTag[p], m_tag);
    storeText(im.penUnit[p], m_unit);
    im.penColor[p] = m_color;
    storeIndex(m_line, im.penLineThickness[p]);
    storeIndex(m_decimal, im.penDecimalPlace[p]);

    if (isInputPen()) {
        // The type goes first and is then read back from the record, so the range handling below
        // follows the stored type even when the list has no selection.
        storeIndex(m_analogType, im.inAnalogType[p]);
        const int row = im.inAnalogType[p];
        if (AnalogTypes::isTemperature(row)) {
            // A temperature type always takes its default range.
            const auto range = AnalogTypes::defaultRange(row, im.sysTempUnit);
            // The edits are passed over here: the input range edits show the usable range of the
            // type, which must not be saved as the pen's range.
            setNumberText(im.inInputLowText[p], range.low);
            setNumberText(im.inInputHighText[p], range.high);
            setNumberText(im.inEngLowText[p], range.low);
            setNumberText(im.inEngHighText[p], range.high);
            im.inInputLow[p] = im.inEngLow[p] = decimalValue(range.low);
            im.inInputHigh[p] = im.inEngHigh[p] = decimalValue(range.high);
        } else {
            // The four edits count for a type with free ranges only, each one giving the text and
            // its double together.
            storeNumber(im.inInputLowText[p], im.inInputLow[p], m_inputLow);
            storeNumber(im.inInputHighText[p], im.inInputHigh[p], m_inputHigh);
            storeNumber(im.inEngLowText[p], im.inEngLow[p], m_engLow);
            storeNumber(im.inEngHighText[p], im.inEngHigh[p], m_engHigh);
        }
        storeIndex(m_squareRoot, im.inSquareRoot[p]);
        storeIndex(m_cjc, im.inCjcSw[p]);
        storeIndex(m_burnout, im.inBurnout[p]);
    }

    storeNumber(im.penPlotLowText[p], im.penPlotLow[p], m_plotLow);
    storeNumber(im.penPlotHighText[p], im.penPlotHigh[p], m_plotHigh);
    im.penScaleShift[p] = leadingInt(localText(m_scaleShift));
    storeIndex(m_scaleMode, im.penScaleMode[p]);
    storeIndex(m_expScale, im.penExpScale[p]);
    if (m_logExp->currentIndex() >= 0) {
        im.penLogPlotExp[p] = m_logExp->currentIndex() + kLogPlotExpMin;
    }
    im.penOverviewColor[p] = m_overviewColor;
    storeText(im.penOffText[p], m_offText);
    storeText(im.penOnText[p], m_onText);

    if (!isInputPen()) {
        const int f = fnIndex();
        const QVariant type = m_calcType->currentData();
        // Without a selection the stored type stays, as with the lists above, but the number comes
        // from the entry's data because positions can be off by the F value entry.
        if (type.isValid()) {
            im.fnCalcType[f] = type.toInt();
        }
        im.fnSamples[f] = leadingInt(localText(m_samples));
        storeTimeConstant(im.fnTimeConstText[f], im.fnTimeConst[f], localText(m_timeConst));
        storeIndex(m_resetTime, im.fnResetTime[f]);
        storeIndex(m_resetDi, im.fnResetDi[f]);
        im.fnResetHour[f] = leadingInt(localText(m_resetHour));
        storeIndex(m_sumScale, im.fnSumScale[f]);
        storeIndex(m_resetTrigger, im.fnResetTrigger[f]);
        storeIndex(m_resetAnalog, im.fnResetAnalog[f]);
        storeNumber(im.fnLimitText[f], im.fnLimit[f], m_limit);
        storeNumber(im.fnDeadbandText[f], im.fnDeadband[f], m_deadband);
        storeNumber(im.fnRefTempText[f], im.fnRefTemp[f], m_refTemp);
        storeNumber(im.fnZValueText[f], im.fnZValue[f], m_zValue);
        // The initial value may be left empty, and empty is not the same as 0: the double then
        // gets the marker for a value not set, where storeNumber would have converted the empty
        // text.
        setNumberText(im.fnInitialText[f], localText(m_initial));
        const std::string initial = numberText(im.fnInitialText[f]);
        im.fnInitial[f] = initial.empty() ? kNotSetValue : decimalValue(initial);
        // Undoes the coding of fillInputLists. Data of kPreviousValueSource + 3 gives pen 3 with
        // the previous flag 1, plain 3 gives pen 3 with flag 0. An empty list has no data, and the
        // stored input stays.
        const auto storeInput = [](const QComboBox* box, std::int32_t& pen, std::uint8_t& prev) {
            const QVariant data = box->currentData();
            if (!data.isValid()) {
                return;
            }
            const int v = data.toInt();
            pen = v < kPreviousValueSource ? v : v - kPreviousValueSource;
            prev = v < kPreviousValueSource ? 0 : 1;
        };
        storeInput(m_input1, im.fnInput1Pen[f], im.fnInput1Prev[f]);
        storeInput(m_input2, im.fnInput2Pen[f], im.fnInput2Prev[f]);
        storeNumber(im.fnK1Text[f], im.fnK1[f], m_k1);
        storeNumber(im.fnK2Text[f], im.fnK2[f], m_k2);
        storeNumber(im.fnA1Text[f], im.fnA1[f], m_a1);
        storeNumber(im.fnA2Text[f], im.fnA2[f], m_a2);
        // Asks the type that was stored a few lines above, so a type picked just now already
        // decides how A3 is written. For an anemoscope the A3 edit is passed over, and outside the
        // Japanese UI A3 keeps its value.
        if (im.fnCalcType[f] != CalcAnemoscope) {
            storeNumber(im.fnA3Text[f], im.fnA3[f], m_a3);
        } else if (japanese() && m_language->currentIndex() >= 0) {
            // The anemoscope keeps its display language in A3; only the Japanese UI offers it.
            const bool inJapanese = m_language->currentIndex() == kAnemoscopeJapanese;
            setNumberText(im.fnA3Text[f], inJapanese ? "1.0" : "0.0");
            im.fnA3[f] = inJapanese ? 1.0 : 0.0;
        }
    }
}

// --- Actions ----------------------------------------------------------------------------------

void PenEditor::moveTo(int pen) {
    // A negative pen means there is nowhere to go, and then nothing is stored or checked. The
    // current pen is stored before m_pen changes, because storePen writes to the pen m_pen names;
    // if it is refused, the editor stays on it.
    if (pen < 0 || !storePen(false)) {
        return;
    }
    m_pen = pen;
    loadPen();
    updateLayout();
}

void PenEditor::onPrev() {
    moveTo(previousPen(m_pen));
}

void PenEditor::onNext() {
    moveTo(nextPen(m_pen, m_channels));
}

void PenEditor::onSwitch() {
    moveTo(switchedPen(m_pen, m_channels));
}

void PenEditor::onOk() {
    // Checks the current pen only. Pens visited before passed the same check when moveTo left
    // them.
    if (storePen(false)) {
        QDialog::accept();
    }
}

void PenEditor::onCancel() {
    // Closes without undoing anything: what was stored in the image during the session remains
    // there, and the false result of openOn tells the opener not to use it.
    QDialog::reject();
}

void PenEditor::storeReloadLayout() {
    // The layout is decided from the image, so a new choice takes effect only after it has been
    // stored. Storing first also rescues text typed in the other edits, which loadPen would
    // overwrite: after a change to moving average the new type is in the image, and updateLayout
    // brings up the sample count.
    storePen(true);
    loadPen();
    updateLayout();
}

void PenEditor::onAlarm() {
    // The alarm editor works on the same image and pen, so the pen has to be stored as it is on
    // screen before it opens. The checks are skipped; they come when the pen is left.
    storeReloadLayout();
    AlarmEditor alarms(m_image, m_pen, m_codec, m_codePage, this);
    alarms.runModal();
}

void PenEditor::onColorChange() {
    // No colour comes back when the user cancels, and nothing changes then. A picked colour stays
    // in m_color and reaches the image with the next store.
    if (const auto colour = Prompter::instance().colour(this, m_color)) {
        m_color = *colour;
        m_colorSwatch->setColour(m_color);
        update();
    }
}

void PenEditor::onOverviewColorChange() {
    if (const auto colour = Prompter::instance().colour(this, m_overviewColor)) {
        m_overviewColor = *colour;
        m_overviewSwatch->setColour(m_overviewColor);
        update();
    }
}

void PenEditor::onRelayoutChanged() {
    // Serves the enable, scale mode and calculation type lists, each of which decides what rows
    // and edits the pen shows.
    storeReloadLayout();
}

// Puts the default ranges of the new type into the image and into the edits. The edits matter
// most: storeReloadLayout writes them back to the image, so old texts left in them would replace
// the new ranges at once. The type itself is not set here; storePenInto takes it from the list.
void PenEditor::onAnalogTypeChanged() {
    const int row = m_analogType->currentIndex();
    // Without a selection there is no type to look up, and a function pen has no ranges of this
    // kind.
    if (row < 0 || !isInputPen()) {
        return;
    }
    SettingImage& im = m_image;
    const int p = m_pen;
    const auto range = AnalogTypes::defaultRange(row, im.sysTempUnit);
    setNumberText(im.inInputLowText[p], range.low);
    setNumberText(im.inEngLowText[p], range.low);
    setNumberText(im.inInputHighText[p], range.high);
    setNumberText(im.inEngHighText[p], range.high);
    im.inInputLow[p] = im.inEngLow[p] = decimalValue(range.low);
    im.inInputHigh[p] = im.inEngHigh[p] = decimalValue(range.high);
    setLocalText(m_inputLow, range.low);
    setLocalText(m_engLow, range.low);
    setLocalText(m_inputHigh, range.high);
    setLocalText(m_engHigh, range.high);
    storeReloadLayout();
}

void PenEditor::onResetChanged() {
    // The reset time decides whether the hour shows, and the analog reset whether limit and
    // deadband do, so the lists need a new layout although they stay visible themselves.
    storeReloadLayout();
}
