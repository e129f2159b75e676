/*
 * Draws the grid's heading rows inside the table's horizontal header and works out which equal
 * heading cells show as one. Texts and alignments lie in m_heads and m_headAlign by heading row
 * and grid column, while the header's sections begin after the fixed columns, so the code converts
 * between the two with m_fixedCols. mergesDown decides on merging downwards, headingSpan builds
 * the whole merged block from it, and paintSection draws that block. The merge setters change a
 * flag, then renew the column names, the painting and the fit; they use m_heading, so
 * setUpHeadings has to run first.
 */
#include "ui/widgets/SettingsGrid.h"

#include "ui/widgets/SettingsGridParts.h"

#include <QHeaderView>
#include <QPainter>
#include <QStringList>
#include <QStyleOptionHeader>
#include <QTableWidgetItem>

#include <algorithm>

namespace {

constexpr int kNoMerging = 0;

// A merge flag of one heading row or column, or of all of them (index -1).
void setMergeFlag(bool& all, std::vector<int>& indices, int index, bool allow) {
    // The flag for all and the single indices are kept apart: disallowing one index while the flag
    // for all is on leaves that index merging.
    if (index < 0) {
        all = allow;
    } else if (allow) {
        // An index allowed twice is listed twice, which does no harm: std::erase below removes
        // every copy.
        indices.push_back(index);
    } else {
        std::erase(indices, index);
    }
}

bool mergeAllowed(bool all, const std::vector<int>& indices, int index) {
    return all || std::find(indices.begin(), indices.end(), index) != indices.end();
}

} // namespace

// The heading rows and the label column are the table's own headers, so they stay in view while
// the cells scroll.
void SettingsGrid::setUpHeadings() {
    m_heading = new Heading(this, m_table);
    m_table->setHorizontalHeader(m_heading);
    QHeaderView* labels = m_table->verticalHeader();
    // Fixed sections keep the user from dragging the row heights; the code sets them.
    labels->setSectionResizeMode(QHeaderView::Fixed);
    labels->setDefaultAlignment(Qt::AlignCenter);
}

// --- The heading rows --------------------------------------------------------------------------

SettingsGrid::Heading::Heading(SettingsGrid* grid, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), m_grid(grid) {
    setSectionsClickable(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

// Each heading row is as high as a pen row, or as its text needs.
QSize SettingsGrid::Heading::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    // While the grid is being torn down its counts and heights are left alone and the plain header
    // size is enough.
    if (m_grid->m_closing) {
        return size;
    }
    // With no heading rows the hint still has the height of one row, as paintSection then draws
    // nothing.
    size.setHeight(m_grid->headingRowHeightPixels() * std::max(1, m_grid->m_fixedRows));
    return size;
}

// Every heading row is drawn here; a merged heading is drawn whole into each of its
// sections, clipped to the section, so that together they show as one cell.
void SettingsGrid::Heading::paintSection(QPainter* painter, const QRect& rect,
                                         int logicalIndex) const {
    const SettingsGrid& g = *m_grid;
    const int rows = g.m_fixedRows;
    if (rows <= 0 || g.m_closing) {
        return;
    }
    const int col = logicalIndex + g.m_fixedCols;
    // Integer division can leave a few pixels over: 50 pixels for 3 rows give 16 each, and the
    // block that reaches the last row takes the 2 that remain.
    const int rowHeight = rect.height() / rows;
    for (int h = 0; h < rows; ++h) {
        // This row belongs to a block begun further up, which was drawn when its top row came
        // round.
        if (h > 0 && g.mergesDown(h - 1, col)) {
            continue;
        }
        const std::optional<Span> span = g.headingSpan(h, col);
        if (!span) {
            continue;
        }
        const int first = span->firstCol - g.m_fixedCols;
        const int last = span->lastCol - g.m_fixedCols;
        // The edges come from the first and last section of the block, not from the one being
        // painted. With one fixed column, grid columns 2 to 4 are sections 1 to 3, and each of the
        // three computes the same rectangle, so the text falls in the same place in all of them.
        const int x1 = sectionViewportPosition(first);
        const int x2 = sectionViewportPosition(last) + sectionSize(last);
        const int y1 = rect.top() + h * rowHeight;
        // QRect::bottom() is the last pixel inside the rectangle, hence the 1 added to get the
        // edge after it.
        const int y2 = span->lastRow == rows - 1 ? rect.bottom() + 1
                                                 : rect.top() + (span->lastRow + 1) * rowHeight;
        const QRect cell(x1, y1, x2 - x1, y2 - y1);

        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = cell;
        option.section = logicalIndex;
        option.text = g.headingTextAt(h, col);
        option.textAlignment = alignmentFor(g.m_headAlign[h][col]);
        option.position = QStyleOptionHeader::Middle;
        option.state |= QStyle::State_Enabled;
        painter->save();
        painter->setClipRect(cell.intersected(rect));
        style()->drawControl(QStyle::CE_Header, &option, painter, this);
        painter->restore();
    }
}

// --- Column names ------------------------------------------------------------------------------

// Header items carry the accessible text only: what the heading draws and measures is its own.
void SettingsGrid::updateColumnNames() {
    for (int col = m_fixedCols; col < m_cols; ++col) {
        QStringList texts;
        for (int h = 0; h < m_fixedRows; ++h) {
            const QString text = headingTextAt(h, col);
            // A text merged downwards is taken at its top row only; for row 0 the call asks about
            // row -1, which never merges. A text merged sideways goes into the name of each column
            // it covers.
            if (!text.isEmpty() && !mergesDown(h - 1, col)) {
                texts << text;
            }
        }
        const QString name = texts.join(QStringLiteral(", "));
        QTableWidgetItem* item = m_table->horizontalHeaderItem(col - m_fixedCols);
        if (item == nullptr) {
            item = new QTableWidgetItem;
            m_table->setHorizontalHeaderItem(col - m_fixedCols, item);
        }
        // Setting the same name again would still make the item report a change, so only a
        // different one is written.
        if (item->data(Qt::AccessibleTextRole).toString() != name) {
            item->setData(Qt::AccessibleTextRole, name);
        }
    }
}

// --- Heading texts -----------------------------------------------------------------------------

QString& SettingsGrid::headingText(int row, int col) {
    return m_heads[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

QString SettingsGrid::headingTextAt(int row, int col) const {
    // Out of range gives an empty text, which never merges, so the merge checks can ask about
    // neighbours beyond the edge.
    if (row < 0 || row >= m_fixedRows || col < 0 || col >= m_cols) {
        return {};
    }
    return m_heads[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

// --- Merged headings ---------------------------------------------------------------------------

void SettingsGrid::setMergeCells(int mode) {
    m_mergeMode = mode;
    updateColumnNames();
    m_heading->viewport()->update();
    requestFit();
}

void SettingsGrid::setMergeRow(int row, bool allow) {
    setMergeFlag(m_mergeAllRows, m_mergeRows, row, allow);
    updateColumnNames();
    m_heading->viewport()->update();
    requestFit();
}

void SettingsGrid::setMergeCol(int col, bool allow) {
    setMergeFlag(m_mergeAllCols, m_mergeCols, col, allow);
    updateColumnNames();
    m_heading->viewport()->update();
    requestFit();
}

bool SettingsGrid::mergesAlong(int row) const {
    return m_mergeMode != kNoMerging && mergeAllowed(m_mergeAllRows, m_mergeRows, row);
}

// Whether heading cell (row, col) shows as one with the cell below it.
bool SettingsGrid::mergesDown(int row, int col) const {
    // The last heading row has no heading below it to merge with.
    if (m_mergeMode == kNoMerging || row < 0 || row + 1 >= m_fixedRows) {
        return false;
    }
    if (!mergeAllowed(m_mergeAllCols, m_mergeCols, col)) {
        return false;
    }
    const QString text = headingTextAt(row, col);
    // Empty headings stay separate cells even when their neighbours are empty too.
    return !text.isEmpty() && text == headingTextAt(row + 1, col);
}

bool SettingsGrid::singleRowHeading(int row, int col) const {
    // Neither joined to the cell above nor to the one below; only such cells may merge sideways.
    return !mergesDown(row - 1, col) && !mergesDown(row, col);
}

std::optional<SettingsGrid::Span> SettingsGrid::headingSpan(int row, int col) const {
    if (row < 0 || row >= m_fixedRows || col < m_fixedCols || col >= m_cols) {
        return std::nullopt;
    }
    int top = row;
    // Climb to the top of the block first, so that any row of it yields the same span.
    while (mergesDown(top - 1, col)) {
        --top;
    }
    int bottom = top;
    while (mergesDown(bottom, col)) {
        ++bottom;
    }
    int first = col;
    int last = col;
    const QString text = headingTextAt(top, col);
    // Merging down wins over merging along: a block is either one column wide or one row high, so
    // spans stay rectangles and do not overlap.
    if (top == bottom && mergesAlong(top) && !text.isEmpty()) {
        // With texts A, B, B, B in grid columns 1 to 4, asking for column 3 moves first back to 2
        // and last on to 4. A neighbour that is itself merged downwards ends the run, even with an
        // equal text.
        while (first - 1 >= m_fixedCols && headingTextAt(top, first - 1) == text &&
               singleRowHeading(top, first - 1)) {
            --first;
        }
        while (last + 1 < m_cols && headingTextAt(top, last + 1) == text &&
               singleRowHeading(top, last + 1)) {
            ++last;
        }
    }
    return Span{top, bottom, first, last};
}
