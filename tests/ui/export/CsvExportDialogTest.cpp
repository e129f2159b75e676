/*
 * Drives the CSV export dialog through its own controls and compares the files it writes with
 * reports built directly by buildCsvReport. The fixture holds a factory-default image, a temporary
 * folder and a scripted prompter that stands in for save dialogs, message boxes and modal loops. A
 * test ticks sections, queues the file choice and answers, then clicks Output, since the click
 * runs the whole export before it returns. The cases cover file naming, overwriting, failed
 * writes, the remembered folder and encoding, keyboard use, and the texts in English and Japanese.
 */
#include "ui/export/CsvExportDialog.h"

#include "core/platform/Profile.h"
#include "core/record/DeviceText.h"
#include "core/record/FactoryDefaults.h"
#include "core/report/CsvReport.h"

#include "support/QtPrinters.h"
#include "support/ScriptedPrompter.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include "support/FileSizeLimit.h"
#endif

#include <initializer_list>
#include <string>

namespace {

using testsupport::ScriptedPrompter;

const Locale kEnglish = localeFromLanguageId(kLangEnglishUs);
const Locale kJapanese = localeFromLanguageId(kLangJapanese);

const QString kRewriteEn = QStringLiteral("Are you sure you want to rewrite?");
const QString kErrorEn = QStringLiteral("Output File input error!");

// A file that is missing or cannot be opened gives an empty array, just as an empty file does.
// Comparing the result with a non-empty report therefore also proves that the file exists.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because the ASSERT macros need it. A failed assertion leaves only this helper, not
// the calling test. The file is flushed and closed when the QFile goes out of scope.
void putFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The length is passed along with the data, so the bytes are taken as they are, with no text
// conversion and no stop at a zero byte.
QByteArray bytesOf(const std::string& report) {
    return QByteArray(report.data(), qsizetype(report.size()));
}

class CsvExportDialogTest : public ::testing::Test {
protected:
    // The same locale fills the image's default texts here and is used again by expected(). A
    // derived fixture changes the language of both by passing another locale.
    explicit CsvExportDialogTest(const Locale& locale = kEnglish) : m_locale(locale) {
        factoryReset(m_image, DeviceText(m_locale));
    }

    // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
    // folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Only ticks boxes and never clears one, so sections add up over several calls on the same
    // dialog. Each box is found by using the section's position as the index into kSectionIds.
    void check(CsvExportDialog& dlg, std::initializer_list<CsvSection> sections) {
        for (const CsvSection s : sections) {
            dlg.control<QCheckBox>(CsvExportDialog::kSectionIds[std::size_t(csvSectionPosition(s))])
                ->setChecked(true);
        }
    }

    // One press of "Output" that picks `chosen` in the save dialog.
    void output(CsvExportDialog& dlg, const QString& chosen) {
        // The choice has to be queued before the click, because the click asks for the file name
        // and writes the report before it returns.
        m_prompter.file(chosen);
        dlg.control<QPushButton>(CsvExportDialog::IdOutput)->click();
    }

    // Sections are combined as flags, so the order of the list has no effect on the result. The
    // report comes from buildCsvReport itself, which means these tests check what the dialog
    // passes on and writes, not the report's wording.
    QByteArray expected(std::initializer_list<CsvSection> chosen) const {
        CsvSections sections;
        for (const CsvSection s : chosen) {
            sections |= s;
        }
        return bytesOf(buildCsvReport(m_image, sections, m_locale));
    }

    Locale m_locale;
    SettingImage m_image;
    QTemporaryDir m_dir;
    ScriptedPrompter m_prompter;
    // Must stay below m_prompter: it is built from a reference to it, and reverse destruction ends
    // the scope while the prompter still exists.
    testsupport::PrompterScope m_scope{m_prompter};
};

TEST_F(CsvExportDialogTest, OutputWritesTheReportOfTheCheckedSections) {
    CsvExportDialog dlg(m_image, m_locale);
    for (const int id : CsvExportDialog::kSectionIds) {
        EXPECT_FALSE(dlg.control<QCheckBox>(id)->isChecked()) << id;
    }
    // Checked out of report order: the report keeps its own order.
    check(dlg, {CsvComments, CsvBasic, CsvPens});
    output(dlg, path(QStringLiteral("report.csv")));

    ASSERT_EQ(m_prompter.fileCalls.size(), 1u);
    const FileRequest& request = m_prompter.fileCalls[0].request;
    EXPECT_TRUE(m_prompter.fileCalls[0].save);
    EXPECT_EQ(request.fileName, QStringLiteral("temp.CSV"));
    EXPECT_TRUE(request.filter.isEmpty());
    EXPECT_TRUE(request.defaultSuffix.isEmpty());
    EXPECT_TRUE(m_prompter.messages.empty()) << "no message on success";
    EXPECT_EQ(fileBytes(path(QStringLiteral("report.csv"))),
              expected({CsvBasic, CsvPens, CsvComments}));

    // The dialog stays usable for further exports; Close ends it the OK way.
    EXPECT_EQ(m_image.sysInputChannels, 12) << "the record is only read";
    // The script runs inside runModal() further down. It presses Close and hands back the dialog's
    // own result, so the final check sees what Close set, not a value chosen by the test.
    m_prompter.modal([&dlg](QDialog& d) {
        dlg.control<QPushButton>(CsvExportDialog::IdClose)->click();
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    EXPECT_EQ(dlg.runModal(), QDialog::Accepted);
}

TEST_F(CsvExportDialogTest, TheExtensionRuleNamesTheFileWritten) {
    struct Case {
        const char* chosen;
        const char* written;
    };
    // An ending of .csv in any letter case is kept, and any other name gets .CSV added after its
    // full text. So c.txt becomes c.txt.CSV, not c.CSV, and e.csvx counts as a different extension
    // although it begins with csv.
    const Case cases[] = {
        {"a.csv", "a.csv"}, {"b.CsV", "b.CsV"},       {"c.txt", "c.txt.CSV"},
        {"d", "d.CSV"},     {"e.csvx", "e.csvx.CSV"},
    };
    CsvExportDialog dlg(m_image, m_locale);
    check(dlg, {CsvBasic});
    for (const Case& c : cases) {
        output(dlg, path(QString::fromLatin1(c.chosen)));
        const QString written = path(QString::fromLatin1(c.written));
        EXPECT_EQ(fileBytes(written), expected({CsvBasic})) << c.chosen;
        // Where the name was changed, the name as picked must not exist as well. Otherwise an
        // export that wrote both files would pass.
        if (std::string(c.chosen) != c.written) {
            EXPECT_FALSE(QFile::exists(path(QString::fromLatin1(c.chosen)))) << c.chosen;
        }
    }
    EXPECT_TRUE(m_prompter.messages.empty());
}

TEST_F(CsvExportDialogTest, TheSaveDialogStartsInTheFolderOfTheLastReportWritten) {
    {
        // Whatever an earlier test left behind is a folder that has gone.
        QTemporaryDir gone;
        Profile().rememberFolderOf(FileKind::Csv, gone.filePath(QStringLiteral("old.csv")));
    }
    QTemporaryDir settings;
    // Setting files get a different, existing folder, so the first CSV request would show it if
    // the two kinds shared one entry.
    Profile().rememberFolderOf(FileKind::Setting, settings.filePath(QStringLiteral("a.QDP70")));
    QTemporaryDir reports;
    {
        CsvExportDialog dlg(m_image, m_locale);
        check(dlg, {CsvBasic});
        output(dlg, reports.filePath(QStringLiteral("r.csv")));
        // A write that fails remembers nothing.
        output(dlg, path(QStringLiteral("no-such-folder/r.csv")));
    }
    // A later dialog, as after a new start: the profile holds the folder.
    CsvExportDialog dlg(m_image, m_locale);
    check(dlg, {CsvBasic});
    // An empty choice is enough, because only the starting folder of this third request is of
    // interest.
    output(dlg, QString());
    ASSERT_EQ(m_prompter.fileCalls.size(), 3u);
    EXPECT_EQ(m_prompter.fileCalls[0].request.directory, testsupport::unrememberedFolder())
        << "setting files keep a folder of their own";
    // The second request was made before its write failed, so it shows the folder of r.csv. The
    // third shows that the failed write did not replace that folder.
    EXPECT_EQ(m_prompter.fileCalls[1].request.directory, reports.path());
    EXPECT_EQ(m_prompter.fileCalls[2].request.directory, reports.path());
    EXPECT_EQ(Profile().lastFolder(FileKind::Setting), settings.path());
}

TEST_F(CsvExportDialogTest, SecondExportToTheSameNameAsksBeforeOverwriting) {
    CsvExportDialog dlg(m_image, m_locale);
    check(dlg, {CsvBasic});
    // The question concerns the final name: report.txt itself never exists.
    const QString chosen = path(QStringLiteral("report.txt"));
    const QString written = path(QStringLiteral("report.txt.CSV"));
    output(dlg, chosen);
    EXPECT_TRUE(m_prompter.messages.empty()) << "a new file needs no question";
    const QByteArray first = fileBytes(written);
    ASSERT_EQ(first, expected({CsvBasic}));

    // A second section is added so that the new report differs from the first. Without it, an
    // overwrite despite Cancel would leave equal bytes and go unnoticed.
    check(dlg, {CsvSystem});
    m_prompter.answer(Answer::Cancel);
    output(dlg, chosen);
    ASSERT_EQ(m_prompter.messages.size(), 1u);
    EXPECT_EQ(m_prompter.messages[0].text, kRewriteEn);
    EXPECT_EQ(m_prompter.messages[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(m_prompter.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(fileBytes(written), first) << "Cancel writes nothing";

    m_prompter.answer(Answer::Ok);
    output(dlg, chosen);
    EXPECT_EQ(m_prompter.messages.size(), 2u);
    // The sections ticked before the cancelled export are still ticked, so the retry writes both
    // Basic and System.
    EXPECT_EQ(fileBytes(written), expected({CsvBasic, CsvSystem}));
}

TEST_F(CsvExportDialogTest, AFileThatCannotBeCreatedShowsTheErrorAndChangesNothing) {
    // A parent that is a regular file cannot hold a file, even for root.
    const QString blocker = path(QStringLiteral("blocker"));
    const QByteArray old = QByteArrayLiteral("not a folder\n");
    putFile(blocker, old);
    CsvExportDialog dlg(m_image, m_locale);
    check(dlg, {CsvBasic});
    output(dlg, blocker + QStringLiteral("/out.csv"));

    ASSERT_EQ(m_prompter.messages.size(), 1u);
    // The message, then the file and the system's reason.
    const QString second = QDir::toNativeSeparators(blocker + QStringLiteral("/out.csv"));
    // Only the start of the text is compared, since the reason after the colon comes from the
    // system and varies. The path is expected with native separators.
    EXPECT_TRUE(
        m_prompter.messages[0].text.startsWith(kErrorEn + u'\n' + second + QStringLiteral(": ")))
        << m_prompter.messages[0].text.toStdString();
    EXPECT_EQ(m_prompter.messages[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(fileBytes(blocker), old);
}

#ifdef Q_OS_UNIX
using testsupport::FileSizeLimit;

TEST_F(CsvExportDialogTest, AnIncompleteWriteShowsTheErrorAndKeepsTheOldFile) {
    const QString target = path(QStringLiteral("old.CSV"));
    const QByteArray old = QByteArrayLiteral("the previous report\n");
    putFile(target, old);
    CsvExportDialog dlg(m_image, m_locale);
    check(dlg, {CsvPens});
    // The report has to be longer than the limit set below. A shorter one would be written in full
    // and the failure path would never run.
    ASSERT_GT(expected({CsvPens}).size(), 256);
    // The target exists, so the overwrite question comes before the write and needs an answer.
    // That makes it message 0 and the write error message 1.
    m_prompter.answer(Answer::Ok);
    {
        // The inner block keeps the limit object alive for this one export only, so it has ended
        // before the files are read back and checked.
        FileSizeLimit limit(256);
        ASSERT_TRUE(limit.ok());
        output(dlg, target);
    }
    ASSERT_EQ(m_prompter.messages.size(), 2u);
    EXPECT_EQ(m_prompter.messages[0].text, kRewriteEn);
    EXPECT_TRUE(m_prompter.messages[1].text.startsWith(kErrorEn + u'\n' +
                                                       QDir::toNativeSeparators(target)));
    EXPECT_EQ(fileBytes(target), old);
    // Listing the whole folder catches a leftover under any name, which checking the target alone
    // would miss.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.CSV")})
        << "no partial file is left behind";
}
#endif

TEST_F(CsvExportDialogTest, NoSectionCheckedDoesNothing) {
    CsvExportDialog dlg(m_image, m_locale);
    // A file is queued although none should be asked for. If the dialog did open the save dialog,
    // the call would be recorded and a file could appear in the folder.
    m_prompter.file(path(QStringLiteral("never.csv")));
    dlg.control<QPushButton>(CsvExportDialog::IdOutput)->click();
    EXPECT_TRUE(m_prompter.fileCalls.empty()) << "not even the save dialog";
    EXPECT_TRUE(m_prompter.messages.empty());
    EXPECT_TRUE(QDir(m_dir.path()).isEmpty());
}

TEST_F(CsvExportDialogTest, EnterOnOutputOutputsAndElsewhereCloses) {
    CsvExportDialog dlg(m_image, m_locale);
    dlg.show();
    check(dlg, {CsvBasic});
    m_prompter.file(path(QStringLiteral("enter.csv")));
    QTest::keyClick(dlg.control(CsvExportDialog::IdOutput), Qt::Key_Return);
    EXPECT_EQ(fileBytes(path(QStringLiteral("enter.csv"))), expected({CsvBasic}));
    EXPECT_TRUE(dlg.isVisible());

    // The same key on a check box ends the dialog with Accepted. The call count stays at 1, so
    // closing this way does not export a second time.
    QTest::keyClick(dlg.control(CsvExportDialog::IdBasic), Qt::Key_Return);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(m_prompter.fileCalls.size(), 1u);
}

struct BoxText {
    int id;
    const char* english;
    const char* japanese;
};

const BoxText kTexts[] = {
    {CsvExportDialog::IdBasic, "Basic setting", "基本情報"},
    {CsvExportDialog::IdSystem, "System", "ｼｽﾃﾑ設定"},
    {CsvExportDialog::IdDataStoring, "Data storing method", "収録設定"},
    {CsvExportDialog::IdDisplay, "Display setting", "表示設定"},
    {CsvExportDialog::IdErrorOutput, "Error output", "異常時出力設定"},
    {CsvExportDialog::IdHardware, "Hardware configuration", "ﾊｰﾄﾞｳｪｱｺﾝﾌｨｷﾞｭﾚｰｼｮﾝ"},
    {CsvExportDialog::IdPens, "Pen setting", "ﾍﾟﾝ設定"},
    {CsvExportDialog::IdDisplayPenGroups, "Display pen select", "表示ﾍﾟﾝ選択"},
    {CsvExportDialog::IdComments, "Comment", "ｺﾒﾝﾄ設定"},
    {CsvExportDialog::IdOutput, "Output", "出力"},
    {CsvExportDialog::IdClose, "Close", "閉じる"},
};

// QAbstractButton is the common base of check boxes and push buttons, so one lookup serves the
// whole table. A control that is not found gives a marker text, and the test then reports a
// mismatch instead of using a null pointer.
QString buttonText(const CsvExportDialog& dlg, int id) {
    auto* button = dlg.control<QAbstractButton>(id);
    return button != nullptr ? button->text() : QStringLiteral("<missing>");
}

TEST_F(CsvExportDialogTest, EnglishTexts) {
    CsvExportDialog dlg(m_image, m_locale);
    // The texts are read while the dialog is running modally, so the script has to be queued
    // before runModal().
    m_prompter.modal([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Export setting to CSV"));
        for (const BoxText& t : kTexts) {
            EXPECT_EQ(buttonText(dlg, t.id), QString::fromUtf8(t.english)) << t.id;
        }
        return QDialog::Accepted;
    });
    dlg.runModal();
}

class CsvExportDialogJapaneseTest : public CsvExportDialogTest {
protected:
    // Passing the locale to the base constructor makes the image's default texts, the dialog and
    // the expected report all Japanese.
    CsvExportDialogJapaneseTest() : CsvExportDialogTest(kJapanese) {}
};

TEST_F(CsvExportDialogJapaneseTest, TextsMessagesAndReportInJapanese) {
    CsvExportDialog dlg(m_image, m_locale);
    const QString target = path(QStringLiteral("jp.csv"));
    putFile(target, QByteArrayLiteral("old\n"));
    const QString blocker = path(QStringLiteral("blocker"));
    putFile(blocker, QByteArrayLiteral("x"));
    m_prompter.modal([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8("設定ﾌｧｲﾙ CSV出力"));
        for (const BoxText& t : kTexts) {
            EXPECT_EQ(buttonText(dlg, t.id), QString::fromUtf8(t.japanese)) << t.id;
        }
        check(dlg, {CsvSystem, CsvDisplayPenGroups});
        // One answer is enough for the two exports. The first target exists and raises the
        // overwrite question, while the second cannot be created and goes straight to the error,
        // which gives two messages in all.
        m_prompter.answer(Answer::Ok);
        output(dlg, target);
        output(dlg, blocker + QStringLiteral("/out.csv"));
        return QDialog::Accepted;
    });
    dlg.runModal();
    ASSERT_EQ(m_prompter.messages.size(), 2u);
    EXPECT_EQ(m_prompter.messages[0].text, QString::fromUtf8("上書きしてよろしいですか？"));
    EXPECT_TRUE(
        m_prompter.messages[1].text.startsWith(QString::fromUtf8("出力ファイルエラー！\n")));
    EXPECT_EQ(fileBytes(target), expected({CsvSystem, CsvDisplayPenGroups}));
}

} // namespace

namespace {

// Each dialog lives in a block of its own, so it is destroyed before the next one is built and the
// choice can only reach that one from outside the dialog.
TEST_F(CsvExportDialogTest, TheUtf8ChoiceWritesTheSameReportAsUtf8AndIsRemembered) {
    const QString file = path(QStringLiteral("utf8.csv"));
    {
        CsvExportDialog dlg(m_image, m_locale);
        auto* utf8 = dlg.control<QCheckBox>(CsvExportDialog::IdUtf8);
        // Set explicitly, because the choice outlives a dialog and the state this one starts with
        // depends on what ran before.
        utf8->setChecked(false);
        check(dlg, {CsvPens});
        output(dlg, file);
        EXPECT_EQ(fileBytes(file), expected({CsvPens}));
    }
    {
        CsvExportDialog dlg(m_image, m_locale);
        auto* utf8 = dlg.control<QCheckBox>(CsvExportDialog::IdUtf8);
        EXPECT_FALSE(utf8->isChecked());
        utf8->setChecked(true);
        check(dlg, {CsvPens});
        m_prompter.answer(Answer::Ok); // the overwrite question
        output(dlg, file);
        EXPECT_EQ(fileBytes(file),
                  bytesOf(buildCsvReport(m_image, CsvPens, m_locale, CsvEncoding::Utf8)));
        // A UTF-8 report must begin with the byte order mark EF BB BF. This is checked on the file
        // itself, apart from the comparison with the builder's output.
        EXPECT_TRUE(fileBytes(file).startsWith("\xEF\xBB\xBF"));
    }
    {
        CsvExportDialog again(m_image, m_locale);
        auto* utf8 = again.control<QCheckBox>(CsvExportDialog::IdUtf8);
        EXPECT_TRUE(utf8->isChecked());
        // Back to the local bytes, which the next dialog remembers too.
        utf8->setChecked(false);
        check(again, {CsvPens});
        m_prompter.answer(Answer::Ok);
        output(again, file);
        EXPECT_EQ(fileBytes(file), expected({CsvPens}));
    }
    // Nothing is exported from this dialog. It only shows that the cleared choice was remembered,
    // just as the ticked one was.
    CsvExportDialog last(m_image, m_locale);
    EXPECT_FALSE(last.control<QCheckBox>(CsvExportDialog::IdUtf8)->isChecked());
}

} // namespace
