#pragma once

// The commissioning report from the main window: the report's details (site, recorder, author),
// a file name (proposing the setting file's), the question before an existing file is replaced,
// then the report through the whole-file writer.
#include "core/platform/Locale.h"

#include <QString>

#include <memory>

class QWidget;
struct SettingImage;

// What the report's pages name as the settings' file: the setting file, marked when the
// settings were changed since it was read or written; the report's own name when there is none.
QString pdfReportFileLabel(const QString& settingFile, bool changed, const QString& reportPath,
                           int uiLang);

// `settingFile` is the whole path of the settings' file (empty: none). The dialog proposes its
// name with ".pdf" ("temp.pdf" without one) and opens in the folder of the last report. With the
// settings as found (read from the recorder at asFoundSource), the report lists the changes from
// them to `image`.
void exportPdfReport(QWidget* parent, const SettingImage& image, const Locale& locale,
                     const QString& settingFile, bool changed = false,
                     std::shared_ptr<const SettingImage> asFound = nullptr,
                     const QString& asFoundSource = {});
