#include "ui/widgets/IpAddressEdit.h"

#include "support/KeyInput.h"
#include "support/QtPrinters.h"

#include <QLineEdit>

#include <gtest/gtest.h>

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

} // namespace
