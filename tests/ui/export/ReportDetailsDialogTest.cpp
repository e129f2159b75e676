/*
 * Checks that report details typed into the dialog are kept per setting file name and offered
 * again. Two scripted runs share one remembered entry: the first stores values with OK, the second
 * edits a field and leaves with Skip. The entry outlives the dialogs, so the test clears it at
 * both ends.
 */
#include "ui/export/ReportDetailsDialog.h"

#include "support/QtPrinters.h"
#include "support/ScriptedPrompter.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(ReportDetailsDialog, OkRemembersPerSettingFileNameAndSkipKeepsWhatWasRemembered) {
    testsupport::ScriptedPrompter prompter;
    testsupport::PrompterScope scope{prompter};
    const QString file = u"/plant/a b&c.QDP70"_s;
    rememberReportDetails(file, {});

    prompter.modal([](QDialog& dialog) {
        auto& details = static_cast<ReportDetailsDialog&>(dialog);
        EXPECT_EQ(dialog.windowTitle(), u"レポートの情報"_s);
        // The spaces around the site name are deliberate: the value read back below has none, so
        // the details are trimmed on the way.
        details.control<QLineEdit>(ReportDetailsDialog::IdSite)->setText(u"  第二工場 "_s);
        details.control<QLineEdit>(ReportDetailsDialog::IdRecorderName)->setText(u"R/7"_s);
        details.control<QLineEdit>(ReportDetailsDialog::IdPreparedBy)->setText(u"山田"_s);
        details.control<QPushButton>(ReportDetailsDialog::IdOk)->click();
        return dialog.result();
    });
    ReportDetails d = askReportDetails(nullptr, Japanese, file);
    EXPECT_EQ(d.site, u"第二工場"_s);
    EXPECT_EQ(d.recorderName, u"R/7"_s);
    EXPECT_EQ(d.preparedBy, u"山田"_s);

    // Offered again for a file of that name; Skip goes on with it unchanged.
    prompter.modal([](QDialog& dialog) {
        auto& details = static_cast<ReportDetailsDialog&>(dialog);
        EXPECT_EQ(details.control<QLineEdit>(ReportDetailsDialog::IdSite)->text(), u"第二工場"_s);
        details.control<QLineEdit>(ReportDetailsDialog::IdSite)->setText(u"typed, then skipped"_s);
        details.control<QPushButton>(ReportDetailsDialog::IdSkip)->click();
        return dialog.result();
    });
    // The folder is left out here and the language changed, yet the same details come back,
    // because only the file name selects them.
    d = askReportDetails(nullptr, English, u"a b&c.QDP70"_s);
    EXPECT_EQ(d.site, u"第二工場"_s);
    EXPECT_EQ(rememberedReportDetails(file).site, u"第二工場"_s);
    // Another file has its own.
    EXPECT_EQ(rememberedReportDetails(u"/plant/other.QDP70"_s).site, QString());
    rememberReportDetails(file, {});
}

} // namespace
