/*
 * Checks how Dialog builds numbered controls from Japanese/English text pairs, finds them again,
 * switches their language and names them for accessibility. Two small dialogs make their controls
 * in the constructor, where the texts are still English, and the tests then open them and compare
 * the texts before and after. Opening is what brings in the Japanese texts, so a test that reads
 * them must call show(), applyLanguage() or runModal() first. The modal test routes runModal()
 * through a scripted prompter, so nobody has to click.
 */
#include "ui/widgets/Dialog.h"
#include "core/platform/Locale.h"

#include "support/AccessibleTree.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompter.h"
#include "ui/widgets/ColourSwatch.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class SampleDlg : public Dialog {
public:
    explicit SampleDlg(int uiLang) : Dialog(uiLang) {
        setWindowTitle(QStringLiteral("Comment"));
        setJapaneseTitle(QString::fromUtf8("コメント"));
        // A text pair holds Japanese first and English second; swapping them would still compile.
        label = makeLabel(1001, {"名前", "Name"});
        group = makeGroup(1002, {"ペン", "Pens"});
        check = makeCheckBox(1003, {"使用", "Use"}, group);
        ok = makeButton(1, {"", "OK"});
        // The modal test relies on this connection: its click on OK ends the dialog with Accepted.
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);

        auto* grid = new QGridLayout(group);
        // Each addRow call fills the next grid row, label in column 0 and field in column 1, so
        // this is row 0 and the following call is row 1.
        addRow(grid, makeLabel(1004, {"色", "Colour"}, group), check);
        addRow(grid, makeLabel(1005, {"", "Pen"}, group), new QLabel(group));
        rows = grid;
    }
    QLabel* label;
    QGroupBox* group;
    QCheckBox* check;
    QPushButton* ok;
    QGridLayout* rows;
};

TEST(Dialog, ControlsAreFoundByIdAndObjectName) {
    SampleDlg dlg(English);
    EXPECT_EQ(dlg.control(1001), dlg.label);
    EXPECT_EQ(dlg.control<QLabel>(1001), dlg.label);
    EXPECT_EQ(dlg.control<QPushButton>(1001), nullptr) << "wrong type";
    EXPECT_EQ(dlg.control(1003), dlg.check) << "nested in a group box";
    EXPECT_EQ(dlg.control(4711), nullptr);
    // The object name is "id" followed by the control number, so 1003 can also be found through
    // plain Qt lookup.
    EXPECT_EQ(dlg.findChild<QCheckBox*>(QStringLiteral("id1003")), dlg.check);

    // Deleting a child directly is allowed in Qt: it leaves its parent first, so the dialog does
    // not delete it a second time.
    delete dlg.label;
    EXPECT_EQ(dlg.control(1001), nullptr) << "a destroyed control is not handed out";
}

TEST(Dialog, JapaneseUiReplacesTitleAndTextsAsItOpens) {
    SampleDlg dlg(Japanese);
    EXPECT_EQ(dlg.label->text(), QStringLiteral("Name")) << "English until it opens";
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("コメント"));
    EXPECT_EQ(dlg.label->text(), QString::fromUtf8("名前"));
    EXPECT_EQ(dlg.group->title(), QString::fromUtf8("ペン"));
    EXPECT_EQ(dlg.check->text(), QString::fromUtf8("使用"));
    EXPECT_EQ(dlg.tr2("はい", "Yes"), QString::fromUtf8("はい"));

    // A text the dialog changes afterwards is not put back by a later opening.
    dlg.label->setText(QStringLiteral("changed"));
    // Both ways of applying the language are tried again, a second show() and a direct call;
    // either would bring back 名前 if the pairs were applied twice.
    dlg.hide();
    dlg.show();
    dlg.applyLanguage();
    EXPECT_EQ(dlg.label->text(), QStringLiteral("changed"));
}

TEST(Dialog, BuiltControlsSitInTheirRowsAndButtonsAreNotDefault) {
    SampleDlg dlg(Japanese);
    dlg.show();
    EXPECT_EQ(dlg.control(1003)->parentWidget(), dlg.group);
    EXPECT_EQ(dlg.rows->itemAtPosition(0, 0)->widget(), dlg.control(1004));
    EXPECT_EQ(dlg.rows->itemAtPosition(0, 1)->widget(), dlg.check);
    EXPECT_EQ(dlg.rows->itemAtPosition(1, 0)->widget(), dlg.control(1005));
    // Qt turns autoDefault on for push buttons inside a QDialog, so makeButton has to switch it
    // off.
    EXPECT_FALSE(dlg.ok->autoDefault()) << "Enter in an edit must not press a button";
    // An empty Japanese text keeps the English one in both languages.
    EXPECT_EQ(dlg.ok->text(), QStringLiteral("OK"));
    EXPECT_EQ(dlg.control<QLabel>(1005)->text(), QStringLiteral("Pen"));
    EXPECT_EQ(dlg.control<QLabel>(1004)->text(), QString::fromUtf8("色"));
    EXPECT_EQ(dlg.text({"はい", "Yes"}), QString::fromUtf8("はい"));
}

TEST(Dialog, EnglishUiKeepsTheConstructionTexts) {
    SampleDlg dlg(English);
    dlg.applyLanguage();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Comment"));
    EXPECT_EQ(dlg.label->text(), QStringLiteral("Name"));
    EXPECT_EQ(dlg.check->text(), QStringLiteral("Use"));
    EXPECT_EQ(dlg.tr2("はい", "Yes"), QStringLiteral("Yes"));
}

TEST(Dialog, RunModalGoesThroughThePrompterAndOpensTheDialog) {
    testsupport::ScriptedPrompter prompter;
    // Declared after the prompter, so it is destroyed first and never outlives the object it
    // refers to.
    testsupport::PrompterScope scope(prompter);
    SampleDlg dlg(Japanese);
    bool sawJapanese = false;
    // The handler runs with the dialog's texts already switched. The click calls accept(), which
    // sets the result that the handler returns and runModal() passes on. The casts hold because
    // the only dialog run here is a SampleDlg.
    prompter.modal([&](QDialog& d) {
        sawJapanese = static_cast<SampleDlg&>(d).label->text() == QString::fromUtf8("名前");
        static_cast<SampleDlg&>(d).ok->click();
        return d.result();
    });
    EXPECT_EQ(dlg.runModal(), QDialog::Accepted);
    EXPECT_TRUE(sawJapanese);
    EXPECT_FALSE(dlg.isVisible());

    // Unscripted: cancelled, and closed again.
    EXPECT_EQ(dlg.runModal(), QDialog::Rejected);
    EXPECT_FALSE(dlg.isVisible());
    // ASSERT rather than EXPECT, because the next line indexes the list and must not run on an
    // empty one.
    ASSERT_EQ(prompter.modalCalls.size(), 2u);
    EXPECT_EQ(prompter.modalCalls[0].title, QString::fromUtf8("コメント"));
}

// Rows as the editors build them: a list, a low/high pair, a symbol button, a swatch.
class NamedDlg : public Dialog {
public:
    using Dialog::nameControl;
    explicit NamedDlg(int uiLang) : Dialog(uiLang) {
        // The grid is set on the group at once, so controls created below without a parent get one
        // when they are added to it.
        auto* grid = new QGridLayout(makeGroup(1, {"共通設定", "Common setting"}));
        list = new QComboBox;
        list->addItems({QStringLiteral("Enable"), QStringLiteral("Disable")});
        addRow(grid, makeLabel(2, {"有効／無効", "Enable/Disable"}), list);
        low = new QLineEdit;
        high = new QLineEdit;
        auto* pair = new QHBoxLayout;
        pair->addWidget(low);
        pair->addWidget(high);
        range = makeLabel(3, {"入力範囲(L,H)", "Input range (L,H)"});
        // The field of this row is a layout, which cannot carry an accessible name, so the edit
        // that the label belongs to is passed separately.
        addRow(grid, range, pair, low);
        // Needs the label and both edits to exist already, as it builds the names from them.
        nameRange();
        next = makeButton(4, {"", ">"});
        nameSymbolButton(next, {"次のペン", "Next pen"});
        swatch = reg(5, new ColourSwatch);
        swatch->setColour(0x0000FFu);
        grid->addWidget(next);
        grid->addWidget(swatch);
    }
    // Each name is the label's text plus a suffix, whose leading space separates the two: "Input
    // range (L,H)" and " low" give "Input range (L,H) low". Call it again after changing the
    // label.
    void nameRange() {
        nameControl(low, range, {" 下限", " low"});
        nameControl(high, range, {" 上限", " high"});
    }
    QComboBox* list;
    QLabel* range;
    QLineEdit* low;
    QLineEdit* high;
    QPushButton* next;
    ColourSwatch* swatch;
};

TEST(Dialog, RowLabelsNameTheirControlsInTheUiLanguage) {
    using testsupport::accessibleName;
    NamedDlg en(English);
    en.show();
    EXPECT_EQ(accessibleName(en.list), QStringLiteral("Enable/Disable")) << "not the chosen item";
    // The first item added to an empty combo box becomes current, so the value is "Enable" while
    // the name stays that of the row label.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(en.list)->text(QAccessible::Value),
              QStringLiteral("Enable"));
    EXPECT_EQ(accessibleName(en.low), QStringLiteral("Input range (L,H) low"));
    EXPECT_EQ(accessibleName(en.high), QStringLiteral("Input range (L,H) high"));
    EXPECT_EQ(accessibleName(en.next), QStringLiteral("Next pen"));
    EXPECT_EQ(en.next->text(), QStringLiteral(">")) << "what is shown stays";
    // The swatch was given no name; it describes its own colour. Red sits in the lowest byte, so
    // 0x0000FF reads as red 255.
    EXPECT_EQ(accessibleName(en.swatch), QStringLiteral("Red 255, green 0, blue 0"));

    NamedDlg ja(Japanese);
    EXPECT_EQ(accessibleName(ja.high), QStringLiteral("Input range (L,H) high"))
        << "English until it opens, as the texts";
    ja.show();
    EXPECT_EQ(accessibleName(ja.list), QString::fromUtf8("有効／無効"));
    EXPECT_EQ(accessibleName(ja.low), QString::fromUtf8("入力範囲(L,H) 下限"));
    EXPECT_EQ(accessibleName(ja.high), QString::fromUtf8("入力範囲(L,H) 上限"));
    EXPECT_EQ(accessibleName(ja.next), QString::fromUtf8("次のペン"));
    EXPECT_EQ(accessibleName(ja.swatch), QString::fromUtf8("赤 255、緑 0、青 0"));

    // A row label the dialog changes names its controls again when asked; a name given after
    // the dialog opened, or again, takes effect at once.
    ja.range->setText(QString::fromUtf8("工業値範囲"));
    ja.nameRange();
    EXPECT_EQ(accessibleName(ja.low), QString::fromUtf8("工業値範囲 下限"));
    // Without a label argument the text is the whole name, and the empty Japanese half falls back
    // to "Maximum" even in the Japanese UI.
    ja.nameControl(ja.high, {"", "Maximum"});
    EXPECT_EQ(accessibleName(ja.high), QStringLiteral("Maximum"));
    // From the lowest byte up, 0x20 is red 32, 0x40 green 64 and 0x80 blue 128; the name follows
    // the new colour without another call.
    ja.swatch->setColour(0x00804020u);
    EXPECT_EQ(accessibleName(ja.swatch), QString::fromUtf8("赤 32、緑 64、青 128"));
}

} // namespace
