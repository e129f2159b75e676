#pragma once

// The CSV export dialog: nine section boxes, "Output" writes the report of the chosen sections to
// a file the user picks, "Close" ends the dialog. The settings record is only read.

#include "export/CsvReport.h"
#include "image/SettingImage.h"
#include "platform/Dialog.h"
#include "platform/Locale.h"

#include <array>

class QCheckBox;
class QPushButton;

class SET_CSV : public platform::Dialog {
    Q_OBJECT
public:
    enum : int { IdClose = 1, IdOutput = 1084 };
    // The check boxes in report order (index = CsvSection).
    static const std::array<int, kCsvSectionCount> kSectionIds;

    SET_CSV(const SettingImage& image, const platform::Locale& locale, QWidget* parent = nullptr);
    ~SET_CSV() override;

    // The sections whose boxes are checked.
    CsvSections checkedSections() const;

public slots:
    // "Output": ask for the file, confirm an overwrite, write the report.
    void WriteCsvReport();

private:
    void buildDialog();

    const SettingImage& m_image;
    platform::Locale m_locale;
    std::array<QCheckBox*, kCsvSectionCount> m_boxes{};
    QPushButton* m_output = nullptr;
    QPushButton* m_close = nullptr;
};
