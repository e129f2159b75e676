/*
 * Drives a comment dialog through simulated clicks, key presses and list choices, then compares
 * what is on screen with what has reached the record image behind it. Each test prepares that
 * image first, opens the dialog on it and acts through control ids. Typed texts stay in the dialog
 * until a step button, a changed list choice or OK stores them, so many checks look at both sides
 * around one action. Message boxes, colour choices and modal runs go to one shared scripted
 * prompter, whose answers have to be queued before the action that asks for them.
 */
#include "ui/editors/groups/CommentDialog.h"

#include "core/platform/LocalCodePage.h"
#include "core/platform/Locale.h"
#include "core/record/DeviceText.h"
#include "core/record/FactoryDefaults.h"
#include "support/CodePage.h"

#include "support/KeyInput.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompter.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

using testsupport::defaultPrompter;
using Dlg = CommentDialog;

// Positions in the signal kind and write-in lists.
constexpr int kAnalog = 0;
constexpr int kDiscrete = 1;
constexpr int kNoWriteIn = 0;
constexpr int kWriteIn = 1;

// Holds one image that the test and its dialog both work on. Groups and comments are 0-based in
// the image, while the dialog's currentGroup() and currentComment() count from 1.
class CommentDlgTest : public ::testing::Test {
protected:
    explicit CommentDlgTest(int uiLang = English)
        : locale{uiLang}, codec(locale), codePage(locale) {
        // Tests that set up nothing themselves rely on the defaults written here, such as the
        // group names "Gr1" and "Gr2".
        factoryReset(image, codec);
    }

    // Comment j (0-based) of group g (0-based) with a write-in rule.
    void setComment(int g, int j, const char* text, int autoWrite, int kind,
                    const char* threshold) {
        CommentGroup& grp = image.commentGroup[g];
        codec.writeField(grp.comment[j], text);
        grp.autoWrite[j] = static_cast<std::uint8_t>(autoWrite);
        grp.signalKind[j] = kind;
        setNumberText(grp.thresholdText[j], threshold);
    }

    // Prepare the image before calling this, since the tests expect the controls to show the state
    // it had at opening. The dialog has to be shown: some tests check isVisible(), which is false
    // for a dialog that was not opened.
    std::unique_ptr<Dlg> open() {
        auto dlg = std::make_unique<Dlg>(image, codec, codePage);
        dlg->show();
        return dlg;
    }

    static QLineEdit* edit(const Dlg& d, int id) { return d.control<QLineEdit>(id); }
    static QComboBox* combo(const Dlg& d, int id) { return d.control<QComboBox>(id); }
    static QPushButton* button(const Dlg& d, int id) { return d.control<QPushButton>(id); }
    static QString label(const Dlg& d, int id) { return d.control<QLabel>(id)->text(); }
    // isVisibleTo() asks whether the control itself is hidden inside the dialog, so the answer
    // does not depend on the dialog being on screen.
    static bool shown(const Dlg& d, int id) { return d.control(id)->isVisibleTo(&d); }
    static void click(const Dlg& d, int id) { button(d, id)->click(); }
    // A user's choice, made in a later pass of the event loop than the dialog's own changes.
    static void choose(const Dlg& d, int id, int position) {
        // Delivers whatever is still queued, so that work the dialog has put off is finished
        // before the choice arrives.
        QCoreApplication::sendPostedEvents();
        QComboBox* box = combo(d, id);
        box->setCurrentIndex(position);
        // setCurrentIndex() does not emit activated(), which Qt keeps for choices made by the
        // user, so it is sent by hand. It goes out even when the position is unchanged, just as
        // when a user picks the shown entry again.
        emit box->activated(position);
    }
    // Selects everything and types over it, key by key.
    static void retype(QLineEdit* e, const QString& text) {
        // With an empty text the Backspace alone acts, which is how the tests clear a field.
        e->selectAll();
        testsupport::pressKey(e, Qt::Key_Backspace);
        testsupport::typeText(e, text);
    }
    static QStringList items(const QComboBox* box) {
        QStringList list;
        for (int i = 0; i < box->count(); ++i) {
            list << box->itemText(i);
        }
        return list;
    }
    // Reads the name from the image, not from the edit, so it tells whether a store has taken
    // place.
    std::string nameOf(int g) const {
        return codec.toLocalText(image.commentGroup[g].name, kCommentGroupNameChars);
    }

    // Declared before codec and codePage because members are built in declaration order and both
    // are constructed from it.
    Locale locale;
    DeviceText codec;
    LocalCodePage codePage;
    EditImage image{};
};

// The check for an empty threshold covers analog signals with the write-in on. A discrete signal
// passes with the same empty text, and an analog one passes once a number is there.
TEST_F(CommentDlgTest, EmptyAnalogThresholdBlocksStepsAndOk) {
    const struct {
        int kind;
        const char* threshold;
        int button;
        bool blocked;
    } cases[] = {
        {kAnalog, "", Dlg::IdNextComment, true},
        {kAnalog, "", Dlg::IdNextGroup, true},
        {kAnalog, "", Dlg::IdOk, true},
        {kDiscrete, "", Dlg::IdNextComment, false},
        {kDiscrete, "", Dlg::IdNextGroup, false},
        {kDiscrete, "", Dlg::IdOk, false},
        {kAnalog, "5", Dlg::IdNextComment, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " '" << c.threshold << "' " << c.button);
        // The fixture lives through the whole loop, so the image and the prompter are reset for
        // each case. Otherwise the "Boiler" stored by a passing case would hide whether a later
        // blocked one stored anything.
        factoryReset(image, codec);
        defaultPrompter().reset();
        setComment(0, 0, "Tank", kWriteIn, c.kind, c.threshold);
        auto dlg = open();
        // The name belongs to the group and is valid in itself. If it stays out of the image, the
        // bad threshold has held back the whole store and not just its own field.
        retype(edit(*dlg, Dlg::IdName), QStringLiteral("Boiler"));
        click(*dlg, c.button);
        if (c.blocked) {
            // ASSERT, because the next lines index the first message.
            ASSERT_EQ(defaultPrompter().messages.size(), 1u);
            EXPECT_EQ(defaultPrompter().messages[0].text,
                      QStringLiteral("The Threshold is not set."));
            EXPECT_EQ(defaultPrompter().messages[0].buttons, MessageButtons::Ok);
            // The user is taken to the field that has to be filled in.
            EXPECT_EQ(dlg->focusWidget(), edit(*dlg, Dlg::IdThreshold));
            EXPECT_EQ(dlg->currentGroup(), 1);
            EXPECT_EQ(dlg->currentComment(), 1);
            EXPECT_FALSE(dlg->okPressed());
            EXPECT_TRUE(dlg->isVisible());
            EXPECT_EQ(nameOf(0), "Gr1") << "nothing stored";
            EXPECT_EQ(edit(*dlg, Dlg::IdName)->text(), QStringLiteral("Boiler"))
                << "kept on screen";
        } else {
            EXPECT_TRUE(defaultPrompter().messages.empty());
            EXPECT_EQ(nameOf(0), "Boiler");
            if (c.button == Dlg::IdOk) {
                EXPECT_TRUE(dlg->okPressed());
                EXPECT_FALSE(dlg->isVisible());
            } else {
                // Packs both positions into one number: 21 is group 2, comment 1, and 12 is group
                // 1, comment 2.
                EXPECT_EQ(dlg->currentGroup() * 10 + dlg->currentComment(),
                          c.button == Dlg::IdNextGroup ? 21 : 12);
            }
        }
    }
}

// The write-in depends on the comment text. Without a text the list is disabled and stands on its
// first entry, whatever the record holds, and the rows of the rule are hidden.
TEST_F(CommentDlgTest, EmptyCommentHasNoWriteIn) {
    setComment(0, 0, "Tank", kWriteIn, kAnalog, "5");
    setComment(0, 1, "", kWriteIn, kAnalog, "5"); // a stored Enable without a text loads as Disable
    auto dlg = open();
    EXPECT_EQ(combo(*dlg, Dlg::IdAutoWrite)->currentIndex(), kWriteIn);
    EXPECT_TRUE(combo(*dlg, Dlg::IdAutoWrite)->isEnabled());
    for (const int id : {Dlg::IdSignalKind, Dlg::IdThreshold, Dlg::IdCondition, Dlg::IdPen}) {
        EXPECT_TRUE(shown(*dlg, id)) << id;
    }

    // Clearing the text switches the write-in off and greys its list.
    QLineEdit* comment = edit(*dlg, Dlg::IdComment);
    comment->selectAll();
    testsupport::pressKey(comment, Qt::Key_Backspace);
    EXPECT_EQ(combo(*dlg, Dlg::IdAutoWrite)->currentIndex(), kNoWriteIn);
    EXPECT_FALSE(combo(*dlg, Dlg::IdAutoWrite)->isEnabled());
    EXPECT_FALSE(dlg->control(Dlg::IdAutoWriteLabel)->isEnabled());
    for (const int id : {Dlg::IdSignalKind, Dlg::IdThreshold, Dlg::IdCondition, Dlg::IdPen,
                         Dlg::IdPenLabel, Dlg::IdThresholdLabel}) {
        EXPECT_FALSE(shown(*dlg, id)) << id;
    }

    // The step stores the comment being left, so the cleared text and the switched-off write-in
    // can now be read from the image.
    click(*dlg, Dlg::IdNextComment);
    EXPECT_EQ(image.commentGroup[0].autoWrite[0], kNoWriteIn);
    EXPECT_EQ(image.commentGroup[0].comment[0][0], u'\0');

    // Comment 2 on screen is index 1 in the image, the one prepared with Enable and no text.
    ASSERT_EQ(dlg->currentComment(), 2);
    EXPECT_EQ(combo(*dlg, Dlg::IdAutoWrite)->currentIndex(), kNoWriteIn);
    EXPECT_FALSE(combo(*dlg, Dlg::IdAutoWrite)->isEnabled());
    // A text typed into the empty comment makes the list usable at once.
    testsupport::typeText(edit(*dlg, Dlg::IdComment), QStringLiteral("A"));
    EXPECT_TRUE(combo(*dlg, Dlg::IdAutoWrite)->isEnabled());
}

// Analog and discrete conditions have separate fields, and a switch of kind writes the old
// position into the field of the new kind. Here analog 3 becomes discrete 3, which the two-entry
// list shows as its first entry "Up". Switching back takes the position now shown, 0, so the
// analog condition ends at 0 and not at 3.
TEST_F(CommentDlgTest, SignalKindSwitchKeepsThePositionInTheNewField) {
    setComment(0, 0, "Tank", kWriteIn, kAnalog, "1");
    // Position 3 is the last of the four analog conditions.
    image.commentGroup[0].analogCondition[0] = 3;
    auto dlg = open();
    QComboBox* condition = combo(*dlg, Dlg::IdCondition);
    EXPECT_EQ(condition->currentText(), QStringLiteral("Value<=Threshold"));

    choose(*dlg, Dlg::IdSignalKind, kDiscrete);
    EXPECT_EQ(items(condition), (QStringList{QStringLiteral("Up"), QStringLiteral("Down")}));
    EXPECT_EQ(condition->currentText(), QStringLiteral("Up"));
    EXPECT_FALSE(shown(*dlg, Dlg::IdThreshold));
    // No button was clicked: a changed choice in this list is stored at once.
    EXPECT_EQ(image.commentGroup[0].signalKind[0], kDiscrete);
    // The stored value stays 3 although the list shows position 0. What is displayed and what is
    // stored may differ until the next store.
    EXPECT_EQ(image.commentGroup[0].discreteCondition[0], 3);

    choose(*dlg, Dlg::IdSignalKind, kAnalog);
    EXPECT_EQ(condition->count(), 4);
    EXPECT_EQ(condition->currentText(), QStringLiteral("Value>Threshold"));
    EXPECT_TRUE(shown(*dlg, Dlg::IdThreshold));
    EXPECT_EQ(image.commentGroup[0].analogCondition[0], 0);

    // Switching the write-in off stores without the check and hides the rule rows.
    retype(edit(*dlg, Dlg::IdThreshold), QString());
    choose(*dlg, Dlg::IdAutoWrite, kNoWriteIn);
    EXPECT_TRUE(defaultPrompter().messages.empty());
    EXPECT_EQ(image.commentGroup[0].autoWrite[0], kNoWriteIn);
    EXPECT_FALSE(shown(*dlg, Dlg::IdSignalKind));
}

TEST_F(CommentDlgTest, PickingTheEntryShownAgainStoresNothing) {
    // A discrete condition past its list shows "Up"; storing would make it 0.
    setComment(0, 0, "Tank", kWriteIn, kDiscrete, "");
    image.commentGroup[0].discreteCondition[0] = 5;
    auto dlg = open();
    // An unsaved name serves as a witness: if picking the same entry caused a store, "Boiler"
    // would reach the image and the comparison below would fail.
    retype(edit(*dlg, Dlg::IdName), QStringLiteral("Boiler"));
    const EditImage before = image;
    for (const int id : {Dlg::IdAutoWrite, Dlg::IdSignalKind, Dlg::IdPen}) {
        SCOPED_TRACE(id);
        choose(*dlg, id, combo(*dlg, id)->currentIndex());
        // Compares the whole image, so a change to a field this test does not name is noticed too.
        EXPECT_EQ(std::memcmp(&image, &before, sizeof image), 0);
        EXPECT_EQ(edit(*dlg, Dlg::IdName)->text(), QStringLiteral("Boiler"));
    }

    // A list the dialog set from code counts as shown: after the comment is cleared and typed
    // anew, "Enable" is a change and brings the rule rows.
    retype(edit(*dlg, Dlg::IdComment), QString());
    retype(edit(*dlg, Dlg::IdComment), QStringLiteral("Again"));
    // Typing a new text enables the list again but does not restore the earlier Enable, so the
    // next choice really is a change.
    ASSERT_EQ(combo(*dlg, Dlg::IdAutoWrite)->currentIndex(), kNoWriteIn);
    choose(*dlg, Dlg::IdAutoWrite, kWriteIn);
    EXPECT_TRUE(shown(*dlg, Dlg::IdSignalKind));
    EXPECT_EQ(image.commentGroup[0].autoWrite[0], kWriteIn);
}

// A text is written back when the user has edited it, field by field. Converting an untouched text
// from the screen would damage device characters that the display cannot represent.
TEST_F(CommentDlgTest, TextsNotEditedKeepTheirUnitsAndEditedOnesAreStored) {
    // Japanese device text in an English UI: shown as code-page bytes that do not convert back.
    constexpr char16_t kKanji[] = u"一二三四五六七八九十";
    for (CommentGroup& grp : image.commentGroup) {
        // Eleven units are copied, ten kanji and the closing zero, which std::end() of the array
        // includes.
        std::copy(std::begin(kKanji), std::end(kKanji), grp.name);
        for (auto& comment : grp.comment) {
            std::copy(std::begin(kKanji), std::end(kKanji), comment);
        }
    }
    const EditImage before = image;
    // Compares names and comments alone, because the steps are free to store the other fields of a
    // group.
    const auto textsKept = [&] {
        for (int g = 0; g < kCommentGroups; ++g) {
            const CommentGroup& now = image.commentGroup[g];
            const CommentGroup& was = before.commentGroup[g];
            if (std::memcmp(now.name, was.name, sizeof now.name) != 0 ||
                std::memcmp(now.comment, was.comment, sizeof now.comment) != 0) {
                return false;
            }
        }
        return true;
    };

    // The route leaves group 1 by both kinds of step, visits group 2, comes back and ends with OK,
    // so several stores pass over untouched texts.
    auto dlg = open();
    click(*dlg, Dlg::IdNextComment);
    click(*dlg, Dlg::IdNextGroup);
    click(*dlg, Dlg::IdPrevGroup);
    click(*dlg, Dlg::IdOk);
    ASSERT_TRUE(dlg->okPressed());
    EXPECT_TRUE(textsKept());

    // A second dialog on the same image edits the comment but not the name beside it. The comment
    // changes while the name keeps its original units.
    auto again = open();
    retype(edit(*again, Dlg::IdComment), QStringLiteral("Pump on"));
    click(*again, Dlg::IdOk);
    EXPECT_EQ(codec.readField(image.commentGroup[0].comment[0]), "Pump on");
    EXPECT_EQ(std::memcmp(image.commentGroup[0].name, kKanji, sizeof kKanji), 0);
}

TEST_F(CommentDlgTest, TypingCutsAndFiltersAtOnce) {
    // The name takes 10 characters, the comment 30 and the threshold 6. The threshold filter looks
    // at single characters and not at the form of the number: "1a2" loses its letter and becomes
    // "12", while the sign, point and exponent letter of "-1.5e3" stay.
    const struct {
        int id;
        const char* typed;
        const char* shown;
    } cases[] = {
        {Dlg::IdName, "ABCDEFGHIJKL", "ABCDEFGHIJ"},
        {Dlg::IdComment, "0123456789abcdefghijABCDEFGHIJxy", "0123456789abcdefghijABCDEFGHIJ"},
        {Dlg::IdThreshold, "1a2", "12"},
        {Dlg::IdThreshold, "-1.5e3", "-1.5e3"},
        {Dlg::IdThreshold, "+2E-1x", "+2E-1"},
        {Dlg::IdThreshold, "1234567", "123456"},
    };
    auto dlg = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit* e = edit(*dlg, c.id);
        retype(e, QString::fromLatin1(c.typed));
        EXPECT_EQ(e->text(), QString::fromLatin1(c.shown));
    }

    // A letter typed between two digits disappears; the cursor stays between them.
    QLineEdit* threshold = edit(*dlg, Dlg::IdThreshold);
    retype(threshold, QStringLiteral("12"));
    threshold->setCursorPosition(1);
    testsupport::typeText(threshold, QStringLiteral("a"));
    EXPECT_EQ(threshold->text(), QStringLiteral("12"));
    EXPECT_EQ(threshold->cursorPosition(), 1);
    // The next digit shows where the cursor really is: typed after the 1 it gives "152", whereas a
    // cursor pushed to the end would give "125".
    testsupport::typeText(threshold, QStringLiteral("5"));
    EXPECT_EQ(threshold->text(), QStringLiteral("152"));
}

// The edits' own limits, where the shared keystroke filters would differ: only the characters a
// keystroke added are taken back, and the cursor follows the characters that remain.
TEST_F(CommentDlgTest, ALongerThresholdFromTheRecordIsNotCutByTyping) {
    setComment(0, 0, "Tank", kWriteIn, kAnalog, "");
    // Copies exactly the eight characters without a closing zero.
    std::memcpy(image.commentGroup[0].thresholdText[0], "-1.5e+03", 8); // two bytes past the limit
    auto dlg = open();
    QLineEdit* threshold = edit(*dlg, Dlg::IdThreshold);
    ASSERT_EQ(threshold->text(), QStringLiteral("-1.5e+03"));
    // Moves to the end without selecting, so that the key is added to the text and does not
    // replace a selection.
    threshold->end(false);
    testsupport::typeText(threshold, QStringLiteral("7"));
    EXPECT_EQ(threshold->text(), QStringLiteral("-1.5e+03")) << "only the keystroke is refused";
    // Deleting is allowed although the seven characters left are still over the limit of six.
    testsupport::pressKey(threshold, Qt::Key_Backspace);
    EXPECT_EQ(threshold->text(), QStringLiteral("-1.5e+0"));
}

TEST_F(CommentDlgTest, ACharacterTheDeviceLacksLeavesTheCursorBetweenTheSameCharacters) {
    auto dlg = open();
    QLineEdit* name = edit(*dlg, Dlg::IdName);
    retype(name, QStringLiteral("ABCD"));
    name->setCursorPosition(2);
    // A character the device lacks; an English UI takes characters as they are, whatever the
    // local code page.
    testsupport::typeText(name, QString::fromUtf8("é"));
    EXPECT_EQ(name->text(), QStringLiteral("ABCD"));
    EXPECT_EQ(name->cursorPosition(), 2);
    testsupport::typeText(name, QStringLiteral("x"));
    EXPECT_EQ(name->text(), QStringLiteral("ABxCD"));
}

// The text is stored as typed, and the value comes from the part at its start that reads as a
// number. So "2e" gives 2, while "" and "-" give 0. Exponents out of range end at HUGE_VAL or 0.
TEST_F(CommentDlgTest, StoresTheThresholdTextAndValue) {
    const struct {
        const char* typed;
        double value;
    } cases[] = {{"1.5e2", 150.0}, {"", 0.0},           {"-", 0.0},      {"+3", 3.0},
                 {"-.5", -0.5},    {"1e999", HUGE_VAL}, {"1e-999", 0.0}, {"2e", 2.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A discrete signal, so that OK also accepts the empty text. The threshold edit is hidden
        // for this kind, yet what is typed into it is still stored.
        setComment(0, 0, "Tank", kWriteIn, kDiscrete, "9");
        // Fills the field with non-zero bytes, so that leftovers behind a short new text would
        // show.
        std::memset(image.commentGroup[0].thresholdText[0], 'x', 8);
        auto dlg = open();
        retype(edit(*dlg, Dlg::IdThreshold), QString::fromLatin1(c.typed));
        click(*dlg, Dlg::IdOk);
        ASSERT_TRUE(dlg->okPressed());
        const CommentGroup& grp = image.commentGroup[0];
        EXPECT_EQ(numberText(grp.thresholdText[0]), c.typed);
        EXPECT_EQ(grp.thresholdText[0][7], 0) << "zero-filled to the end";
        EXPECT_EQ(grp.threshold[0], c.value);
    }
}

// The trigger list offers the pens that are enabled and in use, so a row number is not a pen
// number: row 6 carries pen 24. A stored pen missing from the list selects no row and survives a
// store unchanged.
TEST_F(CommentDlgTest, TriggerPenListAndADisabledPen) {
    image.sysInputChannels = 6;
    std::fill(std::begin(image.penEnable), std::end(image.penEnable), 0);
    for (const int p : {0, 1, 2, 4, 5, 6, 7, 24, 35, 36}) {
        image.penEnable[p] = 1; // 7 and 36 are not in use
    }
    setComment(0, 0, "Tank", kWriteIn, kDiscrete, "");
    image.commentGroup[0].penIndex[0] = 3; // disabled since
    image.commentGroup[0].penIndex[1] = 24;
    auto dlg = open();
    QComboBox* pens = combo(*dlg, Dlg::IdPen);
    // The pen number is carried as item data, which is what links a row to the stored penIndex.
    QList<int> carried;
    for (int i = 0; i < pens->count(); ++i) {
        carried << pens->itemData(i).toInt();
    }
    EXPECT_EQ(carried, (QList<int>{0, 1, 2, 4, 5, 6, 24, 35}));
    EXPECT_EQ(pens->itemText(6), QStringLiteral("FUNC01"));
    EXPECT_EQ(pens->currentIndex(), -1) << "no entry for the disabled pen";

    // Stores comment 1 while no row is selected. Writing the row or its empty data here would
    // replace pen 3.
    click(*dlg, Dlg::IdNextComment);
    EXPECT_EQ(image.commentGroup[0].penIndex[0], 3) << "kept as stored";
    EXPECT_EQ(pens->currentText(), QStringLiteral("FUNC01"));

    // Row 2 carries pen 2, since no pen is left out before it; from row 3 on the two numbers
    // differ.
    choose(*dlg, Dlg::IdPen, 2);
    click(*dlg, Dlg::IdOk);
    EXPECT_EQ(image.commentGroup[0].penIndex[1], 2);
}

// Walks to both ends of the lists, eight comments in a group and seven groups, where the button
// leading further is disabled.
TEST_F(CommentDlgTest, GroupAndCommentSteps) {
    auto dlg = open();
    EXPECT_FALSE(button(*dlg, Dlg::IdPrevGroup)->isEnabled());
    EXPECT_FALSE(button(*dlg, Dlg::IdPrevComment)->isEnabled());
    EXPECT_EQ(label(*dlg, Dlg::IdGroupLabel), QStringLiteral("Group1"));
    EXPECT_EQ(label(*dlg, Dlg::IdCommentLabel), QStringLiteral("Comment1"));

    // Starts on comment 1, so seven clicks reach comment 8.
    for (int c = 2; c <= 8; ++c) {
        click(*dlg, Dlg::IdNextComment);
    }
    EXPECT_EQ(label(*dlg, Dlg::IdCommentLabel), QStringLiteral("Comment8"));
    EXPECT_FALSE(button(*dlg, Dlg::IdNextComment)->isEnabled());
    EXPECT_TRUE(button(*dlg, Dlg::IdPrevComment)->isEnabled());

    // The name and colour of the group go with the step.
    retype(edit(*dlg, Dlg::IdName), QStringLiteral("Line A"));
    click(*dlg, Dlg::IdNextGroup);
    EXPECT_EQ(nameOf(0), "Line A");
    EXPECT_EQ(dlg->currentGroup(), 2);
    // The step to another group began on comment 8 and goes back to comment 1, which also disables
    // the button for the previous comment.
    EXPECT_EQ(dlg->currentComment(), 1);
    EXPECT_EQ(edit(*dlg, Dlg::IdName)->text(), QStringLiteral("Gr2"));
    EXPECT_TRUE(button(*dlg, Dlg::IdPrevGroup)->isEnabled());
    EXPECT_FALSE(button(*dlg, Dlg::IdPrevComment)->isEnabled());

    for (int g = 3; g <= 7; ++g) {
        click(*dlg, Dlg::IdNextGroup);
    }
    EXPECT_EQ(label(*dlg, Dlg::IdGroupLabel), QStringLiteral("Group7"));
    EXPECT_FALSE(button(*dlg, Dlg::IdNextGroup)->isEnabled());
    click(*dlg, Dlg::IdPrevGroup);
    EXPECT_EQ(dlg->currentGroup(), 6);
    EXPECT_TRUE(button(*dlg, Dlg::IdNextGroup)->isEnabled());
}

TEST_F(CommentDlgTest, ColourDialogStartsOnTheGroupColour) {
    const Colour factory = image.commentGroup[0].color;
    // Answers are used in the order queued: the first colour request is cancelled, the second
    // returns a colour.
    defaultPrompter().colourAnswer(std::nullopt);
    defaultPrompter().colourAnswer(0x00123456u);
    auto dlg = open();
    click(*dlg, Dlg::IdColorChange);
    EXPECT_EQ(dlg->groupColour(), factory) << "cancelled";
    click(*dlg, Dlg::IdColorChange);
    EXPECT_EQ(dlg->groupColour(), 0x00123456u);
    // Lists the colour each request started on. Both are the factory colour, because the cancelled
    // request left it unchanged.
    EXPECT_EQ(defaultPrompter().colourCalls, (std::vector<std::uint32_t>{factory, factory}));
    EXPECT_EQ(image.commentGroup[0].color, factory) << "stored with the next store only";
    click(*dlg, Dlg::IdOk);
    EXPECT_EQ(image.commentGroup[0].color, 0x00123456u);
}

TEST_F(CommentDlgTest, OpenOnTellsOkFromCancel) {
    // openOn() runs the dialog modally and does not return to the test until it is closed, so the
    // user's actions are given beforehand as a callback. The cast holds because the dialog opened
    // here is the CommentDialog.
    const auto typeName = [](QDialog& d, int id) {
        auto& dlg = static_cast<Dlg&>(d);
        retype(edit(dlg, Dlg::IdName), QStringLiteral("Changed"));
        click(dlg, id);
        return dlg.result();
    };
    defaultPrompter().modal([&](QDialog& d) { return typeName(d, Dlg::IdCancel); });
    // Cancel gives false and drops the typed name, so the second run starts again from "Gr1".
    EXPECT_FALSE(Dlg::openOn(image, codec, codePage));
    EXPECT_EQ(nameOf(0), "Gr1");

    defaultPrompter().modal([&](QDialog& d) { return typeName(d, Dlg::IdOk); });
    EXPECT_TRUE(Dlg::openOn(image, codec, codePage));
    EXPECT_EQ(nameOf(0), "Changed");
    ASSERT_EQ(defaultPrompter().modalCalls.size(), 2u);
    EXPECT_EQ(defaultPrompter().modalCalls[0].className, QStringLiteral("CommentDialog"));
    EXPECT_EQ(defaultPrompter().modalCalls[0].title, QStringLiteral("Comment"));
}

// Runs the same fixture with a Japanese UI, which changes the labels, the list entries and the
// texts of messages.
class CommentDlgJapaneseTest : public CommentDlgTest {
protected:
    CommentDlgJapaneseTest() : CommentDlgTest(Japanese) {}
};

TEST_F(CommentDlgJapaneseTest, JapaneseTextsAndDeviceCharacterCut) {
    // Has to come first: the expected texts depend on code page 932, and without it the test is
    // skipped.
    QUELD_SKIP_UNLESS_CODE_PAGE(locale, 932);
    // Analog with the write-in on, so that the condition list has its analog entries and the
    // threshold emptied below is checked on OK.
    setComment(0, 0, "T", kWriteIn, kAnalog, "1");
    auto dlg = open();
    EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8("ｺﾒﾝﾄ設定"));
    EXPECT_EQ(label(*dlg, Dlg::IdGroupLabel), QString::fromUtf8("ｸﾞﾙｰﾌﾟ1"));
    EXPECT_EQ(label(*dlg, Dlg::IdCommentLabel), QString::fromUtf8("ｺﾒﾝﾄ1"));
    EXPECT_EQ(label(*dlg, Dlg::IdPenLabel), QString::fromUtf8("対象ﾍﾟﾝ番号"));
    EXPECT_EQ(button(*dlg, Dlg::IdColorChange)->text(), QString::fromUtf8("変更"));
    EXPECT_EQ(button(*dlg, Dlg::IdCancel)->text(), QString::fromUtf8("ｷｬﾝｾﾙ"));
    EXPECT_EQ(dlg->control<QGroupBox>(Dlg::IdCommentBox)->title(), QString::fromUtf8("ｺﾒﾝﾄ"));
    EXPECT_EQ(items(combo(*dlg, Dlg::IdSignalKind)),
              (QStringList{QString::fromUtf8("アナログ"), QString::fromUtf8("デジタル")}));
    EXPECT_EQ(combo(*dlg, Dlg::IdCondition)->currentText(),
              QString::fromUtf8("測定値　＞　条件値"));

    // Ten kanji fill the name although they take twenty bytes.
    QLineEdit* name = edit(*dlg, Dlg::IdName);
    // Twelve kanji are typed and ten remain, so the limit counts characters and not bytes.
    retype(name, QString::fromUtf8("一二三四五六七八九十百千"));
    EXPECT_EQ(name->text(), QString::fromUtf8("一二三四五六七八九十"));

    retype(edit(*dlg, Dlg::IdThreshold), QString());
    click(*dlg, Dlg::IdOk);
    ASSERT_EQ(defaultPrompter().messages.size(), 1u);
    EXPECT_EQ(defaultPrompter().messages[0].text, QString::fromUtf8("条件が設定されていません。"));
}

} // namespace
