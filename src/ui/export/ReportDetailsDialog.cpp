/*
 * Asks for three texts about a report and keeps them in the profile under the setting file's name.
 * askReportDetails ties the steps together: it reads the stored texts, fills the dialog with them,
 * and stores the dialog's texts only when it is accepted. Reading and storing both build their
 * keys with entry(), so the field names must be spelled alike in the two functions, or a stored
 * text is not found again.
 */
#include "ui/export/ReportDetailsDialog.h"

#include "core/platform/Profile.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A profile entry per setting file name; the name is encoded, since a profile key must not hold
// the separators a file name may.
QString entry(const QString& settingFile, const char* field) {
    const QString name = QFileInfo(settingFile).fileName();
    // Both values go into one arg() call because the encoded name can itself contain something
    // like a place marker: "a+b.set" becomes "a%2Bb.set", and a second, chained arg() would put
    // the field into that "%2". The key for "Site" is "ReportDetails/a%2Bb.set/Site". Settings
    // without a file share the name "-".
    return QStringLiteral("ReportDetails/%1/%2")
        .arg(QString::fromLatin1(
                 QUrl::toPercentEncoding(name.isEmpty() ? QStringLiteral("-") : name)),
             QString::fromLatin1(field));
}

// Room for a plant's name; the report wraps what is longer.
constexpr int kMaxDetailChars = 80;

} // namespace

ReportDetails rememberedReportDetails(const QString& settingFile) {
    const Profile profile;
    return {profile.readString(entry(settingFile, "Site")),
            profile.readString(entry(settingFile, "RecorderName")),
            profile.readString(entry(settingFile, "PreparedBy"))};
}

void rememberReportDetails(const QString& settingFile, const ReportDetails& details) {
    Profile profile;
    profile.writeString(entry(settingFile, "Site"), details.site);
    profile.writeString(entry(settingFile, "RecorderName"), details.recorderName);
    profile.writeString(entry(settingFile, "PreparedBy"), details.preparedBy);
}

ReportDetailsDialog::ReportDetailsDialog(int uiLang, const ReportDetails& details, QWidget* parent)
    : Dialog(uiLang, parent) {
    setWindowTitle(QStringLiteral("Report details"));
    setJapaneseTitle(QString::fromUtf8("レポートの情報"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    top->addLayout(grid);
    const auto edit = [&](int id, const QString& value) {
        auto* e = reg(id, new QLineEdit(value, this));
        // The limit also cuts a remembered text that is longer than this, not just what is typed.
        e->setMaxLength(kMaxDetailChars);
        e->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
        return e;
    };
    m_site = edit(IdSite, details.site);
    m_recorderName = edit(IdRecorderName, details.recorderName);
    m_preparedBy = edit(IdPreparedBy, details.preparedBy);
    addRow(grid, makeLabel(IdSiteLabel, {"サイト", "Site"}), m_site);
    addRow(grid, makeLabel(IdRecorderNameLabel, {"レコーダ名", "Recorder name"}), m_recorderName);
    addRow(grid, makeLabel(IdPreparedByLabel, {"作成者", "Prepared by"}), m_preparedBy);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = makeButton(IdOk, {"OK", "OK"});
    QPushButton* skip = makeButton(IdSkip, {"スキップ", "Skip"});
    ok->setDefault(true);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(skip, QDialogButtonBox::RejectRole);
    top->addWidget(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(skip, &QPushButton::clicked, this, &QDialog::reject);
}

ReportDetails ReportDetailsDialog::details() const {
    // Blanks at either end are dropped, so a field of spaces alone counts as empty.
    return {m_site->text().trimmed(), m_recorderName->text().trimmed(),
            m_preparedBy->text().trimmed()};
}

ReportDetails askReportDetails(QWidget* parent, int uiLang, const QString& settingFile) {
    const ReportDetails remembered = rememberedReportDetails(settingFile);
    ReportDetailsDialog dialog(uiLang, remembered, parent);
    if (dialog.runModal() != QDialog::Accepted) {
        return remembered;
    }
    const ReportDetails typed = dialog.details();
    // An emptied field is stored too and replaces the earlier text.
    rememberReportDetails(settingFile, typed);
    return typed;
}
