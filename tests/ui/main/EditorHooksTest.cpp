/*
 * Tests the main window with its standard editors and link operations attached, against a
 * simulated recorder on the loopback address. The fixture starts the simulator, passes its port to
 * the hooks and shows a window on a record owned by the fixture. Tests then click real buttons and
 * look at the record, the controls, the status line and the simulator's effects. File choices,
 * answers and handlers for modal dialogs have to be queued in the scripted prompter before the
 * click that needs them, because the click returns only after the whole operation.
 */
#include "ui/main/EditorHooks.h"

#include "core/files/SettingFile.h"
#include "core/platform/LocalCodePage.h"
#include "core/platform/Profile.h"
#include "core/record/FactoryDefaults.h"
#include "core/record/Fingerprint.h"

#include "RecorderSim.h"
#include "support/ScriptedPrompter.h"
#include "ui/export/PdfExport.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// The main window as the program builds it, with every editor and operation it has.
class StandardWindow : public ::testing::Test {
protected:
    // The order matters: the simulator must be running before its port can be asked for, and the
    // hooks need that port when the window is built.
    void SetUp() override {
        RecorderSimOptions options;
        // Port 0 lets the system pick a free one, so no fixed port has to be available on the
        // machine.
        options.port = 0;
        m_sim = std::make_unique<RecorderSim>(options);
        ASSERT_TRUE(m_sim->start());
        LinkOptions link;
        link.port = m_sim->port();
        link.receiveTimeoutMs = 1000;
        m_dlg =
            std::make_unique<MainWindow>(m_images, m_codec, m_codePage, standardBuilderHooks(link));
        m_dlg->show();
        // The address goes straight into the record, one 32-bit number for each part. It has to be
        // there before loadSettings, which brings the record's values into the controls.
        const std::int32_t loopback[4] = {127, 0, 0, 1};
        std::memcpy(m_images.setting.netIpAddress, loopback, sizeof loopback);
        m_dlg->loadSettings();
        m_dlg->updateLayout();
    }

    // Sends a real mouse click, so a disabled button does not react, as it would not for a user.
    void click(int id) { QTest::mouseClick(m_dlg->control<QPushButton>(id), Qt::LeftButton); }

    // Members are destroyed in reverse order, so the window goes first, while the simulator, the
    // record and the text converters it was built with still exist. The converters in turn need
    // m_locale declared before them.
    testsupport::ScriptedPrompter& m_prompter = testsupport::defaultPrompter();
    Locale m_locale = localeFromLanguageId(kLangEnglishUs);
    DeviceText m_codec{m_locale};
    LocalCodePage m_codePage{m_locale};
    ImageSet m_images;
    std::unique_ptr<RecorderSim> m_sim;
    std::unique_ptr<MainWindow> m_dlg;
};

TEST_F(StandardWindow, EveryButtonWithAnEditorOrOperationIsEnabled) {
    // The failing id is printed, because the loop would not otherwise tell which button was
    // disabled.
    for (int id :
         {MainWindow::IdComment, MainWindow::IdInputPenIndividual,
          MainWindow::IdFunctionPenIndividual, MainWindow::IdInputPenBundle,
          MainWindow::IdFunctionPenBundle, MainWindow::IdAlarmIndividual, MainWindow::IdAlarmBundle,
          MainWindow::IdSelectDisplayPens, MainWindow::IdOnlineRead, MainWindow::IdOnlineWriteAll,
          MainWindow::IdOnlineWriteRuntime, MainWindow::IdRemoteStart, MainWindow::IdRemoteStop,
          MainWindow::IdReadFile, MainWindow::IdWriteFile, MainWindow::IdExportCsv,
          MainWindow::IdExportPdf, MainWindow::IdCreateCfData, MainWindow::IdOnlineCompare}) {
        EXPECT_TRUE(m_dlg->control(id)->isEnabled()) << id;
    }
}

TEST_F(StandardWindow, ReadReplacesTheSettingsAndReloadsTheWindow) {
    SettingImage onRecorder;
    factoryReset(onRecorder, m_codec);
    onRecorder.sysInputChannels = 6;
    // The recorder's stored address differs from the one it is reached at. A read that simply
    // copied everything would leave 10 in the record instead of 127.
    onRecorder.netIpAddress[0] = 10;
    m_sim->setImage(onRecorder);

    click(MainWindow::IdOnlineRead);
    ASSERT_NE(m_prompter.lastMessage(), nullptr);
    EXPECT_EQ(m_prompter.lastMessage()->text, u"Read successful!"_s);
    EXPECT_EQ(m_images.setting.sysInputChannels, 6);
    EXPECT_EQ(m_images.setting.netIpAddress[0], 127); // the address it was read from
    EXPECT_EQ(m_dlg->control<QComboBox>(MainWindow::IdInputChannel)->currentText(), u"6 ch"_s);
}

// The status line: the file, the fingerprint of the settings, the recorder and the last operation;
// a read from the recorder is a step that undo takes back, a write none.
TEST_F(StandardWindow, TheStatusLineFollowsTheOperationsAndAReadCanBeUndone) {
    // Reads the label anew at each call, so the same helper serves before and after an operation.
    const auto status = [this](int id) { return m_dlg->control<QLabel>(id)->text(); };
    const auto matches = [](const QString& pattern, const QString& text) {
        return QRegularExpression(pattern).match(text).hasMatch();
    };
    ASSERT_TRUE(m_dlg->storeSettings(true));
    // The status line is compared only after pending events have run; the same is done again after
    // the read below.
    QCoreApplication::processEvents();
    EXPECT_EQ(status(MainWindow::IdStatusFile), u"File: Untitled"_s);
    EXPECT_EQ(status(MainWindow::IdStatusAddress), u"Recorder: 127.0.0.1"_s);
    // The expected fingerprint is computed from the record at this moment, so the check holds for
    // whatever the settings are.
    EXPECT_EQ(status(MainWindow::IdStatusFingerprint),
              u"Fingerprint: "_s + settingsFingerprint(m_images.setting));
    EXPECT_EQ(m_dlg->control(MainWindow::IdOnlineWriteAll)->toolTip(),
              u"Writes all settings to QUELD at 127.0.0.1"_s);

    m_prompter.answer(Answer::Ok); // the question before a write of all settings
    click(MainWindow::IdOnlineWriteAll);
    // The time of day is matched by its digits only. The anchors at both ends make sure that
    // nothing else stands in the line.
    EXPECT_TRUE(matches(u"^Write \\(All\\) 127\\.0\\.0\\.1 \\d\\d:\\d\\d: verified$"_s,
                        status(MainWindow::IdStatusOperation)))
        << status(MainWindow::IdStatusOperation).toStdString();
    EXPECT_FALSE(m_dlg->history()->canUndo()) << "a write is no edit";

    // A copy of the window's own record with one field changed, so the read brings exactly one
    // difference: 12 channels become 6, and undo must bring back 12.
    SettingImage onRecorder = m_images.setting;
    onRecorder.sysInputChannels = 6;
    m_sim->setImage(onRecorder);
    // Drops what the write left in the prompter before the read begins.
    m_prompter.reset();
    click(MainWindow::IdOnlineRead);
    EXPECT_EQ(m_images.setting.sysInputChannels, 6);
    EXPECT_TRUE(matches(u"^Read 127\\.0\\.0\\.1 \\d\\d:\\d\\d: done$"_s,
                        status(MainWindow::IdStatusOperation)));
    QCoreApplication::processEvents();
    EXPECT_EQ(status(MainWindow::IdStatusFingerprint),
              u"Fingerprint: "_s + settingsFingerprint(m_images.setting));
    click(MainWindow::IdUndo);
    EXPECT_EQ(m_images.setting.sysInputChannels, 12);
    EXPECT_EQ(m_dlg->control<QComboBox>(MainWindow::IdInputChannel)->currentText(), u"12 ch"_s);
}

TEST_F(StandardWindow, EditorsOpenOnTheEditCopyAndCancelChangesNothing) {
    const SettingImage before = m_images.setting;
    // Pairs each button with the class name of the dialog it must open. The name is compared as
    // text, so the dialog headers are not needed here.
    for (const auto& [button, dialog] : {std::pair{MainWindow::IdInputPenIndividual, "PenEditor"},
                                         {MainWindow::IdAlarmIndividual, "AlarmEditor"},
                                         {MainWindow::IdComment, "CommentDialog"},
                                         {MainWindow::IdSelectDisplayPens, "DisplayGroupsDialog"},
                                         {MainWindow::IdInputPenBundle, "InputPenGrid"},
                                         {MainWindow::IdFunctionPenBundle, "FunctionPenGrid"},
                                         {MainWindow::IdAlarmBundle, "AlarmGrid"}}) {
        // Queued once in each round, before the click. It stands in for the dialog's own event
        // loop: the dialog is built as usual, cancelled at once, and the result goes back to the
        // code that opened it.
        m_prompter.modal([](QDialog& d) {
            d.reject();
            return int(QDialog::Rejected);
        });
        click(button);
        ASSERT_FALSE(m_prompter.modalCalls.empty()) << button;
        EXPECT_EQ(m_prompter.modalCalls.back().className, QString::fromUtf8(dialog)) << button;
    }
    // Compares every byte of the record with the copy taken at the start, so a change in any field
    // by any of the seven dialogs would show.
    EXPECT_EQ(std::memcmp(&before, &m_images.setting, sizeof before), 0);
}

TEST_F(StandardWindow, ThePdfReportIsWrittenAndAnExistingFileReplacedOnlyAfterOk) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"handover.pdf"_s);

    m_prompter.file(dir.filePath(u"handover"_s)); // the extension is added
    click(MainWindow::IdExportPdf);
    ASSERT_FALSE(m_prompter.fileCalls.empty());
    // With no setting file open, the suggested name is temp.pdf.
    EXPECT_EQ(m_prompter.fileCalls.back().request.fileName, u"temp.pdf"_s);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // A PDF file begins with these five characters, which is enough to tell that a report was
    // really written.
    EXPECT_TRUE(written.read(5).startsWith("%PDF-"));
    // The same QFile object is used again below, and a file that is still open cannot be opened a
    // second time.
    written.close();

    // Asked first; Cancel keeps the old file.
    ASSERT_TRUE(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Known contents that no report could have, so the last check can tell a kept file from a
    // replaced one.
    written.write("old");
    written.close();
    // The first export may have left messages of its own; counting from here shows that this
    // export asked exactly one question.
    const std::size_t before = m_prompter.messages.size();
    m_prompter.file(path);
    m_prompter.answer(Answer::Cancel);
    click(MainWindow::IdExportPdf);
    ASSERT_EQ(m_prompter.messages.size(), before + 1);
    EXPECT_EQ(m_prompter.messages.back().buttons, MessageButtons::OkCancel);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("old"));
}

TEST_F(StandardWindow, ThePdfReportIsNamedForTheSettingFileInAFolderOfItsOwn) {
    QTemporaryDir settings;
    QTemporaryDir reports;
    ASSERT_TRUE(m_dlg->storeSettings(true));
    const QString plant = settings.filePath(u"plant.QDP70"_s);
    // The file is written from the window's own record, so opening it leaves the settings equal to
    // the file, which the later check for unchanged settings relies on.
    ASSERT_TRUE(writeSettingFile(plant, m_images.setting).ok());
    ASSERT_TRUE(m_dlg->openSettingFile(plant));

    // Chosen without an extension and in another folder than the setting file, so both the added
    // ".pdf" and the separate folder can be seen.
    m_prompter.file(reports.filePath(u"plant"_s));
    click(MainWindow::IdExportPdf);
    ASSERT_EQ(m_prompter.fileCalls.size(), 1u);
    const FileRequest& first = m_prompter.fileCalls[0].request;
    EXPECT_EQ(first.fileName, u"plant.pdf"_s);
    EXPECT_TRUE(first.filter.contains(u"(*.pdf)"_s)) << first.filter.toStdString();
    EXPECT_TRUE(QFile::exists(reports.filePath(u"plant.pdf"_s)));

    // The report's folder is remembered apart from the setting files' one.
    m_prompter.file(std::nullopt);
    click(MainWindow::IdExportPdf);
    ASSERT_EQ(m_prompter.fileCalls.size(), 2u);
    EXPECT_EQ(m_prompter.fileCalls[1].request.directory, reports.path());
    EXPECT_EQ(Profile().lastFolder(FileKind::Setting), settings.path());

    // The pages say whether the settings are still those of the file.
    EXPECT_EQ(pdfReportFileLabel(plant, false, u"/r/plant.pdf"_s, English), u"plant.QDP70"_s);
    EXPECT_EQ(pdfReportFileLabel(plant, true, u"/r/plant.pdf"_s, English),
              u"plant.QDP70 (changed since read)"_s);
    EXPECT_EQ(pdfReportFileLabel(plant, true, u"/r/plant.pdf"_s, Japanese),
              QString::fromUtf8("plant.QDP70（読込み後に変更あり）"));
    EXPECT_EQ(pdfReportFileLabel(QString(), true, u"/r/temp.pdf"_s, English), u"temp.pdf"_s);
    EXPECT_FALSE(m_dlg->settingsChanged());
    // An index set from code does not emit activated, the signal of a user's choice; the window
    // must notice the change even so.
    m_dlg->control<QComboBox>(MainWindow::IdOperationMode)->setCurrentIndex(1);
    EXPECT_TRUE(m_dlg->settingsChanged());
}

TEST_F(StandardWindow, CompareSaysWhenTheRecorderHoldsTheSameSettings) {
    ASSERT_TRUE(m_dlg->storeSettings(true));
    // The simulator gets a copy of the very record shown in the window, so there is nothing to
    // differ and a message appears instead of the list of differences.
    m_sim->setImage(m_images.setting);
    click(MainWindow::IdOnlineCompare);
    ASSERT_NE(m_prompter.lastMessage(), nullptr);
    EXPECT_EQ(m_prompter.lastMessage()->text, u"QUELD at 127.0.0.1 holds the same settings."_s);
}

// A recorder that acknowledges the blocks without keeping them fails the verification.
TEST_F(StandardWindow, AWriteIsReadBackAndAFailedVerificationShowsTheDifferences) {
    RecorderFaults faults;
    faults.dropWrites = true;
    m_sim->setFaults(faults);
    ASSERT_TRUE(m_dlg->storeSettings(true));
    SettingImage onRecorder = m_images.setting;
    // Flips the lower 24 bits, so the colour differs whatever it was: 0x00112233 becomes
    // 0x00EEDDCC. Because the write is dropped, this difference is still there when the settings
    // are read back.
    onRecorder.penColor[0] ^= 0x00FFFFFFu;
    m_sim->setImage(onRecorder);
    // The list of differences is modal here, so its handler must be waiting before the write is
    // started.
    m_prompter.modal([](QDialog& d) {
        d.reject();
        return int(QDialog::Rejected);
    });
    m_dlg->control<QPushButton>(MainWindow::IdOnlineWriteRuntime)->click();
    // If no dialog came up, the messages shown instead are printed, which tells what the write
    // ended with.
    ASSERT_FALSE(m_prompter.modalCalls.empty())
        << m_prompter.messageTexts().join(u" | "_s).toStdString();
    EXPECT_EQ(m_prompter.modalCalls.back().className, u"CompareDialog"_s);
    EXPECT_TRUE(
        m_prompter.modalCalls.back().title.startsWith(u"Verify failed! QUELD at 127.0.0.1"_s))
        << m_prompter.modalCalls.back().title.toStdString();
    // The status line tells what happened, where and when.
    const QString status = m_dlg->control<QLabel>(MainWindow::IdStatusOperation)->text();
    // The failure is kept in the status line after the dialog has been closed, in the same form as
    // a successful write but ending in "verify failed".
    EXPECT_TRUE(
        QRegularExpression(u"^Write\\(Runtime\\) 127\\.0\\.0\\.1 \\d\\d:\\d\\d: verify failed$"_s)
            .match(status)
            .hasMatch())
        << status.toStdString();
}

} // namespace
