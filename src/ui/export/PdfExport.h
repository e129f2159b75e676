#pragma once

// The commissioning report from the main window: a file name (proposing "temp.pdf"), the question
// before an existing file is replaced, then the report through the whole-file writer.

#include "core/platform/Locale.h"

#include <QString>

class QWidget;
struct SettingImage;

// The name with ".pdf" appended unless it already ends with ".pdf" in either case.
QString ensurePdfExtension(const QString& path);

// `settingFile` names the settings' file on the report's pages; empty: the report's own name.
void exportPdfReport(QWidget* parent, const SettingImage& image, const Locale& locale,
                     const QString& settingFile);
