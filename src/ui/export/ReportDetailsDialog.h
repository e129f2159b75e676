#pragma once

// The small dialog before the report's file dialog: the site, the recorder's name and who
// prepared the report, for its first page and its document information. What was typed is
// remembered for the setting file's name and offered again the next time.

#include "ui/widgets/Dialog.h"

#include <QString>

class QLineEdit;
class QPushButton;

struct ReportDetails {
    QString site;
    QString recorderName;
    QString preparedBy;
};

// What was last given for a setting file of that name (its name alone, not its folder).
ReportDetails rememberedReportDetails(const QString& settingFile);
void rememberReportDetails(const QString& settingFile, const ReportDetails& details);

class ReportDetailsDialog : public Dialog {
    Q_OBJECT
public:
    enum : int {
        IdOk = 1,
        IdSkip = 2,
        IdSite = 1410,
        IdRecorderName = 1411,
        IdPreparedBy = 1412,
        IdSiteLabel = 1413,
        IdRecorderNameLabel = 1414,
        IdPreparedByLabel = 1415,
    };

    ReportDetailsDialog(int uiLang, const ReportDetails& details, QWidget* parent = nullptr);

    ReportDetails details() const;

private:
    QLineEdit* m_site = nullptr;
    QLineEdit* m_recorderName = nullptr;
    QLineEdit* m_preparedBy = nullptr;
};

// Asks for the details of a report of the settings in settingFile; "Skip" (or closing the dialog)
// goes on with what was remembered, OK remembers what was typed.
ReportDetails askReportDetails(QWidget* parent, int uiLang, const QString& settingFile);
