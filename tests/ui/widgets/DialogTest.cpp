#include "ui/widgets/Dialog.h"
#include "core/platform/Locale.h"

#include "support/QtPrinters.h"
#include "support/ScriptedPrompter.h"

#include <QCheckBox>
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
        label = reg(1001, new QLabel(QStringLiteral("Name"), this));
        setJapaneseText(label, QString::fromUtf8("名前"));
        group = reg(1002, new QGroupBox(QStringLiteral("Pens"), this));
        setJapaneseText(group, QString::fromUtf8("ペン"));
        check = reg(1003, new QCheckBox(QStringLiteral("Use"), group));
        setJapaneseText(check, QString::fromUtf8("使用"));
        ok = reg(1, new QPushButton(QStringLiteral("OK"), this));
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    }
    QLabel* label;
    QGroupBox* group;
    QCheckBox* check;
    QPushButton* ok;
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
