/*
 * Turns keys into cursor moves and cell edits, and paints selected colour cells. The table offers
 * a key to the grid first; an edit then goes to the delegate, which builds a combo box for a
 * column with a list and a line edit otherwise. While a line edit is open, an event filter sends
 * typed, pasted and composed characters through the editKey signal. The commit must come before
 * the close: the close reads the flags the commit set, emits cellEdited and moves the cursor. The
 * m_edit fields carry this state between the steps, for one editor at a time.
 */
#include "ui/widgets/SettingsGrid.h"

#include "ui/widgets/SettingsGridParts.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QValidator>

#include <algorithm>
#include <utility>

namespace {

// The selection around a cell that shows a colour.
constexpr int kSwatchFrame = 2;

// ASCII digits only; QChar::isDigit would also take the decimal digits of other scripts.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// A placeholder other than '9' and '#' takes any character. With "#99", "-12" fits, but "1-2"
// fails at its second position.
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

    // Text shorter than the mask, even empty text, is Acceptable, so a partly filled mask can be
    // committed. The length check must come first, as it keeps the index into the placeholders in
    // range.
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
    // True from the closing of the list until the event loop runs again, which is how the
    // activated handler in createEditor tells a pick from the list from a key step.
    bool listJustClosed = false;

    void hidePopup() override {
        listJustClosed = true;
        QComboBox::hidePopup();
        // Cleared by a timer rather than here, because activated arrives after hidePopup in the
        // same turn of the event loop. With the combo as context, the call is dropped if the combo
        // is destroyed first.
        QTimer::singleShot(0, this, [this] { listJustClosed = false; });
    }
};

} // namespace

// Needs m_table to exist already, and must run before the first edit, since createEditor installs
// m_editorFilter on each editor. A view does not own its delegate, so the grid is the parent of
// both objects.
void SettingsGrid::setUpInput() {
    m_delegate = new Delegate(this);
    m_table->setItemDelegate(m_delegate);
    m_editorFilter = new EditorFilter(this);
}

// --- Edit masks and lists ----------------------------------------------------------------------

void SettingsGrid::setColEditMask(int col, const QString& mask) {
    if (col < 0 || col >= m_cols) {
        return;
    }
    ColumnSpec& s = m_specs[static_cast<std::size_t>(col)];
    // Only the part before the first semicolon holds placeholders: "99;_" leaves "99". An empty
    // mask lifts the restriction. Editors read the mask when they are created, so an open one
    // keeps its old rule.
    const qsizetype end = mask.indexOf(u';');
    s.mask = end < 0 ? mask : mask.left(end);
    s.masked = !mask.isEmpty();
}

// Replaces the column's whole list. "#1;On|#2;Off|Auto" gives the keys 1, 2 and Auto with the
// texts On, Off and Auto. An empty string removes the list, and the column's next editor is a line
// edit again.
void SettingsGrid::setColComboList(int col, const QString& list) {
    if (col < 0 || col >= m_cols) {
        return;
    }
    ColumnSpec& s = m_specs[static_cast<std::size_t>(col)];
    s.list.clear();
    if (list.isEmpty()) {
        requestFit();
        return;
    }
    for (const QString& entry : list.split(u'|')) {
        // "#key;text"; an entry without a key is its own key.
        const qsizetype semicolon = entry.indexOf(u';');
        // A '#' entry without a semicolon is taken literally, so "#5" has the key "#5", while
        // "#;None" has an empty key.
        if (entry.startsWith(u'#') && semicolon > 0) {
            s.list.push_back({entry.mid(1, semicolon - 1), entry.mid(semicolon + 1)});
        } else {
            s.list.push_back({entry, entry});
        }
    }
    requestFit();
}

// Returns nullptr for a column out of range. The pointer leads into m_specs, so it must not be
// kept across a change of that container.
const SettingsGrid::ColumnSpec* SettingsGrid::spec(int col) const {
    return col >= 0 && col < static_cast<int>(m_specs.size())
               ? &m_specs[static_cast<std::size_t>(col)]
               : nullptr;
}

// Maps a stored key to the text of its list item. The first of several equal keys wins, and a
// value that is not in the list is shown as it is.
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

// --- The table's keys and editor ---------------------------------------------------------------

void SettingsGrid::Table::keyPressEvent(QKeyEvent* event) {
    SettingsGrid& g = *m_grid;
    // Set just while this key is handled, so that code called from here can read the modifiers;
    // both branches must reach the reset at the end.
    g.m_keyModifiers = event->modifiers();
    // During an edit the grid's own keys are off, so that Space or Enter is not taken as a command
    // to open a cell.
    if (state() != EditingState && g.tableKey(event)) {
        event->accept();
    } else {
        QTableWidget::keyPressEvent(event);
    }
    g.m_keyModifiers = Qt::NoModifier;
}

// Returns true when the key is used up; false hands it on to QTableWidget.
bool SettingsGrid::tableKey(QKeyEvent* event) {
    const int key = event->key();
    // The keypad's Enter carries KeypadModifier; without this mask it would not count as
    // unmodified below.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool onCell = isDataCell(m_row, m_col) && m_table->currentIndex().isValid();
    // Tested before onCell, so the menu key also works when there is no current data cell.
    if ((key == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
        (key == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
        // The context menu by keyboard, at the current cell.
        const QPoint at = cellViewport()->mapTo(this, cellRect(m_row, m_col).center());
        // The position is in the grid's own coordinates, not those of the cell viewport.
        emit menuKey(at.x(), at.y());
        return true;
    }
    if (!onCell) {
        // Enter never reaches the dialog's default button.
        return enter;
    }
    if (key == Qt::Key_Space && modifiers == Qt::ShiftModifier) {
        // The current row, whole, as its label selects it.
        userCursor(m_row, m_fixedCols, m_row, m_cols - 1);
        scheduleSync(true);
        return true;
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && modifiers == Qt::ShiftModifier &&
        wholeRowsSelected()) {
        // Moves the far end of the selection while m_row stays as its anchor. At the edge the
        // clamp keeps it in the data rows: with 10 rows and the end at 9, Down leaves it at 9, and
        // the key is still used up.
        const int to =
            std::clamp(m_rowSel + (key == Qt::Key_Down ? 1 : -1), m_fixedRows, m_rows - 1);
        userCursor(m_row, m_col, to, m_colSel);
        scheduleSync();
        return true;
    }
    // In an editable cell F2 and Space fall through to the final return, and the base view deals
    // with them.
    const bool opens = enter || key == Qt::Key_F2 || key == Qt::Key_Space;
    if (opens && modifiers == Qt::NoModifier && !m_editable) {
        // A cell that takes no typing does what a click on it does (a picker, a colour).
        emit activated();
        return true;
    }
    // Enter is opened explicitly, as the base view does not start an edit with it on most
    // platforms. Enter with a modifier also comes here when the grid is not editable; Table::edit
    // then refuses it.
    if (enter) {
        m_table->editByKey(m_table->currentIndex());
        return true;
    }
    return false;
}

// The one gate for opening an editor: double clicks, keys and editByKey all pass through this
// virtual method, so m_editable need not be tested by each caller.
bool SettingsGrid::Table::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (!m_grid->m_editable) {
        return false;
    }
    return QTableWidget::edit(index, trigger, event);
}

void SettingsGrid::Table::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    SettingsGrid& g = *m_grid;
    // Each edit ends in its own cell, so that its handler sees it alone; Tab steps only after
    // the handler took the edit, and opens no editor there.
    int colStep = 0;
    if (hint == QAbstractItemDelegate::EditNextItem) {
        colStep = 1;
    } else if (hint == QAbstractItemDelegate::EditPreviousItem) {
        colStep = -1;
    }
    if (colStep != 0) {
        hint = QAbstractItemDelegate::NoHint;
    }
    // The state is copied and cleared before the base call. That call can destroy the editor,
    // which resets m_editor, and a handler of cellEdited could start another edit, which
    // overwrites the m_edit fields.
    const bool own = editor == g.m_editor;
    const bool committed = own && g.m_editCommitted;
    const bool report = committed && g.m_editChanged;
    const int rowStep = own && g.m_editEnter ? 1 : 0;
    const int row = g.m_editRow;
    const int col = g.m_editCol;
    if (own) {
        g.m_editCommitted = false;
        g.m_editChanged = false;
        g.m_editEnter = false;
    }
    QTableWidget::closeEditor(editor, hint);
    // An edit that was committed without a change is not reported, yet it still steps below.
    if (report) {
        emit g.cellEdited(row, col);
    }
    // Enter goes down and Tab sideways once the edit is accepted; a refused one stays.
    if (committed && !g.m_closing && !g.m_refocusPending && (rowStep != 0 || colStep != 0)) {
        g.stepAfterEdit(row + rowStep, col + colStep);
    }
}

void SettingsGrid::stepAfterEdit(int row, int col) {
    // Past the last row or column the cursor stays where it is; Tab does not wrap into the next
    // row.
    if (!isDataCell(row, col)) {
        return;
    }
    userCursor(row, col, row, col);
    scheduleSync(true);
}

// --- Cell editors ------------------------------------------------------------------------------

bool SettingsGrid::EditorFilter::eventFilter(QObject* watched, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(watched);
    return editor != nullptr && m_grid->filterEditorEvent(editor, event);
}

QWidget* SettingsGrid::Delegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                              const QModelIndex& index) const {
    // The model's indices leave out the fixed rows and columns, while the grid's own numbers
    // include them. With 1 fixed row and 2 fixed columns, index (0, 0) is the grid's cell (1, 2).
    const int row = index.row() + m_grid->m_fixedRows;
    const int col = index.column() + m_grid->m_fixedCols;
    const ColumnSpec* spec = m_grid->spec(col);
    QWidget* editor = nullptr;
    if (spec != nullptr && !spec->list.empty()) {
        auto* combo = new ListCombo(parent);
        for (const ListItem& item : spec->list) {
            // The key travels as the item's user data, where setEditorData searches for it and
            // setModelData reads it back.
            combo->addItem(item.text, item.key);
        }
        // createEditor is const, but the delegate's signals are not.
        auto* self = const_cast<Delegate*>(this);
        QObject::connect(combo, &QComboBox::activated, combo, [self, combo](int) {
            if (combo->listJustClosed) {
                // The order matters: closeEditor reports and steps only for an edit that
                // commitData has marked as committed.
                emit self->commitData(combo);
                emit self->closeEditor(combo, QAbstractItemDelegate::NoHint);
            }
        });
        // A combo's characters are not filtered, but the filter must see its Enter key so that the
        // cursor goes down afterwards.
        combo->installEventFilter(m_grid->m_editorFilter);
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

void SettingsGrid::Delegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (m_grid->m_closing) {
        return;
    }
    const QString raw =
        m_grid->textAt(index.row() + m_grid->m_fixedRows, index.column() + m_grid->m_fixedCols);
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // A key missing from the list gives index -1, an empty selection that setModelData treats
        // as no change.
        combo->setCurrentIndex(combo->findData(raw));
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // setText also clears the modified flag, on which editorCommitted relies to recognise an
        // untouched text.
        line->setText(raw);
    }
}

void SettingsGrid::Delegate::setModelData(QWidget* editor, QAbstractItemModel*,
                                          const QModelIndex& index) const {
    if (m_grid->m_closing) {
        return;
    }
    const int row = index.row() + m_grid->m_fixedRows;
    const int col = index.column() + m_grid->m_fixedCols;
    QString raw;
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        raw =
            combo->currentIndex() >= 0 ? combo->currentData().toString() : m_grid->textAt(row, col);
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        raw = line->text();
    }
    m_grid->editorCommitted(editor, row, col, raw);
}

void SettingsGrid::Delegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    // Done before the base call, so that m_editor no longer names an editor on its way out.
    m_grid->editorClosed(editor);
    QStyledItemDelegate::destroyEditor(editor, index);
}

void SettingsGrid::Delegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    if (!index.data(settingsgrid::kSwatchRole).toBool() ||
        !(option.state & QStyle::State_Selected)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The colour is the cell's content: the selection is a frame around it, not a cover.
    QStyleOptionViewItem plain(option);
    // Only the copy loses the selected state, so the base class paints the plain colour.
    plain.state &= ~QStyle::State_Selected;
    QStyledItemDelegate::paint(painter, plain, index);
    const QPalette::ColorGroup group =
        option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    painter->save();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(option.palette.color(group, QPalette::Highlight), kSwatchFrame,
                         Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // The pen is 2 wide and centred on its path, so an inset of 1 keeps the frame within the cell,
    // covering 0 to 2 from the edge. The light line at 2.5, 1 wide, covers 2 to 3 and joins it
    // without a gap.
    const QRectF outer = QRectF(option.rect).adjusted(1, 1, -1, -1);
    painter->drawRect(outer);
    // A thin light line inside, so that the frame shows on a colour like the highlight.
    painter->setPen(QPen(option.palette.color(group, QPalette::Base), 1));
    painter->drawRect(QRectF(option.rect).adjusted(2.5, 2.5, -2.5, -2.5));
    painter->restore();
}

QWidget* SettingsGrid::activeEditor() const {
    return m_editor.data();
}

void SettingsGrid::editorCreated(QWidget* editor, int row, int col) {
    m_editor = editor;
    m_editRow = row;
    m_editCol = col;
    m_editCommitted = false;
    m_editChanged = false;
    m_editEnter = false;
}

// An edit in which the user changed nothing (a re-pick, an untouched text) is no edit: the
// cell and its handler are left alone. A cell holding a refused text is reported again.
void SettingsGrid::editorCommitted(QWidget* editor, int row, int col, const QString& raw) {
    if (m_closing || editor != m_editor) {
        return;
    }
    // Before the cell's item changes: that puts the cell's text back into the editor.
    const auto* line = qobject_cast<const QLineEdit*>(editor);
    // A line edit counts as changed once the user has edited it, even if the same text was typed
    // again. A combo is compared by key, so picking the current item again is no change.
    const bool changed = line != nullptr ? line->isModified() : raw != textAt(row, col);
    QTableWidgetItem* item = ensureItem(row, col);
    if (item == nullptr) {
        return;
    }
    const bool refused = std::find(m_refused.begin(), m_refused.end(),
                                   std::pair<int, int>{row, col}) != m_refused.end();
    // Set even when nothing changed, since Enter and Tab should still move on from an untouched
    // cell.
    m_editCommitted = true;
    m_editChanged = changed || refused;
    if (m_editChanged) {
        storeText(item, col, raw);
    }
}

// Commits and closes the open editor in this call, including any cellEdited signal and its
// handler. Returns false if there was nothing to finish.
bool SettingsGrid::finishEdit() {
    QWidget* editor = m_editor.data();
    if (m_closing || editor == nullptr || !m_table->editing()) {
        return false;
    }
    m_table->finishEditor(editor);
    return true;
}

void SettingsGrid::focusTable() {
    m_table->setFocus(Qt::OtherFocusReason);
}

void SettingsGrid::editorClosed(QWidget* editor) {
    // Another editor being destroyed must not clear the pointer to the current one.
    if (!m_closing && editor == m_editor) {
        m_editor = nullptr;
    }
}

// Emits editKey for each UTF-16 unit, and the handler may change the character or set it to null
// to drop it. If it nulls letters, "a1" becomes "1".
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

// Returning true swallows the event, false lets the editor handle it.
bool SettingsGrid::filterEditorEvent(QWidget* editor, QEvent* event) {
    if (event->type() == QEvent::KeyPress && !m_closing && editor == m_editor) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Noted before the test for a line edit, so that it holds for combos too; closeEditor
        // turns it into the step down.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_editEnter = true;
        }
    }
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
            // insert replaces the selected text and respects the mask's validator, as typing does.
            line->insert(filterTyped(pasted));
            return true;
        }
        const QString typed = key->text();
        // Keys without text, such as the arrows, bypass the filter. Keys whose text is a control
        // character, as Backspace usually has, do go through editKey.
        if (typed.isEmpty()) {
            return false;
        }
        const QString kept = filterTyped(typed);
        // An unaltered key goes on to the editor for its normal handling; otherwise the kept text
        // is inserted here and the event is swallowed, even if nothing is left.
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
        // Text still being composed passes unfiltered; only what the input method commits counts
        // as typed.
        if (typed.isEmpty()) {
            return false;
        }
        const QString kept = filterTyped(typed);
        if (kept == typed) {
            return false;
        }
        // The replacement keeps the composition text and the range to be replaced, and differs
        // only in the committed text.
        QInputMethodEvent replacement(input->preeditString(), input->attributes());
        replacement.setCommitString(kept, input->replacementStart(), input->replacementLength());
        // sendEvent comes back through this filter at once; without the flag, editKey would be
        // emitted a second time for the same characters.
        m_replaying = true;
        QCoreApplication::sendEvent(editor, &replacement);
        m_replaying = false;
        return true;
    }
    return false;
}
