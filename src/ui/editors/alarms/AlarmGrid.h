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

    // The columns, as the column table lists them; runs of columns count up from their first.
    enum : int {
        ColLabels = 0,
        ColTag = 1,
        ColSetpoint = 2, // 4: setpoints 1..4
        ColNormalZone = 6,
        ColDeadband = 7, // 4: deadbands 1..4
        ColRelay = 11,   // 5: the relay of zones 0..4
        ColAlarmOutput = 16,
        // Transitions 0..7 (up 0 to 1 .. 3 to 4, then down), each an output and a message column.
        ColTransitionOutput = 17,
        ColTransitionMessage = 18,
        ColZoneColour = 33, // 5: zones 0..4
        ColNormalState = 38,
        // The alarm at OFF, then the same columns for the alarm at ON.
        ColOffOutput = 39,
        ColOffDelay = 40,
        ColOffColour = 41,
        ColOffMessageOutput = 42,
        ColOffMessage = 43,
        ColOnOutput = 44,
        ColOnDelay = 45,
        ColOnColour = 46,
        ColOnMessageOutput = 47,
        ColOnMessage = 48,
    };
    static constexpr int kColumnCount = ColOnMessage + 1;

    AlarmGrid(EditImage& image, const DeviceText& codec, const LocalCodePage& codePage,
              QWidget* parent = nullptr);
    ~AlarmGrid() override;

    // Runs the editor modally on the edit copy; true when it ended with OK.
    static bool openOn(EditImage& image, const DeviceText& codec, const LocalCodePage& codePage,
                       QWidget* parent = nullptr);

    static std::span<const GridColumn> columns();
    // The pen a pen row shows: the input pens 0..N, then function pens 24..35.
    int penOfPenRow(int penRow) const;

    void fillCells(int row, int col) override;

protected:
    QString rowLabel(int penRow) const override;
    QString upperHeading(int headingRow, int col) const override;
    std::optional<Colour> groupColour(int col) const override;
    bool isTyped(int row, int col) const override;
    bool takesText(int row, int col) const override;
    Colour* colourField(int penRow, int col) override;
    GridCells::KeyClass keyClass(int col) const override;
    bool dropsWideChars(int col) const override;
    void copyPenRow(int fromPenRow, int toPenRow) override;
    bool checkPens() override;
    void computeDoubles() override;
    void onCellEdited(int row, int col) override;

private:
    void fillCell(int row, int col);
    PenAlarm& alarmOfRow(int row) const;

    int m_channels;
};
