/*
 * Checks a dialog that assigns pens to four display groups of eight places, with one list per
 * place. The fixture supplies the pen settings and the group table; the dialog is built from them,
 * its lists are read or changed, and after OK the result is taken from groupPens(). Through
 * openOn() the dialog runs under the scripted prompter, and the caller's table is updated only on
 * OK. In the table and the lists a pen p is the value p + 1, with 0 for no pen.
 */
#include "ui/editors/groups/DisplayGroupsDialog.h"

#include "core/platform/LocalCodePage.h"
#include "core/platform/Locale.h"
#include "core/record/DeviceText.h"
#include "core/record/FactoryDefaults.h"

#include "support/QtPrinters.h"
#include "support/ScriptedPrompter.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using testsupport::defaultPrompter;

// Starts with every pen enabled and no pen assigned, so a test names only what differs. The table
// has no initialiser of its own and is cleared in the constructor.
class DisplayGroupsDialogTest : public ::testing::Test {
protected:
    explicit DisplayGroupsDialogTest(int uiLang = English)
        : locale{uiLang}, codec(locale), codePage(locale) {
        factoryReset(image, codec);
        std::fill(std::begin(image.penEnable), std::end(image.penEnable), 1);
        std::memset(groups, 0, sizeof groups);
    }

    // The pens a list offers, as their stored values (p + 1), "No select" (0) first.
    static std::vector<int> valuesOf(const DisplayGroupsDialog& dlg) {
        // The two iterators come from separate calls, so this holds only while listValues() gives
        // access to the same sequence each time.
        return {dlg.listValues().begin(), dlg.listValues().end()};
    }
    // s counts the places through the groups: group s / 8, place s % 8, both from 0. Place 19 is
    // therefore groups[2][3].
    static QComboBox* list(const DisplayGroupsDialog& dlg, int s) {
        return dlg.control<QComboBox>(DisplayGroupsDialog::kListIds[s]);
    }
    // A user's choice in a list.
    static void choose(QComboBox* box, int position) {
        box->setCurrentIndex(position);
        // Qt emits activated() only for a user's choice, so setting the index alone would not look
        // like one to the dialog.
        emit box->activated(position);
    }
    static void click(const DisplayGroupsDialog& dlg, int id) {
        dlg.control<QPushButton>(id)->click();
    }

    Locale locale;
    DeviceText codec;
    LocalCodePage codePage;
    SettingImage image{};
    DisplayGroupsDialog::GroupPens groups;
};

// Both ends are included: range(0, 7) has eight values. It is empty when last is below first.
std::vector<int> range(int first, int last) {
    std::vector<int> v;
    for (int i = first; i <= last; ++i) {
        v.push_back(i);
    }
    return v;
}

TEST_F(DisplayGroupsDialogTest, OffersEnabledPensInUseInPenOrder) {
    struct Case {
        int channels;
        std::vector<int> disabled; // pen indices p
        std::vector<int> values;   // p + 1 after "No select"
        const char* firstTag;      // text of the first pen entry
    };
    // Expected values for 2 channels: 0 for no pen, 1 and 2 for the inputs, 3 for the discrete
    // input. With 6 channels the pens before the function pens run up to 7. The loop adds 25 to
    // 36, the function pens, to both.
    std::vector<int> two = {0, 1, 2, 3};
    std::vector<int> six = range(0, 7);
    for (int v = 25; v <= 36; ++v) {
        two.push_back(v);
        six.push_back(v);
    }
    const Case cases[] = {
        // The third input pen with 2 channels is the discrete input; function pens 1..12 only.
        {2, {}, two, "INPUT01"},
        {6, {}, six, "INPUT01"},
        {2, {0, 1, 24, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35}, {0, 3, 26}, "INPUT03"},
        {12, range(0, 47), {0}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        // The image is shared by the cases, so pens disabled by the one before have to be enabled
        // again.
        std::fill(std::begin(image.penEnable), std::end(image.penEnable), 1);
        for (const int p : c.disabled) {
            image.penEnable[p] = 0;
        }
        DisplayGroupsDialog dlg(image, c.channels, 3, 1000, groups, codec, codePage);
        EXPECT_EQ(valuesOf(dlg), c.values);
        for (int s = 0; s < DisplayGroupsDialog::kPlaces; ++s) {
            ASSERT_EQ(list(dlg, s)->count(), static_cast<int>(c.values.size()));
        }
        const QComboBox* first = list(dlg, 0);
        EXPECT_EQ(first->itemText(0), QStringLiteral("No select"));
        if (c.firstTag != nullptr) {
            EXPECT_EQ(first->itemText(1), QString::fromLatin1(c.firstTag));
        }
    }
}

TEST_F(DisplayGroupsDialogTest, DisabledOrUnusedPenShowsNoSelectAndOkWritesZero) {
    // Index 4 is the pen that the table calls 5.
    image.penEnable[4] = 0;
    groups[0][0] = 5;  // disabled pen
    groups[0][1] = 3;  // enabled input pen 3
    groups[1][0] = 10; // input pen 10 is not in use with 6 channels
    groups[2][3] = 40; // function pen 16 is not in use
    groups[3][7] = 36; // function pen 12
    DisplayGroupsDialog dlg(image, 6, 3, 1000, groups, codec, codePage);
    EXPECT_EQ(list(dlg, 0)->currentText(), QStringLiteral("No select"));
    EXPECT_EQ(list(dlg, 1)->currentText(), QStringLiteral("INPUT03"));
    EXPECT_EQ(list(dlg, 8)->currentText(), QStringLiteral("No select"));
    EXPECT_EQ(list(dlg, 19)->currentText(), QStringLiteral("No select"));
    EXPECT_EQ(list(dlg, 31)->currentText(), QStringLiteral("FUNC12"));

    // OK is pressed without touching a list. The places are written from what the lists show, so
    // an assignment that could not be shown is cleared, while 3 and 36 come through unchanged.
    click(dlg, DisplayGroupsDialog::IdOk);
    ASSERT_TRUE(dlg.okPressed());
    const auto& out = dlg.groupPens();
    EXPECT_EQ(out[0][0], 0);
    EXPECT_EQ(out[0][1], 3);
    EXPECT_EQ(out[1][0], 0);
    EXPECT_EQ(out[2][3], 0);
    EXPECT_EQ(out[3][7], 36);
}

// A pen count n from 0 to 3 shows 2 * (n + 1) places per group, so 1 gives four. The values 4 and
// -1 lie outside that range and show all eight.
TEST_F(DisplayGroupsDialogTest, PenCountShowsPlacesAndOkStillWritesHiddenOnes) {
    const struct {
        int penCount;
        int shown;
    } cases[] = {{0, 2}, {1, 4}, {2, 6}, {3, 8}, {4, 8}, {-1, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.penCount);
        for (int s = 0; s < DisplayGroupsDialog::kPlaces; ++s) {
            groups[s / 8][s % 8] = s % 8 + 1; // input pens 1..8
        }
        // Value 8 thus has no list entry, and the last place of each group must come back as 0
        // even when it is hidden.
        image.penEnable[7] = 0; // input pen 8
        DisplayGroupsDialog dlg(image, 12, c.penCount, 1000, groups, codec, codePage);
        for (int s = 0; s < DisplayGroupsDialog::kPlaces; ++s) {
            const bool shown = s % 8 < c.shown;
            EXPECT_EQ(list(dlg, s)->isVisibleTo(&dlg), shown) << s;
            EXPECT_EQ(dlg.control(DisplayGroupsDialog::kLabelIds[s])->isVisibleTo(&dlg), shown)
                << s;
        }
        for (const int id : DisplayGroupsDialog::kGroupBoxIds) {
            EXPECT_TRUE(dlg.control(id)->isVisibleTo(&dlg));
        }
        // The user picks "No select" in the first place of group 2.
        choose(list(dlg, 8), 0);
        click(dlg, DisplayGroupsDialog::IdOk);
        const auto& out = dlg.groupPens();
        for (int s = 0; s < DisplayGroupsDialog::kPlaces; ++s) {
            // Place 8 was cleared by the user, and places 7, 15, 23 and 31 held the disabled pen.
            // The others keep their pen: place 10 has 10 % 8 + 1 = 3, also when the pen count
            // hides it.
            const int expected = s == 8 || s % 8 == 7 ? 0 : s % 8 + 1;
            EXPECT_EQ(out[s / 8][s % 8], expected) << s;
        }
    }
}

TEST_F(DisplayGroupsDialogTest, OpenOnCopiesBackOnOkOnly) {
    image.penEnable[4] = 0;
    groups[0][0] = 5;
    groups[0][1] = 1;

    // Cancel after changing a place: nothing changes, the disabled pen's value included.
    defaultPrompter().modal([](QDialog& d) {
        auto& dlg = static_cast<DisplayGroupsDialog&>(d);
        // With 2 channels the list begins 0, 1, 2, 3, so position 3 carries the value 3.
        choose(list(dlg, 1), 3);
        click(dlg, DisplayGroupsDialog::IdCancel);
        return dlg.result();
    });
    DisplayGroupsDialog::GroupPens before;
    // The copy still holds the 5 of the disabled pen, so the comparison also fails if opening the
    // dialog alone had cleared it.
    std::memcpy(before, groups, sizeof groups);
    EXPECT_FALSE(DisplayGroupsDialog::openOn(image, 2, 0, 500, groups, codec, codePage));
    EXPECT_EQ(std::memcmp(before, groups, sizeof groups), 0);

    // OK hands the places back: the chosen pen, the disabled one cleared.
    defaultPrompter().modal([](QDialog& d) {
        auto& dlg = static_cast<DisplayGroupsDialog&>(d);
        EXPECT_EQ(dlg.samplingMs(), 500);
        choose(list(dlg, 1), 3); // p = 2, the discrete input
        click(dlg, DisplayGroupsDialog::IdOk);
        return dlg.result();
    });
    EXPECT_TRUE(DisplayGroupsDialog::openOn(image, 2, 0, 500, groups, codec, codePage));
    EXPECT_EQ(groups[0][0], 0);
    EXPECT_EQ(groups[0][1], 3);
    ASSERT_EQ(defaultPrompter().modalCalls.size(), 2u);
    EXPECT_EQ(defaultPrompter().modalCalls[0].className, QStringLiteral("DisplayGroupsDialog"));
    EXPECT_EQ(defaultPrompter().modalCalls[0].title, QStringLiteral("Select display pens"));
}

TEST_F(DisplayGroupsDialogTest, EnterPressesTheFocusedButton) {
    for (const int id : {DisplayGroupsDialog::IdOk, DisplayGroupsDialog::IdCancel}) {
        SCOPED_TRACE(id);
        DisplayGroupsDialog dlg(image, 6, 3, 1000, groups, codec, codePage);
        dlg.show();
        // The key goes straight to the button under test. Both buttons close the dialog, and only
        // okPressed() tells them apart.
        QTest::keyClick(dlg.control(id), Qt::Key_Return);
        EXPECT_EQ(dlg.okPressed(), id == DisplayGroupsDialog::IdOk);
        EXPECT_FALSE(dlg.isVisible());
    }
}

// The Japanese locale reaches the codec and the code page through the base constructor.
class DisplayGroupsDialogJapaneseTest : public DisplayGroupsDialogTest {
protected:
    DisplayGroupsDialogJapaneseTest() : DisplayGroupsDialogTest(Japanese) {}
};

// The captions follow the UI language, while "OK" and the plain place numbers read the same in
// Japanese.
TEST_F(DisplayGroupsDialogJapaneseTest, JapaneseTexts) {
    DisplayGroupsDialog dlg(image, 2, 3, 1000, groups, codec, codePage);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("表示ﾍﾟﾝ選択"));
    EXPECT_EQ(dlg.control<QPushButton>(DisplayGroupsDialog::IdCancel)->text(),
              QString::fromUtf8("ｷｬﾝｾﾙ"));
    EXPECT_EQ(dlg.control<QPushButton>(DisplayGroupsDialog::IdOk)->text(), QStringLiteral("OK"));
    const char* const boxes[] = {"ｸﾞﾙｰﾌﾟ1", "ｸﾞﾙｰﾌﾟ2", "ｸﾞﾙｰﾌﾟ3", "ｸﾞﾙｰﾌﾟ4"};
    for (int g = 0; g < 4; ++g) {
        EXPECT_EQ(dlg.control<QGroupBox>(DisplayGroupsDialog::kGroupBoxIds[g])->title(),
                  QString::fromUtf8(boxes[g]));
    }
    EXPECT_EQ(list(dlg, 0)->itemText(0), QString::fromUtf8("設定無し"));
    EXPECT_EQ(dlg.control<QLabel>(DisplayGroupsDialog::IdGroup2Label2)->text(),
              QStringLiteral("2"));
}

} // namespace
