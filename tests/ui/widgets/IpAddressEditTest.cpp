#include "ui/widgets/IpAddressEdit.h"

#include "support/KeyInput.h"
#include "support/QtPrinters.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Octets = std::array<int, 4>;

TEST(IpAddressEdit, FirstFieldIsTheMostSignificantOctet) {
    IpAddressEdit edit;
    edit.setAddress({192, 168, 1, 20});
    EXPECT_EQ(edit.field(0)->text(), QStringLiteral("192"));
    EXPECT_EQ(edit.field(3)->text(), QStringLiteral("20"));
    EXPECT_EQ(edit.address(), (Octets{192, 168, 1, 20}));
    EXPECT_FALSE(edit.isBlank());
    EXPECT_EQ(edit.field(4), nullptr);
}

TEST(IpAddressEdit, BlankStateHasFourEmptyFieldsThatReadAsZero) {
    IpAddressEdit edit;
    EXPECT_TRUE(edit.isBlank());
    edit.setAddress({0, 0, 0, 0});
    EXPECT_FALSE(edit.isBlank()) << "0.0.0.0 is an address, not the blank state";
    edit.clear();
    EXPECT_TRUE(edit.isBlank());
    EXPECT_EQ(edit.address(), (Octets{0, 0, 0, 0}));

    // One field typed: no longer blank.
    edit.field(2)->setFocus();
    testsupport::typeText(edit.field(2), QStringLiteral("7"));
    EXPECT_FALSE(edit.isBlank());
    EXPECT_EQ(edit.address(), (Octets{0, 0, 7, 0}));
}

TEST(IpAddressEdit, SetAddressClampsOutOfRangeOctets) {
    IpAddressEdit edit;
    edit.setAddress({-1, 256, 1000, 255});
    EXPECT_EQ(edit.address(), (Octets{0, 255, 255, 255}));
}

TEST(IpAddressEdit, TypingKeepsDigitsOnlyAndAtMostThreeAndClampsTo255) {
    struct Case {
        const char* typed;
        const char* shown;
    } const cases[] = {
        {"12", "12"}, {"1a2", "12"}, {"-5", "5"}, {"1234", "123"}, {"256", "255"}, {"999", "255"},
    };
    for (const Case& c : cases) {
        IpAddressEdit edit;
        QLineEdit* field = edit.field(1);
        testsupport::typeText(field, QString::fromUtf8(c.typed));
        EXPECT_EQ(field->text(), QString::fromUtf8(c.shown)) << "typed " << c.typed;
    }
}

TEST(IpAddressEdit, DotMovesToTheNextField) {
    IpAddressEdit edit;
    edit.show();
    edit.field(0)->setFocus();
    testsupport::typeText(edit.field(0), QStringLiteral("10."));
    EXPECT_EQ(edit.focusWidget(), edit.field(1));
    EXPECT_EQ(edit.field(0)->text(), QStringLiteral("10")) << "the dot is not a character";
}

TEST(IpAddressEdit, EditedOnlyOnUserEdits) {
    IpAddressEdit edit;
    int edits = 0;
    QObject::connect(&edit, &IpAddressEdit::edited, [&edits] { ++edits; });
    edit.setAddress({10, 0, 0, 1});
    edit.clear();
    EXPECT_EQ(edits, 0);

    testsupport::typeText(edit.field(0), QStringLiteral("1x"));
    EXPECT_EQ(edits, 1) << "one per accepted keystroke; the refused one is no edit";
}

// --- Typing through the fields as a user does, with the window's real key events -------------

// A shown and active control, so that keys go to the field that has the focus.
class ActiveIpAddressEdit : public ::testing::Test {
protected:
    void SetUp() override {
        edit.show();
        edit.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    }

    // Clicks into a field and, like the user, selects all of it.
    void clickAndSelectAll(int i) {
        QTest::mouseClick(edit.field(i), Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), edit.field(i));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    }

    // Each key goes to whichever field has the focus at the time.
    static void type(const QString& keys) {
        for (const QChar c : keys) {
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        }
    }
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    int focusedField() const {
        for (int i = 0; i < IpAddressEdit::kOctetCount; ++i) {
            if (QApplication::focusWidget() == edit.field(i)) {
                return i;
            }
        }
        return -1;
    }

    IpAddressEdit edit;
};

TEST_F(ActiveIpAddressEdit, TypedAddressesLandInTheirOwnFields) {
    struct Case {
        Octets shown;
        const char* typed;
        Octets stored;
    } const cases[] = {
        // A "." right after a full field moved on ends that field, not the next one.
        {{192, 168, 0, 1}, "192.168.1.20", {192, 168, 1, 20}},
        {{192, 168, 0, 1}, "192.168.100.200", {192, 168, 100, 200}},
        {{0, 0, 0, 0}, "10.0.0.1", {10, 0, 0, 1}},
        {{0, 0, 0, 0}, "255.255.255.0", {255, 255, 255, 0}},
        // Without a dot the full fields still move on.
        {{0, 0, 0, 0}, "192168001020", {192, 168, 1, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        edit.setAddress(c.shown);
        clickAndSelectAll(0);
        type(QString::fromLatin1(c.typed));
        EXPECT_EQ(edit.address(), c.stored);
    }
}

TEST_F(ActiveIpAddressEdit, BackspaceAndArrowsCrossIntoTheNeighbouringField) {
    edit.setAddress({192, 168, 0, 1});
    clickAndSelectAll(0);
    type(u"192.168.1.20"_s);
    // Two Backspaces empty the last field, the third goes back to the end of the third field,
    // the fourth deletes its last digit.
    for (int n = 0; n < 4; ++n) {
        press(Qt::Key_Backspace);
    }
    EXPECT_EQ(focusedField(), 2);
    type(u"5"_s);
    EXPECT_EQ(edit.address(), (Octets{192, 168, 5, 0}));

    // Left at the start of a field: the end of the previous one, its text untouched.
    edit.setAddress({10, 20, 30, 40});
    QLineEdit* third = edit.field(2);
    third->setFocus();
    third->setCursorPosition(0);
    press(Qt::Key_Left);
    ASSERT_EQ(focusedField(), 1);
    EXPECT_EQ(edit.field(1)->cursorPosition(), 2);
    EXPECT_FALSE(edit.field(1)->hasSelectedText());
    // Right at its end: the start of the next one.
    press(Qt::Key_Right);
    ASSERT_EQ(focusedField(), 2);
    EXPECT_EQ(third->cursorPosition(), 0);
    // Inside a field the arrows move the cursor as ever; the first field has nothing before it.
    press(Qt::Key_Right);
    EXPECT_EQ(focusedField(), 2);
    EXPECT_EQ(third->cursorPosition(), 1);
    edit.field(0)->setFocus();
    edit.field(0)->setCursorPosition(0);
    press(Qt::Key_Backspace);
    EXPECT_EQ(focusedField(), 0);
    EXPECT_EQ(edit.address(), (Octets{10, 20, 30, 40}));
}

TEST_F(ActiveIpAddressEdit, PastingAWholeAddressFillsAllFourAndAnythingElseIsRefusedWhole) {
    struct Case {
        const char* clipboard;
        int into;
        Octets stored;
    } const cases[] = {
        {"10.20.30.40", 2, {10, 20, 30, 40}}, {" 172.16.0.254\n", 0, {172, 16, 0, 254}},
        {"abc", 1, {192, 168, 0, 1}},         {"1.2.3", 1, {192, 168, 0, 1}},
        {"300.1.1.1", 1, {192, 168, 0, 1}},   {"12ab", 3, {192, 168, 0, 1}},
        {"1234", 3, {192, 168, 0, 1}}, // never cut to three digits
        {"7", 3, {192, 168, 0, 7}},    // a number that fits is taken as typed
    };
    int edits = 0;
    QObject::connect(&edit, &IpAddressEdit::edited, [&edits] { ++edits; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clipboard);
        edit.setAddress({192, 168, 0, 1});
        QApplication::clipboard()->setText(QString::fromLatin1(c.clipboard));
        clickAndSelectAll(c.into);
        edits = 0;
        press(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit.address(), c.stored);
        EXPECT_EQ(edits, (c.stored == Octets{192, 168, 0, 1} ? 0 : 1));
    }
}

TEST_F(ActiveIpAddressEdit, TheContextMenusPasteFollowsTheSameRules) {
    edit.setAddress({192, 168, 0, 1});
    const auto pasteFromMenu = [this](const char* text) {
        QApplication::clipboard()->setText(QString::fromLatin1(text));
        QLineEdit* field = edit.field(1);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2),
                                    field->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(field, &menuEvent);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* paste = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text().startsWith(QLineEdit::tr("&Paste"))) {
                paste = action;
            }
        }
        ASSERT_NE(paste, nullptr);
        paste->trigger();
        menu->close();
    };
    pasteFromMenu("8.8.4.4");
    EXPECT_EQ(edit.address(), (Octets{8, 8, 4, 4}));
    pasteFromMenu("not an address");
    EXPECT_EQ(edit.address(), (Octets{8, 8, 4, 4}));
}

} // namespace
