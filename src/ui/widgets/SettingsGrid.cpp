#include "ui/widgets/SettingsGrid.h"

#include "ui/widgets/ColourRef.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>
#include <utility>

namespace {

// A list cell keeps its key here; the display role holds what the grid shows.
constexpr int kRawRole = Qt::UserRole + 1;

Qt::Alignment alignmentFor(int code) {
    switch (code) {
    case 0:
        return Qt::AlignLeft | Qt::AlignTop;
    case 1:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case 2:
        return Qt::AlignLeft | Qt::AlignBottom;
    case 3:
        return Qt::AlignHCenter | Qt::AlignTop;
    case 4:
        return Qt::AlignCenter;
    case 5:
        return Qt::AlignHCenter | Qt::AlignBottom;
    case 6:
        return Qt::AlignRight | Qt::AlignTop;
    case 7:
        return Qt::AlignRight | Qt::AlignVCenter;
    case 8:
        return Qt::AlignRight | Qt::AlignBottom;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool fitsPlaceholder(QChar placeholder, QChar c) {
    if (placeholder == u'9') {
        return isDigit(c);
    }
    if (placeholder == u'#') {
        return isDigit(c) || c == u'+' || c == u'-';
    }
    return true;
}

// The placeholders limit the length, and each position takes only its class of character.
class MaskValidator : public QValidator {
public:
    MaskValidator(QString placeholders, QObject* parent)
        : QValidator(parent), m_placeholders(std::move(placeholders)) {}

    State validate(QString& input, int&) const override {
        if (input.size() > m_placeholders.size()) {
            return Invalid;
        }
        for (qsizetype i = 0; i < input.size(); ++i) {
            if (!fitsPlaceholder(m_placeholders[i], input[i])) {
                return Invalid;
            }
        }
        return Acceptable;
    }

private:
    QString m_placeholders;
};

// Choosing an item from the open list ends the edit at once; stepping through the items with
// the keys of a closed list does not.
class ListCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    bool listJustClosed = false;

    void hidePopup() override {
        listJustClosed = true;
        QComboBox::hidePopup();
        QTimer::singleShot(0, this, [this] { listJustClosed = false; });
    }
};

int buttonCode(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

int shiftCode(Qt::KeyboardModifiers modifiers) {
    int code = 0;
    if (modifiers & Qt::ShiftModifier) {
        code |= 1;
    }
    if (modifiers & Qt::ControlModifier) {
        code |= 2;
    }
    if (modifiers & Qt::AltModifier) {
        code |= 4;
    }
    return code;
}

} // namespace

// --- The table ---------------------------------------------------------------------------------

class SettingsGrid::Table : public QTableWidget {
public:
    explicit Table(SettingsGrid* grid) : QTableWidget(grid), m_grid(grid) {}

    using QTableWidget::edit;
    using QTableWidget::updateGeometries;

    bool editing() const { return state() == EditingState; }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        SettingsGrid& g = *m_grid;
        const QPoint pos = event->position().toPoint();
        g.emitMouseDown(event->button(), event->modifiers(),
                        viewport()->mapTo(&g, event->position()));
        if (event->button() != Qt::LeftButton) {
            // Other buttons leave the selection as it is (the context menu reads it).
            event->accept();
            return;
        }
        const int serial = g.m_refocusSerial;
        ++g.m_mouseDepth;
        QTableWidget::mousePressEvent(event);
        --g.m_mouseDepth;
        g.m_pressRow = -1;
        if (g.m_refocusSerial != serial) {
            // An edit that this press ended sent the user back to its cell.
            g.scheduleSync(true);
            return;
        }
        const QModelIndex index = indexAt(pos);
        if (!index.isValid()) {
            return;
        }
        const int r = index.row() + g.m_fixedRows;
        const int c = index.column() + g.m_fixedCols;
        if (event->modifiers() & Qt::ShiftModifier) {
            g.placeCursor(g.m_row, g.m_col, r, c);
        } else {
            g.placeCursor(r, c, r, c);
            g.m_pressRow = r;
            g.m_pressCol = c;
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        SettingsGrid& g = *m_grid;
        ++g.m_mouseDepth;
        QTableWidget::mouseMoveEvent(event);
        --g.m_mouseDepth;
        if ((event->buttons() & Qt::LeftButton) && g.m_pressRow >= 0) {
            const QModelIndex index = indexAt(event->position().toPoint());
            if (index.isValid()) {
                g.placeCursor(g.m_pressRow, g.m_pressCol, index.row() + g.m_fixedRows,
                              index.column() + g.m_fixedCols);
            }
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        SettingsGrid& g = *m_grid;
        ++g.m_mouseDepth;
        QTableWidget::mouseReleaseEvent(event);
        --g.m_mouseDepth;
        if (event->button() != Qt::LeftButton || g.m_pressRow < 0) {
            return;
        }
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
        if (g.m_editable && spec != nullptr && !spec->list.empty() && g.m_row == pressRow &&
            g.m_col == pressCol && state() != EditingState) {
            edit(model()->index(pressRow - g.m_fixedRows, pressCol - g.m_fixedCols));
        }
    }

    void keyPressEvent(QKeyEvent* event) override {
        SettingsGrid& g = *m_grid;
        g.m_keyModifiers = event->modifiers();
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            state() != EditingState) {
            // Enter edits the cell; it never reaches the dialog's default button.
            if (currentIndex().isValid()) {
                edit(currentIndex(), EditKeyPressed, nullptr);
            }
            event->accept();
            g.m_keyModifiers = Qt::NoModifier;
            return;
        }
        QTableWidget::keyPressEvent(event);
        g.m_keyModifiers = Qt::NoModifier;
    }

    // Typing into a read-only cell must not move the cursor to a matching cell.
    void keyboardSearch(const QString&) override {}

    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override {
        if (!m_grid->m_editable) {
            return false;
        }
        return QTableWidget::edit(index, trigger, event);
    }

    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override {
        SettingsGrid& g = *m_grid;
        // Each edit ends in its own cell, so that its handler sees it alone.
        if (hint == QAbstractItemDelegate::EditNextItem ||
            hint == QAbstractItemDelegate::EditPreviousItem) {
            hint = QAbstractItemDelegate::NoHint;
        }
        const bool committed = editor == g.m_editor && g.m_editCommitted;
        const int row = g.m_editRow;
        const int col = g.m_editCol;
        if (editor == g.m_editor) {
            g.m_editCommitted = false;
        }
        QTableWidget::closeEditor(editor, hint);
        if (committed) {
            emit g.cellEdited(row, col);
        }
    }

    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        SettingsGrid& g = *m_grid;
        const bool autoScroll = hasAutoScroll();
        if (g.m_syncing) {
            setAutoScroll(false);
        }
        const int serial = g.m_refocusSerial;
        QTableWidget::currentChanged(current, previous);
        setAutoScroll(autoScroll);
        if (g.m_syncing || g.m_mouseDepth > 0 || g.m_refocusSerial != serial ||
            !current.isValid()) {
            return;
        }
        // Keyboard navigation; Shift moves the other end of the selection.
        const int r = current.row() + g.m_fixedRows;
        const int c = current.column() + g.m_fixedCols;
        if (g.m_keyModifiers & Qt::ShiftModifier) {
            g.placeCursor(g.m_row, g.m_col, r, c);
        } else {
            g.placeCursor(r, c, r, c);
        }
    }

private:
    SettingsGrid* m_grid;
};

// --- The heading rows --------------------------------------------------------------------------

class SettingsGrid::Heading : public QHeaderView {
public:
    Heading(SettingsGrid* grid, QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent), m_grid(grid) {
        setSectionsClickable(false);
        setHighlightSections(false);
        setDefaultAlignment(Qt::AlignCenter);
    }

    // Each heading row is as high as a pen row.
    QSize sizeHint() const override {
        QSize size = QHeaderView::sizeHint();
        if (m_grid->m_closing) {
            return size;
        }
        const int rowHeight =
            std::max(size.height(), m_grid->m_table->verticalHeader()->defaultSectionSize());
        size.setHeight(rowHeight * std::max(1, m_grid->m_fixedRows));
        return size;
    }

protected:
    // Every heading row is drawn here; a merged heading is drawn whole into each of its
    // sections, clipped to the section, so that together they show as one cell.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        const SettingsGrid& g = *m_grid;
        const int rows = g.m_fixedRows;
        if (rows <= 0 || g.m_closing) {
            return;
        }
        const int col = logicalIndex + g.m_fixedCols;
        const int rowHeight = rect.height() / rows;
        for (int h = 0; h < rows; ++h) {
            if (h > 0 && g.mergesDown(h - 1, col)) {
                continue;
            }
            const std::optional<Span> span = g.headingSpan(h, col);
            if (!span) {
                continue;
            }
            const int first = span->firstCol - g.m_fixedCols;
            const int last = span->lastCol - g.m_fixedCols;
            const int x1 = sectionViewportPosition(first);
            const int x2 = sectionViewportPosition(last) + sectionSize(last);
            const int y1 = rect.top() + h * rowHeight;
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

private:
    SettingsGrid* m_grid;
};

// --- Cell editors ------------------------------------------------------------------------------

class SettingsGrid::EditorFilter : public QObject {
public:
    explicit EditorFilter(SettingsGrid* grid) : QObject(grid), m_grid(grid) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* editor = qobject_cast<QWidget*>(watched);
        return editor != nullptr && m_grid->filterEditorEvent(editor, event);
    }

private:
    SettingsGrid* m_grid;
};

class SettingsGrid::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(SettingsGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        const int row = index.row() + m_grid->m_fixedRows;
        const int col = index.column() + m_grid->m_fixedCols;
        const ColumnSpec* spec = m_grid->spec(col);
        QWidget* editor = nullptr;
        if (spec != nullptr && !spec->list.empty()) {
            auto* combo = new ListCombo(parent);
            for (const ListItem& item : spec->list) {
                combo->addItem(item.text, item.key);
            }
            auto* self = const_cast<Delegate*>(this);
            QObject::connect(combo, &QComboBox::activated, combo, [self, combo](int) {
                if (combo->listJustClosed) {
                    emit self->commitData(combo);
                    emit self->closeEditor(combo, QAbstractItemDelegate::NoHint);
                }
            });
            editor = combo;
        } else {
            auto* line = new QLineEdit(parent);
            line->setFrame(false);
            if (spec != nullptr && spec->masked) {
                line->setMaxLength(static_cast<int>(spec->mask.size()));
                line->setValidator(new MaskValidator(spec->mask, line));
            }
            // Text reaches the cell only as typed characters, each through the key filter.
            line->setContextMenuPolicy(Qt::NoContextMenu);
            line->setDragEnabled(false);
            line->setAcceptDrops(false);
            line->installEventFilter(m_grid->m_editorFilter);
            editor = line;
        }
        m_grid->editorCreated(editor, row, col);
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (m_grid->m_closing) {
            return;
        }
        const QString raw =
            m_grid->textAt(index.row() + m_grid->m_fixedRows, index.column() + m_grid->m_fixedCols);
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            combo->setCurrentIndex(combo->findData(raw));
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setText(raw);
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override {
        if (m_grid->m_closing) {
            return;
        }
        const int row = index.row() + m_grid->m_fixedRows;
        const int col = index.column() + m_grid->m_fixedCols;
        QString raw;
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            raw = combo->currentIndex() >= 0 ? combo->currentData().toString()
                                             : m_grid->textAt(row, col);
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            raw = line->text();
        }
        m_grid->editorCommitted(editor, row, col, raw);
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        m_grid->editorClosed(editor);
        QStyledItemDelegate::destroyEditor(editor, index);
    }

private:
    SettingsGrid* m_grid;
};

// --- SettingsGrid --------------------------------------------------------------------------------

SettingsGrid::SettingsGrid(QWidget* parent) : QWidget(parent) {
    m_table = new Table(this);
    m_heading = new Heading(this, m_table);
    m_table->setHorizontalHeader(m_heading);
    m_delegate = new Delegate(this);
    m_table->setItemDelegate(m_delegate);
    m_editorFilter = new EditorFilter(this);

    m_table->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    m_table->setWordWrap(false);
    m_table->setCornerButtonEnabled(false);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView* labels = m_table->verticalHeader();
    labels->setSectionsClickable(true);
    labels->setSectionResizeMode(QHeaderView::Fixed);
    labels->setDefaultAlignment(Qt::AlignCenter);
    labels->viewport()->installEventFilter(this);
    m_heading->viewport()->installEventFilter(this);

    // The row labels select whole pen rows: from the column after the labels to the last.
    connect(labels, &QHeaderView::sectionPressed, this, [this](int logical) {
        if (logical < 0) {
            return;
        }
        if (m_refocusSerial != m_pressSerial) {
            m_labelAnchor = -1;
            scheduleSync(true);
            return;
        }
        const int r = logical + m_fixedRows;
        if ((m_labelModifiers & Qt::ShiftModifier) && m_row >= m_fixedRows) {
            m_labelAnchor = m_row;
        } else {
            m_labelAnchor = r;
        }
        placeCursor(m_labelAnchor, m_fixedCols, r, m_cols - 1);
    });
    connect(labels, &QHeaderView::sectionEntered, this, [this](int logical) {
        if (m_labelAnchor < 0 || logical < 0) {
            return;
        }
        placeCursor(m_labelAnchor, m_fixedCols, logical + m_fixedRows, m_cols - 1);
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
    setFocusProxy(m_table);
}

SettingsGrid::~SettingsGrid() {
    // The table and an open editor go first, while the grid they report to is still whole; what
    // they report while they go is dropped.
    m_closing = true;
    delete m_table;
    m_table = nullptr;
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
    m_fixedCols = std::clamp(cols, 0, 1);
    reshape();
}

void SettingsGrid::reshape() {
    m_syncing = true;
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
    m_heads.resize(static_cast<std::size_t>(m_fixedRows));
    m_headAlign.resize(static_cast<std::size_t>(m_fixedRows));
    for (std::size_t h = 0; h < m_heads.size(); ++h) {
        m_heads[h].resize(static_cast<std::size_t>(m_cols));
        m_headAlign[h].resize(static_cast<std::size_t>(m_cols), 4);
    }
    m_table->verticalHeader()->setVisible(m_fixedCols > 0);
    m_heading->setVisible(m_fixedRows > 0);
    for (int c = 0; c < m_cols; ++c) {
        if (m_colTwips[static_cast<std::size_t>(c)] > 0) {
            setColWidth(c, m_colTwips[static_cast<std::size_t>(c)]);
        }
    }
    m_heading->updateGeometry();
    m_table->updateGeometries();
    m_syncing = false;
}

bool SettingsGrid::isDataCell(int row, int col) const {
    return row >= m_fixedRows && row < m_rows && col >= m_fixedCols && col < m_cols;
}

QTableWidgetItem* SettingsGrid::dataItem(int row, int col) const {
    return isDataCell(row, col) ? m_table->item(row - m_fixedRows, col - m_fixedCols) : nullptr;
}

QTableWidgetItem* SettingsGrid::ensureItem(int row, int col) {
    if (!isDataCell(row, col)) {
        return nullptr;
    }
    QTableWidgetItem* item = m_table->item(row - m_fixedRows, col - m_fixedCols);
    if (item == nullptr) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        m_table->setItem(row - m_fixedRows, col - m_fixedCols, item);
    }
    return item;
}

const SettingsGrid::ColumnSpec* SettingsGrid::spec(int col) const {
    return col >= 0 && col < static_cast<int>(m_specs.size())
               ? &m_specs[static_cast<std::size_t>(col)]
               : nullptr;
}

QString SettingsGrid::shownFor(int col, const QString& raw) const {
    if (const ColumnSpec* s = spec(col)) {
        for (const ListItem& item : s->list) {
            if (item.key == raw) {
                return item.text;
            }
        }
    }
    return raw;
}

int SettingsGrid::pixels(int twips) const {
    return qRound(twips * logicalDpiX() / 1440.0);
}

// --- Current cell ------------------------------------------------------------------------------

void SettingsGrid::setRow(int row) {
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

void SettingsGrid::refocusCell(int row, int col) {
    m_row = row;
    m_col = col;
    m_rowSel = row;
    m_colSel = col;
    ++m_refocusSerial;
    scheduleSync(true);
}

void SettingsGrid::placeCursor(int row, int col, int rowSel, int colSel) {
    m_row = row;
    m_col = col;
    m_rowSel = rowSel;
    m_colSel = colSel;
}

void SettingsGrid::scheduleSync(bool scroll) {
    m_scrollOnSync = m_scrollOnSync || scroll;
    if (!m_syncPending) {
        m_syncPending = true;
        // Once after a burst of cursor moves (a fill walks every cell), never mid-burst.
        QTimer::singleShot(0, this, &SettingsGrid::syncView);
    }
}

// Shows the current cell and selection in the table without scrolling to them (unless asked).
void SettingsGrid::syncView() {
    m_syncPending = false;
    if (m_closing) {
        return;
    }
    const bool scroll = std::exchange(m_scrollOnSync, false);
    if (m_table->editing() || !isDataCell(m_row, m_col)) {
        return;
    }
    const int dataRows = m_table->rowCount();
    const int dataCols = m_table->columnCount();
    const QModelIndex current = m_table->model()->index(m_row - m_fixedRows, m_col - m_fixedCols);
    const int r2 = std::clamp(m_rowSel - m_fixedRows, 0, dataRows - 1);
    const int c2 = std::clamp(m_colSel - m_fixedCols, 0, dataCols - 1);
    const QModelIndex topLeft =
        m_table->model()->index(std::min(current.row(), r2), std::min(current.column(), c2));
    const QModelIndex bottomRight =
        m_table->model()->index(std::max(current.row(), r2), std::max(current.column(), c2));
    m_syncing = true;
    QItemSelectionModel* selection = m_table->selectionModel();
    if (selection->currentIndex() != current) {
        selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    }
    selection->select(QItemSelection(topLeft, bottomRight), QItemSelectionModel::ClearAndSelect);
    m_syncing = false;
    if (scroll) {
        m_table->scrollTo(current);
    }
}

// --- Cells -------------------------------------------------------------------------------------

QString& SettingsGrid::headingText(int row, int col) {
    return m_heads[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

QString SettingsGrid::headingTextAt(int row, int col) const {
    if (row < 0 || row >= m_fixedRows || col < 0 || col >= m_cols) {
        return {};
    }
    return m_heads[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void SettingsGrid::setText(const QString& text) {
    if (m_row < 0 || m_row >= m_rows || m_col < 0 || m_col >= m_cols) {
        return;
    }
    if (m_row < m_fixedRows) {
        headingText(m_row, m_col) = text;
        m_heading->viewport()->update();
        return;
    }
    if (m_col < m_fixedCols) {
        if (QTableWidgetItem* label = m_table->verticalHeaderItem(m_row - m_fixedRows)) {
            label->setText(text);
        }
        return;
    }
    QTableWidgetItem* item = ensureItem(m_row, m_col);
    const ColumnSpec* s = spec(m_col);
    if (s != nullptr && !s->list.empty()) {
        item->setData(kRawRole, text);
        item->setText(shownFor(m_col, text));
    } else {
        if (item->data(kRawRole).isValid()) {
            item->setData(kRawRole, QVariant());
        }
        item->setText(text);
    }
}

QString SettingsGrid::text() const {
    return textAt(m_row, m_col);
}

QString SettingsGrid::textAt(int row, int col) const {
    if (row < 0 || row >= m_rows || col < 0 || col >= m_cols) {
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
    const QVariant raw = item->data(kRawRole);
    return raw.isValid() ? raw.toString() : item->text();
}

QString SettingsGrid::shownTextAt(int row, int col) const {
    if (const QTableWidgetItem* item = dataItem(row, col)) {
        return item->text();
    }
    return textAt(row, col);
}

void SettingsGrid::setCellBackColor(std::uint32_t colourRef) {
    if (QTableWidgetItem* item = ensureItem(m_row, m_col)) {
        item->setBackground(colourFromRef(colourRef));
    }
}

std::optional<std::uint32_t> SettingsGrid::backColorAt(int row, int col) const {
    const QTableWidgetItem* item = dataItem(row, col);
    if (item == nullptr || item->background().style() == Qt::NoBrush) {
        return std::nullopt;
    }
    return colourRef(item->background().color());
}

void SettingsGrid::setCellAlignment(int code) {
    if (m_row < 0 || m_row >= m_rows || m_col < 0 || m_col >= m_cols) {
        return;
    }
    if (m_row < m_fixedRows) {
        m_headAlign[static_cast<std::size_t>(m_row)][static_cast<std::size_t>(m_col)] = code;
        m_heading->viewport()->update();
    } else if (m_col < m_fixedCols) {
        if (QTableWidgetItem* label = m_table->verticalHeaderItem(m_row - m_fixedRows)) {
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
    m_colTwips[static_cast<std::size_t>(col)] = twips;
    const int px = std::max(1, pixels(twips));
    if (col < m_fixedCols) {
        m_table->verticalHeader()->setFixedWidth(px);
    } else {
        m_heading->resizeSection(col - m_fixedCols, px);
    }
}

void SettingsGrid::setColEditMask(int col, const QString& mask) {
    if (col < 0 || col >= m_cols) {
        return;
    }
    ColumnSpec& s = m_specs[static_cast<std::size_t>(col)];
    const qsizetype end = mask.indexOf(u';');
    s.mask = end < 0 ? mask : mask.left(end);
    s.masked = !mask.isEmpty();
}

void SettingsGrid::setColComboList(int col, const QString& list) {
    if (col < 0 || col >= m_cols) {
        return;
    }
    ColumnSpec& s = m_specs[static_cast<std::size_t>(col)];
    s.list.clear();
    if (list.isEmpty()) {
        return;
    }
    for (const QString& entry : list.split(u'|')) {
        // "#key;text"; an entry without a key is its own key.
        const qsizetype semicolon = entry.indexOf(u';');
        if (entry.startsWith(u'#') && semicolon > 0) {
            s.list.push_back({entry.mid(1, semicolon - 1), entry.mid(semicolon + 1)});
        } else {
            s.list.push_back({entry, entry});
        }
    }
}

// --- Merged headings ---------------------------------------------------------------------------

void SettingsGrid::setMergeCells(int mode) {
    m_mergeMode = mode;
    m_heading->viewport()->update();
}

void SettingsGrid::setMergeRow(int row, bool allow) {
    if (row < 0) {
        m_mergeAllRows = allow;
    } else if (allow) {
        m_mergeRows.push_back(row);
    } else {
        std::erase(m_mergeRows, row);
    }
    m_heading->viewport()->update();
}

void SettingsGrid::setMergeCol(int col, bool allow) {
    if (col < 0) {
        m_mergeAllCols = allow;
    } else if (allow) {
        m_mergeCols.push_back(col);
    } else {
        std::erase(m_mergeCols, col);
    }
    m_heading->viewport()->update();
}

bool SettingsGrid::mergesAlong(int row) const {
    return m_mergeMode != 0 && (m_mergeAllRows || std::find(m_mergeRows.begin(), m_mergeRows.end(),
                                                            row) != m_mergeRows.end());
}

// Whether heading cell (row, col) shows as one with the cell below it.
bool SettingsGrid::mergesDown(int row, int col) const {
    if (m_mergeMode == 0 || row < 0 || row + 1 >= m_fixedRows) {
        return false;
    }
    if (!m_mergeAllCols &&
        std::find(m_mergeCols.begin(), m_mergeCols.end(), col) == m_mergeCols.end()) {
        return false;
    }
    const QString text = headingTextAt(row, col);
    return !text.isEmpty() && text == headingTextAt(row + 1, col);
}

bool SettingsGrid::singleRowHeading(int row, int col) const {
    return !mergesDown(row - 1, col) && !mergesDown(row, col);
}

std::optional<SettingsGrid::Span> SettingsGrid::headingSpan(int row, int col) const {
    if (row < 0 || row >= m_fixedRows || col < m_fixedCols || col >= m_cols) {
        return std::nullopt;
    }
    int top = row;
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
    if (top == bottom && mergesAlong(top) && !text.isEmpty()) {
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

// --- Input -------------------------------------------------------------------------------------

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

QWidget* SettingsGrid::activeEditor() const {
    return m_editor.data();
}

QRect SettingsGrid::cellRect(int row, int col) const {
    if (isDataCell(row, col)) {
        return m_table->visualRect(m_table->model()->index(row - m_fixedRows, col - m_fixedCols));
    }
    if (row >= m_fixedRows && row < m_rows && col < m_fixedCols) {
        const QHeaderView* labels = m_table->verticalHeader();
        return QRect(0, labels->sectionViewportPosition(row - m_fixedRows), labels->width(),
                     labels->sectionSize(row - m_fixedRows));
    }
    if (row >= 0 && row < m_fixedRows && col >= m_fixedCols && col < m_cols) {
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
    if (m_closing) {
        return QWidget::eventFilter(watched, event);
    }
    const bool onLabels = watched == labelViewport();
    const bool onHeadings = watched == headingViewport();
    if ((onLabels || onHeadings) && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* viewport = static_cast<QWidget*>(watched);
        m_pressSerial = m_refocusSerial;
        m_labelModifiers = mouse->modifiers();
        emitMouseDown(mouse->button(), mouse->modifiers(),
                      viewport->mapTo(this, mouse->position()));
        if (mouse->button() != Qt::LeftButton) {
            return true;
        }
    }
    if (onLabels && event->type() == QEvent::MouseButtonRelease && m_labelAnchor >= 0) {
        m_labelAnchor = -1;
        // The table's cursor goes back to the row the selection began on.
        scheduleSync();
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsGrid::editorCreated(QWidget* editor, int row, int col) {
    m_editor = editor;
    m_editRow = row;
    m_editCol = col;
    m_editCommitted = false;
}

void SettingsGrid::editorCommitted(QWidget* editor, int row, int col, const QString& raw) {
    if (m_closing || editor != m_editor) {
        return;
    }
    QTableWidgetItem* item = ensureItem(row, col);
    if (item == nullptr) {
        return;
    }
    const ColumnSpec* s = spec(col);
    if (s != nullptr && !s->list.empty()) {
        item->setData(kRawRole, raw);
        item->setText(shownFor(col, raw));
    } else {
        item->setText(raw);
    }
    m_editCommitted = true;
}

void SettingsGrid::editorClosed(QWidget* editor) {
    if (!m_closing && editor == m_editor) {
        m_editor = nullptr;
    }
}

QString SettingsGrid::filterTyped(const QString& typed) {
    QString kept;
    for (const QChar c : typed) {
        QChar key = c;
        emit editKey(m_editRow, m_editCol, key);
        if (!key.isNull()) {
            kept.append(key);
        }
    }
    return kept;
}

bool SettingsGrid::filterEditorEvent(QWidget* editor, QEvent* event) {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (m_closing || line == nullptr || m_replaying) {
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Paste)) {
            // Pasted text counts as typed, character by character.
            QString pasted = QGuiApplication::clipboard()->text();
            pasted.remove(u'\r');
            pasted.remove(u'\n');
            line->insert(filterTyped(pasted));
            return true;
        }
        const QString typed = key->text();
        if (typed.isEmpty()) {
            return false;
        }
        const QString kept = filterTyped(typed);
        if (kept == typed) {
            return false;
        }
        if (!kept.isEmpty()) {
            line->insert(kept);
        }
        return true;
    }
    if ((event->type() == QEvent::MouseButtonPress ||
         event->type() == QEvent::MouseButtonRelease) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton) {
        // No pasting of the selection with the middle button: it would pass the key filter.
        return true;
    }
    if (event->type() == QEvent::InputMethod) {
        auto* input = static_cast<QInputMethodEvent*>(event);
        const QString typed = input->commitString();
        if (typed.isEmpty()) {
            return false;
        }
        const QString kept = filterTyped(typed);
        if (kept == typed) {
            return false;
        }
        QInputMethodEvent replacement(input->preeditString(), input->attributes());
        replacement.setCommitString(kept, input->replacementStart(), input->replacementLength());
        m_replaying = true;
        QCoreApplication::sendEvent(editor, &replacement);
        m_replaying = false;
        return true;
    }
    return false;
}
