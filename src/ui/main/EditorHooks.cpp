/*
 * Turns each button's work into a call on the matching editor, dialog or recorder function and
 * words the result of a recorder operation for the status line. standardBuilderHooks fills one
 * EditorHooks with lambdas that the main window calls later with itself and the record or its
 * editing copy. The editor hooks hand back whether the user's changes are to be kept. The link and
 * compare hooks return nothing and report through noteOutcome.
 */
#include "ui/main/EditorHooks.h"

#include "ui/cfcard/CfCardDialog.h"
#include "ui/editors/alarms/AlarmEditor.h"
#include "ui/editors/alarms/AlarmGrid.h"
#include "ui/editors/groups/CommentDialog.h"
#include "ui/editors/groups/DisplayGroupsDialog.h"
#include "ui/editors/pens/FunctionPenGrid.h"
#include "ui/editors/pens/InputPenGrid.h"
#include "ui/editors/pens/PenEditor.h"
#include "ui/export/CsvExportDialog.h"
#include "ui/export/PdfExport.h"
#include "ui/link/CompareDialog.h"
#include "ui/link/OnlineRunner.h"

namespace {

// How a recorder operation ended, in the status line's words.
QString outcomeText(const MainWindow& w, const LinkOutcome& outcome) {
    // Success and the two cancellations have fixed words. Any other result counts as a failure, so
    // a result added to the enumeration later reads as failed until it gets a case here.
    switch (outcome.result) {
    case LinkResult::Success:
        return w.text(MainWindow::doneText());
    case LinkResult::WriteCancelled:
    case LinkResult::PasswordCancelled:
        return w.text(MainWindow::cancelledText());
    default:
        break;
    }
    const QString failed = w.text(MainWindow::failedText());
    // A failure without a message shows just the failed text; with one, a colon and the message
    // follow it.
    return outcome.message.text.isEmpty() ? failed
                                          : failed + QStringLiteral(": ") + outcome.message.text;
}

QString verifiedText(const MainWindow& w, const VerifiedWrite& written) {
    // The verification's result decides the words as long as it ran. NotRun leaves the switch, and
    // the write's own outcome is worded instead, so a cancelled write still reads as cancelled.
    switch (written.verify) {
    case VerifyResult::Verified:
        return w.text({"ベリファイ済み", "verified"});
    case VerifyResult::Differ:
        return w.text({"ベリファイエラー", "verify failed"});
    case VerifyResult::NotReadBack:
        return w.text({"書き出し済み、読み戻し失敗", "written, not read back"});
    case VerifyResult::NotRun:
        break;
    }
    return outcomeText(w, written.write);
}

} // namespace

// The link options are copied into the link and compare lambdas, so the caller's object need not
// outlive this call.
EditorHooks standardBuilderHooks(const LinkOptions& link) {
    EditorHooks hooks;
    hooks.comment = [](MainWindow& w, EditImage& edit) {
        return CommentDialog::openOn(edit, w.codec(), w.codePage(), &w);
    };
    hooks.penIndividual = [](MainWindow& w, EditImage& edit, int firstPen) {
        return PenEditor::openOn(edit, firstPen, w.codec(), w.codePage(), &w);
    };
    hooks.alarmIndividual = [](MainWindow& w, EditImage& edit, int firstPen) {
        return AlarmEditor::openOn(edit, firstPen, w.codec(), w.codePage(), &w);
    };
    hooks.inputPenBundle = [](MainWindow& w, EditImage& edit) {
        return InputPenGrid::openOn(edit, w.codec(), w.codePage(), &w);
    };
    hooks.functionPenBundle = [](MainWindow& w, EditImage& edit) {
        return FunctionPenGrid::openOn(edit, w.codec(), w.codePage(), &w);
    };
    hooks.alarmBundle = [](MainWindow& w, EditImage& edit) {
        return AlarmGrid::openOn(edit, w.codec(), w.codePage(), &w);
    };
    hooks.displayPens = [](MainWindow& w, std::int32_t channels, std::int32_t penCount,
                           std::int32_t samplingMs,
                           std::int32_t(&groups)[kDisplayGroups][kDisplayGroupSlots]) {
        return DisplayGroupsDialog::openOn(w.image(), channels, penCount, samplingMs, groups,
                                           w.codec(), w.codePage(), &w);
    };
    hooks.exportCsv = [](MainWindow& w, const SettingImage& image) {
        CsvExportDialog dialog(image, w.codec().locale(), &w);
        dialog.runModal();
    };
    hooks.createCfData = [](MainWindow& w, const SettingImage& image) {
        CfCardDialog dialog(image, w.uiLang(), &w);
        dialog.runModal();
    };
    hooks.exportPdf = [](MainWindow& w, const SettingImage& image) {
        exportPdfReport(&w, image, w.codec().locale(), w.settingFilePath(), w.settingsChanged());
    };
    hooks.linkExchange = [link](MainWindow& w, LinkOperation operation) {
        const bool write =
            operation == LinkOperation::WriteAll || operation == LinkOperation::WriteRuntime;
        // With verification on, a write takes its own path and returns here, so the outcome is
        // noted once. Reads, remote start and remote stop go on to runOnline.
        if (write && verifyWritesEnabled()) {
            w.noteOutcome(verifiedText(w, writeAndVerify(&w, operation, w.image(),
                                                         w.codec().locale(), w.codePage(), link)));
            return;
        }
        w.noteOutcome(outcomeText(
            w, runOnline(&w, operation, w.image(), w.uiLang(), w.codePage(), link, [&w] {
                // The controls are loaded before the layout is updated, because updateLayout also
                // looks at what the interval list shows.
                w.loadSettings();
                w.updateLayout();
            })));
    };
    hooks.compare = [link](MainWindow& w) {
        w.noteOutcome(outcomeText(w, compareWithRecorder(&w, w.image(), w.codec().locale(),
                                                         w.codePage(), link, w.settingFileName())));
    };
    return hooks;
}
