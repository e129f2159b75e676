/*
 * Turns the settings into a PDF report saved under a name the user picks. exportPdfReport collects
 * the details, the file name and the leave to replace an existing file, and only then builds the
 * pages in memory and hands them to the writer. Giving up at the file name or at the replacement
 * ends the export without a message. pdfReportFileLabel supplies the name by which the pages refer
 * to the settings.
 */
#include "ui/export/PdfExport.h"

#include "core/platform/Label.h"
#include "core/platform/Profile.h"
#include "core/platform/WholeFile.h"
#include "core/report/CsvReport.h"
#include "draw/report/PdfReport.h"
#include "ui/export/ReportDetailsDialog.h"
#include "ui/widgets/Dialog.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/WaitCursor.h"

#include <QFileInfo>

QString pdfReportFileLabel(const QString& settingFile, bool changed, const QString& reportPath,
                           int uiLang) {
    // Without a setting file the mark is left out as well, whatever `changed` says.
    if (settingFile.isEmpty()) {
        return QFileInfo(reportPath).fileName();
    }
    QString label = QFileInfo(settingFile).fileName();
    // "plant/temp.set" with `changed` set gives "temp.set (changed since read)" in English.
    if (changed) {
        label += utf8(Label{"（読込み後に変更あり）", " (changed since read)"}.pick(uiLang));
    }
    return label;
}

void exportPdfReport(QWidget* parent, const SettingImage& image, const Locale& locale,
                     const QString& settingFile, bool changed,
                     std::shared_ptr<const SettingImage> asFound, const QString& asFoundSource) {
    Prompter& prompter = Prompter::instance();
    const ReportDetails details = askReportDetails(parent, locale.uiLang, settingFile);
    FileRequest request;
    request.directory = Profile().dialogFolder(FileKind::Pdf);
    // completeBaseName drops the last suffix alone: "line.v2.set" proposes "line.v2.pdf".
    request.fileName = settingFile.isEmpty()
                           ? utf8(kPdfInitialFileName)
                           : QFileInfo(settingFile).completeBaseName() + QStringLiteral(".pdf");
    request.filter = utf8(Label{"PDF ファイル (*.pdf)", "PDF files (*.pdf)"}.pick(locale.uiLang));
    const std::optional<QString> chosen = prompter.saveFileName(parent, request);
    if (!chosen || chosen->isEmpty()) {
        return;
    }
    // The question is about the name that will really be written.
    const QString path = ensurePdfExtension(*chosen);
    if (csvTargetExists(path) &&
        prompter.message(parent, utf8(csvOverwriteQuestion(locale.uiLang)),
                         MessageButtons::OkCancel, MessageIcon::Exclamation) != Answer::Ok) {
        return;
    }
    PdfReportOptions options;
    options.fileName = pdfReportFileLabel(settingFile, changed, path, locale.uiLang);
    options.site = details.site;
    options.recorderName = details.recorderName;
    options.preparedBy = details.preparedBy;
    options.asFound = std::move(asFound);
    options.asFoundSource = asFoundSource;
    // Declared outside the block, so that `wait` is gone before an error message can appear.
    QByteArray pdf;
    {
        const WaitCursor wait;
        pdf = buildPdfReport(image, locale, options);
    }
    // The writer replaces the file only once every byte is in; a failure leaves an old one intact.
    FileProblem problem;
    if (!writePdfReport(path, pdf, &problem)) {
        prompter.plain(parent, fileMessageText(utf8(pdfOutputFileError(locale.uiLang)), path,
                                               problem, locale.uiLang));
        return;
    }
    // Reached only after a successful write: a failed or cancelled export leaves the remembered
    // folder alone.
    Profile().rememberFolderOf(FileKind::Pdf, path);
}
