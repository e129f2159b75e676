#include "ui/export/CsvExportDialog.h"

#include "ui/widgets/Prompter.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>
#include <string>
#include <string_view>

const std::array<int, kCsvSectionCount> CsvExportDialog::kSectionIds = {
    1378, 1349, 1356, 1352, 1370, 1374, 1360, 1364, 1382,
};

namespace {

struct BoxText {
    const char* english;
    const char* japanese;
};

const BoxText kBoxTexts[kCsvSectionCount] = {
    {"Basic setting", "基本情報"},
    {"System", "ｼｽﾃﾑ設定"},
    {"Data storing method", "収録設定"},
    {"Display setting", "表示設定"},
    {"Error output", "異常時出力設定"},
    {"Hardware configuration", "ﾊｰﾄﾞｳｪｱｺﾝﾌｨｷﾞｭﾚｰｼｮﾝ"},
    {"Pen setting", "ﾍﾟﾝ設定"},
    {"Display pen select", "表示ﾍﾟﾝ選択"},
    {"Comment", "ｺﾒﾝﾄ設定"},
};

} // namespace

CsvExportDialog::CsvExportDialog(const SettingImage& image, const Locale& locale, QWidget* parent)
    : Dialog(locale.uiLang, parent), m_image(image), m_locale(locale) {
    buildDialog();
}

CsvExportDialog::~CsvExportDialog() = default;

void CsvExportDialog::buildDialog() {
    setWindowTitle(QStringLiteral("Export setting to CSV"));
    setJapaneseTitle(QString::fromUtf8("設定ﾌｧｲﾙ CSV出力"));

    auto* top = new QHBoxLayout(this);
    auto* column = new QVBoxLayout;
    top->addLayout(column);
    for (int s = 0; s < kCsvSectionCount; ++s) {
        // Every box starts unchecked.
        m_boxes[s] =
            reg(kSectionIds[s], new QCheckBox(QString::fromUtf8(kBoxTexts[s].english), this));
        setJapaneseText(m_boxes[s], QString::fromUtf8(kBoxTexts[s].japanese));
        column->addWidget(m_boxes[s]);
    }

    auto* buttons = new QVBoxLayout;
    m_output = reg(IdOutput, new QPushButton(QStringLiteral("Output"), this));
    setJapaneseText(m_output, QString::fromUtf8("出力"));
    m_close = reg(IdClose, new QPushButton(QStringLiteral("Close"), this));
    setJapaneseText(m_close, QString::fromUtf8("閉じる"));
    m_close->setDefault(true);
    buttons->addWidget(m_output);
    buttons->addWidget(m_close);
    buttons->addStretch();
    top->addLayout(buttons);

    connect(m_output, &QPushButton::clicked, this, &CsvExportDialog::WriteCsvReport);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
}

CsvSections CsvExportDialog::checkedSections() const {
    CsvSections sections{};
    for (int s = 0; s < kCsvSectionCount; ++s) {
        sections[s] = m_boxes[s]->isChecked();
    }
    return sections;
}

void CsvExportDialog::WriteCsvReport() {
    const CsvSections sections = checkedSections();
    if (!anyCsvSection(sections)) {
        return;
    }
    Prompter& prompter = Prompter::instance();
    FileRequest request;
    request.fileName = utf8(kCsvInitialFileName);
    const std::optional<QString> chosen = prompter.saveFileName(this, request);
    if (!chosen || chosen->isEmpty()) {
        return;
    }
    // The question is about the name that will really be written.
    const QString path = EnsureCsvExtension(*chosen);
    if (csvTargetExists(path) &&
        prompter.message(this, utf8(csvOverwriteQuestion(uiLang())), MessageButtons::OkCancel,
                         MessageIcon::Exclamation) != Answer::Ok) {
        return;
    }
    const std::string report = buildCsvReport(m_image, sections, m_locale);
    // The writer replaces the file only once every byte is in; a failure leaves an old one intact.
    if (!writeCsvReport(path, report)) {
        prompter.plain(this, utf8(csvOutputFileError(uiLang())));
    }
}
