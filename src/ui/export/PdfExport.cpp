#include "ui/export/PdfExport.h"

#include "core/platform/Profile.h"
#include "core/report/CsvReport.h"
#include "draw/report/PdfReport.h"
#include "ui/export/ReportDetailsDialog.h"
#include "ui/widgets/Dialog.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/WaitCursor.h"

#include <QFileInfo>

QString ensurePdfExtension(const QString& path) {
    return path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)
               ? path
               : path + QStringLiteral(".pdf");
}

void exportPdfReport(QWidget* parent, const SettingImage& image, const Locale& locale,
                     const QString& settingFile, std::shared_ptr<const SettingImage> asFound,
                     const QString& asFoundSource) {
    Prompter& prompter = Prompter::instance();
    const ReportDetails details = askReportDetails(parent, locale.uiLang, settingFile);
    FileRequest request;
    request.directory = Profile().lastFolder(FileKind::Csv);
    request.fileName = utf8(kPdfInitialFileName);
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
    options.fileName = settingFile.isEmpty() ? QFileInfo(path).fileName() : settingFile;
    options.site = details.site;
    options.recorderName = details.recorderName;
    options.preparedBy = details.preparedBy;
    options.asFound = std::move(asFound);
    options.asFoundSource = asFoundSource;
    QByteArray pdf;
    {
        const WaitCursor wait;
        pdf = buildPdfReport(image, locale, options);
    }
    // The writer replaces the file only once every byte is in; a failure leaves an old one intact.
    if (!writePdfReport(path, pdf)) {
        prompter.plain(parent, utf8(csvOutputFileError(locale.uiLang)));
        return;
    }
    Profile().rememberFolderOf(FileKind::Csv, path);
}
