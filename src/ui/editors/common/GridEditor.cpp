/*
 * Shows one pen per row in a table and puts what the user types, picks or pastes into the edit
 * copy. After openGrid has laid out the table, its signals drive the work: a finished edit goes to
 * onCellEdited, a click to a colour dialog or picker, and applyToRows repeats the change in the
 * other selected rows. Cells are written at the table's cursor, so code that fills cells moves the
 * cursor and then restores the selection. Refused edits are counted in m_refusals, and callers
 * compare the count before and after a handler to learn the outcome.
 */
#include "ui/editors/common/GridEditor.h"

#include "core/record/PenMessages.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/SettingsGrid.h"
#include "ui/widgets/WaitCursor.h"

#include <QCursor>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include <cstring>
#include <memory>

namespace {

// SettingsGrid::mouseDown's code of the right button.
constexpr int kRightButton = 2;
// Any merge mode but 0 merges equal headings; the editors have always used this one.
constexpr int kMergeMode = 5;

// Dialog units of the dialog font to pixels.
QSize dialogUnits(const QWidget* widget, int x, int y) {
    // A horizontal unit is a quarter of the average letter width, a vertical one an eighth of the
    // font height. With letters 8 pixels wide on average and a height of 16, 54 by 18 units give
    // 108 by 36 pixels.
    const QFontMetrics metrics(widget->font());
    const double baseX = metrics.horizontalAdvance(QStringLiteral(
                             "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                         52.0;
    const double baseY = metrics.height();
    return QSize(qRound(x * baseX / 4.0), qRound(y * baseY / 8.0));
}

// One of the scale and plot columns both pen grids show: a number text, or a whole number that
// is refused with the message outside [low, high] when the column is ranged.
struct ScaleColumn {
    // An entry sets either text or number. The readers test text first and use number without a
    // test when text is null, so an entry with neither would be dereferenced as null.
    char (SettingImage::*text)[kPenCount][kNumberTextSize] = nullptr;
    std::int32_t (SettingImage::*number)[kPenCount] = nullptr;
    bool ranged = false;
    int low = 0;
    int high = 0;
    Label message{};
};

// In the order of the grids' columns.
constexpr ScaleColumn kScaleColumns[] = {
    {.text = &SettingImage::penPlotLowText},
    {.text = &SettingImage::penPlotHighText},
    {.number = &SettingImage::penScaleShift,
     .ranged = true,
     .low = kScaleShiftMin,
     .high = kScaleShiftMax,
     .message = PenMessages::kScaleShiftRange},
    {.number = &SettingImage::penScaleMode},
    {.number = &SettingImage::penExpScale},
    {.number = &SettingImage::penLogPlotExp,
     .ranged = true,
     .low = kLogPlotExpMin,
     .high = kLogPlotExpMax,
     .message = PenMessages::kLogPlotExpRange},
};
// The place in the table is the column's offset from the first scale column, so a changed order or
// count moves settings to other columns.
static_assert(std::size(kScaleColumns) == PenGridEditor::kScaleColumnCount);

// Null tells the caller that the column is none of these. With firstScaleCol 10, column 12 gives
// entry 2, the scale shift, and column 9 gives null.
const ScaleColumn* scaleColumn(int col, int firstScaleCol) {
    const int k = col - firstScaleCol;
    return k >= 0 && k < PenGridEditor::kScaleColumnCount ? &kScaleColumns[k] : nullptr;
}

} // namespace

// Builds the widgets and connections only. The table is filled later by openGrid, because it calls
// virtual functions, and a subclass's overrides are not reached while this base is being
// constructed.
GridEditor::GridEditor(EditImage& image, const DeviceText& codec, const LocalCodePage& codePage,
                       const Template& dialogTemplate, QWidget* parent)
    : Dialog(codec.locale().uiLang, parent), m_image(image), m_codec(codec), m_codePage(codePage) {
    m_grid = reg(IdGrid, new SettingsGrid(this));
    m_ok = reg(IdOk, new QPushButton(QStringLiteral("OK"), this));
    m_cancel = makeButton(IdCancel, {"ｷｬﾝｾﾙ", "Cancel"});
    m_ok->setDefault(true);
    // A click on OK or Cancel leaves the focus in an open cell edit, so that the button ends the
    // edit itself and can stay open when the edit is refused.
    m_ok->setFocusPolicy(Qt::TabFocus);
    m_cancel->setFocusPolicy(Qt::TabFocus);
    const QSize button = dialogUnits(this, 54, 18);
    m_ok->setFixedSize(button);
    m_cancel->setFixedSize(button);

    const QSize margin = dialogUnits(this, 6, 6);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(margin.width(), margin.height(), margin.width(), margin.height());
    top->setSpacing(margin.height());
    // Half the template height is only the lower bound; the stretch factor gives the table the
    // height the buttons leave over.
    m_grid->setMinimumHeight(dialogUnits(this, 0, dialogTemplate.gridHeight).height() / 2);
    top->addWidget(m_grid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(dialogUnits(this, 12, 0).width());
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    top->addLayout(buttons);
    resize(dialogUnits(this, dialogTemplate.width, dialogTemplate.height));

    connect(m_ok, &QPushButton::clicked, this, &GridEditor::onOk);
    connect(m_cancel, &QPushButton::clicked, this, &GridEditor::onCancel);
    connect(m_grid, &SettingsGrid::clicked, this, [this] { onGridClick(); });
    connect(
        m_grid, &SettingsGrid::mouseDown, this,
        [this](int button, int shift, float x, float y) { onGridMouseDown(button, shift, x, y); });
    connect(m_grid, &SettingsGrid::cellEdited, this,
            [this](int row, int col) { applyCellEdit(row, col); });
    // The key comes by reference, so onEditKey can refuse it by overwriting it with a null
    // character.
    connect(m_grid, &SettingsGrid::editKey, this,
            [this](int row, int col, QChar& key) { onEditKey(row, col, key); });
    connect(m_grid, &SettingsGrid::cursorMoved, this,
            [this](int row, int col) { onCursorMoved(row, col); });
    // Enter, F2 or Space on a picker's or a colour's cell does what a click does.
    connect(m_grid, &SettingsGrid::activated, this, [this] { onGridClick(); });
    connect(m_grid, &SettingsGrid::menuKey, this,
            [this](int x, int y) { showRowMenu(m_grid->mapToGlobal(QPoint(x, y))); });
}

GridEditor::~GridEditor() {
    // An editor still open reports its edit as the window goes; this dialog is past handling it.
    disconnect(m_grid, nullptr, this, nullptr);
}

// The setup is stored first, since the steps below work from these members. Then come the table's
// shape, the labels and headings, the cell formats, the values and last the cursor, which needs
// the rows and columns to exist.
void GridEditor::openGrid(const GridSetup& setup) {
    const WaitCursor wait;
    m_columns = setup.columns;
    m_penRows = setup.penRows;
    m_headingRows = setup.headingRows;
    m_copyCommand = setup.copyCommand;
    m_pasteCommand = setup.pasteCommand;
    // -1 means that no rows have been copied yet; the row menu then leaves out Paste.
    m_copyFirstRow = -1;
    m_copyRowCount = 0;

    SettingsGrid& g = *m_grid;
    const int cols = static_cast<int>(m_columns.size());
    const int rows = m_penRows + m_headingRows;
    g.setCols(cols);
    g.setFixedCols(1); // the label column
    g.setRows(rows);
    g.setFixedRows(m_headingRows);
    g.setEditable(true);
    if (setup.mergeHeadings) {
        g.setMergeCells(kMergeMode);
        g.setMergeRow(-1, true);
        g.setMergeCol(-1, true);
    }

    // The shape first: its changes are no item changes and must reach the table at once.
    const SettingsGrid::Burst burst(g);
    // setText writes to the current cell, so the column is chosen once here and the loop only
    // moves the row.
    g.setCol(kLabelCol);
    for (int i = 0; i < m_penRows; ++i) {
        g.setRow(i + m_headingRows);
        g.setText(rowLabel(i));
    }
    for (int c = 0; c < cols; ++c) {
        const GridColumn& column = m_columns[static_cast<std::size_t>(c)];
        g.setColWidth(c, column.width);
        g.setCol(c);
        // The heading rows above the last ask upperHeading; the last one takes the column table's
        // own heading. With two heading rows this loop runs for row 0 only, with one or none not
        // at all.
        for (int h = 0; h + 1 < m_headingRows; ++h) {
            g.setRow(h);
            g.setText(upperHeading(h, c));
        }
        if (m_headingRows > 0) {
            g.setRow(m_headingRows - 1);
            g.setText(tr2(column.headingJa, column.headingEn));
        }
        if (column.kind == GridCells::KindMask) {
            g.setColEditMask(c, columnMask(c));
        } else if (column.kind == GridCells::KindList) {
            g.setColComboList(c, columnMask(c));
        }
    }
    for (int r = 0; r < rows; ++r) {
        g.setRow(r);
        for (int c = 0; c < cols; ++c) {
            g.setCol(c);
            g.setCellAlignment(m_columns[static_cast<std::size_t>(c)].alignment);
            // Group colours are for pen rows; a column without one keeps the table's own
            // background.
            if (r >= m_headingRows) {
                if (const std::optional<Colour> colour = groupColour(c)) {
                    g.setCellBackColor(*colour);
                }
            }
        }
    }
    fillCells(-1, -1);

    // The first cell that can be typed into, in the first pen row.
    int first = kFirstSettingCol;
    // The search stops at the last column even if that one takes no typing, so the cursor stays
    // inside the table.
    while (first < lastColumn() &&
           !(isTyped(m_headingRows, first) && takesText(m_headingRows, first))) {
        ++first;
    }
    placeGridCursor(m_headingRows, first, m_headingRows, first);
}

QString GridEditor::upperHeading(int, int) const {
    return {};
}

QString GridEditor::columnMask(int col) const {
    const GridColumn& column = m_columns[static_cast<std::size_t>(col)];
    return tr2(column.maskJa, column.maskEn);
}

// Null means that the cell holds no colour, and onGridClick goes on to the picker.
Colour* GridEditor::colourField(int, int) {
    return nullptr;
}

void GridEditor::onPickerClick(int, int) {}

// By default a pick stays in the clicked row. A subclass that returns true here must also override
// repeatPick, whose default reports every row as refused.
bool GridEditor::repeatsPick(int) const {
    return false;
}

bool GridEditor::repeatPick(int, int, int, Label&) {
    return false;
}

GridCells::KeyClass GridEditor::keyClass(int) const {
    return GridCells::KeyClass::Any;
}

bool GridEditor::dropsWideChars(int) const {
    return false;
}

// --- Events ------------------------------------------------------------------------------------

void GridEditor::onGridClick() {
    SettingsGrid& g = *m_grid;
    const int row = g.row();
    const int col = g.col();
    // A heading row has no pen, so neither the colour dialog nor a picker may be reached with its
    // row number.
    if (!isPenRow(row)) {
        g.setEditable(isTyped(row, col));
        return;
    }
    g.setEditable(isTyped(row, col) && takesText(row, col));
    // Read before a dialog opens or cells are refilled, so that the change goes to the rows
    // selected at the click.
    const std::vector<int> others = otherSelectedRows(row);
    if (Colour* field = colourField(row - m_headingRows, col)) {
        if (const auto chosen = Prompter::instance().colour(this, *field)) {
            *field = *chosen;
            fillCells(row, col);
            // The colour is captured by value and the target looked up again for each row, as
            // every pen has its own field. A row without one counts as refused.
            applyToRows(col, others, [this, col, colour = *chosen](int r, Label&) {
                Colour* target = colourField(r - m_headingRows, col);
                if (target == nullptr) {
                    return false;
                }
                *target = colour;
                fillCells(r, col);
                return true;
            });
        }
        // Also reached when no colour was chosen: a colour cell never goes on to the picker.
        return;
    }
    // A choice made is one that changed the edit copy.
    const auto before = std::make_unique<SettingImage>(m_image);
    onPickerClick(row, col);
    // Comparing the bytes of the whole image saves the pickers from reporting a result. A
    // cancelled pick, or one that wrote the same values back, is not repeated.
    if (!others.empty() && repeatsPick(col) &&
        std::memcmp(before.get(), &m_image, sizeof(SettingImage)) != 0) {
        applyToRows(col, others, [this, row, col](int r, Label& refusal) {
            return repeatPick(row, r, col, refusal);
        });
    }
}

// Gives the selected pen rows without the given one. With pen rows 3 to 6 selected, row 4 yields
// 3, 5 and 6; row 9 lies outside the selection and yields nothing, so its change stays in its own
// row.
std::vector<int> GridEditor::otherSelectedRows(int row) const {
    std::vector<int> rows = m_grid->selectedRows();
    const auto own = std::find(rows.begin(), rows.end(), row);
    if (own == rows.end()) {
        return {};
    }
    rows.erase(own);
    std::erase_if(rows, [this](int r) { return !isPenRow(r); });
    return rows;
}

void GridEditor::applyCellEdit(int row, int col) {
    // Read before the handler, which may move the cursor; an edit that ended elsewhere (a click
    // on another cell) left no selection holding its row.
    const std::vector<int> others = otherSelectedRows(row);
    // rejectEdit raises this count. If it differs after the handler, the value was refused where
    // it was typed and must not reach the other rows.
    const int refusals = m_refusals;
    onCellEdited(row, col);
    if (others.empty() || m_refusals != refusals) {
        return;
    }
    // The key of a list cell, the text of any other.
    const QString text = m_grid->textAt(row, col);
    applyToRows(col, others, [this, col, &text](int r, Label&) {
        // The cell may be closed to typing in this row although it was open in the edited one; the
        // row is then reported with the general message.
        if (!isTyped(r, col) || !takesText(r, col)) {
            return false;
        }
        const int before = m_refusals;
        // The text is put in the cell as if typed there, because onCellEdited reads its value from
        // the table.
        putTextAt(r, col, text);
        // putTextAt has put the cursor back where it was. It must stand on this row before the
        // handler runs, as cutToDeviceLength takes the pen from the cursor.
        m_grid->setRow(r);
        m_grid->setCol(col);
        onCellEdited(r, col);
        return m_refusals == before;
    });
}

// Runs apply for each row and gathers the refusals in one message. apply returns false for a row
// that kept its value and may give the reason in refusal.
void GridEditor::applyToRows(int col, const std::vector<int>& rows,
                             const std::function<bool(int row, Label& refusal)>& apply) {
    if (rows.empty()) {
        return;
    }
    SettingsGrid& g = *m_grid;
    const int keptRow = g.row();
    const int keptCol = g.col();
    const int keptRowSel = g.rowSel();
    const int keptColSel = g.colSel();
    QStringList refused;
    {
        const SettingsGrid::Burst burst(g);
        // While this is set, showMessage stores the message instead of opening a box, and
        // rejectEdit leaves the focus alone.
        m_repeating = true;
        for (const int r : rows) {
            // Cleared for each row, or a row refused without a message would be listed with the
            // reason of an earlier one.
            m_repeatRefusal.reset();
            Label refusal{};
            if (apply(r, refusal)) {
                continue;
            }
            // A message caught from the handler wins over the one apply set itself; the general
            // text stands in when there is neither.
            if (m_repeatRefusal) {
                refusal = *m_repeatRefusal;
            }
            if (refusal.en.empty()) {
                refusal = {"この設定はありません", "the setting does not apply"};
            }
            refused << rowLabel(r - m_headingRows) + QStringLiteral(": ") + text(refusal);
            // The row shows what it kept.
            fillCells(r, col);
        }
        // Must be off again before the summary below, so that later edits show their messages
        // directly.
        m_repeating = false;
    }
    g.setSelection(keptRow, keptCol, keptRowSel, keptColSel);
    // The handlers moved the cursor through other rows, so the editable state is worked out again
    // for the cell it returns to.
    if (isPenRow(keptRow)) {
        g.setEditable(isTyped(keptRow, keptCol) && takesText(keptRow, keptCol));
    }
    if (!refused.isEmpty()) {
        Prompter::instance().plain(
            this, text({"次のペンには設定できませんでした。", "These pens kept their value:"}) +
                      u'\n' + refused.join(u'\n'));
    }
}

void GridEditor::onCursorMoved(int row, int col) {
    if (isPenRow(row)) {
        m_grid->setEditable(takesText(row, col));
    }
}

void GridEditor::onGridMouseDown(int button, int, float, float) {
    if (button != kRightButton) {
        return;
    }
    showRowMenu(std::nullopt);
}

// Without a position the menu opens at the mouse pointer; the menu key passes the place to use.
void GridEditor::showRowMenu(std::optional<QPoint> at) {
    const SettingsGrid& g = *m_grid;
    // Only a selection of whole pen rows: from the first setting column to the last.
    if (g.col() != kFirstSettingCol || g.colSel() != lastColumn()) {
        return;
    }
    std::vector<MenuItem> items;
    items.push_back({m_copyCommand, text({"コピー", "Copy"})});
    if (m_copyFirstRow != -1) {
        items.push_back({m_pasteCommand, text({"貼り付け", "Paste"})});
    }
    // chooseMenuItem takes only the items, so the position reaches it through this member, which
    // holds a value just for the call.
    m_menuAt = at;
    const int chosen = chooseMenuItem(items);
    m_menuAt.reset();
    // 0 stands for a menu closed without a choice, so neither command number may be 0.
    if (chosen == 0) {
        return;
    }
    if (chosen == m_copyCommand) {
        onCopyRows();
    } else if (chosen == m_pasteCommand && m_copyFirstRow != -1) {
        onPasteRows();
    }
}

// Blocks until the menu closes. Each action carries its command number, so the result does not
// depend on the wording or order of the items.
int GridEditor::chooseMenuItem(const std::vector<MenuItem>& items) {
    QMenu menu(this);
    for (const MenuItem& item : items) {
        menu.addAction(item.text)->setData(item.command);
    }
    const QAction* chosen = menu.exec(m_menuAt.value_or(QCursor::pos()));
    return chosen != nullptr ? chosen->data().toInt() : 0;
}

void GridEditor::onEditKey(int, int col, QChar& key) {
    // Control characters such as Backspace and Enter pass in every column, or the edit could not
    // be corrected or ended.
    if (key.unicode() < 32) {
        return;
    }
    // Tested before the key class, so it also holds in columns that otherwise take any character.
    if (dropsWideChars(col) && key.unicode() >= 0x80) {
        key = QChar();
        return;
    }
    const bool digit = key >= u'0' && key <= u'9';
    // Judges a single character and not its place: "1-2" passes as digits with minus, so the
    // handler of the finished edit must cope with such text.
    switch (keyClass(col)) {
    case GridCells::KeyClass::Any:
        break;
    case GridCells::KeyClass::Number:
        if (!GridCells::isNumberChar(key)) {
            key = QChar();
        }
        break;
    case GridCells::KeyClass::Digits:
        if (!digit) {
            key = QChar();
        }
        break;
    case GridCells::KeyClass::DigitsMinus:
        if (!digit && key != u'-') {
            key = QChar();
        }
        break;
    }
}

// --- Copy and paste ----------------------------------------------------------------------------

void GridEditor::onCopyRows() {
    // Only the rows are remembered; paste reads them as they are then.
    m_copyFirstRow = m_grid->row() - m_headingRows;
    // Both ends count: a selection from row 4 to row 6 is 3 rows.
    m_copyRowCount = m_grid->rowSel() - m_grid->row() + 1;
}

void GridEditor::onPasteRows() {
    const int start = m_grid->row() - m_headingRows;
    // Rows pasted onto themselves would not change.
    if (start == m_copyFirstRow) {
        return;
    }
    int last = start;
    // Ascending, reading each source row at this moment: an overlapping paste repeats rows.
    for (int k = 0; k < m_copyRowCount; ++k) {
        // With pen rows 0 to 2 copied and pasted at 1, row 0 goes to 1, the new row 1 to 2 and the
        // new row 2 to 3, so all three end up equal to row 0.
        const int from = m_copyFirstRow + k;
        const int to = start + k;
        // A block that reaches past the last pen row is cut there, and last stays on the final row
        // really written.
        if (to >= m_penRows || from >= m_penRows) {
            break;
        }
        copyPenRow(from, to);
        last = to;
    }
    fillCells(-1, -1);
    // The pasted rows stay in view as the selection, from their first cell.
    placeGridCursor(start + m_headingRows, kFirstSettingCol, last + m_headingRows, lastColumn());
}

// --- OK and Cancel -----------------------------------------------------------------------------

void GridEditor::onOk() {
    // The open edit ends first, so that checkPens sees its value; after a refused edit the check
    // does not run at all.
    if (!finishCellEdit() || !checkPens()) {
        return;
    }
    // Runs only once the pens have passed, as the last change to the edit copy before the dialog
    // closes.
    computeDoubles();
    accept();
}

void GridEditor::onCancel() {
    // Cancel ends an open edit as well, and the dialog stays open if that edit is refused.
    if (!finishCellEdit()) {
        return;
    }
    reject();
}

bool GridEditor::finishCellEdit() {
    // This relies on finishEdit running the cellEdited handler before it returns; a refusal that
    // came later would be missed and the dialog would close.
    const int refusals = m_refusals;
    m_grid->finishEdit();
    if (m_refusals == refusals) {
        return true;
    }
    // The message has been shown; the user goes on in the refused cell.
    m_grid->focusTable();
    return false;
}

void GridEditor::keyPressEvent(QKeyEvent* event) {
    // Escape ends a cell edit (the editor takes it); with none open it must not drop the
    // dialog's changes. Cancel and the close box still cancel.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    Dialog::keyPressEvent(event);
}

// --- Helpers -----------------------------------------------------------------------------------

void GridEditor::forEachCell(int row, int col, const std::function<void(int row, int col)>& fill) {
    // The fill functions write to the current cell, so the cursor visits every cell and the
    // selection is put back afterwards.
    SettingsGrid& g = *m_grid;
    const int keptRow = g.row();
    const int keptCol = g.col();
    const int keptRowSel = g.rowSel();
    const int keptColSel = g.colSel();
    // A negative row or column means all of them. With 2 heading rows and 12 pen rows, row -1
    // covers rows 2 to 13, while row 5 covers only itself.
    const int firstRow = row < 0 ? m_headingRows : row;
    const int lastRow = row < 0 ? m_headingRows + m_penRows - 1 : row;
    const int firstCol = col < 0 ? kFirstSettingCol : col;
    const int lastCol = col < 0 ? lastColumn() : col;
    const SettingsGrid::Burst burst(g);
    for (int r = firstRow; r <= lastRow; ++r) {
        // A single row given by the caller may be a heading or lie past the end; it is skipped
        // without a message.
        if (r < m_headingRows || r >= m_headingRows + m_penRows) {
            continue;
        }
        for (int c = firstCol; c <= lastCol; ++c) {
            // Set again for every cell, so a fill that moves the cursor cannot send the next
            // cell's value to the wrong place.
            g.setRow(r);
            g.setCol(c);
            fill(r, c);
        }
    }
    g.setSelection(keptRow, keptCol, keptRowSel, keptColSel);
}

// Changes only what the table shows; the edit copy follows when onCellEdited reads the cell.
void GridEditor::putTextAt(int row, int col, const QString& text) {
    forEachCell(row, col, [this, &text](int, int) { putText(text); });
}

QString GridEditor::cellText(int row, int col) const {
    return m_grid->textAt(row, col);
}

void GridEditor::placeGridCursor(int row, int col, int rowSel, int colSel) {
    m_grid->setSelection(row, col, rowSel, colSel);
    // For a heading row the editable state stays as it was.
    if (isPenRow(row)) {
        m_grid->setEditable(isTyped(row, col) && takesText(row, col));
    }
}

// Same as takeEditedUiText, with the result in the bytes of the local code page.
std::string GridEditor::takeEditedText(int row, int col) {
    return m_codePage.fromUi(takeEditedUiText(row, col));
}

// Leaves the cursor on the cell, which callers such as editCommonPenCell count on.
QString GridEditor::takeEditedUiText(int row, int col) {
    m_grid->setRow(row);
    m_grid->setCol(col);
    QString text = m_grid->text();
    // Removes every plain space, inner ones too, so "1 000" becomes "1000". The cell then gets the
    // shortened text, so that it shows what the handler works with.
    text.remove(u' ');
    m_grid->setText(text);
    return text;
}

void GridEditor::showMessage(Label message) {
    if (m_repeating) {
        m_repeatRefusal = message;
        return;
    }
    Prompter::instance().plain(this, text(message));
}

// Writes no setting: the caller decides what the field holds. The count goes up during a repeat
// too, since applyCellEdit uses it to tell which rows refused.
void GridEditor::rejectEdit(int row, int col, Label message) {
    ++m_refusals;
    showMessage(message);
    // A row the change was repeated in leaves the user where the change was made.
    if (!m_repeating) {
        m_grid->refocusCell(row, col);
    }
}

void GridEditor::refuseOk(std::span<const RuleFailure> failures, int row, int col) {
    // The cursor moves before the messages appear, so the cell they speak of is already in view.
    m_grid->goToCell(row, col);
    if (isPenRow(row)) {
        m_grid->setEditable(isTyped(row, col) && takesText(row, col));
    }
    for (const RuleFailure& failure : failures) {
        Prompter::instance().plain(this, utf8(gridFailureMessage(failure, uiLang())));
    }
    // Comes last because the message boxes take the focus.
    m_grid->focusTable();
}

// Both bounds are allowed values. Outside them the field keeps its old value and the edit counts
// as refused.
void GridEditor::storeInRange(int row, int col, std::int32_t& field, int value, int low, int high,
                              Label message) {
    if (value >= low && value <= high) {
        field = value;
    } else {
        rejectEdit(row, col, message);
    }
}

void GridEditor::putText(const QString& text) {
    m_grid->setText(text);
}

void GridEditor::putLocal(std::string_view local) {
    m_grid->setText(m_codePage.toUi(local));
}

void GridEditor::putUtf8(std::string_view utf8) {
    // The length is passed along because a string view need not end in a null character.
    m_grid->setText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

void GridEditor::putInt(std::int32_t value) {
    m_grid->setText(QString::number(value));
}

void GridEditor::putColour(Colour colour) {
    m_grid->setCellSwatch(colour);
}

// --- Pen grid editors --------------------------------------------------------------------------

PenGridEditor::~PenGridEditor() = default;

// Returns a reference, so callers fill the work text through it. Whatever is not one of the three
// named values means the ON text.
QString& PenGridEditor::workText(int which) {
    switch (which) {
    case WorkTag:
        return m_workTag;
    case WorkUnit:
        return m_workUnit;
    case WorkOffText:
        return m_workOffText;
    default:
        return m_workOnText;
    }
}

void PenGridEditor::cutToDeviceLength(int which, int maxChars) {
    // The cell comes from the cursor and not from a parameter, so the caller must have placed it,
    // as takeEditedUiText does.
    const int row = grid().row();
    const int col = grid().col();
    const int p = penOfRow(row);
    // The row may belong to no pen, and p indexes the image's arrays below.
    if (p < 0 || p >= kPenCount) {
        return;
    }
    QString& work = workText(which);
    // A character no unit represents is refused quietly, as a keystroke; only a cut is told.
    const QString typed = m_codec.keepRepresentable(work);
    // A negative limit counts as 0, since the conversion to an unsigned size would turn it into a
    // huge one.
    work = m_codec.cutUiToDeviceChars(typed, static_cast<std::size_t>(std::max(0, maxChars)));
    // The text is stored before the length is judged, so after a refusal the field holds the part
    // that fitted, unlike storeInRange, which keeps the old value.
    switch (which) {
    case WorkTag:
        m_codec.writeUiField(m_image.penTag[p], work);
        break;
    case WorkUnit:
        m_codec.writeUiField(m_image.penUnit[p], work);
        break;
    case WorkOffText:
        m_codec.writeUiField(m_image.penOffText[p], work);
        break;
    default:
        m_codec.writeUiField(m_image.penOnText[p], work);
        break;
    }
    // Compared with the text already freed of refused characters, so a difference can only come
    // from the length cut.
    if (work == typed) {
        return;
    }
    switch (which) {
    case WorkTag:
        rejectEdit(row, col, PenMessages::kTagTooLong);
        break;
    case WorkUnit:
        rejectEdit(row, col, PenMessages::kUnitTooLong);
        break;
    case WorkOffText:
        rejectEdit(row, col, PenMessages::kOffTextTooLong);
        break;
    default:
        rejectEdit(row, col, PenMessages::kOnTextTooLong);
        break;
    }
}

// Returns true when the column was one of those shared by the pen grids, even if its value was
// refused; false leaves the cell to the caller.
bool PenGridEditor::editCommonPenCell(int row, int col, int offTextCol, int onTextCol) {
    const int p = penOfRow(row);
    SettingImage& im = image();
    const auto deviceText = [&](int which, std::size_t maxChars, bool unchanged) {
        // A cell that still shows the stored text is not taken, as that would strip its spaces and
        // rewrite the field although nobody changed it.
        if (unchanged) {
            return true;
        }
        // Must come before the cut: it places the cursor and fills the work text that
        // cutToDeviceLength reads.
        workText(which) = takeEditedUiText(row, col);
        cutToDeviceLength(which, static_cast<int>(maxChars));
        return true;
    };
    if (col == ColTag) {
        return deviceText(WorkTag, kTagChars, showsStored(row, col, im.penTag[p]));
    }
    if (col == ColUnit) {
        return deviceText(WorkUnit, kUnitChars, showsStored(row, col, im.penUnit[p]));
    }
    if (col == offTextCol) {
        return deviceText(WorkOffText, kOnOffTextChars, showsStored(row, col, im.penOffText[p]));
    }
    if (col == onTextCol) {
        return deviceText(WorkOnText, kOnOffTextChars, showsStored(row, col, im.penOnText[p]));
    }
    // Only the three whole-number columns go on from here.
    if (col != ColEnable && col != ColLineThickness && col != ColDecimalPlace) {
        return false;
    }
    const std::int32_t value = leadingInt(takeEditedText(row, col));
    if (col == ColEnable) {
        im.penEnable[p] = value;
    } else if (col == ColLineThickness) {
        im.penLineThickness[p] = static_cast<std::uint8_t>(value);
    } else {
        im.penDecimalPlace[p] = static_cast<std::uint8_t>(value);
    }
    return true;
}

// Writes to the current cell, so the cursor must already be there. p is the pen and not the table
// row.
bool PenGridEditor::fillScaleCell(int p, int col, int firstScaleCol) {
    const ScaleColumn* column = scaleColumn(col, firstScaleCol);
    if (column == nullptr) {
        return false;
    }
    if (column->text != nullptr) {
        putNumberText((m_image.*column->text)[p]);
    } else {
        putInt((m_image.*column->number)[p]);
    }
    return true;
}

// The caller has already taken the text from the cell; row and col serve only to lead back to it
// after a refusal.
bool PenGridEditor::editScaleCell(int row, int col, int firstScaleCol, int p,
                                  const std::string& text) {
    const ScaleColumn* column = scaleColumn(col, firstScaleCol);
    if (column == nullptr) {
        return false;
    }
    // Number texts are stored without a range test.
    if (column->text != nullptr) {
        writeTypedNumber((m_image.*column->text)[p], text);
        return true;
    }
    std::int32_t& field = (m_image.*column->number)[p];
    const std::int32_t value = leadingInt(text);
    if (column->ranged) {
        // A refused value still ends in true below, because the result says that the column was
        // handled and not that the value was accepted.
        storeInRange(row, col, field, value, column->low, column->high, column->message);
    } else {
        field = value;
    }
    return true;
}
