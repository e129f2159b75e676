#pragma once

// The table of the grid editors: one row per pen, one column per setting, with fixed heading
// rows above and a fixed label column at the left that stay in view while the table scrolls.
// Rows and columns are counted with the heading rows and the label column included, as the
// editors count them. The editors work on a current cell: setRow/setCol pick it, and text,
// colour and alignment act on it. A column may carry an edit mask (what and how much can be
// typed) or a list ("#key;text|..."), whose cells hold the key while the grid shows the text.
//
// Events: clicked (a click on a pen cell, which is then current), mouseDown (any button going
// down over the grid), cellEdited (after the user finished editing a cell, never after a change
// made from code, nor after an edit that changed nothing) and editKey (each character typed into
// the cell editor; setting it to a null character discards it). The keyboard adds cursorMoved,
// activated (what a click does, on a cell that takes no typing) and menuKey.
//
// Column widths are at least the widths given in twips, grown so that the headings, the row
// labels and the items of the lists fit in the grid's font; rows are as high as the font needs.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class QAbstractItemView;
class QFontMetrics;
class QTableWidgetItem;

class SettingsGrid : public QWidget {
    Q_OBJECT
public:
    explicit SettingsGrid(QWidget* parent = nullptr);
    ~SettingsGrid() override;

    // --- Shape and cells (SettingsGrid.cpp) ------------------------------------------------------

    // Shape. The counts include the fixed rows and columns; one fixed column at most (the
    // labels).
    void setRows(int rows);
    void setCols(int cols);
    void setFixedRows(int rows);
    void setFixedCols(int cols);
    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    int fixedRows() const { return m_fixedRows; }
    int fixedCols() const { return m_fixedCols; }

    // The current cell. Setting it also makes it the whole selection.
    void setRow(int row);
    void setCol(int col);
    // The current cell and the other end of the selection at once.
    void setSelection(int row, int col, int rowSel, int colSel);
    // Makes (row, col) the current cell, alone selected, and scrolls the table to show it.
    void goToCell(int row, int col);
    int row() const { return m_row; }
    int col() const { return m_col; }
    // The other end of the selection (equal to row/col when one cell is selected).
    int rowSel() const { return m_rowSel; }
    int colSel() const { return m_colSel; }
    // The pen rows the selection covers, ascending: those from row to rowSel, and those a
    // Ctrl+click added one by one (a user's move without Shift or Ctrl forgets them).
    std::vector<int> selectedRows() const;

    // Text of the current cell; in a list column the key of its item.
    void setText(const QString& text);
    QString text() const;
    // Background colour of the current cell as a colour reference 0x00BBGGRR.
    void setCellBackColor(std::uint32_t colourRef);
    // The current cell shows a colour as its content: its background, which a selection does not
    // cover (the selection is drawn as a frame around it).
    void setCellSwatch(std::uint32_t colourRef);
    bool isSwatchAt(int row, int col) const;
    // Alignment codes: left/centre/right by top/centre/bottom, then the general alignment.
    enum CellAlignment : int {
        LeftTop = 0,
        LeftCentre = 1,
        LeftBottom = 2,
        CentreTop = 3,
        Centre = 4,
        CentreBottom = 5,
        RightTop = 6,
        RightCentre = 7,
        RightBottom = 8,
        General = 9,
    };
    // Alignment code of the current cell.
    void setCellAlignment(int code);

    // Whether the user may edit cells at all (1) or they are read-only (0).
    void setEditable(bool editable);
    bool editable() const { return m_editable; }

    // Least column width in twips (1/1440 inch); the column grows to fit its texts.
    void setColWidth(int col, int twips);
    // The width the column has, in pixels.
    int colWidthPixels(int col) const;
    // The height of a pen row and of a heading row, in pixels.
    int rowHeightPixels() const;
    int headingRowHeightPixels() const;

    // Any cell without moving the current cell.
    QString textAt(int row, int col) const;
    // What the cell shows: the item text of a list key, else the text.
    QString shownTextAt(int row, int col) const;
    std::optional<std::uint32_t> backColorAt(int row, int col) const;

    // Many cells written from code in a row (a fill walks every cell): while a Burst lives, the
    // table hears of the changed cells once, when the outermost Burst ends, rather than after
    // each change of each cell.
    class Burst {
    public:
        explicit Burst(SettingsGrid& grid);
        ~Burst();
        Burst(const Burst&) = delete;
        Burst& operator=(const Burst&) = delete;

    private:
        SettingsGrid& m_grid;
    };

    // A refused edit: makes (row, col) current again and brings the table's cursor back to it,
    // however the user ended the edit (Enter, Tab, an arrow key, a click elsewhere), also when a
    // modal message ran in between. Until the cell is written from code again, ending an edit
    // of it reports the edit even when the user changed nothing.
    void refocusCell(int row, int col);
    // Ends an open cell edit as moving the focus away would: its text reaches the cell and
    // cellEdited reports it before this returns. False when no edit was open.
    bool finishEdit();
    // The keyboard focus to the table, at its current cell.
    void focusTable();

    // The codes that mouseDown reports: the button, and the modifier keys held as bits.
    enum MouseButtonCode : int {
        NoButtonCode = 0,
        LeftButtonCode = 1,
        RightButtonCode = 2,
        MiddleButtonCode = 4
    };
    enum ModifierBits : int { ShiftKeyBit = 1, CtrlKeyBit = 2, AltKeyBit = 4 };

    // Where input goes: the cell area (pen cells), the label column and the headings, each in
    // its own coordinates; keys go to the table when no editor is open, else to the editor.
    QWidget* cellViewport() const;
    QWidget* labelViewport() const;
    QWidget* headingViewport() const;
    QAbstractItemView* table() const;
    // The cell's rectangle in cellViewport coordinates (labelViewport for the label column).
    QRect cellRect(int row, int col) const;

    // --- Merged headings, kept in view (SettingsGridHeadings.cpp) -------------------------------

    // Merging of equal adjacent heading cells: a mode other than 0 turns it on; the row and
    // column flags (index -1 for all) allow it along heading rows and down columns.
    void setMergeCells(int mode);
    void setMergeRow(int row, bool allow);
    void setMergeCol(int col, bool allow);

    // The heading cells shown as one with the heading cell at (row, col): first and last row and
    // column (in grid counting), or nullopt outside the heading rows.
    struct Span {
        int firstRow, lastRow, firstCol, lastCol;
    };
    std::optional<Span> headingSpan(int row, int col) const;

    // --- Cell input (SettingsGridInput.cpp) ------------------------------------------------------

    // "&" any character, "9" a digit, "#" a digit or sign; the placeholders before the first
    // ";" are the most that can be typed. An empty mask means no limit.
    void setColEditMask(int col, const QString& mask);
    // Items "#key;text" separated by "|"; an empty text removes the list.
    void setColComboList(int col, const QString& list);

    // The open cell editor (a line edit or a combo box), or nullptr.
    QWidget* activeEditor() const;

signals:
    // Shape and cells: a click on a pen cell, and any button going down over the grid.
    void clicked();
    // button: a MouseButtonCode; shift: ModifierBits; x, y in pixels of the grid.
    void mouseDown(int button, int shift, float x, float y);
    // Cell input: a user's finished edit, and each character typed into the cell editor.
    void cellEdited(int row, int col);
    void editKey(int row, int col, QChar& key);
    // Keyboard: the user moved the current cell (keys, a click, the row labels, Enter or Tab
    // after an edit); Enter, F2 or Space on a cell while the grid is read-only; the Menu key or
    // Shift+F10 (x, y: the current cell's centre in pixels of the grid).
    void cursorMoved(int row, int col);
    void activated();
    void menuKey(int x, int y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Table;
    class Cell;
    class Heading;
    class Delegate;
    class EditorFilter;
    friend class Table;
    friend class Cell;
    friend class Heading;
    friend class Delegate;
    friend class EditorFilter;

    struct ListItem {
        QString key;
        QString text;
    };
    struct ColumnSpec {
        QString mask; // placeholders only
        bool masked = false;
        std::vector<ListItem> list;
    };

    // Shape and cells.
    void reshape();
    bool isCell(int row, int col) const;
    bool isDataCell(int row, int col) const;
    QTableWidgetItem* dataItem(int row, int col) const;
    QTableWidgetItem* ensureItem(int row, int col);
    void storeText(QTableWidgetItem* item, int col, const QString& text);
    // Bursts: changes of the table's items are told once at the end of the outermost one.
    void beginBurst();
    void endBurst();
    void burstTouched(int dataRow, int dataCol);
    void burstTouchedHeaders();
    int pixels(int twips) const;
    // Widths and heights from the texts and the font.
    void requestFit();
    void fitIfPending() const;
    void fitColumns();
    void fitRows();
    static int textWidth(const QFontMetrics& metrics, const QString& text);
    static Qt::Alignment alignmentFor(int code);

    // Cursor bookkeeping between the user's input and the table's own selection. userCursor is
    // a move the user made (reported by cursorMoved), placeCursor one made from code.
    void placeCursor(int row, int col, int rowSel, int colSel);
    void userCursor(int row, int col, int rowSel, int colSel);
    bool wholeRowsSelected() const;
    void toggleAddedRow(int row);
    // The keys the table handles before the view's own: false for the others.
    bool tableKey(QKeyEvent* event);
    // After an accepted edit ended with Enter (down) or Tab (right, left).
    void stepAfterEdit(int row, int col);
    void scheduleSync(bool scroll = false);
    void syncView();
    void emitMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF atGrid);

    // Headings.
    void setUpHeadings();
    // Each column's accessible name: its heading texts top to bottom, a merged one once.
    void updateColumnNames();
    QString& headingText(int row, int col);
    QString headingTextAt(int row, int col) const;
    bool mergesDown(int row, int col) const;
    bool mergesAlong(int row) const;
    bool singleRowHeading(int row, int col) const;

    // Cell input.
    void setUpInput();
    const ColumnSpec* spec(int col) const;
    QString shownFor(int col, const QString& raw) const;
    bool filterEditorEvent(QWidget* editor, QEvent* event);
    QString filterTyped(const QString& typed);
    void editorCreated(QWidget* editor, int row, int col);
    void editorCommitted(QWidget* editor, int row, int col, const QString& raw);
    void editorClosed(QWidget* editor);

    Table* m_table = nullptr;
    Heading* m_heading = nullptr;
    Delegate* m_delegate = nullptr;
    EditorFilter* m_editorFilter = nullptr;
    bool m_closing = false; // the grid is going: what its parts report is dropped

    // Shape and cells.
    int m_rows = 0;
    int m_cols = 0;
    int m_fixedRows = 0;
    int m_fixedCols = 0;
    int m_row = 0;
    int m_col = 0;
    int m_rowSel = 0;
    int m_colSel = 0;
    std::vector<int> m_addedRows; // rows a Ctrl+click added to the selection
    bool m_editable = true;
    std::vector<int> m_colTwips;  // by grid column
    std::vector<int> m_colPixels; // the widths applied, by grid column
    bool m_fitPending = false;
    // Cursor bookkeeping.
    bool m_syncing = false;
    bool m_syncPending = false;
    bool m_scrollOnSync = false;
    int m_mouseDepth = 0; // inside the table's own mouse handling
    // Bursts: how deep, what the model's signals were blocked as before, and the data cells
    // (first and last row and column, in the table's counting) and headers changed meanwhile.
    int m_burstDepth = 0;
    bool m_burstWasBlocked = false;
    int m_burstTop = 0;
    int m_burstBottom = -1;
    int m_burstLeft = 0;
    int m_burstRight = -1;
    bool m_burstHeaders = false;
    // A refused edit sent the user back: the input being handled (a press or key that closed
    // the editor, maybe before it reached the table) must not move the cursor until the table
    // is synchronised again.
    bool m_refocusPending = false;
    std::vector<std::pair<int, int>> m_refused; // cells holding a refused text
    int m_pressRow = -1;                        // the pen cell a left press began on
    int m_pressCol = -1;
    int m_labelAnchor = -1; // the row a press on the labels began on
    Qt::KeyboardModifiers m_keyModifiers;
    Qt::KeyboardModifiers m_labelModifiers;

    // Headings.
    std::vector<std::vector<QString>> m_heads; // [heading row][grid column]
    std::vector<std::vector<int>> m_headAlign; // alignment codes of the heading cells
    int m_mergeMode = 0;
    bool m_mergeAllRows = false;
    bool m_mergeAllCols = false;
    std::vector<int> m_mergeRows;
    std::vector<int> m_mergeCols;

    // Cell input.
    std::vector<ColumnSpec> m_specs; // by grid column
    bool m_replaying = false;        // while the key filter sends its rewritten input method event
    QPointer<QWidget> m_editor;
    int m_editRow = -1;
    int m_editCol = -1;
    bool m_editCommitted = false; // the editor's text reached the cell
    bool m_editChanged = false;   // ... and is reported (changed by the user, or refused before)
    bool m_editEnter = false;     // the edit ended with Enter
};
