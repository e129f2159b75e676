/*
 * Presents heading rows, at most one label column and data cells as one grid of logical cells,
 * laid over a QTableWidget that holds the data cells alone; a table index is the logical one less
 * m_fixedRows or m_fixedCols. The cursor and selection live in m_row, m_col, m_rowSel and
 * m_colSel, and the text, colour and alignment setters act on that current cell. Moves by the
 * program reach the table later through one queued syncView(); moves by the user come in through
 * userCursor(), which emits cursorMoved. Column widths are also fitted late, once for many
 * changes.
 */
#include "ui/widgets/SettingsGrid.h"

#include "ui/widgets/ColourRef.h"
#include "ui/widgets/ColourSwatch.h"
#include "ui/widgets/Dialog.h"
#include "ui/widgets/SettingsGridParts.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

using settingsgrid::kSwatchRole;

// Room around a text: above and below in a row, at each side in a column (pixels).
constexpr int kRowPadding = 3;
constexpr int kTextPadding = 6;

// A twip is 1/1440 of an inch.
constexpr double kTwipsPerInch = 1440.0;
// The label column.
constexpr int kMaxFixedCols = 1;

int buttonCode(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return SettingsGrid::LeftButtonCode;
    case Qt::RightButton:
        return SettingsGrid::RightButtonCode;
    case Qt::MiddleButton:
        return SettingsGrid::MiddleButtonCode;
    default:
        return SettingsGrid::NoButtonCode;
    }
}

int shiftCode(Qt::KeyboardModifiers modifiers) {
    int code = 0;
    if (modifiers & Qt::ShiftModifier) {
        code |= SettingsGrid::ShiftKeyBit;
    }
    if (modifiers & Qt::ControlModifier) {
        code |= SettingsGrid::CtrlKeyBit;
    }
    if (modifiers & Qt::AltModifier) {
        code |= SettingsGrid::AltKeyBit;
    }
    return code;
}

} // namespace

// --- The cells ---------------------------------------------------------------------------------

QVariant SettingsGrid::Cell::data(int role) const {
    // Builds what assistive technology reads: the place, then the value. Row label "Pen 1", column
    // name "Width" and text "5" give "Pen 1, Width: 5"; an empty part is left out with its
    // separator. Other roles, and an item that is in no table yet, get the plain item data.
    if (role != Qt::AccessibleTextRole || tableWidget() == nullptr) {
        return QTableWidgetItem::data(role);
    }
    const QTableWidget* table = tableWidget();
    QStringList where;
    if (const QTableWidgetItem* label = table->verticalHeaderItem(row());
        label != nullptr && !label->text().isEmpty()) {
        where << label->text();
    }
    if (const QTableWidgetItem* heading = table->horizontalHeaderItem(column())) {
        if (const QString name = heading->data(Qt::AccessibleTextRole).toString();
            !name.isEmpty()) {
            where << name;
        }
    }
    const QString place = where.join(QStringLiteral(", "));
    // A swatch shows a colour, named in the language of the grid's dialog.
    const auto* dialog = qobject_cast<const Dialog*>(table->window());
    // A swatch is read by the name of its background colour instead of its text. The language
    // comes from the window around the table, and is English when that window is not a Dialog.
    const QString shown =
        QTableWidgetItem::data(kSwatchRole).toBool()
            ? ColourSwatch::colourName(colourRef(background().color()),
                                       dialog != nullptr ? dialog->uiLang() : English)
            : text();
    if (place.isEmpty()) {
        return shown;
    }
    return shown.isEmpty() ? place : place + QStringLiteral(": ") + shown;
}

// --- The grid ----------------------------------------------------------------------------------

SettingsGrid::SettingsGrid(QWidget* parent) : QWidget(parent) {
    m_table = new Table(this);
    setUpHeadings();
    setUpInput();

    m_table->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    m_table->setWordWrap(false);
    m_table->setCornerButtonEnabled(false);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The table owns this prototype and clones it when it has to make an item itself, for example
    // when the user edits a cell that has none yet.
    m_table->setItemPrototype(new Cell);

    QHeaderView* labels = m_table->verticalHeader();
    labels->setSectionsClickable(true);
    // An event filter sees a press before the header handles it, so eventFilter() has already
    // stored m_labelModifiers when sectionPressed arrives below.
    labels->viewport()->installEventFilter(this);
    m_heading->viewport()->installEventFilter(this);

    // The row labels select whole pen rows: from the column after the labels to the last.
    connect(labels, &QHeaderView::sectionPressed, this, [this](int logical) {
        if (logical < 0) {
            return;
        }
        // A refused edit is sending the user back to its cell, so this press must not move the
        // cursor; with the anchor at -1, dragging on over other labels does nothing either.
        if (m_refocusPending) {
            m_labelAnchor = -1;
            return;
        }
        const int r = logical + m_fixedRows;
        // Shift extends from the current row. With one heading row, current row 3 and a press on
        // the header's section 5, r is 6 and rows 3 to 6 are selected, with row 3 still current.
        if ((m_labelModifiers & Qt::ShiftModifier) && m_row >= m_fixedRows) {
            m_labelAnchor = m_row;
        } else {
            m_labelAnchor = r;
        }
        userCursor(m_labelAnchor, m_fixedCols, r, m_cols - 1);
    });
    connect(labels, &QHeaderView::sectionEntered, this, [this](int logical) {
        if (m_labelAnchor < 0 || logical < 0 || m_refocusPending) {
            return;
        }
        // The anchor row stays current while the other end follows the mouse, so the selection can
        // grow, shrink and turn round. The anchor is dropped in eventFilter() when the button is
        // released.
        userCursor(m_labelAnchor, m_fixedCols, logical + m_fixedRows, m_cols - 1);
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
    setFocusProxy(m_table);
    fitRows();
}

SettingsGrid::~SettingsGrid() {
    // The table and an open editor go first, while the grid they report to is still whole; what
    // they report while they go is dropped.
    m_closing = true;
    delete m_table;
    m_table = nullptr;
}

// --- The table's cursor and selection ----------------------------------------------------------

void SettingsGrid::Table::mousePressEvent(QMouseEvent* event) {
    SettingsGrid& g = *m_grid;
    const QPoint pos = event->position().toPoint();
    // Goes out before the cursor moves, with the position turned from viewport into grid
    // coordinates.
    g.emitMouseDown(event->button(), event->modifiers(), viewport()->mapTo(&g, event->position()));
    if (event->button() != Qt::LeftButton) {
        // Other buttons leave the selection as it is (the context menu reads it).
        event->accept();
        return;
    }
    // Ctrl+click adds a row to the selection (or takes it out again) and leaves the current cell.
    if ((event->modifiers() & Qt::ControlModifier) && state() != EditingState &&
        !g.m_refocusPending) {
        // Returning ahead of the base class keeps the table from moving its own current cell.
        // Ctrl+click beside the cells has no valid index and goes on as an ordinary press.
        if (const QModelIndex index = indexAt(pos); index.isValid()) {
            g.toggleAddedRow(index.row() + g.m_fixedRows);
            event->accept();
            return;
        }
    }
    // While the depth is above 0, currentChanged() ignores the moves the base class makes. This
    // handler places the cursor itself from the press position; otherwise one click would be
    // reported twice.
    ++g.m_mouseDepth;
    QTableWidget::mousePressEvent(event);
    --g.m_mouseDepth;
    // A press row of -1 means that no click or drag is under way. A plain press on a cell sets it
    // further down; a Shift press leaves it at -1 and so leads to neither.
    g.m_pressRow = -1;
    if (g.m_refocusPending) {
        // An edit that this press ended (also through the focus it took) sent the user back.
        return;
    }
    const QModelIndex index = indexAt(pos);
    if (!index.isValid()) {
        return;
    }
    const int r = index.row() + g.m_fixedRows;
    const int c = index.column() + g.m_fixedCols;
    if (event->modifiers() & Qt::ShiftModifier) {
        g.userCursor(g.m_row, g.m_col, r, c);
    } else {
        g.userCursor(r, c, r, c);
        g.m_pressRow = r;
        g.m_pressCol = c;
    }
}

void SettingsGrid::Table::mouseMoveEvent(QMouseEvent* event) {
    SettingsGrid& g = *m_grid;
    ++g.m_mouseDepth;
    QTableWidget::mouseMoveEvent(event);
    --g.m_mouseDepth;
    // During a drag the pressed cell stays current and the far corner follows: from (2,1) to (4,3)
    // the cursor is (2,1) with the selection end at (4,3). placeCursor() is used so that no
    // cursorMoved is emitted on the way.
    if ((event->buttons() & Qt::LeftButton) && g.m_pressRow >= 0) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid()) {
            g.placeCursor(g.m_pressRow, g.m_pressCol, index.row() + g.m_fixedRows,
                          index.column() + g.m_fixedCols);
        }
    }
}

void SettingsGrid::Table::mouseReleaseEvent(QMouseEvent* event) {
    SettingsGrid& g = *m_grid;
    ++g.m_mouseDepth;
    QTableWidget::mouseReleaseEvent(event);
    --g.m_mouseDepth;
    if (event->button() != Qt::LeftButton || g.m_pressRow < 0) {
        return;
    }
    // The press is cleared before clicked() goes out, so whatever its receivers do, this press
    // cannot be taken up a second time.
    const int pressRow = std::exchange(g.m_pressRow, -1);
    const int pressCol = g.m_pressCol;
    const QModelIndex index = indexAt(event->position().toPoint());
    const bool sameCell = index.isValid() && index.row() + g.m_fixedRows == pressRow &&
                          index.column() + g.m_fixedCols == pressCol;
    if (!sameCell) {
        // A drag: the table's cursor goes back to where the selection began.
        g.scheduleSync();
        return;
    }
    emit g.clicked();
    // A list cell offers its list at once.
    const ColumnSpec* spec = g.spec(pressCol);
    // Receivers of clicked() may have moved the cursor, so the list opens only if the pressed cell
    // is still the current one and no editor is open yet.
    if (g.m_editable && spec != nullptr && !spec->list.empty() && g.m_row == pressRow &&
        g.m_col == pressCol && state() != EditingState) {
        edit(model()->index(pressRow - g.m_fixedRows, pressCol - g.m_fixedCols));
    }
}

void SettingsGrid::Table::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    SettingsGrid& g = *m_grid;
    const bool autoScroll = hasAutoScroll();
    // The base class scrolls to a new current cell when auto scroll is on. A sync from the program
    // must leave the view where it is, so the setting is off for that call and then put back.
    if (g.m_syncing) {
        setAutoScroll(false);
    }
    QTableWidget::currentChanged(current, previous);
    setAutoScroll(autoScroll);
    // What passes this test is a move by the keyboard: syncs, mouse handling and a pending return
    // to a refused cell are handled elsewhere, and an invalid index means the table has no current
    // cell.
    if (g.m_syncing || g.m_mouseDepth > 0 || g.m_refocusPending || !current.isValid()) {
        return;
    }
    // Keyboard navigation; Shift moves the other end of the selection.
    const int r = current.row() + g.m_fixedRows;
    const int c = current.column() + g.m_fixedCols;
    if (g.m_keyModifiers & Qt::ShiftModifier) {
        g.userCursor(g.m_row, g.m_col, r, c);
    } else {
        g.userCursor(r, c, r, c);
    }
}

// --- Shape -------------------------------------------------------------------------------------

void SettingsGrid::setRows(int rows) {
    m_rows = std::max(0, rows);
    reshape();
}

void SettingsGrid::setCols(int cols) {
    m_cols = std::max(0, cols);
    reshape();
}

void SettingsGrid::setFixedRows(int rows) {
    m_fixedRows = std::max(0, rows);
    reshape();
}

void SettingsGrid::setFixedCols(int cols) {
    // More than one label column is cut down to one, because the labels are shown in the table's
    // single vertical header.
    m_fixedCols = std::clamp(cols, 0, kMaxFixedCols);
    reshape();
}

// Fits the table and the stores per column and per heading row to the counts as they now stand.
// Ten rows with two fixed ones give eight table rows; if the fixed rows outnumber the rows, the
// table has none. m_syncing is set throughout, so that a current cell that moves because rows or
// columns went is not reported as a move by the user.
void SettingsGrid::reshape() {
    m_syncing = true;
    // Rows and columns coming and going are no item changes: the views hear of them at once, also
    // within a burst.
    QAbstractItemModel* model = m_table->model();
    // Within a burst this brings back the state from before the burst; outside one it changes
    // nothing. The value returned is the state to restore at the end.
    const bool blocked =
        model->blockSignals(m_burstDepth > 0 ? m_burstWasBlocked : model->signalsBlocked());
    const int dataRows = std::max(0, m_rows - m_fixedRows);
    const int dataCols = std::max(0, m_cols - m_fixedCols);
    m_table->setColumnCount(dataCols);
    m_table->setRowCount(dataRows);
    for (int r = 0; r < dataRows; ++r) {
        // An empty label rather than the table's own row number.
        if (m_table->verticalHeaderItem(r) == nullptr) {
            auto* label = new QTableWidgetItem;
            label->setTextAlignment(Qt::AlignCenter);
            m_table->setVerticalHeaderItem(r, label);
        }
    }
    m_specs.resize(static_cast<std::size_t>(m_cols));
    m_colTwips.resize(static_cast<std::size_t>(m_cols), 0);
    // A new column starts at 0 applied pixels, which no fitted width equals, so the next
    // fitColumns() is sure to set its size.
    m_colPixels.resize(static_cast<std::size_t>(m_cols), 0);
    m_heads.resize(static_cast<std::size_t>(m_fixedRows));
    m_headAlign.resize(static_cast<std::size_t>(m_fixedRows));
    for (std::size_t h = 0; h < m_heads.size(); ++h) {
        m_heads[h].resize(static_cast<std::size_t>(m_cols));
        m_headAlign[h].resize(static_cast<std::size_t>(m_cols), Centre);
    }
    m_table->verticalHeader()->setVisible(m_fixedCols > 0);
    m_heading->setVisible(m_fixedRows > 0);
    updateColumnNames();
    requestFit();
    m_heading->updateGeometry();
    m_table->updateGeometries();
    model->blockSignals(blocked);
    m_syncing = false;
}

// Counts the heading rows and the label column in, unlike isDataCell().
bool SettingsGrid::isCell(int row, int col) const {
    return row >= 0 && row < m_rows && col >= 0 && col < m_cols;
}

bool SettingsGrid::isDataCell(int row, int col) const {
    return row >= m_fixedRows && row < m_rows && col >= m_fixedCols && col < m_cols;
}

// Null has two meanings here: the position is no data cell, or it is one that nothing has been put
// into yet.
QTableWidgetItem* SettingsGrid::dataItem(int row, int col) const {
    return isDataCell(row, col) ? m_table->item(row - m_fixedRows, col - m_fixedCols) : nullptr;
}

// Makes the missing item of a data cell, and returns null for headings, labels and positions out
// of range, which is how the colour setters come to ignore those.
QTableWidgetItem* SettingsGrid::ensureItem(int row, int col) {
    if (!isDataCell(row, col)) {
        return nullptr;
    }
    QTableWidgetItem* item = m_table->item(row - m_fixedRows, col - m_fixedCols);
    if (item == nullptr) {
        item = new Cell;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        m_table->setItem(row - m_fixedRows, col - m_fixedCols, item);
    }
    // Whoever asks for the item changes it.
    burstTouched(row - m_fixedRows, col - m_fixedCols);
    return item;
}

// --- Bursts ------------------------------------------------------------------------------------

SettingsGrid::Burst::Burst(SettingsGrid& grid) : m_grid(grid) {
    m_grid.beginBurst();
}

SettingsGrid::Burst::~Burst() {
    m_grid.endBurst();
}

// Each change of an item costs the model's signal and every view's and header's answer to it;
// within a burst the model keeps quiet and the changes are told as one.
void SettingsGrid::beginBurst() {
    // Bursts nest: the outermost one alone blocks the signals and resets the record of what was
    // touched.
    if (m_burstDepth++ > 0) {
        return;
    }
    // The model may already have been silenced by someone else. That state is kept, so the end of
    // the burst does not unblock signals it did not block.
    m_burstWasBlocked = m_table->model()->blockSignals(true);
    m_burstTop = m_burstLeft = 0;
    // A bottom above the top stands for an empty rectangle; burstTouched() recognises the first
    // touched cell by it.
    m_burstBottom = m_burstRight = -1;
    m_burstHeaders = false;
}

void SettingsGrid::endBurst() {
    if (m_burstDepth == 0 || --m_burstDepth > 0) {
        return;
    }
    QAbstractItemModel* model = m_table->model();
    model->blockSignals(m_burstWasBlocked);
    // If the signals were blocked before the burst began, nobody is to be told; if the grid is
    // closing, there is nothing left to refresh.
    if (m_burstWasBlocked || m_closing) {
        return;
    }
    // Rows and columns may have gone since they were touched, so the rectangle is cut to the
    // present size. If nothing is left of it, no dataChanged is sent.
    const int bottom = std::min(m_burstBottom, model->rowCount() - 1);
    const int right = std::min(m_burstRight, model->columnCount() - 1);
    if (m_burstTop <= bottom && m_burstLeft <= right) {
        emit model->dataChanged(model->index(m_burstTop, m_burstLeft), model->index(bottom, right));
    }
    if (m_burstHeaders) {
        if (model->rowCount() > 0) {
            emit model->headerDataChanged(Qt::Vertical, 0, model->rowCount() - 1);
        }
        if (model->columnCount() > 0) {
            emit model->headerDataChanged(Qt::Horizontal, 0, model->columnCount() - 1);
        }
    }
}

void SettingsGrid::burstTouched(int dataRow, int dataCol) {
    if (m_burstDepth == 0) {
        return;
    }
    // One rectangle around all touched cells is kept rather than a list: touching (2,1) and then
    // (5,0) gives rows 2 to 5 and columns 0 to 1, untouched cells included.
    if (m_burstBottom < m_burstTop) {
        m_burstTop = m_burstBottom = dataRow;
        m_burstLeft = m_burstRight = dataCol;
        return;
    }
    m_burstTop = std::min(m_burstTop, dataRow);
    m_burstBottom = std::max(m_burstBottom, dataRow);
    m_burstLeft = std::min(m_burstLeft, dataCol);
    m_burstRight = std::max(m_burstRight, dataCol);
}

void SettingsGrid::burstTouchedHeaders() {
    // Outside a burst the header items send their own signals, so there is nothing to note.
    m_burstHeaders = m_burstHeaders || m_burstDepth > 0;
}

int SettingsGrid::pixels(int twips) const {
    // At 96 dots per inch 1440 twips are 96 pixels, and 100 twips are 6.67, rounded to 7.
    return qRound(twips * logicalDpiX() / kTwipsPerInch);
}

// --- Current cell ------------------------------------------------------------------------------

void SettingsGrid::setRow(int row) {
    // Collapses the selection to the one cell. The row is not checked, and the column may still be
    // the old one until setCol() follows; the setters and syncView() test the position when they
    // use it. No cursorMoved is emitted for moves by the program.
    m_row = row;
    m_rowSel = m_row;
    m_colSel = m_col;
    scheduleSync();
}

void SettingsGrid::setCol(int col) {
    m_col = col;
    m_rowSel = m_row;
    m_colSel = m_col;
    scheduleSync();
}

void SettingsGrid::setSelection(int row, int col, int rowSel, int colSel) {
    placeCursor(row, col, rowSel, colSel);
    scheduleSync();
}

void SettingsGrid::goToCell(int row, int col) {
    placeCursor(row, col, row, col);
    scheduleSync(true);
}

void SettingsGrid::refocusCell(int row, int col) {
    placeCursor(row, col, row, col);
    // Until the queued syncView() clears this flag, presses, label drags and current cell changes
    // leave the cursor alone, so the click that ended the edit cannot carry the user off the
    // refused cell.
    m_refocusPending = true;
    const std::pair<int, int> cell{row, col};
    // A cell is listed once, however often its edits are refused. setText() takes it off again.
    if (std::find(m_refused.begin(), m_refused.end(), cell) == m_refused.end()) {
        m_refused.push_back(cell);
    }
    scheduleSync(true);
}

void SettingsGrid::placeCursor(int row, int col, int rowSel, int colSel) {
    m_row = row;
    m_col = col;
    m_rowSel = rowSel;
    m_colSel = colSel;
}

void SettingsGrid::userCursor(int row, int col, int rowSel, int colSel) {
    // Shift grows the range beside the rows added one by one; any other move starts anew.
    if (!(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)) {
        m_addedRows.clear();
    }
    placeCursor(row, col, rowSel, colSel);
    // The new position is in place before the signal, so receivers that read the grid see the cell
    // the user moved to.
    if (!m_closing) {
        emit cursorMoved(row, col);
    }
}

void SettingsGrid::toggleAddedRow(int row) {
    // Heading rows and rows out of range are not taken, nor is anything while the grid has no data
    // columns.
    if (!isDataCell(row, m_fixedCols)) {
        return;
    }
    const auto found = std::find(m_addedRows.begin(), m_addedRows.end(), row);
    if (found != m_addedRows.end()) {
        m_addedRows.erase(found);
    } else {
        m_addedRows.push_back(row);
    }
    scheduleSync();
}

std::vector<int> SettingsGrid::selectedRows() const {
    std::vector<int> rows;
    if (!isDataCell(m_row, m_col)) {
        return rows;
    }
    // The far end may lie in the headings or past the last row, so it is cut to the data rows; the
    // test above makes sure that there is at least one. With current row 5, selection end 3 and
    // added rows 8 and 4, the result is 3, 4, 5, 8: in order and without doubles.
    const int other = std::clamp(m_rowSel, m_fixedRows, m_rows - 1);
    for (int r = std::min(m_row, other); r <= std::max(m_row, other); ++r) {
        rows.push_back(r);
    }
    for (const int r : m_addedRows) {
        if (isDataCell(r, m_col) && std::find(rows.begin(), rows.end(), r) == rows.end()) {
            rows.push_back(r);
        }
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool SettingsGrid::wholeRowsSelected() const {
    // This is the shape a press on a row label makes: current cell in the first data column,
    // selection end in the last. The same cells selected from right to left do not count, while in
    // a grid with a single data column any cell does.
    return m_col == m_fixedCols && m_colSel == m_cols - 1 && m_cols > m_fixedCols;
}

void SettingsGrid::scheduleSync(bool scroll) {
    // One request to scroll is enough: later calls without it do not take it back before the sync
    // runs.
    m_scrollOnSync = m_scrollOnSync || scroll;
    if (!m_syncPending) {
        m_syncPending = true;
        // Once after a burst of cursor moves (a fill walks every cell), never mid-burst.
        QTimer::singleShot(0, this, &SettingsGrid::syncView);
    }
}

// Shows the current cell and selection in the table without scrolling to them (unless asked).
void SettingsGrid::syncView() {
    // Both flags are cleared ahead of the early returns; otherwise no further sync could be queued
    // and the user's moves would stay blocked.
    m_syncPending = false;
    m_refocusPending = false;
    if (m_closing) {
        return;
    }
    // The request is used up even if the sync goes no further. A sync that meets an open editor or
    // a cursor outside the data cells is dropped, not put off.
    const bool scroll = std::exchange(m_scrollOnSync, false);
    if (m_table->editing() || !isDataCell(m_row, m_col)) {
        return;
    }
    const int dataRows = m_table->rowCount();
    const int dataCols = m_table->columnCount();
    const QModelIndex current = m_table->model()->index(m_row - m_fixedRows, m_col - m_fixedCols);
    // The current cell is known to be a data cell, but the selection end is not, so it is held
    // within the table.
    const int r2 = std::clamp(m_rowSel - m_fixedRows, 0, dataRows - 1);
    const int c2 = std::clamp(m_colSel - m_fixedCols, 0, dataCols - 1);
    const QModelIndex topLeft =
        m_table->model()->index(std::min(current.row(), r2), std::min(current.column(), c2));
    const QModelIndex bottomRight =
        m_table->model()->index(std::max(current.row(), r2), std::max(current.column(), c2));
    // Keeps currentChanged() from taking the change below for a keyboard move and reporting it.
    m_syncing = true;
    QItemSelectionModel* selection = m_table->selectionModel();
    if (selection->currentIndex() != current) {
        // Moves the current cell without touching the selection, which is then set in one go.
        selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    }
    // This clears the old selection, so the added rows have to come after it. They take the same
    // columns as the main range.
    selection->select(QItemSelection(topLeft, bottomRight), QItemSelectionModel::ClearAndSelect);
    for (const int r : m_addedRows) {
        if (r - m_fixedRows >= 0 && r - m_fixedRows < dataRows) {
            selection->select(
                QItemSelection(m_table->model()->index(r - m_fixedRows, topLeft.column()),
                               m_table->model()->index(r - m_fixedRows, bottomRight.column())),
                QItemSelectionModel::Select);
        }
    }
    m_syncing = false;
    if (scroll) {
        m_table->scrollTo(current);
    }
    if (m_rowSel != m_row && isDataCell(m_rowSel, m_col)) {
        // A selection grown with the keys shows its moving end.
        m_table->scrollTo(m_table->model()->index(m_rowSel - m_fixedRows, m_col - m_fixedCols));
    }
}

// --- Cells -------------------------------------------------------------------------------------

Qt::Alignment SettingsGrid::alignmentFor(int code) {
    switch (code) {
    case LeftTop:
        return Qt::AlignLeft | Qt::AlignTop;
    case LeftCentre:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case LeftBottom:
        return Qt::AlignLeft | Qt::AlignBottom;
    case CentreTop:
        return Qt::AlignHCenter | Qt::AlignTop;
    case Centre:
        return Qt::AlignCenter;
    case CentreBottom:
        return Qt::AlignHCenter | Qt::AlignBottom;
    case RightTop:
        return Qt::AlignRight | Qt::AlignTop;
    case RightCentre:
        return Qt::AlignRight | Qt::AlignVCenter;
    case RightBottom:
        return Qt::AlignRight | Qt::AlignBottom;
    default: // General, and codes out of range
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Writes to the current cell, wherever it lies. Heading rows are tested before the label column,
// so the corner where they meet belongs to the headings.
void SettingsGrid::setText(const QString& text) {
    if (!isCell(m_row, m_col)) {
        return;
    }
    if (m_row < m_fixedRows) {
        headingText(m_row, m_col) = text;
        m_heading->viewport()->update();
        burstTouchedHeaders();
        updateColumnNames();
        requestFit();
        return;
    }
    if (m_col < m_fixedCols) {
        if (QTableWidgetItem* label = m_table->verticalHeaderItem(m_row - m_fixedRows)) {
            burstTouchedHeaders();
            label->setText(text);
        }
        requestFit();
        return;
    }
    // The program's own text replaces a refused one.
    std::erase(m_refused, std::pair<int, int>{m_row, m_col});
    storeText(ensureItem(m_row, m_col), m_col, text);
}

// A list cell holds the key and shows its item; any other cell shows what it holds.
void SettingsGrid::storeText(QTableWidgetItem* item, int col, const QString& text) {
    Cell* cell = Cell::of(item);
    const ColumnSpec* s = spec(col);
    if (s != nullptr && !s->list.empty()) {
        // The key is stored before the shown text, because setText() on the item signals the
        // change and whoever reads the cell then must find the new key. For a list entry with key
        // 2 and text "Dashed" the cell holds 2 and shows "Dashed".
        if (cell != nullptr) {
            cell->key = text;
        }
        item->setText(shownFor(col, text));
    } else {
        if (cell != nullptr) {
            // An old key must go, or textAt() would go on returning it instead of the new text.
            cell->key.reset();
        }
        item->setText(text);
    }
}

QString SettingsGrid::text() const {
    return textAt(m_row, m_col);
}

QString SettingsGrid::textAt(int row, int col) const {
    if (!isCell(row, col)) {
        return {};
    }
    if (row < m_fixedRows) {
        return headingTextAt(row, col);
    }
    if (col < m_fixedCols) {
        const QTableWidgetItem* label = m_table->verticalHeaderItem(row - m_fixedRows);
        return label != nullptr ? label->text() : QString();
    }
    const QTableWidgetItem* item = dataItem(row, col);
    if (item == nullptr) {
        return {};
    }
    const Cell* cell = Cell::of(item);
    // The key wins over the shown text, so a list cell reads back what setText() was given;
    // shownTextAt() gives what the user sees.
    return cell != nullptr && cell->key ? *cell->key : item->text();
}

QString SettingsGrid::shownTextAt(int row, int col) const {
    if (const QTableWidgetItem* item = dataItem(row, col)) {
        return item->text();
    }
    return textAt(row, col);
}

void SettingsGrid::setCellBackColor(std::uint32_t colourRef) {
    if (QTableWidgetItem* item = ensureItem(m_row, m_col)) {
        const QColor back = colourFromRef(colourRef);
        // The text colour is chosen to suit the background, so the two are set together.
        item->setBackground(back);
        item->setForeground(textColourOn(back));
    }
}

void SettingsGrid::setCellSwatch(std::uint32_t colourRef) {
    if (QTableWidgetItem* item = ensureItem(m_row, m_col)) {
        item->setBackground(colourFromRef(colourRef));
        // The mark tells a colour shown as a value from a mere cell background; Cell::data() reads
        // the colour's name out for marked cells.
        item->setData(kSwatchRole, true);
    }
}

bool SettingsGrid::isSwatchAt(int row, int col) const {
    const QTableWidgetItem* item = dataItem(row, col);
    return item != nullptr && item->data(kSwatchRole).toBool();
}

std::optional<std::uint32_t> SettingsGrid::backColorAt(int row, int col) const {
    const QTableWidgetItem* item = dataItem(row, col);
    // No brush means that the cell was given no colour. Without this test it would read as a
    // colour, and could not be told from one that was set.
    if (item == nullptr || item->background().style() == Qt::NoBrush) {
        return std::nullopt;
    }
    return colourRef(item->background().color());
}

void SettingsGrid::setCellAlignment(int code) {
    if (!isCell(m_row, m_col)) {
        return;
    }
    if (m_row < m_fixedRows) {
        // Headings keep the grid's own alignment code, while labels and data cells get it turned
        // into Qt flags at once.
        m_headAlign[static_cast<std::size_t>(m_row)][static_cast<std::size_t>(m_col)] = code;
        m_heading->viewport()->update();
    } else if (m_col < m_fixedCols) {
        if (QTableWidgetItem* label = m_table->verticalHeaderItem(m_row - m_fixedRows)) {
            burstTouchedHeaders();
            label->setTextAlignment(alignmentFor(code));
        }
    } else if (QTableWidgetItem* item = ensureItem(m_row, m_col)) {
        item->setTextAlignment(alignmentFor(code));
    }
}

void SettingsGrid::setEditable(bool editable) {
    m_editable = editable;
}

void SettingsGrid::setColWidth(int col, int twips) {
    if (col < 0 || col >= m_cols) {
        return;
    }
    // Held as a least width: fitColumns() may make the column wider, and 0 or less leaves the
    // width to the contents.
    m_colTwips[static_cast<std::size_t>(col)] = twips;
    requestFit();
}

int SettingsGrid::colWidthPixels(int col) const {
    if (col < 0 || col >= m_cols) {
        return 0;
    }
    // Widths set or texts changed just before may still wait for the timer, so they are fitted now
    // and the answer is up to date.
    fitIfPending();
    return col < m_fixedCols ? m_table->verticalHeader()->width()
                             : m_heading->sectionSize(col - m_fixedCols);
}

int SettingsGrid::rowHeightPixels() const {
    return m_table->verticalHeader()->defaultSectionSize();
}

int SettingsGrid::headingRowHeightPixels() const {
    const int margin = m_heading->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, m_heading);
    // Never lower than a data row, and higher when the heading's font and the style's margins need
    // it.
    return std::max(rowHeightPixels(), m_heading->fontMetrics().height() + 2 * margin);
}

int SettingsGrid::textWidth(const QFontMetrics& metrics, const QString& text) {
    // A text 40 pixels wide asks for 52, with 6 at each side; an empty one asks for nothing, not
    // even the padding.
    return text.isEmpty() ? 0 : metrics.horizontalAdvance(text) + 2 * kTextPadding;
}

// An opening sets many texts in a row: the widths are fitted once after them, or at once when
// something needs them first.
void SettingsGrid::requestFit() {
    if (m_fitPending) {
        return;
    }
    m_fitPending = true;
    // The timer is tied to the grid and does not fire once the grid is gone. If a getter has
    // fitted the columns in the meantime, fitIfPending() finds nothing to do.
    QTimer::singleShot(0, this, [this] { fitIfPending(); });
}

void SettingsGrid::fitIfPending() const {
    if (m_fitPending) {
        // Const getters come through here, so constness is cast away for the delayed work. The
        // flag is cleared first, so that a getter called during the fit does not start it again.
        auto* self = const_cast<SettingsGrid*>(this);
        self->m_fitPending = false;
        self->fitColumns();
    }
}

// The twips are the least widths: headings (a merged one over the columns it spans), the row
// labels (bold when their row is current) and the list items get the room they need.
void SettingsGrid::fitColumns() {
    if (m_closing) {
        return;
    }
    const QFontMetrics metrics(m_table->font());
    QFont boldFont = m_table->font();
    boldFont.setBold(true);
    const QFontMetrics bold(boldFont);
    std::vector<int> need(static_cast<std::size_t>(m_cols), 0);
    for (int c = 0; c < m_cols; ++c) {
        const auto i = static_cast<std::size_t>(c);
        // A width set in twips comes to at least one pixel however small it is; a column without
        // one starts at 0 and grows by its contents.
        need[i] = m_colTwips[i] > 0 ? std::max(1, pixels(m_colTwips[i])) : 0;
        if (const ColumnSpec* s = spec(c)) {
            for (const ListItem& item : s->list) {
                need[i] = std::max(need[i], textWidth(metrics, item.text));
            }
        }
    }
    if (m_fixedCols > 0) {
        for (int r = 0; r < m_table->rowCount(); ++r) {
            if (const QTableWidgetItem* label = m_table->verticalHeaderItem(r)) {
                need[0] = std::max(need[0], textWidth(bold, label->text()));
            }
        }
    }
    // Single headings first, then the merged ones take what they lack from their last column.
    for (int pass = 0; pass < 2; ++pass) {
        for (int h = 0; h < m_fixedRows; ++h) {
            for (int c = m_fixedCols; c < m_cols; ++c) {
                const std::optional<Span> span = headingSpan(h, c);
                // A merged heading is measured once, at its top left cell; the other cells it
                // covers are passed over.
                if (!span || span->firstCol != c || span->firstRow != h) {
                    continue;
                }
                // The first pass takes headings of one column, the second those that span several.
                // The second needs the single widths settled, or it would widen the last column
                // more than necessary.
                if ((pass == 0) != (span->lastCol == span->firstCol)) {
                    continue;
                }
                const int width = textWidth(metrics, headingTextAt(h, c));
                int have = 0;
                for (int k = span->firstCol; k <= span->lastCol; ++k) {
                    have += need[static_cast<std::size_t>(k)];
                }
                // For a span over columns of 30, 40 and 50 pixels and a heading that needs 150,
                // the 30 missing go to the last column, which becomes 80. A heading that already
                // fits adds 0.
                need[static_cast<std::size_t>(span->lastCol)] += std::max(0, width - have);
            }
        }
    }
    for (int c = 0; c < m_cols; ++c) {
        const int px = std::max(1, need[static_cast<std::size_t>(c)]);
        int& applied = m_colPixels[static_cast<std::size_t>(c)];
        // Columns that keep their width are left alone, which spares the headers a needless
        // layout.
        if (applied == px) {
            continue;
        }
        applied = px;
        if (c < m_fixedCols) {
            m_table->verticalHeader()->setFixedWidth(px);
        } else {
            m_heading->resizeSection(c - m_fixedCols, px);
        }
    }
}

// Rows as high as a line of text of the grid's font and a little room.
void SettingsGrid::fitRows() {
    QHeaderView* labels = m_table->verticalHeader();
    // A font 16 pixels high gives rows of 22.
    const int height = m_table->fontMetrics().height() + 2 * kRowPadding;
    labels->setMinimumSectionSize(height);
    labels->setDefaultSectionSize(height);
    m_heading->updateGeometry();
    m_table->updateGeometries();
}

void SettingsGrid::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The table may not exist when a font change arrives, as it is made in the constructor's body
    // and deleted before the base class goes.
    if (event->type() == QEvent::FontChange && m_table != nullptr) {
        fitRows();
        // Fitted widths are at least 1, so zeros make fitColumns() apply each of them again. It
        // runs at once here, and the waiting request is dropped as done.
        std::fill(m_colPixels.begin(), m_colPixels.end(), 0);
        m_fitPending = false;
        fitColumns();
    }
}

void SettingsGrid::showEvent(QShowEvent* event) {
    // Settles the widths before the grid is seen, so the columns do not jump after it appears.
    fitIfPending();
    QWidget::showEvent(event);
}

// --- Where input goes --------------------------------------------------------------------------

QWidget* SettingsGrid::cellViewport() const {
    return m_table->viewport();
}

QWidget* SettingsGrid::labelViewport() const {
    return m_table->verticalHeader()->viewport();
}

QWidget* SettingsGrid::headingViewport() const {
    return m_heading->viewport();
}

QAbstractItemView* SettingsGrid::table() const {
    return m_table;
}

// The rectangle is in the coordinates of the viewport that shows the cell: cellViewport(),
// labelViewport() or headingViewport(). The corner where headings and labels meet, and positions
// out of range, give an empty one.
QRect SettingsGrid::cellRect(int row, int col) const {
    fitIfPending();
    if (isDataCell(row, col)) {
        return m_table->visualRect(m_table->model()->index(row - m_fixedRows, col - m_fixedCols));
    }
    if (row >= m_fixedRows && row < m_rows && col < m_fixedCols) {
        const QHeaderView* labels = m_table->verticalHeader();
        return QRect(0, labels->sectionViewportPosition(row - m_fixedRows), labels->width(),
                     labels->sectionSize(row - m_fixedRows));
    }
    if (row >= 0 && row < m_fixedRows && col >= m_fixedCols && col < m_cols) {
        // Heading rows share the header's height evenly: 44 pixels for two rows puts row 1 at 22,
        // with a height of 22.
        const int rowHeight = m_heading->height() / std::max(1, m_fixedRows);
        return QRect(m_heading->sectionViewportPosition(col - m_fixedCols), row * rowHeight,
                     m_heading->sectionSize(col - m_fixedCols), rowHeight);
    }
    return {};
}

void SettingsGrid::emitMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                 QPointF atGrid) {
    emit mouseDown(buttonCode(button), shiftCode(modifiers), static_cast<float>(atGrid.x()),
                   static_cast<float>(atGrid.y()));
}

bool SettingsGrid::eventFilter(QObject* watched, QEvent* event) {
    // While the table is being deleted its viewports must not be asked for, as the comparisons
    // below would do.
    if (m_closing) {
        return QWidget::eventFilter(watched, event);
    }
    const bool onLabels = watched == labelViewport();
    const bool onHeadings = watched == headingViewport();
    if ((onLabels || onHeadings) && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* viewport = static_cast<QWidget*>(watched);
        m_labelModifiers = mouse->modifiers();
        emitMouseDown(mouse->button(), mouse->modifiers(),
                      viewport->mapTo(this, mouse->position()));
        // Other buttons are reported through mouseDown and stop here, so the header does not
        // select a row for them.
        if (mouse->button() != Qt::LeftButton) {
            return true;
        }
    }
    // Ends a drag over the row labels. The release still goes on to the header, which has its own
    // pressed state to finish.
    if (onLabels && event->type() == QEvent::MouseButtonRelease && m_labelAnchor >= 0) {
        m_labelAnchor = -1;
        // The table's cursor goes back to the row the selection began on.
        scheduleSync();
    }
    return QWidget::eventFilter(watched, event);
}
