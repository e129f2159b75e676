#pragma once

// Driving a grid as a user does: mouse presses and releases on cells and row labels, keys into
// the cell editor, a choice from a cell's list. Events go where the window system would send
// them; posted events (the editor's commit after Enter) are processed before a helper returns.

#include "core/record/FactoryDefaults.h"
#include "support/ScriptedPrompter.h"
#include "ui/editors/common/GridEditor.h"
#include "ui/widgets/SettingsGrid.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace gridtest {

void settle();

// A left press and release on a cell (a pen cell, or a row label in column 0).
void clickCell(SettingsGrid& grid, int row, int col);
// A left click with Shift held: the other end of the selection moves there.
void shiftClickCell(SettingsGrid& grid, int row, int col);
// A left press on one cell, a drag to another and the release.
void dragCells(SettingsGrid& grid, int row, int col, int toRow, int toCol);
// A drag over the row labels from one row to another.
void dragLabels(SettingsGrid& grid, int fromRow, int toRow);
// The right button going down (and up) over a pen cell.
void rightClick(SettingsGrid& grid, int row, int col);
// Scrolls the cell into view.
void showCell(SettingsGrid& grid, int row, int col);

// How an edit ends: Enter, Escape, or a click on another cell.
struct EndEdit {
    enum Kind { Enter, Escape, ClickElsewhere } kind = Enter;
    int row = -1;
    int col = -1;
};

// Clicks the cell, opens its editor with F2, replaces the text by typing `text` and ends the
// edit. False (nothing typed) when no editor opened.
bool typeInCell(SettingsGrid& grid, int row, int col, const QString& text, EndEdit end = {});
// Opens the editor of the current cell with F2 and types, without clicking first.
bool typeInCurrentCell(SettingsGrid& grid, const QString& text, EndEdit end = {});
// Clicks a list cell and chooses the item with the given text.
bool chooseInCell(SettingsGrid& grid, int row, int col, const QString& itemText);
// The texts of a list cell's items, read from its open editor (then closed without a choice).
QStringList listItems(SettingsGrid& grid, int row, int col);

// --- As the window system delivers input: QTest events, focus moving with a click ----------

// Makes the window active, so that focus moves as it does for a user.
void activate(QWidget& window);
// Where keys go: the open cell editor, else the table.
QWidget* keyTarget(SettingsGrid& grid);
// QTest key clicks at the key target, then the posted events (an editor's commit) are handled.
void pressKey(SettingsGrid& grid, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              int times = 1);
// Each character as a QTest key click at the key target of the moment (typing into a cell
// opens its editor, the next characters go there).
void typeKeys(SettingsGrid& grid, const QString& text);
// A QTest click on a cell: focus moves first, as for a real click, and can end an open edit
// before the press reaches the table.
void mouseClickCell(SettingsGrid& grid, int row, int col);

// The toolkit's own message boxes in place of the scripted prompter for the scope: each box runs
// modally and is closed with Enter, from a timer, as soon as it is up. Any other modal dialog
// (a picker) is closed with Cancel and recorded by its class name.
class RealMessageBoxes {
public:
    RealMessageBoxes();
    ~RealMessageBoxes();
    RealMessageBoxes(const RealMessageBoxes&) = delete;
    RealMessageBoxes& operator=(const RealMessageBoxes&) = delete;

    // The texts of the boxes shown, in order.
    QStringList texts;
    QStringList otherDialogs;

private:
    QtPrompter m_prompter;
    testsupport::PrompterScope m_scope;
    QTimer m_closer;
};

// A locale, codec, code page and a factory image for a dialog under test.
struct Environment {
    explicit Environment(int uiLang = English);

    Locale locale;
    DeviceText codec;
    LocalCodePage codePage;
    std::unique_ptr<EditImage> image;

    std::string tag(int p) const { return codec.readField(image->penTag[p]); }
    void setTag(int p, std::string_view text) const { codec.writeField(image->penTag[p], text); }
};

// A dialog whose context menu answers from a script and records what it offered.
template <class Dialog> class MenuScripted : public Dialog {
public:
    using Dialog::Dialog;

    // Texts of every menu shown, in order.
    std::vector<QStringList> menus;
    // The item text to choose next; empty closes the menu without a choice.
    QString choose;

protected:
    int chooseMenuItem(const std::vector<GridEditor::MenuItem>& items) override {
        QStringList texts;
        int chosen = 0;
        for (const GridEditor::MenuItem& item : items) {
            texts << item.text;
            if (item.text == choose) {
                chosen = item.command;
            }
        }
        menus.push_back(texts);
        choose.clear();
        return chosen;
    }
};

// Constructs a dialog on the environment's image and shows it.
template <class Dialog> std::unique_ptr<MenuScripted<Dialog>> openDialog(Environment& env) {
    auto dialog = std::make_unique<MenuScripted<Dialog>>(*env.image, env.codec, env.codePage);
    dialog->show();
    settle();
    return dialog;
}

// Right-clicks and answers the menu with `item` (UTF-8; empty for no choice); the texts
// offered, or nullopt when no menu opened.
template <class Dialog>
std::optional<QStringList> menuChoice(MenuScripted<Dialog>& dialog, int row, int col,
                                      const char* item) {
    const std::size_t before = dialog.menus.size();
    dialog.choose = QString::fromUtf8(item);
    rightClick(dialog.grid(), row, col);
    dialog.choose.clear();
    if (dialog.menus.size() == before) {
        return std::nullopt;
    }
    return dialog.menus.back();
}

} // namespace gridtest
