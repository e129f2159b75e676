#include "ui/widgets/Dialog.h"
#include "core/platform/Locale.h"

#include "support/QtPrinters.h"
#include "support/ScriptedPrompter.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class SampleDlg : public Dialog {
public:
    explicit SampleDlg(int uiLang) : Dialog(uiLang) {
        setWindowTitle(QStringLiteral("Comment"));
        setJapaneseTitle(QString::fromUtf8("コメント"));
        label = makeLabel(1001, {"名前", "Name"});
        group = makeGroup(1002, {"ペン", "Pens"});
        check = makeCheckBox(1003, {"使用", "Use"}, group);
        ok = makeButton(1, {"", "OK"});
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);

        auto* grid = new QGridLayout(group);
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
    EXPECT_EQ(dlg.findChild<QCheckBox*>(QStringLiteral("id1003")), dlg.check);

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
    testsupport::PrompterScope scope(prompter);
    SampleDlg dlg(Japanese);
    bool sawJapanese = false;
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
    ASSERT_EQ(prompter.modalCalls.size(), 2u);
    EXPECT_EQ(prompter.modalCalls[0].title, QString::fromUtf8("コメント"));
}

} // namespace
