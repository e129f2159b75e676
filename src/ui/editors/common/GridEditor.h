#pragma once

// What the three grid editors share: a modal dialog with one grid, OK and Cancel, showing one
// pen per row and one setting per column of the edit copy. A dialog describes its columns in a
// constant table and supplies its cell formats, checks and copy set; the framework opens and
// fills the grid, runs the click / key filter / edit finished cycle, offers the Copy and Paste
// menu over whole pen rows and handles OK and Cancel. Every change goes to the edit copy at
// once; Cancel (the opener dropping the copy) is the undo, so Escape only ends a cell edit and
// never the dialog.

#include "core/platform/LocalCodePage.h"
#include "core/record/DeviceText.h"
#include "core/record/NumberText.h"
#include "core/record/PenRules.h"
#include "core/record/SettingImage.h"
#include "ui/editors/common/EditFilters.h"
#include "ui/widgets/ChoiceListBox.h"
#include "ui/widgets/Dialog.h"

#include <QChar>
#include <QPoint>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QPushButton;

class SettingsGrid;

// One grid column, column 0 (the row labels) included.
struct GridColumn {
    const char* headingJa;
    const char* headingEn;
    std::int32_t width;     // twips
    std::int32_t alignment; // grid alignment code
    std::int32_t kind;      // ColumnKind
    const char* maskJa;     // edit mask (kind 1) or list (kind 2)
    const char* maskEn;
};

namespace GridCells {

enum ColumnKind : std::int32_t { KindPlain = 0, KindMask = 1, KindList = 2 };

// The grid alignment code of cells centred both ways.
constexpr std::int32_t kAlignCentre = 4;

// Background colours of the column groups.
constexpr Colour kPaleBlue = 0x00FFD4D4;
constexpr Colour kLightBlue = 0x00FFE8E8;
constexpr Colour kLightYellow = 0x00D4FFFF;

// What a cell editor lets through (characters below 32 always pass).
enum class KeyClass { Any, Number, Digits, DigitsMinus };

using EditFilters::isNumberChar;

} // namespace GridCells

class GridEditor : public Dialog {
    Q_OBJECT
public:
    enum : int { IdOk = 1, IdCancel = 2, IdGrid = 1353 };
    // Column 0 holds the row labels; the settings start at column 1.
    static constexpr int kLabelCol = 0;
    static constexpr int kFirstSettingCol = 1;

    // Dialog template in dialog units.
    struct Template {
        int width;
        int height;
        int gridHeight;
    };
    struct MenuItem {
        int command;
        QString text;
    };

    ~GridEditor() override;

    SettingsGrid& grid() const { return *m_grid; }
    EditImage& image() const { return m_image; }
    int penRowCount() const { return m_penRows; }
    int headingRows() const { return m_headingRows; }
    int copyFirstRow() const { return m_copyFirstRow; }
    int copyRowCount() const { return m_copyRowCount; }

    // Writes the cell (grid row, column) from the edit copy; -1 for the row means every pen row,
    // -1 for the column every setting column.
    virtual void fillCells(int row, int col) = 0;

    // The two context menu commands.
    void onCopyRows();
    void onPasteRows();

public slots:
    void onOk();
    void onCancel();

protected:
    struct GridSetup {
        std::span<const GridColumn> columns;
        int penRows;
        int headingRows;
        bool mergeHeadings;
        int copyCommand;
        int pasteCommand;
    };

    GridEditor(EditImage& image, const DeviceText& codec, const LocalCodePage& codePage,
               const Template& dialogTemplate, QWidget* parent);

    // The opening: sets up the grid, its labels, headings, masks, lists and colours, then fills
    // it. Each dialog calls it at the end of its constructor.
    void openGrid(const GridSetup& setup);

    // --- What each dialog supplies -------------------------------------------------------------
    virtual QString rowLabel(int penRow) const = 0;
    // Heading rows above the last one (the last holds the column's own heading).
    virtual QString upperHeading(int headingRow, int col) const;
    // The edit mask or list of a column in the UI language.
    virtual QString columnMask(int col) const;
    // The background of a column's pen cells, if its group has one.
    virtual std::optional<Colour> groupColour(int col) const = 0;
    // Whether the cells of a column are typed into (the editable flag after a click).
    virtual bool isTyped(int row, int col) const = 0;
    // Whether an edit of the cell can store anything: cells that store nothing (colours,
    // pickers, derived values) take no typed text, however the cursor reached them.
    virtual bool takesText(int row, int col) const = 0;
    // The colour a click on a pen cell edits, or nullptr.
    virtual Colour* colourField(int penRow, int col);
    // A click on a pen cell of a column that is neither typed into nor a colour.
    virtual void onPickerClick(int row, int col);
    // With several rows selected: whether the choice a picker made in a column can be made in the
    // other rows too, and making it in toRow; false, with the reason, when toRow refuses it.
    virtual bool repeatsPick(int col) const;
    virtual bool repeatPick(int fromRow, int toRow, int col, Label& refusal);
    virtual GridCells::KeyClass keyClass(int col) const;
    // Whether characters with the top bit set are discarded.
    virtual bool dropsWideChars(int col) const;
    // Copies the dialog's set of settings from one pen row to another (pen rows count from 0).
    virtual void copyPenRow(int fromPenRow, int toPenRow) = 0;
    // The checks of OK; false (after the messages) keeps the dialog open.
    virtual bool checkPens() = 0;
    // The doubles of the number texts, computed when OK closes the dialog.
    virtual void computeDoubles() = 0;

    // --- Grid events ---------------------------------------------------------------------------
    void onGridClick();
    void onGridMouseDown(int button, int shift, float x, float y);
    virtual void onCellEdited(int row, int col) = 0;
    void onEditKey(int row, int col, QChar& key);

    // Shows the context menu (at the mouse cursor, or at the current cell when the keyboard
    // asked for it) and answers the chosen command, 0 for none.
    virtual int chooseMenuItem(const std::vector<MenuItem>& items);

    void keyPressEvent(QKeyEvent* event) override;

    // --- Helpers for the dialogs ---------------------------------------------------------------
    // Walks the cells fillCells asks for, making each current before `fill` writes it; the
    // user's current cell and selection are put back afterwards.
    void forEachCell(int row, int col, const std::function<void(int row, int col)>& fill);
    // Writes one cell's text and leaves the current cell where it was.
    void putTextAt(int row, int col, const QString& text);
    // Whether the cell's text is what the field's stored units show: such a text is kept as
    // those units, since a round trip through the code page may not give them back.
    template <std::size_t N> bool showsStored(int row, int col, const char16_t (&field)[N]) const {
        return cellText(row, col) == m_codec.uiField(field);
    }
    QString cellText(int row, int col) const;
    // The current cell and selection from code; the editable flag follows the cell.
    void placeGridCursor(int row, int col, int rowSel, int colSel);
    // The edited cell's text without spaces: written back into the cell, returned as local text.
    std::string takeEditedText(int row, int col);
    QString takeEditedUiText(int row, int col);
    // A rejected edit: the message, then the edited cell is current again.
    void rejectEdit(int row, int col, Label message);
    // A refused OK: the cursor goes to the cell at fault (row, col) and into view, each failure's
    // message names its pen on a second line, then the keyboard focus is back in the grid.
    void refuseOk(std::span<const RuleFailure> failures, int row, int col);
    // Stores a typed whole number that lies in [low, high]; refuses the edit with `message`
    // otherwise.
    void storeInRange(int row, int col, std::int32_t& field, int value, int low, int high,
                      Label message);
    void showMessage(Label message);

    // Writers of the current cell.
    void putText(const QString& text);
    void putLocal(std::string_view local);
    void putUtf8(std::string_view utf8);
    void putInt(std::int32_t value);
    void putColour(Colour colour);
    template <std::size_t N> void putNumberText(const char (&field)[N]) {
        putLocal(numberText(field));
    }
    template <std::size_t N> void putDeviceText(const char16_t (&field)[N]) {
        putText(m_codec.uiField(field));
    }

    int lastColumn() const { return static_cast<int>(m_columns.size()) - 1; }

    EditImage& m_image;
    const DeviceText& m_codec;
    const LocalCodePage& m_codePage;

private:
    // Ends an open cell edit before OK or Cancel acts; false when the edit was refused (the
    // dialog then stays open, with the focus back in the refused cell).
    bool finishCellEdit();
    void onCursorMoved(int row, int col);
    void showRowMenu(std::optional<QPoint> at);
    bool isPenRow(int row) const { return row >= m_headingRows && row < m_headingRows + m_penRows; }
    // Many pens at once: with several pen rows selected, an accepted change of a cell goes to the
    // same column of every selected row, each row checked by the cell's own rule. The rows that
    // refuse it keep their value and are named in one message.
    void applyCellEdit(int row, int col);
    // The other selected pen rows, when the selection holds `row` and more.
    std::vector<int> otherSelectedRows(int row) const;
    // Runs `apply` for each row with messages held back; names the rows that refused.
    void applyToRows(int col, const std::vector<int>& rows,
                     const std::function<bool(int row, Label& refusal)>& apply);

    SettingsGrid* m_grid = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    std::span<const GridColumn> m_columns;
    int m_penRows = 0;
    int m_headingRows = 1;
    int m_copyCommand = 0;
    int m_pasteCommand = 0;
    int m_copyFirstRow = -1;
    int m_copyRowCount = 0;
    std::optional<QPoint> m_menuAt; // where a keyboard-opened menu goes (global)
    int m_refusals = 0;             // edits refused so far
    // While a change goes to other rows: their refusals are collected, not shown.
    bool m_repeating = false;
    std::optional<Label> m_repeatRefusal;
};

// The pen grid editors also cut tags, units and descriptions to their device fields.
class PenGridEditor : public GridEditor {
    Q_OBJECT
public:
    // The columns both pen grids open with; each grid's own columns follow.
    enum PenColumn : int {
        ColLabel = kLabelCol,
        ColTag = kFirstSettingCol,
        ColUnit,
        ColEnable,
        ColColor,
        ColLineThickness,
        ColDecimalPlace,
    };
    static constexpr int kCommonColumnCount = ColDecimalPlace + 1;
    // The shared scale and plot columns (see fillScaleCell).
    static constexpr int kScaleColumnCount = 6;

    ~PenGridEditor() override;

protected:
    using GridEditor::GridEditor;

    // The working texts of the device text cells.
    enum WorkText : int { WorkTag = 1, WorkUnit = 2, WorkOffText = 3, WorkOnText = 4 };

    // The pen index a grid row shows.
    virtual int penOfRow(int row) const = 0;

    // Cuts working text `which` (a WorkText) to maxChars device characters, stores it into the
    // field of the pen of the current row and, when the cut changed it, shows the column's
    // message and makes the cell current again.
    void cutToDeviceLength(int which, int maxChars);
    QString& workText(int which);

    // The cells both pen grids share: tag, unit, enable, line thickness, decimal places and the
    // OFF and ON descriptions at the grid's own columns. False for any other column, whose
    // edited text the caller then takes.
    bool editCommonPenCell(int row, int col, int offTextCol, int onTextCol);

    // The scale and plot columns both pen grids have, side by side from the grid's plot range
    // low column `firstScaleCol`: plot range low and high, scale shift, scale mode, exponent
    // scale, log plot position. One table (GridEditor.cpp) describes each of them once.
    // Fills the cell of such a column for pen p; false for any other column.
    bool fillScaleCell(int p, int col, int firstScaleCol);
    // Stores the edited text of such a column for pen p, refusing a whole number outside the
    // column's range; false for any other column.
    bool editScaleCell(int row, int col, int firstScaleCol, int p, const std::string& text);

    QString m_workTag;
    QString m_workUnit;
    QString m_workOffText;
    QString m_workOnText;
};
