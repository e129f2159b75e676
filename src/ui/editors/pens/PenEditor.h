#pragma once

// The individual pen editor: one pen at a time on the edit copy, input pens 1..N+1 and function
// pens 1..12, stepping through them without closing. Every move to another pen first stores the
// pen on screen with checks; list changes store it without checks and reload it, so the record
// is the truth and the layout follows what is stored.

#include "core/platform/Label.h"
#include "core/platform/LocalCodePage.h"
#include "core/record/DeviceText.h"
#include "core/record/RuleFailure.h"
#include "core/record/SettingImage.h"
#include "ui/widgets/Dialog.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

class ColourSwatch;
namespace GuidePictures {
class View;
}
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class PenEditor : public Dialog {
    Q_OBJECT
public:
    // Control ids.
    enum : int {
        IdOk = 1,
        IdCancel = 2,
        IdPrev = 1001,
        IdPenCaption = 1002,
        IdNext = 1003,
        IdSwitch = 1004,
        IdAlarm = 1005,
        IdCommonGroup = 1010,
        IdDetailGroup = 1011,
        IdGuide = 1012,

        IdEnableLabel = 1020,
        IdEnable,
        IdTagLabel,
        IdTag,
        IdUnitLabel,
        IdUnit,
        IdColorLabel,
        IdColorSwatch,
        IdColorChange,
        IdLineLabel,
        IdLine,
        IdDecimalLabel,
        IdDecimal,

        // Label of detail row r (a DetailRow) is IdRowLabel + r.
        IdRowLabel = 1100,

        IdAnalogType = 1200,
        IdInputLow,
        IdInputHigh,
        IdEngLow,
        IdEngHigh,
        IdPlotLow,
        IdPlotHigh,
        IdScaleShift,
        IdScaleMode,
        IdExpScale,
        IdLogExp,
        IdSquareRoot,
        IdOverviewSwatch,
        IdOverviewChange,
        IdCjc,
        IdBurnout,
        IdOffText,
        IdOnText,

        IdCalcType = 1300,
        IdSamples,
        IdTimeConst,
        IdResetTime,
        IdResetDi,
        IdResetHour,
        IdSumScale,
        IdResetTrigger,
        IdResetAnalog,
        IdLimit,
        IdDeadband,
        IdRefTemp,
        IdZValue,
        IdInterval,
        IdLanguage,
        IdInput1,
        IdInput2,
        IdK1,
        IdK2,
        IdA1,
        IdA2,
        IdA3,
        IdInitial,
    };
    // The detail rows. A row holds other controls by the pen's kind and calculation, so the
    // names of what it can hold share its number.
    enum DetailRow : int {
        RowType = 0, // analog type or calculation type
        RowInputRange = 1,
        RowOffText = 1,
        RowSamples = 1,
        RowTimeConst = 1,
        RowReset = 1, // reset by time and by the discrete input
        RowResetTrigger = 1,
        RowEngRange = 2,
        RowOnText = 2,
        RowResetHour = 2,
        RowResetAnalog = 2,
        RowPlotRange = 3,
        RowScaleShift = 4,
        RowScaleMode = 5,
        RowExpScale = 6,
        RowLogExp = 7,
        RowSquareRoot = 8,
        RowOverview = 9,
        RowCjc = 10,
        RowInput1 = 10,
        RowBurnout = 11,
        RowInput2 = 11,
        RowSumScale = 11,
        RowK1 = 12,
        RowRefTemp = 12,
        RowK2 = 13,
        RowZValue = 13,
        RowA1 = 14,
        RowInterval = 14,
        RowA2 = 15,
        RowA3 = 16, // the low-end cutout of an analog accumulation
        RowLanguage = 17,
        // Rows 18 and 19 close the right column and stay empty.
        RowLimit = 20,
        RowDeadband = 21,
        RowInitial = 22,
    };
    static constexpr int kRowCount = 23;

    // The edits of the keystroke filters.
    enum IntegerField : int { IntegerScaleShift = 1, IntegerSamples, IntegerResetHour };
    enum NumberField : int {
        NumberInputLow = 1,
        NumberInputHigh,
        NumberEngLow,
        NumberEngHigh,
        NumberPlotLow,
        NumberPlotHigh,
        NumberTimeConst,
        NumberK1,
        NumberK2,
        NumberA1,
        NumberA2,
        NumberA3,
        NumberLimit,
        NumberDeadband,
        NumberInitial,
        NumberRefTemp,
        NumberZValue,
    };
    enum TextField : int { TextTag = 1, TextUnit, TextOffText, TextOnText };

    // The dialog edits `image` (the opener's edit copy) starting at pen index firstPen (0 for
    // input pen 1, 24 for function pen 1).
    PenEditor(EditImage& image, int firstPen, const DeviceText& codec,
              const LocalCodePage& codePage, QWidget* parent = nullptr);
    ~PenEditor() override;

    // Opens the editor modally on the edit copy; true when it ended with OK (the opener then takes
    // the edit copy over).
    static bool openOn(EditImage& image, int firstPen, const DeviceText& codec,
                       const LocalCodePage& codePage, QWidget* parent = nullptr);

    int currentPen() const { return m_pen; }
    // The guide picture on screen: 0 for a disabled or an input pen, type + 1 for a function pen.
    int guidePictureNumber() const;

    // Role operations.
    void loadPen();
    // True when stored; false when a check failed (its message is shown, the focus is on the
    // field).
    bool storePen(bool skipChecks);
    void updateLayout();
    void fillDecimalPlaces();
    void fillInputLists();
    // field: an IntegerField.
    void filterIntegerField(int field);
    // field: a NumberField.
    void filterNumberField(int field);
    // field: a TextField.
    void limitTextField(int field, int maxChars);

public slots:
    void onPrev();
    void onNext();
    void onSwitch();
    void onOk();
    void onCancel();
    void onAlarm();
    void onColorChange();
    void onOverviewColorChange();
    // Enable/Disable, Normal/Logarithmic and the calculation type.
    void onRelayoutChanged();
    void onAnalogTypeChanged();
    // Reset (by time), Reset(Trigger), Reset(Analog).
    void onResetChanged();

private:
    void buildDialog();
    void fillFixedLists();
    void fixTextWidths();
    void moveTo(int pen);
    void storeReloadLayout();
    // Points each row label at the control it names and names the controls that share a row.
    void nameRowControls();

    bool isInputPen() const { return m_pen < kInputPenSlots; }
    int fnIndex() const { return m_pen - kInputPenSlots; }
    int analogRow() const;
    int calcTypeShown() const;
    int scaleModeShown() const;

    // Local text of an edit, and an edit's text from local text.
    std::string localText(const QLineEdit* edit) const;
    void setLocalText(QLineEdit* edit, std::string_view local);
    QLineEdit* integerField(int field) const;
    QLineEdit* numberField(int field) const;
    QLineEdit* textField(int field) const;

    // The edit a check's setting is typed into.
    QLineEdit* checkedEdit(RuleField field) const;
    // Runs the pen's checks on the record the pen was stored into; shows the first failure at its
    // edit. False when one failed.
    bool checkStoredPen(SettingImage& stored);
    // The pen's controls into the record, without checks.
    void storePenInto(SettingImage& im);

    // Writes a device text field from its edit unless the edit still shows what the field holds.
    template <std::size_t N> void storeText(char16_t (&field)[N], const QLineEdit* edit);
    template <std::size_t N> void storeNumber(char (&text)[N], double& value, const QLineEdit* e);

    EditImage& m_image;
    const DeviceText& m_codec;
    const LocalCodePage& m_codePage;
    int m_channels; // before m_pen, which is chosen from it
    int m_pen;
    Colour m_color = 0;
    Colour m_overviewColor = 0;

    QPushButton* m_prev = nullptr;
    QLabel* m_caption = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_switch = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_alarm = nullptr;
    GuidePictures::View* m_guide = nullptr;

    QLabel* m_enableLabel = nullptr;
    QComboBox* m_enable = nullptr;
    QLabel* m_tagLabel = nullptr;
    QLineEdit* m_tag = nullptr;
    QLabel* m_unitLabel = nullptr;
    QLineEdit* m_unit = nullptr;
    QLabel* m_colorLabel = nullptr;
    ColourSwatch* m_colorSwatch = nullptr;
    QPushButton* m_colorChange = nullptr;
    QLabel* m_lineLabel = nullptr;
    QComboBox* m_line = nullptr;
    QLabel* m_decimalLabel = nullptr;
    QComboBox* m_decimal = nullptr;

    std::array<QLabel*, kRowCount> m_rowLabels{};
    // The controls of a row, one set per kind of content, all on the row's spot.
    std::vector<QWidget*> m_faces;
    // Every control of a row, over all its faces: the row label names the one shown.
    std::array<std::vector<QWidget*>, kRowCount> m_rowControls;

    QComboBox* m_analogType = nullptr;
    QLineEdit* m_inputLow = nullptr;
    QLineEdit* m_inputHigh = nullptr;
    QLineEdit* m_engLow = nullptr;
    QLineEdit* m_engHigh = nullptr;
    QLineEdit* m_plotLow = nullptr;
    QLineEdit* m_plotHigh = nullptr;
    QLineEdit* m_scaleShift = nullptr;
    QComboBox* m_scaleMode = nullptr;
    QComboBox* m_expScale = nullptr;
    QComboBox* m_logExp = nullptr;
    QComboBox* m_squareRoot = nullptr;
    ColourSwatch* m_overviewSwatch = nullptr;
    QPushButton* m_overviewChange = nullptr;
    QComboBox* m_cjc = nullptr;
    QComboBox* m_burnout = nullptr;
    QLineEdit* m_offText = nullptr;
    QLineEdit* m_onText = nullptr;

    QComboBox* m_calcType = nullptr;
    QLineEdit* m_samples = nullptr;
    QLineEdit* m_timeConst = nullptr;
    QComboBox* m_resetTime = nullptr;
    QComboBox* m_resetDi = nullptr;
    QLineEdit* m_resetHour = nullptr;
    QComboBox* m_sumScale = nullptr;
    QComboBox* m_resetTrigger = nullptr;
    QComboBox* m_resetAnalog = nullptr;
    QLineEdit* m_limit = nullptr;
    QLineEdit* m_deadband = nullptr;
    QLineEdit* m_refTemp = nullptr;
    QLineEdit* m_zValue = nullptr;
    QLineEdit* m_interval = nullptr;
    QComboBox* m_language = nullptr;
    QComboBox* m_input1 = nullptr;
    QComboBox* m_input2 = nullptr;
    QLineEdit* m_k1 = nullptr;
    QLineEdit* m_k2 = nullptr;
    QLineEdit* m_a1 = nullptr;
    QLineEdit* m_a2 = nullptr;
    QLineEdit* m_a3 = nullptr;
    QLineEdit* m_initial = nullptr;
};
