/*
 * Drives the password prompt through its real widgets and checks its texts, its key handling, its
 * state on reopening and its six-byte input limit. Controls are looked up by id through control().
 * The limit is counted in the code page of the LocalCodePage given to the dialog, so each test
 * builds that object before the dialog and keeps it alive longer. Three tests show the dialog and
 * read its state directly; the reopening test queues scripts on a ScriptedPrompter and goes
 * through runModal().
 */
#include "ui/link/PasswordDialog.h"

#include "core/platform/LocalCodePage.h"
#include "core/platform/Locale.h"
#include "support/CodePage.h"

#include "support/KeyInput.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompter.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct PromptTexts {
    int uiLang;
    const char* title;
    const char* cancel;
};

TEST(PasswordDialog, ControlsAndTextsInBothLanguages) {
    const LocalCodePage codePage(localeFromLanguageId(1033));
    for (const PromptTexts& c : {PromptTexts{English, "Enter Password", "Cancel"},
                                 PromptTexts{Japanese, "ﾊﾟｽﾜｰﾄﾞ入力", "ｷｬﾝｾﾙ"}}) {
        SCOPED_TRACE(c.uiLang);
        PasswordDialog prompt(c.uiLang, codePage);
        prompt.show();
        EXPECT_EQ(prompt.windowTitle(), QString::fromUtf8(c.title));
        auto* edit = prompt.control<QLineEdit>(PasswordDialog::IdPassword);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        // This limit counts characters, not bytes: "abあいう" is only five characters but eight bytes
        // in Shift-JIS, so the byte limit tested further down has to work on top of it.
        EXPECT_EQ(edit->maxLength(), 6);
        ASSERT_NE(prompt.control<QPushButton>(PasswordDialog::IdOk), nullptr);
        EXPECT_EQ(prompt.control<QPushButton>(PasswordDialog::IdOk)->text(), u"OK"_s);
        ASSERT_NE(prompt.control<QPushButton>(PasswordDialog::IdCancel), nullptr);
        EXPECT_EQ(prompt.control<QPushButton>(PasswordDialog::IdCancel)->text(),
                  QString::fromUtf8(c.cancel));
    }
}

TEST(PasswordDialog, EnterPressesTheFocusedButtonAndElseOk) {
    const LocalCodePage codePage(localeFromLanguageId(1033));
    // The password edit is no button, so Return there falls through to OK, while each button
    // answers for itself.
    const struct {
        int id;
        int result;
    } cases[] = {
        {PasswordDialog::IdPassword, QDialog::Accepted},
        {PasswordDialog::IdOk, QDialog::Accepted},
        {PasswordDialog::IdCancel, QDialog::Rejected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        PasswordDialog prompt(English, codePage);
        prompt.show();
        // A new dialog's result is already Rejected (0). With -1 in its place, a key press that
        // ends nothing cannot pass for Cancel.
        prompt.setResult(-1);
        QTest::keyClick(prompt.control(c.id), Qt::Key_Return);
        EXPECT_EQ(prompt.result(), c.result);
    }
}

TEST(PasswordDialog, EveryOpeningStartsEmptyAndFocused) {
    testsupport::ScriptedPrompter prompter;
    testsupport::PrompterScope scope(prompter);
    const LocalCodePage codePage(localeFromLanguageId(1033));
    PasswordDialog prompt(English, codePage);
    auto* edit = prompt.control<QLineEdit>(PasswordDialog::IdPassword);

    // Both passes use the same dialog. The first leaves "abc" behind, so the second fails if an
    // opening does not clear the edit.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        prompter.modal([&](QDialog& dialog) {
            EXPECT_TRUE(edit->text().isEmpty());
            EXPECT_EQ(dialog.focusWidget(), edit);
            testsupport::typeText(edit, u"abc"_s);
            prompt.control<QPushButton>(PasswordDialog::IdOk)->click();
            return dialog.result();
        });
        ASSERT_EQ(prompt.runModal(), QDialog::Accepted);
        EXPECT_EQ(prompt.password(), "abc");
    }
}

TEST(PasswordDialog, InputStopsAtSixBytesOfTheLocalCodePage) {
    // In the last case "a" and two Japanese characters make 1 + 2 + 2 = 5 bytes. The third would
    // make 7, so it is refused whole and one byte stays unused.
    const struct {
        int languageId;
        const char* typed;
        const char* kept;
    } cases[] = {
        {1033, "abcdefgh", "abcdef"},
        // Shift-JIS: half-width katakana take one byte, other Japanese characters two.
        {1041, "ﾊﾟｽﾜｰﾄﾞ", "ﾊﾟｽﾜｰﾄ"},
        {1041, "abあいう", "abあい"},
        {1041, "aあいう", "aあい"},
    };
    testsupport::CodePageCases shown;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A case left out here is noted in `shown`, which the macro at the end of the test looks
        // at.
        if (c.languageId == 1041 && !shown.runs(localeFromLanguageId(1041), 932)) {
            continue;
        }
        const LocalCodePage codePage(localeFromLanguageId(c.languageId));
        PasswordDialog prompt(English, codePage);
        prompt.show();
        auto* edit = prompt.control<QLineEdit>(PasswordDialog::IdPassword);
        testsupport::typeText(edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.kept));
        EXPECT_EQ(prompt.password(), codePage.fromUi(QString::fromUtf8(c.kept)));
        EXPECT_LE(prompt.password().size(), 6u);
    }
    QUELD_SKIP_IF_CASES_LEFT_OUT(shown);
}

} // namespace
