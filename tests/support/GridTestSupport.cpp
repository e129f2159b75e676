/*
 * Turns row and column numbers into mouse and key events and delivers them synchronously to the
 * grid's viewports, table or open editor. Helpers built on send() and key() hand their own events
 * straight to a widget, while pressKey(), typeKeys() and mouseClickCell() go through QTest. A
 * cell's rectangle is read only after any scrolling, because a scroll can move the cell, and the
 * input helpers finish with settle() so that posted work is done when the test looks.
 * RealMessageBoxes answers modal boxes from a timer, and Environment builds the data a dialog is
 * opened on.
 */
#include "support/GridTestSupport.h"

#include "support/KeyInput.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace gridtest {

namespace {

// `pos` is in the widget's own coordinates. `button` is the one that changed and `buttons` those
// still down after the event: a left press passes LeftButton twice, its release LeftButton and
// NoButton.
void send(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button,
          Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons,
                      modifiers);
    QApplication::sendEvent(widget, &event);
}

// With one fixed column, column 0 goes to the label viewport and column 1 to the cell viewport.
QWidget* areaOf(SettingsGrid& grid, int col) {
    return col < grid.fixedCols() ? grid.labelViewport() : grid.cellViewport();
}

void key(QWidget* widget, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
         const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

// Only a line edit counts as an editor here: with none open, or with a combo box, the result is
// false and no text is sent, though F2 already was.
bool typeAndEnd(SettingsGrid& grid, const QString& text, EndEdit end) {
    settle();
    key(grid.table(), Qt::Key_F2);
    QWidget* editor = grid.activeEditor();
    if (qobject_cast<QLineEdit*>(editor) == nullptr) {
        return false;
    }
    // Ctrl+A selects the old text and Backspace deletes it, so the typed text replaces it instead
    // of being added.
    key(editor, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    key(editor, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    testsupport::typeText(editor, text);
    switch (end.kind) {
    case EndEdit::Enter:
        key(editor, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        break;
    case EndEdit::Escape:
        key(editor, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
        break;
    case EndEdit::ClickElsewhere:
        // EndEdit's row and col default to -1, so a caller that picks ClickElsewhere must set
        // both.
        clickCell(grid, end.row, end.col);
        break;
    }
    settle();
    return true;
}

} // namespace

// Handling one event can queue another, hence several rounds. It does not wait for time to pass: a
// timer that is not yet due stays pending.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

// The model counts from the first cell that is not fixed. With one fixed row and column, cell (5,
// 3) is index (4, 2); label (5, 0) is clamped to column 1 and gives (4, 0).
void showCell(SettingsGrid& grid, int row, int col) {
    const int r = std::max(row, grid.fixedRows()) - grid.fixedRows();
    const int c = std::max(col, grid.fixedCols()) - grid.fixedCols();
    grid.table()->scrollTo(grid.table()->model()->index(r, c));
}

void clickCell(SettingsGrid& grid, int row, int col) {
    showCell(grid, row, col);
    QWidget* area = areaOf(grid, col);
    const QPoint at = grid.cellRect(row, col).center();
    send(area, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    send(area, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    settle();
}

// Goes to the cell viewport whatever the column, so `col` must not be a label column.
void shiftClickCell(SettingsGrid& grid, int row, int col) {
    showCell(grid, row, col);
    QWidget* area = grid.cellViewport();
    const QPoint at = grid.cellRect(row, col).center();
    send(area, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    send(area, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    settle();
}

// Only the starting cell is scrolled into view, and one move jumps straight to the target; the
// cells between get no event.
void dragCells(SettingsGrid& grid, int row, int col, int toRow, int toCol) {
    showCell(grid, row, col);
    QWidget* area = grid.cellViewport();
    send(area, QEvent::MouseButtonPress, grid.cellRect(row, col).center(), Qt::LeftButton,
         Qt::LeftButton);
    const QPoint to = grid.cellRect(toRow, toCol).center();
    send(area, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(area, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    settle();
}

void dragLabels(SettingsGrid& grid, int fromRow, int toRow) {
    showCell(grid, fromRow, 1);
    QWidget* area = grid.labelViewport();
    send(area, QEvent::MouseButtonPress, grid.cellRect(fromRow, 0).center(), Qt::LeftButton,
         Qt::LeftButton);
    // Each row on the way gets its own move: from 2 to 5 visits 3, 4, 5, and from 5 to 2 visits 4,
    // 3, 2. Equal rows give no move, just press and release.
    const int step = toRow >= fromRow ? 1 : -1;
    for (int r = fromRow + step; r != toRow + step; r += step) {
        send(area, QEvent::MouseMove, grid.cellRect(r, 0).center(), Qt::NoButton, Qt::LeftButton);
    }
    send(area, QEvent::MouseButtonRelease, grid.cellRect(toRow, 0).center(), Qt::LeftButton,
         Qt::NoButton);
    settle();
}

// Does not scroll, so the cell must already be in view. menuChoice() looks at the recorded menus
// as soon as this returns.
void rightClick(SettingsGrid& grid, int row, int col) {
    QWidget* area = areaOf(grid, col);
    const QPoint at = grid.cellRect(row, col).center();
    send(area, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    send(area, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    settle();
}

bool typeInCell(SettingsGrid& grid, int row, int col, const QString& text, EndEdit end) {
    clickCell(grid, row, col);
    return typeAndEnd(grid, text, end);
}

bool typeInCurrentCell(SettingsGrid& grid, const QString& text, EndEdit end) {
    return typeAndEnd(grid, text, end);
}

bool chooseInCell(SettingsGrid& grid, int row, int col, const QString& itemText) {
    clickCell(grid, row, col);
    auto* combo = qobject_cast<QComboBox*>(grid.activeEditor());
    if (combo == nullptr) {
        return false;
    }
    const int index = combo->findText(itemText);
    // A missing item gives -1. The expectation fails the test without leaving the function, so the
    // steps below still run.
    EXPECT_GE(index, 0) << "no item " << itemText.toStdString();
    combo->setCurrentIndex(index);
    key(combo, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    settle();
    return true;
}

// An empty result means either a list without items or a cell whose click opened no combo box.
QStringList listItems(SettingsGrid& grid, int row, int col) {
    clickCell(grid, row, col);
    QStringList items;
    if (auto* combo = qobject_cast<QComboBox*>(grid.activeEditor())) {
        for (int i = 0; i < combo->count(); ++i) {
            items << combo->itemText(i);
        }
        key(combo, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
        settle();
    }
    return items;
}

void activate(QWidget& window) {
    window.activateWindow();
    // Runs the event loop until the window is active or the wait times out; a timeout fails the
    // test but does not stop it.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    settle();
}

QWidget* keyTarget(SettingsGrid& grid) {
    return grid.activeEditor() != nullptr ? grid.activeEditor() : grid.table();
}

void pressKey(SettingsGrid& grid, Qt::Key key, Qt::KeyboardModifiers modifiers, int times) {
    for (int i = 0; i < times; ++i) {
        // The target is looked up for each press, since the one before may have opened or closed
        // the editor.
        QTest::keyClick(keyTarget(grid), key, modifiers);
        settle();
    }
}

void typeKeys(SettingsGrid& grid, const QString& text) {
    for (const QChar c : text) {
        // toLatin1() yields 0 for a character outside Latin-1, so `text` must stay within it.
        QTest::keyClick(keyTarget(grid), c.toLatin1());
    }
    settle();
}

void mouseClickCell(SettingsGrid& grid, int row, int col) {
    showCell(grid, row, col);
    QTest::mouseClick(areaOf(grid, col), Qt::LeftButton, Qt::NoModifier,
                      grid.cellRect(row, col).center());
    settle();
}

// A modal box blocks its caller in a nested event loop, and the timer fires inside that loop.
// m_prompter is declared before m_scope, so it exists when installed and outlives the scope.
RealMessageBoxes::RealMessageBoxes() : m_scope(m_prompter) {
    m_closer.setInterval(10);
    QObject::connect(&m_closer, &QTimer::timeout, [this] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (modal == nullptr || !modal->isVisible()) {
            return;
        }
        // A message box is a QDialog too, so it must be tested for first. Its text is read before
        // Enter closes it.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            texts << box->text();
            QTest::keyClick(box, Qt::Key_Return);
        } else {
            otherDialogs << QString::fromUtf8(modal->metaObject()->className());
            modal->reject();
        }
    });
    m_closer.start();
}

RealMessageBoxes::~RealMessageBoxes() = default;

// Any language other than Japanese gets the US English locale. The codec and code page are built
// from `locale`, which must therefore stay declared before them.
Environment::Environment(int uiLang)
    : locale(localeFromLanguageId(uiLang == Japanese ? kLangJapanese : kLangEnglishUs)),
      codec(locale), codePage(locale), image(std::make_unique<EditImage>()) {
    factoryReset(*image, codec);
}

} // namespace gridtest
