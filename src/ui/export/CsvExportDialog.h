#pragma once

// The CSV export dialog: nine section boxes, "Output" writes the report of the chosen sections to
// a file the user picks, "Close" ends the dialog. The settings record is only read.

#include "core/platform/Locale.h"
#include "core/record/SettingImage.h"
#include "core/report/CsvReport.h"
#include "ui/widgets/Dialog.h"

#include <array>

class QCheckBox;
class QPushButton;

class CsvExportDialog : public Dialog {
    Q_OBJECT
public:
    enum : int {
        IdClose = 1,
        IdOutput = 1084,
        // The section boxes.
        IdBasic = 1378,
        IdSystem = 1349,
        IdDataStoring = 1356,
        IdDisplay = 1352,
        IdErrorOutput = 1370,
        IdHardware = 1374,
        IdPens = 1360,
        IdDisplayPenGroups = 1364,
        IdComments = 1382,
        // The report as UTF-8 with a byte-order mark instead of the local code page's bytes.
        IdUtf8 = 1386,
    };
    // The check boxes in report order (index: the position of a CsvSection).
    static constexpr std::array<int, kCsvSectionCount> kSectionIds = {
        IdBasic,    IdSystem, IdDataStoring,      IdDisplay,  IdErrorOutput,
        IdHardware, IdPens,   IdDisplayPenGroups, IdComments,
    };

    CsvExportDialog(const SettingImage& image, const Locale& locale, QWidget* parent = nullptr);
    ~CsvExportDialog() override;

    // The sections whose boxes are checked.
    CsvSections checkedSections() const;
    CsvEncoding chosenEncoding() const;

public slots:
    // "Output": ask for the file, confirm an overwrite, write the report.
    void writeReport();

private:
    void buildDialog();

    const SettingImage& m_image;
    Locale m_locale;
    std::array<QCheckBox*, kCsvSectionCount> m_boxes{};
    QCheckBox* m_utf8 = nullptr;
    QPushButton* m_output = nullptr;
    QPushButton* m_close = nullptr;
};
