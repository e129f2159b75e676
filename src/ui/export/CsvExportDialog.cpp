/*
 * Lets the user tick report sections and an encoding, then writes the chosen parts of the setting
 * to a CSV file. The constructor builds the controls, and the Output button runs the whole export
 * in one pass: collect sections, ask for a file, confirm an overwrite, build the text, write it.
 * Each step can end the pass early, and the dialog stays open afterwards in every case, so several
 * exports can follow one another. The folder and encoding are remembered through the profile.
 */
#include "ui/export/CsvExportDialog.h"

#include "core/platform/Profile.h"
#include "core/platform/WholeFile.h"
#include "ui/widgets/Prompter.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>
#include <string>
#include <string_view>

namespace {

// In report order.
constexpr Label kBoxTexts[kCsvSectionCount] = {
    {"基本情報", "Basic setting"},
    {"ｼｽﾃﾑ設定", "System"},
    {"収録設定", "Data storing method"},
    {"表示設定", "Display setting"},
    {"異常時出力設定", "Error output"},
    {"ﾊｰﾄﾞｳｪｱｺﾝﾌｨｷﾞｭﾚｰｼｮﾝ", "Hardware configuration"},
    {"ﾍﾟﾝ設定", "Pen setting"},
    {"表示ﾍﾟﾝ選択", "Display pen select"},
    {"ｺﾒﾝﾄ設定", "Comment"},
};

// The profile entry that remembers the last encoding chosen.
constexpr char16_t kEncodingEntry[] = u"CsvEncoding";
constexpr char16_t kUtf8Value[] = u"utf-8";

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
    // The index s ties a box to its id, its text and, in checkedSections(), its section, so all of
    // these must keep the same order.
    for (int s = 0; s < kCsvSectionCount; ++s) {
        // Every box starts unchecked.
        m_boxes[s] = makeCheckBox(kSectionIds[s], kBoxTexts[s]);
        column->addWidget(m_boxes[s]);
    }
    column->addSpacing(8);
    m_utf8 = makeCheckBox(IdUtf8, {"UTF-8で出力(BOM付き)", "UTF-8 with byte-order mark"});
    // Only an exact match ticks the box; any other stored value leaves the local encoding chosen.
    m_utf8->setChecked(Profile().readString(QString::fromUtf16(kEncodingEntry)) ==
                       QString::fromUtf16(kUtf8Value));
    column->addWidget(m_utf8);

    auto* buttons = new QVBoxLayout;
    m_output = makeButton(IdOutput, {"出力", "Output"});
    m_close = makeButton(IdClose, {"閉じる", "Close"});
    // Enter on a focused button presses that button, anywhere else Close.
    m_output->setAutoDefault(true);
    m_close->setAutoDefault(true);
    m_close->setDefault(true);
    buttons->addWidget(m_output);
    buttons->addWidget(m_close);
    buttons->addStretch();
    top->addLayout(buttons);

    connect(m_output, &QPushButton::clicked, this, &CsvExportDialog::writeReport);
    // Close accepts the dialog, so an accepted result does not tell whether a file was written.
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
}

CsvSections CsvExportDialog::checkedSections() const {
    CsvSections sections{};
    for (int s = 0; s < kCsvSectionCount; ++s) {
        sections.setFlag(csvSectionAt(s), m_boxes[s]->isChecked());
    }
    return sections;
}

CsvEncoding CsvExportDialog::chosenEncoding() const {
    return m_utf8->isChecked() ? CsvEncoding::Utf8 : CsvEncoding::Local;
}

// Nothing is written or remembered until the user has passed every question.
void CsvExportDialog::writeReport() {
    const CsvSections sections = checkedSections();
    // With no box ticked the button does nothing, and no file dialog appears.
    if (!anyCsvSection(sections)) {
        return;
    }
    Prompter& prompter = Prompter::instance();
    FileRequest request;
    request.directory = Profile().dialogFolder(FileKind::Csv);
    request.fileName = utf8(kCsvInitialFileName);
    const std::optional<QString> chosen = prompter.saveFileName(this, request);
    if (!chosen || chosen->isEmpty()) {
        return;
    }
    // The question is about the name that will really be written.
    const QString path = ensureCsvExtension(*chosen);
    // The question is asked only when the target exists. Any answer but OK ends the export without
    // going back to the file dialog.
    if (csvTargetExists(path) &&
        prompter.message(this, utf8(csvOverwriteQuestion(uiLang())), MessageButtons::OkCancel,
                         MessageIcon::Exclamation) != Answer::Ok) {
        return;
    }
    const CsvEncoding encoding = chosenEncoding();
    // The encoding is settled while the report is built; the writer gets only the path and the
    // finished bytes.
    const std::string report = buildCsvReport(m_image, sections, m_locale, encoding);
    // The writer replaces the file only once every byte is in; a failure leaves an old one intact.
    FileProblem problem;
    if (!writeCsvReport(path, report, &problem)) {
        prompter.plain(
            this, fileMessageText(utf8(csvOutputFileError(uiLang())), path, problem, uiLang()));
        return;
    }
    // Reached only after a successful write, so a cancelled or failed export keeps the earlier
    // folder and encoding. The value stored for UTF-8 is the same constant the constructor's check
    // compares with, which is what ticks the box next time.
    Profile().rememberFolderOf(FileKind::Csv, path);
    Profile().writeString(QString::fromUtf16(kEncodingEntry), encoding == CsvEncoding::Utf8
                                                                  ? QString::fromUtf16(kUtf8Value)
                                                                  : QStringLiteral("local"));
}
