#pragma once

// The alarm grid editor: the alarm record of every input pen (0..N) and of function pens 1..12,
// one pen per row and every column for every pen, on the opener's edit copy. Two heading rows:
// group headings above the column headings, equal neighbours shown as one.

#include "ui/editors/common/GridEditor.h"

#include <span>

class AlarmGrid : public GridEditor {
    Q_OBJECT
public:
    enum : int { IdCopy = 108, IdPaste = 109 };
    static constexpr int kColumnCount = 49;

    AlarmGrid(EditImage& image, const DeviceText& codec, const LocalCodePage& codePage,
              QWidget* parent = nullptr);
    ~AlarmGrid() override;

    // Runs the editor modally on the edit copy; true when it ended with OK.
    static bool openOn(EditImage& image, const DeviceText& codec, const LocalCodePage& codePage,
                       QWidget* parent = nullptr);

    static std::span<const GridColumn> columns();
    // The pen a pen row shows: the input pens 0..N, then function pens 24..35.
    int penOfPenRow(int penRow) const;

    void FillCells(int row, int col) override;

protected:
    QString rowLabel(int penRow) const override;
    QString upperHeading(int headingRow, int col) const override;
    std::optional<Colour> groupColour(int col) const override;
    bool isTyped(int row, int col) const override;
    Colour* colourField(int penRow, int col) override;
    GridCells::KeyClass keyClass(int col) const override;
    bool dropsWideChars(int col) const override;
    void copyPenRow(int fromPenRow, int toPenRow) override;
    bool checkPens() override;
    void computeDoubles() override;
    void OnCellEdited(int row, int col) override;

private:
    void fillCell(int row, int col);
    PenAlarm& alarmOfRow(int row) const;

    int m_channels;
};
