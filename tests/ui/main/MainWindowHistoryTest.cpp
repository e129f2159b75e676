/*
 * Checks how the main window keeps its history of changes, and what depends on it: undo and redo,
 * the mark in the title, the list of changes and the recent files. The harness window is driven by
 * focus, keys and clicks, and hooks stand in for editors and the link where a test needs a known
 * change. Setting files are written as raw record bytes into a temporary folder and read through
 * the window's own button. Each test queues its file choices and answers in the prompter first,
 * then compares the record and the controls after each step.
 */
#include "ui/main/MainWindow.h"

#include "core/platform/Profile.h"
#include "core/record/FactoryDefaults.h"
#include "support/GridTestSupport.h"
#include "support/MainWindowHarness.h"
#include "support/ScriptedPrompter.h"
#include "ui/editors/pens/InputPenGrid.h"
#include "ui/link/CompareDialog.h"
#include "ui/main/EditorHooks.h"
#include "ui/widgets/IpAddressEdit.h"
#include "ui/widgets/SettingsGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;
using testsupport::defaultPrompter;

namespace {

// One main window on its own record, shown and active so that focus and keys work as for a user.
class Window : public testsupport::MainWindowHarness {
public:
    using MainWindowHarness::MainWindowHarness;

    // A user's choice in a drop-down list.
    void choose(int id, int index) {
        QComboBox* box = list(id);
        box->setFocus();
        box->setCurrentIndex(index);
        // Setting the index from code emits no activated signal, so it is sent by hand. It is sent
        // even when the index stays the same, as when a user picks the current entry again.
        emit box->activated(index);
    }
    // Typing into an edit, then the focus moving on to a list, which finishes the edit.
    void typeAndLeave(int id, const QString& text) {
        auto* e = ctl<QLineEdit>(id);
        e->setFocus();
        // The old text is selected and deleted first, so the edit ends up with just the new text.
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
        // Losing the focus finishes the edit. Without this line the text would stand in the edit
        // but would not yet count as a completed change.
        list(MainWindow::IdOperationMode)->setFocus();
    }
    // Keys pressed in the window while a list has the focus.
    void keys(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QComboBox* box = list(MainWindow::IdOperationMode);
        box->setFocus();
        QTest::keyClick(box, key, modifiers);
    }
};

// Each test gets its own temporary folder, while the prompter is shared by the whole program.
// Answers left over from an earlier step are therefore dropped with reset where they could be
// taken for new ones.
class MainWindowHistoryTest : public ::testing::Test {
protected:
    QString path(const char* name) const {
        return QDir(dir.path()).filePath(QString::fromUtf8(name));
    }
    void put(const QString& file, const SettingImage& image) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A setting file has the same bytes as the record in memory, so any prepared SettingImage
        // can be written directly and then read by the window.
        f.write(reinterpret_cast<const char*>(&image), sizeof image);
    }

    testsupport::ScriptedPrompter& prompter = defaultPrompter();
    QTemporaryDir dir;
};

TEST_F(MainWindowHistoryTest, EachKindOfChangeIsOneNamedStepThatUndoAndRedoWalk) {
    std::uint8_t readMode = 1;
    EditorHooks hooks;
    hooks.comment = [](MainWindow&, EditImage& edit) {
        // Flips one bit, so the editor really changes the record; an OK without a change would
        // make no step.
        edit.commentGroup[0].autoWrite[0] ^= 1;
        return true;
    };
    hooks.linkExchange = [&readMode](MainWindow& w, LinkOperation op) {
        // Only a read touches the record. A write passes through without effect, which the test
        // uses later to show that writing adds no step.
        if (op == LinkOperation::Read) {
            w.image().sysOperationMode = readMode;
            // The record is changed first and the controls are loaded from it afterwards, so that
            // both agree when the operation ends.
            w.loadSettings();
            w.updateLayout();
        }
    };
    Window w(English, hooks);
    EXPECT_FALSE(w.button(MainWindow::IdUndo)->isEnabled());
    EXPECT_FALSE(w.button(MainWindow::IdRedo)->isEnabled());

    // Taken before the first step, so apart from the 6 channels this copy also holds the starting
    // values. The undo checks below compare against it.
    SettingImage file = w.image();
    file.sysInputChannels = 6;
    put(path("site.QDP70"), file);

    // Each step: what makes it, its name, and the field that tells it happened.
    w.choose(MainWindow::IdTempUnit, 1);
    EXPECT_EQ(w.button(MainWindow::IdUndo)->toolTip(), u"Undo Temperature unit"_s);
    w.typeAndLeave(MainWindow::IdScreenSaver, u"15"_s);
    w.click(MainWindow::IdComment);
    prompter.file(path("site.QDP70"));
    w.click(MainWindow::IdReadFile);
    // The same choice as in the first step, but a change again: reading the file has put the
    // temperature unit back to 0.
    w.choose(MainWindow::IdTempUnit, 1);
    // The name of the read step contains this address. Entering it gives no entry of its own in
    // the list of names below.
    w.ctl<IpAddressEdit>(MainWindow::IdIpAddress)->setAddress({127, 0, 0, 5});
    prompter.reset();
    // Answers the question about unsaved changes, so that the read goes ahead.
    prompter.answer(Answer::Discard);
    w.click(MainWindow::IdOnlineRead);
    ASSERT_EQ(w.image().sysOperationMode, 1);
    const QStringList names = {u"Temperature unit"_s, u"Screen saver (minutes)"_s,
                               u"Comment"_s,          u"Read setting file (site.QDP70)"_s,
                               u"Temperature unit"_s, u"Read (127.0.0.5)"_s};
    QUndoStack& history = *w.dlg().history();
    // The count is asserted before the loop, since asking for the names makes sense only if the
    // steps are there.
    ASSERT_EQ(history.count(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(history.text(i), names[i]) << i;
    }

    // Writing to the recorder is no step, and the history survives it.
    w.click(MainWindow::IdOnlineWriteAll);
    EXPECT_EQ(history.count(), names.size());

    // Back through every step with Ctrl+Z: the record and the controls follow.
    w.keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.image().sysOperationMode, 0);
    EXPECT_EQ(w.list(MainWindow::IdOperationMode)->currentIndex(), 0);
    EXPECT_EQ(w.button(MainWindow::IdRedo)->toolTip(), u"Redo Read (127.0.0.5)"_s);
    w.keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.list(MainWindow::IdTempUnit)->currentIndex(), 0);
    // Takes back the reading of the file. The whole record from before it returns: 12 channels,
    // shown as list entry 2, and temperature unit 1 from the first step.
    w.keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.image().sysInputChannels, 12);
    EXPECT_EQ(w.list(MainWindow::IdTempUnit)->currentIndex(), 1);
    EXPECT_EQ(w.list(MainWindow::IdInputChannel)->currentIndex(), 2);
    w.keys(Qt::Key_Z, Qt::ControlModifier);
    // The comment hook flipped this value, so undo must give back the one in the copy taken at the
    // start.
    EXPECT_EQ(w.image().commentGroup[0].autoWrite[0], file.commentGroup[0].autoWrite[0]);
    w.click(MainWindow::IdUndo);
    EXPECT_EQ(w.image().dispScreenSaverMin, file.dispScreenSaverMin);
    EXPECT_EQ(w.ctl<QLineEdit>(MainWindow::IdScreenSaver)->text(),
              QString::number(file.dispScreenSaverMin));
    // The sixth undo for six steps, four by key and two by button, so nothing is left to undo.
    w.click(MainWindow::IdUndo);
    EXPECT_EQ(w.image().sysTempUnit, file.sysTempUnit);
    EXPECT_FALSE(w.button(MainWindow::IdUndo)->isEnabled());

    // And forward again with both redo keys and the button.
    w.keys(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(w.image().sysTempUnit, 1);
    w.keys(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.image().dispScreenSaverMin, 15);
    // Two steps were redone by key, so four clicks bring back the rest of the six, ending with the
    // read that sets the operation mode to 1.
    for (int i = 0; i < 4; ++i) {
        w.click(MainWindow::IdRedo);
    }
    EXPECT_EQ(w.image().sysOperationMode, 1);
    EXPECT_FALSE(w.button(MainWindow::IdRedo)->isEnabled());

    // A change after an undo drops what could have been redone.
    w.click(MainWindow::IdUndo);
    // The undone read could still have been redone here. A new change takes its place as the
    // newest step, and the read cannot be brought back.
    w.choose(MainWindow::IdStartMode, 1);
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.text(history.count() - 1), u"Start mode"_s);
}

TEST_F(MainWindowHistoryTest, TheTitleMarkGoesWhenUndoReachesTheSavedSettings) {
    Window w;
    SettingImage file = w.image();
    file.sysInputChannels = 6;
    put(path("site.QDP70"), file);
    prompter.file(path("site.QDP70"));
    w.click(MainWindow::IdReadFile);
    // The reference for the mark is the file just read: no star means that the settings are those
    // of site.QDP70.
    EXPECT_EQ(w.shownTitle(), u"QUELDBLD V1.00.03 - site.QDP70"_s);

    w.choose(MainWindow::IdOperationMode, 1);
    w.choose(MainWindow::IdDataForm, 1);
    EXPECT_EQ(w.shownTitle(), u"QUELDBLD V1.00.03 - site.QDP70*"_s);
    // Two changes were made, so one undo still leaves a difference and the star stays. The second
    // undo reaches the file's settings and the star goes.
    w.click(MainWindow::IdUndo);
    EXPECT_EQ(w.shownTitle(), u"QUELDBLD V1.00.03 - site.QDP70*"_s);
    w.click(MainWindow::IdUndo);
    EXPECT_EQ(w.shownTitle(), u"QUELDBLD V1.00.03 - site.QDP70"_s);
    w.click(MainWindow::IdRedo);
    EXPECT_EQ(w.shownTitle(), u"QUELDBLD V1.00.03 - site.QDP70*"_s);

    // Undoing the read itself gives back the factory settings, unsaved.
    w.click(MainWindow::IdUndo);
    w.click(MainWindow::IdUndo);
    EXPECT_EQ(w.image().sysInputChannels, 12);
    EXPECT_EQ(w.shownTitle(), u"QUELDBLD V1.00.03 - site.QDP70*"_s);
}

TEST_F(MainWindowHistoryTest, NoStepForNothingAndAHundredStepsAreKept) {
    int editorCalls = 0;
    EditorHooks hooks;
    // Ends with OK but leaves the record alone. The counter proves that the editor was really
    // called, so an empty history is not due to a click that did nothing.
    hooks.comment = [&editorCalls](MainWindow&, EditImage&) {
        ++editorCalls;
        return true;
    };
    Window w(English, hooks);
    // An OK that changed nothing, a list picked at its own entry, an edit left unchanged.
    w.click(MainWindow::IdComment);
    EXPECT_EQ(editorCalls, 1);
    w.choose(MainWindow::IdOperationMode, 0);
    w.typeAndLeave(MainWindow::IdScreenSaver, QString::number(w.image().dispScreenSaverMin));
    EXPECT_EQ(w.dlg().history()->count(), 0);

    for (int i = 1; i <= 120; ++i) {
        // Alternates 1, 0, 1, 0 from a starting value of 0, so each of the 120 choices is a real
        // change.
        w.choose(MainWindow::IdOperationMode, i % 2);
    }
    int undone = 0;
    // The limit ends the loop even if the button stayed enabled after the last step.
    while (w.button(MainWindow::IdUndo)->isEnabled() && undone < 1000) {
        w.click(MainWindow::IdUndo);
        ++undone;
    }
    // Of 120 changes at least 100 must be undoable; keeping more is allowed.
    EXPECT_GE(undone, 100);
}

TEST_F(MainWindowHistoryTest, AGridEndedWithOkIsOneStepNamedByItsButton) {
    prompter.reset();
    Window w(Japanese, standardBuilderHooks());
    // Remembered as text, because the factory tag is not assumed to have any particular value.
    const std::string before = DeviceText(Locale{}).readField(w.image().penTag[0]);
    // Runs in place of the grid's own event loop. It types two tags and ends the grid with its
    // real OK button, so the values take the same way into the record as a user's would.
    prompter.modal([](QDialog& dialog) {
        auto* grid = qobject_cast<InputPenGrid*>(&dialog);
        // Another dialog under this button is reported and cancelled, since going on would use a
        // null pointer.
        if (grid == nullptr) {
            ADD_FAILURE() << "not the input pen grid";
            return int(QDialog::Rejected);
        }
        // The heading takes up the first rows of the table, so headingRows() is the row of the
        // first pen and the next row is the second.
        gridtest::typeInCell(grid->grid(), grid->headingRows(), PenGridEditor::ColTag, u"BOILER"_s);
        gridtest::typeInCell(grid->grid(), grid->headingRows() + 1, PenGridEditor::ColTag,
                             u"DRUM"_s);
        grid->control<QPushButton>(GridEditor::IdOk)->click();
        return dialog.result();
    });
    w.click(MainWindow::IdInputPenBundle);
    const DeviceText codec(Locale{});
    ASSERT_EQ(codec.readField(w.image().penTag[0]), "BOILER");
    // Two cells were changed, but the grid works on a copy until OK, so together they make one
    // step.
    ASSERT_EQ(w.dlg().history()->count(), 1);
    EXPECT_EQ(w.button(MainWindow::IdUndo)->toolTip(), u"入力ﾍﾟﾝ設定（一括） を元に戻す"_s);

    w.click(MainWindow::IdUndo);
    EXPECT_EQ(codec.readField(w.image().penTag[0]), before);
    // Both tags must go back in the one undo. For the second it is enough that DRUM is gone, as
    // only the first was remembered.
    EXPECT_NE(codec.readField(w.image().penTag[1]), "DRUM");
    EXPECT_EQ(w.button(MainWindow::IdRedo)->toolTip(), u"入力ﾍﾟﾝ設定（一括） をやり直す"_s);
    w.click(MainWindow::IdRedo);
    EXPECT_EQ(codec.readField(w.image().penTag[1]), "DRUM");
}

// Windows that are not modal show as the program shows them.
class ModelessPrompter : public testsupport::ScriptedPrompter {
public:
    // Calls the base class directly and so passes over the scripted version. The other questions
    // and messages are still scripted.
    void showWindow(QDialog& dialog) override { Prompter::showWindow(dialog); }
};

// Finds the first visible comparison window, or returns null if there is none. Visibility is
// checked because a closed window may still exist as an object.
CompareDialog* shownDifferences() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<CompareDialog*>(widget); window && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

TEST_F(MainWindowHistoryTest, ChangesListsWhatDiffersFromTheFileBesideAWindowStillInUse) {
    ModelessPrompter modeless;
    // Puts this prompter in the place of the default one for the test. Both are declared before
    // the window, so they outlive it.
    testsupport::PrompterScope scope(modeless);
    Window w;
    w.click(MainWindow::IdChanges);
    EXPECT_EQ(modeless.messageTexts(), QStringList{u"No changes"_s});
    EXPECT_EQ(shownDifferences(), nullptr);

    SettingImage file = w.image();
    file.sysInputChannels = 6;
    put(path("site.QDP70"), file);
    // The file is queued in the prompter now in use; queued in the fixture's own, it would not be
    // found.
    modeless.file(path("site.QDP70"));
    w.click(MainWindow::IdReadFile);
    w.choose(MainWindow::IdStartMode, 1);
    w.click(MainWindow::IdChanges);
    CompareDialog* window = shownDifferences();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(window->windowTitle().startsWith(u"Changes from site.QDP70 - "_s))
        << window->windowTitle().toStdString();
    // Tab-separated text with a heading line; the second column is empty because the start mode
    // belongs to no pen or group. The 6 channels are not listed, since the comparison is with the
    // file and not with the factory settings.
    EXPECT_EQ(window->copiedText(), u"Section\tPen or group\tSetting\tBefore\tNow\n"
                                    "System information\t\tStart mode\tCold start\tHot start\n"_s);
    EXPECT_TRUE(window->control(CompareDialog::IdExportReport)->isVisibleTo(window));

    // The main window goes on taking changes while the window is open, and undo takes the
    // change back: no changes again.
    w.choose(MainWindow::IdDataForm, 1);
    EXPECT_EQ(w.dlg().history()->undoText(), u"Data storing form"_s);
    // Takes back the data storing form, then the start mode, which leaves the settings equal to
    // the file again.
    w.click(MainWindow::IdUndo);
    w.click(MainWindow::IdUndo);
    // Clears the first "No changes" message, so the one checked next must come from the new click.
    modeless.reset();
    w.click(MainWindow::IdChanges);
    EXPECT_EQ(modeless.messageTexts(), QStringList{u"No changes"_s});
    window->control<QPushButton>(CompareDialog::IdClose)->click();
}

TEST_F(MainWindowHistoryTest, RecentFilesKeepTheLastEightAndDropOneThatHasGone) {
    // The list is stored in the profile and may hold entries from earlier runs; it is emptied so
    // that the button starts disabled and the counts below are exact.
    for (const QString& old : Profile().recentFiles()) {
        Profile().forgetRecentFile(old);
    }
    Window w;
    const auto names = [&w] {
        QStringList texts;
        for (const QAction* action : w.dlg().recentFilesMenu()->actions()) {
            texts << action->text();
        }
        return texts;
    };
    EXPECT_FALSE(w.button(MainWindow::IdRecentFiles)->isEnabled());

    // Nine files read, then one written as a settings text: the oldest two drop off.
    SettingImage file = w.image();
    for (int i = 1; i <= 9; ++i) {
        // Gives each file its own value, so the record later tells which one was read: site5 holds
        // 5.
        file.dispScreenSaverMin = i;
        const QString name = u"site%1.QDP70"_s.arg(i);
        put(path(name.toUtf8().constData()), file);
        prompter.reset();
        prompter.answer(Answer::Discard);
        prompter.file(path(name.toUtf8().constData()));
        w.click(MainWindow::IdReadFile);
    }
    prompter.reset();
    prompter.file(path("notes.yaml"));
    w.click(MainWindow::IdWriteFile);
    // Ten files were used and eight places exist, newest first, so site1 and site2 have dropped
    // off. A written file counts like one that was read.
    EXPECT_EQ(names(), (QStringList{u"notes.yaml"_s, u"site9.QDP70"_s, u"site8.QDP70"_s,
                                    u"site7.QDP70"_s, u"site6.QDP70"_s, u"site5.QDP70"_s,
                                    u"site4.QDP70"_s, u"site3.QDP70"_s}));
    EXPECT_EQ(Profile().recentFiles().size(), Profile::kRecentFiles);

    // Picking one reads it and puts it first.
    w.dlg().recentFilesMenu()->actions()[5]->trigger();
    EXPECT_EQ(w.image().dispScreenSaverMin, 5);
    EXPECT_EQ(w.shownTitle(), u"QUELDBLD V1.00.03 - site5.QDP70"_s);
    EXPECT_EQ(names().front(), u"site5.QDP70"_s);

    // One that has gone: a message, the list without it, the settings as they were.
    ASSERT_TRUE(QFile::remove(path("site7.QDP70")));
    prompter.reset();
    // Looked up anew, because site5 has moved to the front and pushed the files before it down one
    // place: site7 went from 3 to 4.
    const int site7 = int(names().indexOf(u"site7.QDP70"_s));
    ASSERT_GE(site7, 0);
    w.dlg().recentFilesMenu()->actions()[site7]->trigger();
    EXPECT_EQ(prompter.messageTexts(),
              QStringList{u"The file is no longer there and has been taken off the list.\n"_s +
                          QDir::toNativeSeparators(path("site7.QDP70"))});
    EXPECT_FALSE(names().contains(u"site7.QDP70"_s));
    EXPECT_EQ(w.image().dispScreenSaverMin, 5);
    // The profile keeps the list for the next start.
    Window next;
    // A second window sees one entry fewer than the maximum, so the removal of site7 was stored
    // and not just taken out of the first window's menu.
    EXPECT_EQ(next.dlg().recentFilesMenu()->actions().size(), Profile::kRecentFiles - 1);
}

// Not a check: with QUELD_SCREENSHOT_DIR set, saves the main window after a few steps, with its
// undo and redo buttons, the changes, the recent files and the status line, in both languages.
TEST_F(MainWindowHistoryTest, Screenshots) {
    const QString folder = qEnvironmentVariable("QUELD_SCREENSHOT_DIR");
    if (folder.isEmpty()) {
        // Ends the test here and reports it as skipped, so an ordinary run writes no pictures.
        GTEST_SKIP() << "QUELD_SCREENSHOT_DIR is not set";
    }
    for (const int uiLang : {English, Japanese}) {
        Window w(uiLang, standardBuilderHooks());
        SettingImage file = w.image();
        const std::int32_t loopback[4] = {127, 0, 0, 21};
        // The address is put into the file and not into the window, so it arrives with the read
        // and shows in the status line.
        std::copy(std::begin(loopback), std::end(loopback), std::begin(file.netIpAddress));
        put(path("plant-3.QDP70"), file);
        prompter.reset();
        prompter.file(path("plant-3.QDP70"));
        w.click(MainWindow::IdReadFile);
        w.choose(MainWindow::IdStartMode, 1);
        w.choose(MainWindow::IdDataForm, 1);
        // Leaves the history in the middle, with one change to undo and one to redo, so both
        // buttons are enabled in the picture.
        w.click(MainWindow::IdUndo);
        w.shownTitle();
        const QString name = uiLang == English ? u"en"_s : u"ja"_s;
        // Both parts are filled in by one call, so a percent sign in the folder's name is not
        // taken for a placeholder.
        const QString shot = u"%1/main-window-history-%2.png"_s.arg(folder, name);
        // The whole window, also where the screen lets only part of it show.
        QWidget* whole = w.dlg().contentScroller() ? w.dlg().contentScroller()->widget() : &w.dlg();
        EXPECT_TRUE(whole->grab().save(shot)) << shot.toStdString();
    }
}

} // namespace
