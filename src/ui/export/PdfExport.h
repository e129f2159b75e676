#pragma once

// The commissioning report from the main window: the report's details (site, recorder, author),
// a file name (proposing "temp.pdf"), the question before an existing file is replaced, then the
// report through the whole-file writer.

#include "core/platform/Locale.h"

#include <QString>

#include <memory>

class QWidget;
struct SettingImage;

// The name with ".pdf" appended unless it already ends with ".pdf" in either case.
QString ensurePdfExtension(const QString& path);

// `settingFile` names the settings' file on the report's pages; empty: the report's own name.
// With the settings as found (read from the recorder at asFoundSource), the report lists the
// changes from them to `image`.
void exportPdfReport(QWidget* parent, const SettingImage& image, const Locale& locale,
                     const QString& settingFile,
                     std::shared_ptr<const SettingImage> asFound = nullptr,
                     const QString& asFoundSource = {});
