/*
 * Drives a settings grid with mouse, key and clipboard input as well as with its cell-writing
 * calls, then compares cells, cursor, selection, signals and sizes. Code writes a cell by setting
 * the row and column and then the text, and that position is the same cursor the user's clicks and
 * keys move. Grid coordinates count two heading rows and one label column, so grid cell (r, c) is
 * table cell (r - 2, c - 1). The fixture records edits, clicks and mouse buttons, which is how the
 * tests tell a user's edit from a write by code.
 */
#include "ui/widgets/SettingsGrid.h"

#include "ui/widgets/Prompter.h"

#include "support/GridTestSupport.h"
#include "support/KeyInput.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using gridtest::clickCell;
using gridtest::EndEdit;
using gridtest::pressKey;
using gridtest::settle;
using gridtest::typeInCell;
using gridtest::typeKeys;

namespace {

// A grid of 2 heading rows and a label column over 6 pen rows and 8 setting columns, with a
// list in column 1, masks in columns 2 to 4, and a record of its events.
class SettingsGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        grid = std::make_unique<SettingsGrid>();
        // Narrow on purpose relative to nine columns: the scrolling test needs a table that does
        // not fit its view.
        grid->resize(420, 260);
        grid->setCols(9);
        grid->setFixedCols(1);
        grid->setRows(8);
        grid->setFixedRows(2);
        for (int c = 0; c < 9; ++c) {
            grid->setColWidth(c, 1200);
        }
        grid->setColComboList(1, QStringLiteral("#0;Disable|#1;Enable"));
        grid->setColEditMask(2, QStringLiteral("99;q; "));
        grid->setColEditMask(3, QStringLiteral("####;q; "));
        grid->setColEditMask(4, QStringLiteral("&&&&&&;q; "));
        // Rows 2 to 7 become "Pen 1" to "Pen 6". The loop leaves the cursor on the label column of
        // row 7, so a test must set both row and column before its first write.
        for (int r = 2; r < 8; ++r) {
            grid->setRow(r);
            grid->setCol(0);
            grid->setText(QStringLiteral("Pen %1").arg(r - 1));
        }
        QObject::connect(grid.get(), &SettingsGrid::cellEdited, [this](int r, int c) {
            edited.push_back({r, c});
        });
        // The signal carries no position, so the handler reads the grid's cursor. The recorded
        // cell is right because the cursor has already moved when the signal arrives.
        QObject::connect(grid.get(), &SettingsGrid::clicked, [this] {
            clicks.push_back({grid->row(), grid->col()});
        });
        // Keeps just the button number; the tests below expect 1 for the left button and 2 for the
        // right.
        QObject::connect(grid.get(), &SettingsGrid::mouseDown,
                         [this](int button, int, float, float) { buttons.push_back(button); });
        grid->show();
        settle();
    }

    // Gives the stored text, which in a list column is the key; shownTextAt() gives the item the
    // user sees.
    QString cell(int r, int c) const { return grid->textAt(r, c); }

    // GoogleTest builds a new fixture object for each test, so the grid is rebuilt and the records
    // below start empty.
    std::unique_ptr<SettingsGrid> grid;
    std::vector<std::pair<int, int>> edited;
    std::vector<std::pair<int, int>> clicks;
    std::vector<int> buttons;
};

using Cell = std::pair<int, int>;

TEST_F(SettingsGridTest, CountsIncludeHeadingRowsAndLabelColumn) {
    EXPECT_EQ(grid->rows(), 8);
    EXPECT_EQ(grid->cols(), 9);
    // The table model leaves out the headings and labels: 8 - 2 rows and 9 - 1 columns.
    EXPECT_EQ(grid->table()->model()->rowCount(), 6);
    EXPECT_EQ(grid->table()->model()->columnCount(), 8);

    grid->setRow(1);
    grid->setCol(3);
    grid->setText(QStringLiteral("Heading"));
    // Moves the row alone; the column stays at 3 from the write before, so the text lands in (5,
    // 3).
    grid->setRow(5);
    grid->setText(QStringLiteral("x"));
    EXPECT_EQ(cell(1, 3), QStringLiteral("Heading"));
    EXPECT_EQ(cell(5, 3), QStringLiteral("x"));
    EXPECT_EQ(cell(5, 0), QStringLiteral("Pen 4"));
    // Grid cell (5, 3) is table cell (5 - 2, 3 - 1).
    EXPECT_EQ(grid->table()->model()->index(3, 2).data().toString(), QStringLiteral("x"));
}

TEST_F(SettingsGridTest, ListCellHoldsTheKeyAndShowsTheItem) {
    grid->setRow(2);
    grid->setCol(1);
    grid->setText(QStringLiteral("1"));
    EXPECT_EQ(grid->text(), QStringLiteral("1"));
    EXPECT_EQ(grid->shownTextAt(2, 1), QStringLiteral("Enable"));
    // A key the list does not offer shows as itself.
    grid->setText(QStringLiteral("7"));
    EXPECT_EQ(grid->shownTextAt(2, 1), QStringLiteral("7"));
    EXPECT_TRUE(edited.empty()) << "setting a text from code is no edit";

    // Choosing from the list stores the item's key "1", not its wording, and unlike setText()
    // counts as an edit.
    ASSERT_TRUE(gridtest::chooseInCell(*grid, 3, 1, QStringLiteral("Enable")));
    EXPECT_EQ(cell(3, 1), QStringLiteral("1"));
    EXPECT_EQ(grid->shownTextAt(3, 1), QStringLiteral("Enable"));
    EXPECT_EQ(edited, (std::vector<Cell>{{3, 1}}));

    // Without its list the column holds what is typed, not the key it held before.
    grid->setColComboList(1, QString());
    ASSERT_TRUE(typeInCell(*grid, 3, 1, QStringLiteral("typed")));
    EXPECT_EQ(cell(3, 1), QStringLiteral("typed"));
    EXPECT_EQ(grid->shownTextAt(3, 1), QStringLiteral("typed"));
}

TEST_F(SettingsGridTest, EditMasksLimitWhatAndHowMuchIsTyped) {
    struct Case {
        int col;
        QString typed;
        QString kept;
    };
    // A refused character takes up no place in the mask. In "-1x2+34" the x is skipped, "-", "1",
    // "2" and "+" fill the four places, and "34" no longer fits. In "1a23" the digits 1 and 2 fill
    // both places and the 3 is dropped.
    const Case cases[] = {
        {2, QStringLiteral("1a23"), QStringLiteral("12")},         // "99": two digits
        {3, QStringLiteral("-1x2+34"), QStringLiteral("-12+")},    // "####": digits and signs
        {4, QStringLiteral("abcdefgh"), QStringLiteral("abcdef")}, // six of any kind
        {5, QStringLiteral("no mask at all"), QStringLiteral("no mask at all")},
    };
    for (const Case& c : cases) {
        // Each round edits row 4 again, so the record must start empty for the comparison with a
        // single edit to hold.
        edited.clear();
        ASSERT_TRUE(typeInCell(*grid, 4, c.col, c.typed));
        EXPECT_EQ(cell(4, c.col), c.kept) << "column " << c.col;
        EXPECT_EQ(edited, (std::vector<Cell>{{4, c.col}})) << "one edit event per edit";
    }
}

TEST_F(SettingsGridTest, EditKeyCanDiscardTypedAndPastedCharacters) {
    // The handler gets the character by reference and drops it by setting it to a null QChar.
    // Column 5 has no mask, so what is missing afterwards was taken out here.
    QObject::connect(grid.get(), &SettingsGrid::editKey, [](int, int col, QChar& key) {
        if (col == 5 && key == u'x') {
            key = QChar();
        }
    });
    ASSERT_TRUE(typeInCell(*grid, 2, 5, QStringLiteral("axbx")));
    EXPECT_EQ(cell(2, 5), QStringLiteral("ab"));

    // Pasting counts as typing.
    QGuiApplication::clipboard()->setText(QStringLiteral("1x2"));
    clickCell(*grid, 3, 5);
    testsupport::pressKey(grid->table(), Qt::Key_F2);
    QWidget* editor = grid->activeEditor();
    ASSERT_NE(editor, nullptr);
    // Ctrl+V arrives with the control character 0x16 as its text. The editor has to treat the
    // event as a paste and pass "1", "x" and "2" through the handler one by one, which leaves
    // "12".
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    QApplication::sendEvent(editor, &paste);
    EXPECT_EQ(qobject_cast<QLineEdit*>(editor)->text(), QStringLiteral("12"));
}

TEST_F(SettingsGridTest, TypingStartsAnEditWhoseFirstKeyIsFilteredToo) {
    QObject::connect(grid.get(), &SettingsGrid::editKey, [](int, int, QChar& key) {
        if (key == u'q') {
            key = QChar();
        }
    });
    clickCell(*grid, 2, 5);
    // This key goes to the table, because no editor exists yet. It opens one and becomes its first
    // character, so the keys that follow are sent to activeEditor().
    testsupport::typeText(grid->table(), QStringLiteral("w"));
    ASSERT_NE(grid->activeEditor(), nullptr);
    testsupport::typeText(grid->activeEditor(), QStringLiteral("qe"));
    testsupport::pressKey(grid->activeEditor(), Qt::Key_Return, QStringLiteral("\r"));
    settle();
    EXPECT_EQ(cell(2, 5), QStringLiteral("we"));
    EXPECT_EQ(edited, (std::vector<Cell>{{2, 5}}));
}

TEST_F(SettingsGridTest, EscapeAndReadOnlyCellsGiveNoEdit) {
    grid->setRow(2);
    grid->setCol(4);
    grid->setText(QStringLiteral("old"));
    // Escape closes the editor without storing "new" and without an edit event; the record is
    // still empty at the end of the test.
    ASSERT_TRUE(typeInCell(*grid, 2, 4, QStringLiteral("new"), {EndEdit::Escape}));
    EXPECT_EQ(cell(2, 4), QStringLiteral("old"));

    grid->setEditable(false);
    EXPECT_FALSE(typeInCell(*grid, 2, 4, QStringLiteral("new")));
    // Neither F2 nor typing opens an editor, nor does typing move the cursor.
    testsupport::typeText(grid->table(), QStringLiteral("P"));
    EXPECT_EQ(grid->activeEditor(), nullptr);
    // Qt item views answer typed letters with a search that can move the current cell, so a
    // read-only grid has to hold that back too.
    EXPECT_EQ(grid->row(), 2);
    EXPECT_EQ(grid->col(), 4);
    EXPECT_TRUE(edited.empty());
}

TEST_F(SettingsGridTest, ClickMakesTheCellCurrentAndADragSelects) {
    clickCell(*grid, 4, 3);
    EXPECT_EQ(clicks, (std::vector<Cell>{{4, 3}}));
    EXPECT_EQ(buttons, (std::vector<int>{1}));

    // The drag starts at (3, 2) and ends at (5, 4). row() and col() keep the start, while rowSel()
    // and colSel() follow the other end.
    gridtest::dragCells(*grid, 3, 2, 5, 4);
    EXPECT_EQ(clicks.size(), 1u) << "a drag is no click";
    EXPECT_EQ(grid->row(), 3);
    EXPECT_EQ(grid->col(), 2);
    EXPECT_EQ(grid->rowSel(), 5);
    EXPECT_EQ(grid->colSel(), 4);
}

TEST_F(SettingsGridTest, KeysMoveTheCursorAndShiftMovesTheOtherEnd) {
    // The cursor goes from (3, 2) to (4, 2) on Down, which takes both ends along. Shift+Right then
    // leaves row() and col() there and moves the other end to (4, 3).
    clickCell(*grid, 3, 2);
    testsupport::pressKey(grid->table(), Qt::Key_Down);
    EXPECT_EQ(grid->row(), 4);
    EXPECT_EQ(grid->rowSel(), 4);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier);
    QApplication::sendEvent(grid->table(), &press);
    EXPECT_EQ(grid->row(), 4);
    EXPECT_EQ(grid->col(), 2);
    EXPECT_EQ(grid->rowSel(), 4);
    EXPECT_EQ(grid->colSel(), 3);
    EXPECT_TRUE(clicks.size() == 1u) << "keys are no clicks";
}

TEST_F(SettingsGridTest, RowLabelsSelectWholeRowsInEitherDirection) {
    // Dragging over labels selects columns 1 to 8, without the label column itself. Grid rows 3
    // and 5 are rows 1 and 3 of the table's selection model.
    gridtest::dragLabels(*grid, 3, 5);
    EXPECT_EQ(grid->row(), 3);
    EXPECT_EQ(grid->col(), 1);
    EXPECT_EQ(grid->rowSel(), 5);
    EXPECT_EQ(grid->colSel(), 8);
    EXPECT_TRUE(grid->table()->selectionModel()->isRowSelected(1, {}));
    EXPECT_TRUE(grid->table()->selectionModel()->isRowSelected(3, {}));

    // An upward drag keeps its start, so row() is 6 and rowSel() is 4. Code that walks a selection
    // has to order the two ends first.
    gridtest::dragLabels(*grid, 6, 4);
    EXPECT_EQ(grid->row(), 6);
    EXPECT_EQ(grid->rowSel(), 4);
    EXPECT_EQ(grid->colSel(), 8);
}

TEST_F(SettingsGridTest, RightButtonReportsAndKeepsTheSelection) {
    gridtest::dragLabels(*grid, 2, 4);
    // The label drag presses the left button itself, so its entries are cleared before the right
    // button is checked.
    buttons.clear();
    // Row 6 lies outside the selected rows 2 to 4, and the selection must still not follow the
    // right button there.
    gridtest::rightClick(*grid, 6, 7);
    EXPECT_EQ(buttons, (std::vector<int>{2}));
    EXPECT_EQ(grid->row(), 2);
    EXPECT_EQ(grid->rowSel(), 4);
    EXPECT_EQ(grid->colSel(), 8);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(SettingsGridTest, AHandlerCanSendTheUserBackToTheEditedCell) {
    // An edit ended by a click on another cell, whose handler refuses it.
    QObject::connect(grid.get(), &SettingsGrid::cellEdited,
                     [this](int r, int c) { grid->refocusCell(r, c); });
    // The click on (6, 6) ends the edit and would move the cursor there; the handler's
    // refocusCell() must win and bring it back to (3, 4).
    ASSERT_TRUE(typeInCell(*grid, 3, 4, QStringLiteral("bad"), {EndEdit::ClickElsewhere, 6, 6}));
    EXPECT_EQ(edited, (std::vector<Cell>{{3, 4}}));
    EXPECT_EQ(grid->row(), 3);
    EXPECT_EQ(grid->col(), 4);
    // The grid's own cursor and the table's current index are checked separately, since both have
    // to return to the refused cell; (3, 4) is index (1, 3).
    EXPECT_EQ(grid->table()->currentIndex(), grid->table()->model()->index(1, 3));
    EXPECT_TRUE(clicks.size() == 1u) << "the click that ended the edit is no click";
}

// The handler shows a real modal message box before it refuses: the edit ends by the focus
// that a click or an arrow key takes from the editor, before the table has moved its cursor.
TEST_F(SettingsGridTest, ARefusalWithAModalBoxInBetweenStillWinsOverTheMove) {
    gridtest::RealMessageBoxes boxes;
    QObject::connect(grid.get(), &SettingsGrid::cellEdited, [this](int r, int c) {
        // The box comes first and the refusal after it, so the focus changes caused by opening and
        // closing the box are over when refocusCell() is called.
        Prompter::instance().plain(grid.get(), QStringLiteral("No!"));
        grid->refocusCell(r, c);
    });
    // The edits below end because the editor loses the focus, and Qt gives widgets the focus only
    // in an active window.
    gridtest::activate(*grid);
    struct Case {
        const char* name;
        std::function<void()> end;
    };
    // Left alone, the click would take the cursor to (6, 6), Enter to (4, 5) and Tab to (3, 6).
    // After the refusal each of them must end on (3, 5).
    const Case cases[] = {
        {"click", [this] { gridtest::mouseClickCell(*grid, 6, 6); }},
        {"Down", [this] { pressKey(*grid, Qt::Key_Down); }},
        {"Tab", [this] { pressKey(*grid, Qt::Key_Tab); }},
        {"Enter", [this] { pressKey(*grid, Qt::Key_Return); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edited.clear();
        boxes.texts.clear();
        gridtest::mouseClickCell(*grid, 3, 5);
        typeKeys(*grid, QStringLiteral("x"));
        ASSERT_NE(grid->activeEditor(), nullptr);
        c.end();
        // Events still waiting are handled before the checks, so a cursor move that comes late
        // would show up as a failure.
        settle();
        // Exactly one box is expected: the loss of focus and the key or click that caused it must
        // not report the same edit twice.
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("No!")});
        EXPECT_EQ(edited, (std::vector<Cell>{{3, 5}}));
        EXPECT_EQ(grid->row(), 3);
        EXPECT_EQ(grid->col(), 5);
        EXPECT_EQ(grid->table()->currentIndex(), grid->table()->model()->index(1, 4));
    }
}

TEST_F(SettingsGridTest, AnEditThatChangedNothingIsNoEdit) {
    grid->setRow(3);
    grid->setCol(1);
    grid->setText(QStringLiteral("1"));
    grid->setCol(5);
    grid->setText(QStringLiteral("kept"));
    // Choosing the item that is already chosen.
    ASSERT_TRUE(gridtest::chooseInCell(*grid, 3, 1, QStringLiteral("Enable")));
    // Opening the editor and leaving it untouched.
    clickCell(*grid, 3, 5);
    pressKey(*grid, Qt::Key_F2);
    pressKey(*grid, Qt::Key_Return);
    EXPECT_TRUE(edited.empty());
    EXPECT_EQ(cell(3, 5), QStringLiteral("kept"));

    // Typing and taking it back is the user's edit: the handler decides about it.
    clickCell(*grid, 3, 5);
    pressKey(*grid, Qt::Key_F2);
    typeKeys(*grid, QStringLiteral("x"));
    pressKey(*grid, Qt::Key_Backspace);
    pressKey(*grid, Qt::Key_Return);
    EXPECT_EQ(edited, (std::vector<Cell>{{3, 5}}));

    // A refused text is offered to the handler again, touched or not, until code rewrites it.
    edited.clear();
    // The refusal is made directly here instead of from a handler. From now on the cell counts as
    // refused, so F2 and Return give an edit event although nothing was typed.
    grid->refocusCell(3, 5);
    settle();
    pressKey(*grid, Qt::Key_F2);
    pressKey(*grid, Qt::Key_Return);
    EXPECT_EQ(edited, (std::vector<Cell>{{3, 5}}));
    grid->setRow(3);
    grid->setCol(5);
    // A write by code ends the refused state. The untouched edit that follows adds nothing, and
    // the record stays at the one entry from before.
    grid->setText(QStringLiteral("stored"));
    clickCell(*grid, 3, 5);
    pressKey(*grid, Qt::Key_F2);
    pressKey(*grid, Qt::Key_Return);
    EXPECT_EQ(edited.size(), 1u);
}

TEST_F(SettingsGridTest, EnterGoesDownAndTabSidewaysAfterAnAcceptedEdit) {
    std::vector<Cell> moves;
    QObject::connect(grid.get(), &SettingsGrid::cursorMoved, [&moves](int r, int c) {
        moves.push_back({r, c});
    });
    clickCell(*grid, 3, 5);
    typeKeys(*grid, QStringLiteral("a"));
    pressKey(*grid, Qt::Key_Return);
    EXPECT_EQ(cell(3, 5), QStringLiteral("a"));
    // Return stores the text and moves from (3, 5) to (4, 5), which is table index (2, 4).
    EXPECT_EQ((Cell{grid->row(), grid->col()}), (Cell{4, 5}));
    EXPECT_EQ(grid->table()->currentIndex(), grid->table()->model()->index(2, 4));
    EXPECT_EQ(grid->activeEditor(), nullptr) << "no editor opens below";
    // The opening click may move the cursor as well, so the check looks at the last move instead
    // of the whole list.
    EXPECT_EQ(moves.back(), (Cell{4, 5}));

    typeKeys(*grid, QStringLiteral("b"));
    pressKey(*grid, Qt::Key_Tab);
    EXPECT_EQ(cell(4, 5), QStringLiteral("b"));
    EXPECT_EQ((Cell{grid->row(), grid->col()}), (Cell{4, 6}));
    typeKeys(*grid, QStringLiteral("c"));
    // Qt delivers Shift+Tab as Key_Backtab with the Shift modifier. It stores "c" in (4, 6) and
    // goes back to (4, 5).
    pressKey(*grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ((Cell{grid->row(), grid->col()}), (Cell{4, 5}));
    EXPECT_EQ(edited, (std::vector<Cell>{{3, 5}, {4, 5}, {4, 6}}));

    // The last row stays; Escape drops the edit and stays too.
    clickCell(*grid, 7, 5);
    // Row 7 is the last one: Return still stores "d" but has nowhere to go. The "e" typed next is
    // dropped by Escape, so the cell keeps "d".
    typeKeys(*grid, QStringLiteral("d"));
    pressKey(*grid, Qt::Key_Return);
    EXPECT_EQ(grid->row(), 7);
    typeKeys(*grid, QStringLiteral("e"));
    pressKey(*grid, Qt::Key_Escape);
    EXPECT_EQ((Cell{grid->row(), grid->col()}), (Cell{7, 5}));
    EXPECT_EQ(cell(7, 5), QStringLiteral("d"));
}

TEST_F(SettingsGridTest, ShiftSpaceSelectsTheRowAndShiftArrowsGrowIt) {
    clickCell(*grid, 4, 3);
    // The four numbers are the start and the other end: row 4 from column 1, the first after the
    // labels, to column 8.
    pressKey(*grid, Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ((std::vector<int>{grid->row(), grid->col(), grid->rowSel(), grid->colSel()}),
              (std::vector<int>{4, 1, 4, 8}));
    // Two steps down take the other end from row 4 to row 6 and one step up brings it to 5, while
    // the start stays on row 4.
    pressKey(*grid, Qt::Key_Down, Qt::ShiftModifier, 2);
    pressKey(*grid, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ((std::vector<int>{grid->row(), grid->col(), grid->rowSel(), grid->colSel()}),
              (std::vector<int>{4, 1, 5, 8}));
    settle();
    QItemSelectionModel* selection = grid->table()->selectionModel();
    // Grid rows 4 and 5 are table rows 2 and 3. Table row 4 was selected on the way down and must
    // have been let go again.
    EXPECT_TRUE(selection->isRowSelected(2, {}));
    EXPECT_TRUE(selection->isRowSelected(3, {}));
    EXPECT_FALSE(selection->isRowSelected(4, {}));
    // Upwards past the first row: the other end stops at the first pen row.
    pressKey(*grid, Qt::Key_Up, Qt::ShiftModifier, 5);
    EXPECT_EQ(grid->rowSel(), 2);
    EXPECT_TRUE(edited.empty());
}

TEST_F(SettingsGridTest, KeysActivateAReadOnlyCellAndAskForTheMenu) {
    int activations = 0;
    std::vector<std::pair<int, int>> menus;
    QObject::connect(grid.get(), &SettingsGrid::activated, [&activations] { ++activations; });
    QObject::connect(grid.get(), &SettingsGrid::menuKey, [&menus](int x, int y) {
        menus.push_back({x, y});
    });
    clickCell(*grid, 3, 4);
    // With editing off, Return, F2 and Space each report an activation instead of opening an
    // editor, which makes three. With editing on again, F2 opens the editor and the count must
    // stay at three.
    grid->setEditable(false);
    pressKey(*grid, Qt::Key_Return);
    pressKey(*grid, Qt::Key_F2);
    pressKey(*grid, Qt::Key_Space);
    EXPECT_EQ(activations, 3);
    EXPECT_EQ(grid->activeEditor(), nullptr);

    grid->setEditable(true);
    pressKey(*grid, Qt::Key_F2);
    EXPECT_NE(grid->activeEditor(), nullptr) << "a typed cell opens its editor";
    pressKey(*grid, Qt::Key_Escape);
    EXPECT_EQ(activations, 3);

    pressKey(*grid, Qt::Key_Menu);
    pressKey(*grid, Qt::Key_F10, Qt::ShiftModifier);
    // The menu is asked for at the centre of the current cell, in the grid's own coordinates.
    // cellRect() is relative to the cell viewport, so the point has to be mapped before it is
    // compared. Both keys must give the same point.
    const QPoint centre = grid->cellViewport()->mapTo(grid.get(), grid->cellRect(3, 4).center());
    EXPECT_EQ(menus, (std::vector<std::pair<int, int>>{{centre.x(), centre.y()},
                                                       {centre.x(), centre.y()}}));
}

TEST_F(SettingsGridTest, ColumnsGrowToTheirTextsButNotBelowTheirTwips) {
    // Measured before the long heading is written to column 6, as the reference for an ungrown
    // column; the setup gives all columns the same 1200.
    const int twips1200 = grid->colWidthPixels(6);
    grid->setRow(1);
    grid->setCol(6);
    grid->setText(QStringLiteral("A heading much longer than its column"));
    grid->setCol(7);
    grid->setText(QStringLiteral("Short"));
    grid->setRow(2);
    grid->setCol(0);
    grid->setText(QStringLiteral("A row label longer than its column"));
    const QFontMetrics metrics(grid->table()->font());
    EXPECT_GT(grid->colWidthPixels(6),
              metrics.horizontalAdvance(QStringLiteral("A heading much longer than its column")));
    // A text that fits leaves the column at its set width; it does not shrink to the text.
    EXPECT_EQ(grid->colWidthPixels(7), twips1200);
    EXPECT_GT(grid->colWidthPixels(0),
              metrics.horizontalAdvance(QStringLiteral("A row label longer than its column")));
    // A list's items count too.
    grid->setColComboList(8, QStringLiteral("#0;An item wider than the column|#1;x"));
    EXPECT_GT(grid->colWidthPixels(8),
              metrics.horizontalAdvance(QStringLiteral("An item wider than the column")));
    // Rows follow the font.
    EXPECT_GE(grid->rowHeightPixels(), metrics.height());
    // Keeps rows tight: with a font height of 16 pixels, a row may be 16 to 23 pixels high.
    EXPECT_LT(grid->rowHeightPixels(), metrics.height() * 3 / 2);
    EXPECT_GE(grid->headingRowHeightPixels(), grid->rowHeightPixels());
}

TEST_F(SettingsGridTest, ASelectedSwatchShowsItsColour) {
    grid->setRow(3);
    grid->setCol(2);
    // The low byte is red, so this swatch and the background colour set on the next cell are the
    // same red; what differs under the selection is how the cell is treated.
    grid->setCellSwatch(0x000000FF); // red
    grid->setCol(3);
    grid->setCellBackColor(0x000000FF);
    gridtest::dragLabels(*grid, 3, 3);
    settle();
    const QImage view = grid->cellViewport()->grab().toImage();
    const auto at = [&](int col) {
        // The cell rectangle is in logical pixels and the grabbed image in device pixels. At a
        // ratio of 2, a centre of (50, 10) is image pixel (100, 20).
        const QPoint p = grid->cellRect(3, col).center() * view.devicePixelRatio();
        return view.pixelColor(p);
    };
    EXPECT_EQ(at(2), QColor(255, 0, 0)) << "the swatch keeps its colour under the selection";
    EXPECT_NE(at(3), QColor(255, 0, 0)) << "other selected cells show the selection";
    EXPECT_TRUE(grid->isSwatchAt(3, 2));
    EXPECT_FALSE(grid->isSwatchAt(3, 3));
}

TEST_F(SettingsGridTest, EqualHeadingsMergeOnlyWhenMergingIsOn) {
    const auto head = [this](int r, int c, const char* text) {
        grid->setRow(r);
        grid->setCol(c);
        grid->setText(QString::fromUtf8(text));
    };
    head(0, 1, "Tag");
    head(1, 1, "Tag");
    head(0, 2, "Relay");
    head(0, 3, "Relay");
    head(0, 4, "Relay");
    head(1, 2, "Zone0");
    head(1, 3, "Zone1");
    head(1, 4, "Zone1");

    using Span = SettingsGrid::Span;
    // Gives first row, last row, first column, last column, or an empty list when the cell has no
    // heading span.
    const auto span = [this](int r, int c) {
        const auto s = grid->headingSpan(r, c);
        return s ? std::vector<int>{s->firstRow, s->lastRow, s->firstCol, s->lastCol}
                 : std::vector<int>{};
    };
    // With merging off, a heading spans just itself, even beside or above one with the same text.
    EXPECT_EQ(span(0, 1), (std::vector<int>{0, 0, 1, 1}));
    EXPECT_EQ(span(0, 3), (std::vector<int>{0, 0, 3, 3}));

    grid->setMergeCells(5);
    // An index of -1 sets the flag for all rows or columns at once.
    grid->setMergeRow(-1, true);
    grid->setMergeCol(-1, true);
    // "Tag" joins down rows 0 and 1, "Relay" joins across columns 2 to 4, and "Zone1" across 3 and
    // 4. "Zone0" has no equal neighbour and stays alone.
    EXPECT_EQ(span(1, 1), (std::vector<int>{0, 1, 1, 1}));
    EXPECT_EQ(span(0, 3), (std::vector<int>{0, 0, 2, 4}));
    EXPECT_EQ(span(1, 3), (std::vector<int>{1, 1, 3, 4}));
    EXPECT_EQ(span(1, 2), (std::vector<int>{1, 1, 2, 2}));
    EXPECT_FALSE(grid->headingSpan(2, 1).has_value()) << "pen cells never merge";
    static_cast<void>(Span{});

    // Flags for single rows and columns: along heading row 0 only, down column 1 only.
    head(0, 5, "Unit");
    head(1, 5, "Unit");
    // The general flags are cleared first; otherwise they would still cover the rows and columns
    // that are meant to stay apart below.
    grid->setMergeRow(-1, false);
    grid->setMergeCol(-1, false);
    grid->setMergeRow(0, true);
    grid->setMergeCol(1, true);
    EXPECT_EQ(span(1, 1), (std::vector<int>{0, 1, 1, 1}));
    // The two "Unit" headings are equal but stand in column 5, whose flag is off. "Zone1" in row 1
    // stays split for the same reason, as just row 0 may join sideways.
    EXPECT_EQ(span(0, 5), (std::vector<int>{0, 0, 5, 5}));
    EXPECT_EQ(span(0, 3), (std::vector<int>{0, 0, 2, 4}));
    EXPECT_EQ(span(1, 3), (std::vector<int>{1, 1, 3, 3}));
    grid->setMergeRow(0, false);
    grid->setMergeCol(1, false);
    EXPECT_EQ(span(0, 3), (std::vector<int>{0, 0, 3, 3}));
    EXPECT_EQ(span(1, 1), (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(SettingsGridTest, ACellReadsAsItsRowLabelAndColumnHeadings) {
    const auto set = [this](int r, int c, const char* text) {
        grid->setRow(r);
        grid->setCol(c);
        grid->setText(QString::fromUtf8(text));
    };
    set(0, 1, "Tag");
    set(1, 1, "Tag");
    set(0, 2, "Relay");
    set(0, 3, "Relay");
    set(1, 2, "Zone0");
    set(1, 3, "Zone1");
    set(3, 1, "INPUT02");
    set(3, 2, "12");
    // Taken after the texts are in, because texts can widen a column, and before the accessible
    // names are read, so that the comparison at the end shows what the names alone changed.
    const int headingHeight = grid->headingRowHeightPixels();
    const int width = grid->colWidthPixels(2);
    settle();

    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(grid->table());
    ASSERT_NE(iface, nullptr);
    QAccessibleTableInterface* table = iface->tableInterface();
    ASSERT_NE(table, nullptr);
    // Table cells count without the heading rows and the label column.
    const auto cell = [table](int r, int c) { return table->cellAt(r - 2, c - 1); };
    // A missing interface becomes a text that matches no expected name, so the comparison fails
    // instead of the test crashing.
    const auto name = [](QAccessibleInterface* i) {
        return i != nullptr ? i->text(QAccessible::Name) : QStringLiteral("<none>");
    };
    // Unmerged headings read as the two cells they show.
    EXPECT_EQ(name(cell(3, 1)), QStringLiteral("Pen 2, Tag, Tag: INPUT02"));

    grid->setMergeCells(5);
    grid->setMergeRow(-1, true);
    grid->setMergeCol(-1, true);
    // The merged "Tag" covers both heading rows and is read once. "Relay" and "Zone0" differ, so
    // both are read, upper row first.
    EXPECT_EQ(name(cell(3, 1)), QStringLiteral("Pen 2, Tag: INPUT02"));
    EXPECT_EQ(name(cell(3, 2)), QStringLiteral("Pen 2, Relay, Zone0: 12"));
    set(4, 3, "");
    grid->setRow(5);
    grid->setCol(2);
    grid->setCellSwatch(0x00FF0000); // blue
    EXPECT_EQ(name(cell(4, 3)), QStringLiteral("Pen 3, Relay, Zone1")) << "an empty cell";
    // The high byte of the three is blue, so 0x00FF0000 reads as red 0, green 0, blue 255.
    EXPECT_EQ(name(cell(5, 2)), QStringLiteral("Pen 4, Relay, Zone0: Red 0, green 0, blue 255"))
        << "a swatch says its colour";

    QAccessibleInterface* found = cell(3, 3);
    ASSERT_NE(found, nullptr);
    QAccessibleTableCellInterface* tableCell = found->tableCellInterface();
    ASSERT_NE(tableCell, nullptr);
    const QList<QAccessibleInterface*> rows = tableCell->rowHeaderCells();
    const QList<QAccessibleInterface*> columns = tableCell->columnHeaderCells();
    // The header cells are made for the caller, who deletes them.
    const auto free = qScopeGuard([&] {
        for (QAccessibleInterface* header : rows + columns) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(header));
        }
    });
    ASSERT_EQ(rows.size(), 1);
    // Two heading rows still give a single column header cell, whose name joins both texts.
    ASSERT_EQ(columns.size(), 1);
    EXPECT_EQ(name(rows[0]), QStringLiteral("Pen 2"));
    EXPECT_EQ(name(columns[0]), QStringLiteral("Relay, Zone1"));

    // The names are not drawn: the headings keep their height and the columns their widths.
    EXPECT_EQ(grid->headingRowHeightPixels(), headingHeight);
    EXPECT_EQ(grid->colWidthPixels(2), width);
}

TEST_F(SettingsGridTest, HeadingsAndLabelsStayInViewWhileTheTableScrolls) {
    // The positions are taken before scrolling, and the two viewports are mapped to the grid, so a
    // viewport that moved with the table would give a different point.
    const QRect labelBefore = grid->cellRect(2, 0);
    const QPoint headingAt = grid->headingViewport()->mapTo(grid.get(), QPoint(0, 0));
    const QPoint labelsAt = grid->labelViewport()->mapTo(grid.get(), QPoint(0, 0));
    gridtest::showCell(*grid, 7, 8);
    auto* view = grid->table();
    // Without an actual scroll the comparisons below would hold trivially, so the test stops here
    // if the table did not move.
    ASSERT_GT(view->horizontalScrollBar()->value(), 0) << "the grid must be wider than its view";
    EXPECT_EQ(grid->headingViewport()->mapTo(grid.get(), QPoint(0, 0)), headingAt);
    EXPECT_EQ(grid->labelViewport()->mapTo(grid.get(), QPoint(0, 0)), labelsAt);
    EXPECT_TRUE(grid->labelViewport()->isVisible());
    EXPECT_TRUE(grid->headingViewport()->isVisible());
    // Only x is compared, because scrolling down to row 7 may rightly move the label of row 2
    // vertically.
    EXPECT_EQ(grid->cellRect(2, 0).x(), labelBefore.x());
}

TEST_F(SettingsGridTest, BackgroundColourAndAlignmentActOnTheCurrentCell) {
    grid->setRow(3);
    grid->setCol(2);
    // Red is the low byte: 0xE8, 0xE8 and 0xFF give red 232, green 232 and blue 255, the QColor
    // expected below.
    grid->setCellBackColor(0x00FFE8E8);
    grid->setCellAlignment(4);
    EXPECT_EQ(grid->backColorAt(3, 2), std::optional<std::uint32_t>(0x00FFE8E8));
    // A cell without a colour of its own reports none, not the colour the palette would give it.
    EXPECT_FALSE(grid->backColorAt(3, 3).has_value());
    const QModelIndex index = grid->table()->model()->index(1, 1);
    EXPECT_EQ(index.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(232, 232, 255));
    EXPECT_EQ(index.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
}

// A dark palette gives light text; a cell with a light colour of its own must still be readable.
TEST_F(SettingsGridTest, ACellWithItsOwnColourGetsTextThatReadsOnIt) {
    QPalette dark = grid->palette();
    // White is the text colour the cell would otherwise take from the palette, and it could not be
    // read on the light backgrounds below.
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    grid->setPalette(dark);
    // The expected text follows the cell's own background, not the palette. 0x00D4FFFF is red 255,
    // green 255, blue 212, light enough for black; 0x00800000 is blue 128 alone, dark enough for
    // white.
    const struct {
        std::uint32_t back;
        QColor text;
    } cases[] = {
        {0x00FFE8E8, Qt::black}, // lavender
        {0x00D4FFFF, Qt::black}, // light yellow
        {0x00800000, Qt::white}, // dark blue
        {0x00000000, Qt::white},
    };
    grid->setRow(3);
    for (const auto& c : cases) {
        // The same cell is recoloured in each round, so the text colour must be worked out from
        // the latest background.
        grid->setCol(2);
        grid->setCellBackColor(c.back);
        const QModelIndex index = grid->table()->model()->index(1, 1);
        EXPECT_EQ(index.data(Qt::ForegroundRole).value<QBrush>().color(), c.text)
            << std::hex << c.back;
    }
}

} // namespace
