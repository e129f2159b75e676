#pragma once

// The function pen grid editor: the settings of function pens 1..12, one pen per row, every
// column for every calculation type, on the opener's edit copy. The X1 and X2 columns open the
// TagPicker picker.

#include "ui/editors/common/GridEditor.h"

#include <span>

class FunctionPenGrid : public PenGridEditor {
    Q_OBJECT
public:
    enum : int { IdCopy = 106, IdPaste = 107 };
    // The columns after the common ones, in the order of the column table.
    enum Column : int {
        ColCalcType = kCommonColumnCount,
        ColSamples,
        ColTimeConst,
        ColResetTime,
        ColResetDi,
        ColResetHour,
        ColSumScale,
        ColInitial,
        ColResetTrigger,
        ColResetAnalog,
        ColLimit,
        ColDeadband,
        ColRefTemp,
        ColZValue,
        ColLanguage,
        ColInput1,
        ColInput2,
        ColK1,
        ColK2,
        ColA1,
        ColA2,
        ColA3,
        ColPlotLow,
        ColPlotHigh,
        ColScaleShift,
        ColScaleMode,
        ColExpScale,
        ColLogPlotExp,
        ColOverviewColor,
        ColOffText,
        ColOnText,
    };
    static constexpr int kColumnCount = ColOnText + 1;

    FunctionPenGrid(EditImage& image, const DeviceText& codec, const LocalCodePage& codePage,
                    QWidget* parent = nullptr);
    ~FunctionPenGrid() override;

    // Runs the editor modally on the edit copy; true when it ended with OK.
    static bool openOn(EditImage& image, const DeviceText& codec, const LocalCodePage& codePage,
                       QWidget* parent = nullptr);

    static std::span<const GridColumn> columns();

    void fillCells(int row, int col) override;

protected:
    QString rowLabel(int penRow) const override;
    QString columnMask(int col) const override;
    std::optional<Colour> groupColour(int col) const override;
    bool isTyped(int row, int col) const override;
    bool takesText(int row, int col) const override;
    Colour* colourField(int penRow, int col) override;
    void onPickerClick(int row, int col) override;
    GridCells::KeyClass keyClass(int col) const override;
    bool dropsWideChars(int col) const override;
    void copyPenRow(int fromPenRow, int toPenRow) override;
    bool checkPens() override;
    void computeDoubles() override;
    void onCellEdited(int row, int col) override;
    int penOfRow(int row) const override { return kInputPenSlots - 1 + row; }

private:
    // The column of the setting a failed OK check is about.
    static int failureColumn(RuleField field);
    void fillCell(int row, int col);
    QString inputTag(int pen, bool previous) const;
};
