#pragma once

// The printable settings report: the CSV report's rows as tables in the UI language, a first page
// to sign, pictures of the pens with their alarm zones and calculations and of the display pen
// groups, a header and the page count on every page. Drawn with Qt Gui alone; without a display
// it runs on the offscreen platform.

#include "core/platform/Locale.h"
#include "core/platform/WholeFile.h"
#include "core/report/CsvReport.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QLocale>
#include <QPageSize>
#include <QString>

#include <functional>
#include <memory>
#include <string_view>

class QIODevice;

// Letter where the locale's territory uses it, A4 elsewhere.
QPageSize::PageSizeId reportPageSize(const QLocale& locale);

// The guide picture of calculation type 0..15 for the UI language (0 Japanese).
using GuidePictureSource = std::function<QImage(int calcType, int uiLang)>;
// The pen editor's own pictures.
QImage calculationGuidePicture(int calcType, int uiLang);

struct PdfReportOptions {
    CsvSections sections = kAllCsvSections;
    // The name of the settings' file, on the first page and in every page's header.
    QString fileName;
    QDateTime created = QDateTime::currentDateTime();
    QPageSize pageSize = QPageSize(reportPageSize(QLocale::system()));
    // Without one a calculation is shown by its name in a box.
    GuidePictureSource guidePicture = calculationGuidePicture;
    // Who, where, what: on the first page and in the document information (Title, Author,
    // Subject); the settings' fingerprint is the document's keyword.
    QString site;
    QString recorderName;
    QString preparedBy;
    // The settings as found before the work: the report then lists after the first page what
    // differs in the settings it reports on (as left), with both fingerprints on the first page.
    std::shared_ptr<const SettingImage> asFound;
    QString asFoundSource; // where they were read: a file's name or a recorder's address
};

// The report as the bytes of a PDF file.
QByteArray buildPdfReport(const SettingImage& image, const Locale& locale,
                          const PdfReportOptions& options);

// The name the save dialog proposes.
inline constexpr std::string_view kPdfInitialFileName = "temp.pdf";

// The path with ".pdf" appended unless it already ends so, in either case.
QString ensurePdfExtension(const QString& path);

// Writes all bytes to an open device; false when any byte is refused.
bool writePdfReport(QIODevice& device, const QByteArray& pdf);

// Replaces the file at path through the whole-file writer: on any failure the previous file, if
// there was one, stays as it was and false is returned (show pdfOutputFileError), with the reason
// when asked for.
bool writePdfReport(const QString& path, const QByteArray& pdf, FileProblem* problem = nullptr);

// UTF-8 text of a report that could not be written, Japanese (uiLang 0) or English.
std::string_view pdfOutputFileError(int uiLang);

// The program's version, as the first page shows it.
QString programVersion();
