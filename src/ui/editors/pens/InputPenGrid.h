#pragma once

// The input pen grid editor: the common and input settings of input pens 1..N+1 (the analog
// inputs and the ON/OFF input pen), one pen per row, on the opener's edit copy. The analog type
// column opens the AnalogTypePicker picker.

#include "ui/editors/common/GridEditor.h"

#include <span>

class InputPenGrid : public PenGridEditor {
    Q_OBJECT
public:
    enum : int { IdCopy = 104, IdPaste = 105 };
    // The columns after the common ones, in the order of the column table.
    enum Column : int {
        ColAnalogType = kCommonColumnCount,
        ColUsableLow,
        ColUsableHigh,
        ColInputLow,
        ColInputHigh,
        ColEngLow,
        ColEngHigh,
        ColPlotLow,
        ColPlotHigh,
        ColScaleShift,
        ColScaleMode,
        ColExpScale,
        ColLogPlotExp,
        ColSquareRoot,
        ColOverviewColor,
        ColCjcSw,
        ColBurnout,
        ColOffText,
        ColOnText,
    };
    static constexpr int kColumnCount = ColOnText + 1;

    InputPenGrid(EditImage& image, const DeviceText& codec, const LocalCodePage& codePage,
                 QWidget* parent = nullptr);
    ~InputPenGrid() override;

    // Runs the editor modally on the edit copy; true when it ended with OK. The opener then
    // limits the decimal places of temperature types before it takes the copy back.
    static bool openOn(EditImage& image, const DeviceText& codec, const LocalCodePage& codePage,
                       QWidget* parent = nullptr);

    static std::span<const GridColumn> columns();

    void fillCells(int row, int col) override;

protected:
    QString rowLabel(int penRow) const override;
    std::optional<Colour> groupColour(int col) const override;
    bool isTyped(int row, int col) const override;
    bool takesText(int row, int col) const override;
    Colour* colourField(int penRow, int col) override;
    void onPickerClick(int row, int col) override;
    bool repeatsPick(int col) const override;
    bool repeatPick(int fromRow, int toRow, int col, Label& refusal) override;
    GridCells::KeyClass keyClass(int col) const override;
    bool dropsWideChars(int col) const override;
    void copyPenRow(int fromPenRow, int toPenRow) override;
    bool checkPens() override;
    void computeDoubles() override;
    void onCellEdited(int row, int col) override;
    int penOfRow(int row) const override { return row - 1; }

private:
    // The column of the setting a failed OK check is about.
    static int failureColumn(RuleField field);
    // A new analog type for the pen of a row, with its default ranges.
    void setAnalogType(int row, std::int32_t type);
    void fillCell(int row, int col);
    bool isTemperaturePen(int p) const;
};
