/*
 * Drives the CF card dialog against a temporary folder, with a made-up volume size and scripted
 * answers to its questions. A run writes its files on a worker while the dialog shows its state
 * through creationState() and a timer, so the tests click Create and let events run until
 * CfCreating is 0 before they read files or messages. To cancel in mid-run, a file factory holds
 * the worker at its second write. The first fixture uses the drive letter row; the second derives
 * from it and switches to the folder list with invented mounts. That choice of row is static, so
 * TearDown puts the system's own back.
 */
#include "ui/cfcard/CfCardDialog.h"

#include "core/platform/Profile.h"

#include "support/AccessibleTree.h"
#include "support/KeyInput.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompter.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

using testsupport::ScriptedPrompter;

// 64 bits wide, so that products such as 250 * 1024 * kMiB, about 268 billion, do not overflow.
constexpr qint64 kMiB = 1048576;
constexpr int kEnglish = 1;
constexpr int kJapanese = 0;

// Stands in for the disk query: a set answer gives the sizes, std::nullopt the case in which they
// cannot be found out.
class FakeVolume final : public Volume {
public:
    std::optional<VolumeSpace> answer;
    // The path is ignored, so even a folder that does not exist reports free space. The missing
    // folder test relies on this to get past the space check.
    std::optional<VolumeSpace> space(const QString&) const override { return answer; }
};

// A file whose writes first pass through a hook.
class HookedFile final : public QFile {
public:
    HookedFile(const QString& path, std::function<void()> beforeWrite)
        : QFile(path), m_beforeWrite(std::move(beforeWrite)) {}

protected:
    // QIODevice::write() ends up here. The hook runs on the writing thread before the bytes reach
    // QFile, so while it blocks, nothing of this block is in the file.
    qint64 writeData(const char* data, qint64 len) override {
        m_beforeWrite();
        return QFile::writeData(data, len);
    }

private:
    std::function<void()> m_beforeWrite;
};

// Records, at each question, whether a worker was still writing.
class WatchingPrompter final : public ScriptedPrompter {
public:
    // Left empty by most tests; then no question is recorded and the class acts as a plain
    // ScriptedPrompter.
    std::function<bool()> workerRunning;
    std::vector<bool> runningAtQuestion;

    Answer message(QWidget* parent, const QString& text, MessageButtons buttons,
                   MessageIcon icon) override {
        // Only OK/Cancel questions are recorded. The messages that end a run have a single OK
        // button and would blur the count. The state is taken before the scripted answer is given.
        if (buttons == MessageButtons::OkCancel && workerRunning) {
            runningAtQuestion.push_back(workerRunning());
        }
        return ScriptedPrompter::message(parent, text, buttons, icon);
    }
};

// Waits (events running) until done() holds; bounded, so a fault fails instead of hanging.
bool waitFor(const std::function<bool()>& done) {
    // 3000 waits of 10 ms make about 30 seconds at most. qWait() handles events meanwhile, which
    // the dialog's timer needs in order to fire.
    for (int i = 0; i < 3000 && !done(); ++i) {
        QTest::qWait(10);
    }
    // Asked once more, so that a condition met during the last wait still counts.
    return done();
}

// A new QFileInfo on each call avoids a cached size. A missing file gives 0, so a comparison with
// a real size fails cleanly.
qint64 fileSize(const QString& path) {
    return QFileInfo(path).size();
}

// Gives an empty array if the file cannot be opened, and fewer than n bytes if it is shorter.
QByteArray head(const QString& path, qint64 n) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(n) : QByteArray();
}

class CfCardDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_image.penEnable[0] = 1;
        m_image.penEnable[1] = 1;
        m_image.storeSamplingMs = 1000;
        m_image.sysInputChannels = 2;
        // A 64 MiB card with 8 MiB free: a 6 MiB data file and 125 A file entries.
        m_volume.answer = VolumeSpace{64 * kMiB, 8 * kMiB};
        // Written before a dialog is built, since the dialog takes its first drive letter from the
        // profile.
        m_profile.writeString(u"DRIVE"_s, u"Q"_s);
        m_cardRoot = m_dir.path();
        // The letter form on every system: these tests are about the run, not the row.
        CfCardDialog::setCardRow(CfCardDialog::CardRow::DriveLetter);
    }
    // The folder fixture inherits this, so its own change of the row is undone here too.
    void TearDown() override { CfCardDialog::setCardRow(m_systemRow); }

    // The card is m_cardRoot on every system: on Windows a letter's root is the drive itself.
    std::unique_ptr<CfCardDialog> dialog(int uiLang = kEnglish, CfFileFactory files = {}) {
        // An empty factory is the default; the cancelling tests pass holdSecondMiB() instead.
        auto dlg =
            std::make_unique<CfCardDialog>(m_image, uiLang, nullptr, &m_volume, std::move(files));
        // Read from the member at this point, so a test that wants another root must change
        // m_cardRoot before it calls dialog().
        dlg->setCardRoot(m_cardRoot);
        return dlg;
    }
    // The first run's data file holds its second MiB back until the run is cancelled.
    CfFileFactory holdSecondMiB() {
        // The || stops at the first true part, so runs rises only for data files. The first one
        // gets 1 and a hooked file, the next gets 2 and a plain one, as do the smaller files
        // throughout. A second run is therefore never held back.
        return [this, runs = 0](const QString& path) mutable -> std::unique_ptr<QFile> {
            if (!path.endsWith(u".QDD70"_s) || ++runs > 1) {
                return std::make_unique<QFile>(path);
            }
            return std::make_unique<HookedFile>(path, [this, writes = 0]() mutable {
                // The first write passes at once, so the progress can reach 1. The second waits
                // until cancelling changes CfCreating, or for 1000 sleeps of 10 ms, about 10
                // seconds, so a test that never cancels still ends.
                if (++writes == 2) {
                    // m_dlg is looked up when the hook runs, not when the factory is made. That is
                    // why the factory can be passed to the very dialog() call whose result is then
                    // stored in m_dlg.
                    for (int i = 0; i < 1000 && m_dlg->creationState().CfCreating == 1; ++i) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    }
                }
            });
        };
    }

    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QPushButton* button(int id) const { return m_dlg->control<QPushButton>(id); }
    QLineEdit* edit(int id) const { return m_dlg->control<QLineEdit>(id); }
    // The same button starts and cancels: a click during a run is a cancel.
    void clickCreate() { button(CfCardDialog::IdCreate)->click(); }
    // CfCreating is 0 before a run as well, so this means something only after a click that has
    // started one.
    bool runEnded() {
        return waitFor([this] { return m_dlg->creationState().CfCreating == 0; });
    }

    QTemporaryDir m_dir;
    QString m_cardRoot;
    SettingImage m_image{};
    FakeVolume m_volume;
    // Not handed to the dialog, yet both see the same stored values: the letter written in SetUp
    // turns up in the drive edit.
    Profile m_profile;
    WatchingPrompter m_prompter;
    // Takes m_prompter by reference as it is built, so it must stay below it.
    testsupport::PrompterScope m_scope{m_prompter};
    // Members are destroyed in reverse order, so the dialog goes before the prompter, the volume
    // and the image it was given, and before the temporary folder is removed. Keep it below them.
    std::unique_ptr<CfCardDialog> m_dlg;
    // Initialised when the fixture is constructed, before SetUp changes the row, so it holds the
    // system's own value.
    const CfCardDialog::CardRow m_systemRow = CfCardDialog::cardRow();
};

TEST_F(CfCardDialogTest, CreateWritesTheFourFilesAndReportsSuccess) {
    m_dlg = dialog();
    EXPECT_EQ(edit(CfCardDialog::IdDrive)->text(), u"Q"_s);
    EXPECT_TRUE(edit(CfCardDialog::IdProgress)->text().isEmpty());
    EXPECT_FALSE(edit(CfCardDialog::IdProgress)->isEnabled());

    clickCreate();
    // No events have run since the click, so the button's text and the disabled Close must be set
    // within the click itself.
    EXPECT_EQ(button(CfCardDialog::IdCreate)->text(), u"Cancel"_s);
    EXPECT_FALSE(button(CfCardDialog::IdClose)->isEnabled());
    ASSERT_TRUE(runEnded());

    ASSERT_EQ(m_prompter.messages.size(), 1u);
    EXPECT_EQ(m_prompter.messages[0].text, u"Data file create successful!"_s);
    EXPECT_EQ(m_prompter.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(edit(CfCardDialog::IdProgress)->text(), u"6MB/6MB"_s);
    EXPECT_EQ(button(CfCardDialog::IdCreate)->text(), u"Create"_s);
    EXPECT_TRUE(button(CfCardDialog::IdClose)->isEnabled());

    // The expected header is computed from the same image and the size of 6 MB, so it follows the
    // settings made in SetUp.
    const CfDataHeader header = cfDataFileHeader(m_image, 6);
    EXPECT_EQ(fileSize(path(kCfDataFileName)), 6 * kMiB);
    // 33 bytes are the 32 of the header and the first one after it, which shows that the rest is
    // filled with 0xFF.
    EXPECT_EQ(head(path(kCfDataFileName), 33),
              QByteArray(header.data(), qsizetype(header.size())) + char(0xFF));
    EXPECT_EQ(fileSize(path(kCfCFileName)), 8);
    // 125 is the number of entries that goes with the 64 MiB card set up in the fixture.
    EXPECT_EQ(fileSize(path(kCfAFileName)), qint64(cfAFileSize(125)));
    EXPECT_EQ(fileSize(path(kCfMFileName)), qint64(kCfMFileSize));
}

TEST_F(CfCardDialogTest, FailuresBeforeTheRunWriteNothing) {
    struct Case {
        const char* name;
        std::optional<VolumeSpace> space;
        QString drive;
        QString message;
    };
    // Too little space and unknown space give different texts. The last three rows have ample
    // space, so their error can come only from the letter.
    const Case cases[] = {
        {"3 MiB free", VolumeSpace{64 * kMiB, 3 * kMiB}, u"Q"_s,
         u"Data File Create Error(No Space)!"_s},
        {"space unknown", std::nullopt, u"Q"_s, u"Data File Create Error!"_s},
        {"empty drive", VolumeSpace{64 * kMiB, 8 * kMiB}, QString(), u"Drive input error!"_s},
        {"digit", VolumeSpace{64 * kMiB, 8 * kMiB}, u"1"_s, u"Drive input error!"_s},
        {"two letters", VolumeSpace{64 * kMiB, 8 * kMiB}, u"AB"_s, u"Drive input error!"_s},
    };
    for (const Case& c : cases) {
        // Clears the messages of the previous row, so that the count of one below is about this
        // row alone.
        m_prompter.reset();
        m_volume.answer = c.space;
        m_dlg = dialog();
        // As if the text came from elsewhere than the one-character edit.
        edit(CfCardDialog::IdDrive)->setMaxLength(2);
        edit(CfCardDialog::IdDrive)->setText(c.drive);
        clickCreate();
        ASSERT_EQ(m_prompter.messages.size(), 1u) << c.name;
        EXPECT_EQ(m_prompter.messages[0].text, c.message) << c.name;
        EXPECT_EQ(m_prompter.messages[0].buttons, MessageButtons::Ok) << c.name;
        // Checked straight after the click, without waiting: these failures are found before a
        // worker is started.
        EXPECT_FALSE(m_dlg->workerRunning()) << c.name;
        EXPECT_EQ(m_dlg->creationState().CfCreating, 0) << c.name;
        EXPECT_TRUE(button(CfCardDialog::IdClose)->isEnabled()) << c.name;
        EXPECT_EQ(button(CfCardDialog::IdCreate)->text(), u"Create"_s) << c.name;
        // Not even an empty file may be left, so the checks must come before the first file is
        // opened.
        EXPECT_TRUE(QDir(m_dir.path()).isEmpty()) << c.name;
    }
}

TEST_F(CfCardDialogTest, AMissingCardFolderEndsInTheCreateError) {
    // The volume answers, but the folder the letter names is not there.
    m_cardRoot = m_dir.filePath(u"missing"_s);
    // dialog() copies the root from m_cardRoot, so the change above has to come first.
    m_dlg = dialog();
    clickCreate();
    // Unlike the failures above, this one arises in the run, when the file cannot be made, so the
    // test has to wait for its end.
    ASSERT_TRUE(runEnded());
    ASSERT_EQ(m_prompter.messages.size(), 1u);
    // The message names the file it could not make and the system's reason on a second line.
    const QStringList lines = m_prompter.messages[0].text.split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], u"Data File Create Error!"_s);
    // Only the start of the second line is compared: the reason after the colon is the system's
    // own text and differs between systems.
    EXPECT_TRUE(lines[1].startsWith(
        QDir::toNativeSeparators(m_dir.filePath(u"missing/QUELD.QDD70"_s)) + u": "_s))
        << lines[1].toStdString();
    EXPECT_EQ(m_dlg->creationState().CfStatus, kCfStatusFailed);
    EXPECT_TRUE(button(CfCardDialog::IdClose)->isEnabled());
    EXPECT_EQ(button(CfCardDialog::IdCreate)->text(), u"Create"_s);
    // The run must not make the missing folder on its way.
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(u"missing"_s)));
}

TEST_F(CfCardDialogTest, AnExistingDataFileIsReplacedOnlyAfterOk) {
    const QByteArray old("old data");
    {
        // The inner block closes the file, and so flushes it, before the dialog looks for it.
        QFile file(path(kCfDataFileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    m_dlg = dialog();
    // The answer is set before the click because the question is asked, and answered, while
    // click() is still running.
    m_prompter.answer(Answer::Cancel);
    clickCreate();
    ASSERT_EQ(m_prompter.messages.size(), 1u);
    EXPECT_EQ(m_prompter.messages[0].text, u"Data file is exist. Initialize ok?"_s);
    EXPECT_EQ(m_prompter.messages[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(m_prompter.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(m_dlg->creationState().CfStatus, kCfStatusDeclined);
    EXPECT_FALSE(m_dlg->workerRunning());
    // 100 bytes are asked for but the old file has 8, so a longer file would show up as well as a
    // changed one.
    EXPECT_EQ(head(path(kCfDataFileName), 100), old);
    // Declining ends the whole run, not just the data file: none of the others may appear.
    EXPECT_FALSE(QFileInfo::exists(path(kCfMFileName)));

    m_prompter.answer(Answer::Ok);
    clickCreate();
    ASSERT_TRUE(runEnded());
    // The messages are not reset in between: 0 is the declined question, 1 the accepted one and 2
    // the success.
    ASSERT_EQ(m_prompter.messages.size(), 3u);
    EXPECT_EQ(m_prompter.messages[1].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(m_prompter.messages[2].text, u"Data file create successful!"_s);
    EXPECT_EQ(fileSize(path(kCfDataFileName)), 6 * kMiB);
}

TEST_F(CfCardDialogTest, CancelStopsTheFillingWithoutSuccess) {
    m_dlg = dialog(kEnglish, holdSecondMiB());
    clickCreate();
    // Progress 1 means that the first MiB is written; the second is then held, so the click below
    // is sure to fall within the run.
    ASSERT_TRUE(waitFor([this] { return m_dlg->creationState().CfProgressMb >= 1; }));
    clickCreate(); // now "Cancel"
    EXPECT_EQ(button(CfCardDialog::IdCreate)->text(), u"Create"_s);
    EXPECT_TRUE(button(CfCardDialog::IdClose)->isEnabled());
    // Cancelling resets the buttons at once while the worker is still finishing, so the files may
    // be read only after workerRunning() turns false.
    ASSERT_TRUE(waitFor([this] { return !m_dlg->workerRunning(); }));
    QTest::qWait(2 * CfCardDialog::kTimerMs); // the timer has its chance to (wrongly) report

    EXPECT_TRUE(m_prompter.messages.empty());
    EXPECT_NE(m_dlg->creationState().CfStatus, kCfStatusDone);
    // The held write still goes to the file once it is released, so the count is taken from the
    // dialog and not expected to be 1. What matters is that it is below 6 and matches the file's
    // size exactly.
    const qint64 written = m_dlg->creationState().CfProgressMb;
    EXPECT_LT(written, 6);
    EXPECT_EQ(fileSize(path(kCfDataFileName)), written * kMiB);
    const CfDataHeader header = cfDataFileHeader(m_image, 6);
    EXPECT_EQ(head(path(kCfDataFileName), 32), QByteArray(header.data(), qsizetype(header.size())));
    // Cancelling cuts short the filling of the data file only; the three small files are still
    // written in full.
    EXPECT_EQ(fileSize(path(kCfCFileName)), 8);
    EXPECT_EQ(fileSize(path(kCfAFileName)), qint64(cfAFileSize(125)));
    EXPECT_EQ(fileSize(path(kCfMFileName)), qint64(kCfMFileSize));
}

TEST_F(CfCardDialogTest, ANewStartWaitsForTheCancelledWorker) {
    // m_dlg is null at this point. The lambda looks it up when called, and the first question
    // comes long after the dialog is stored.
    m_prompter.workerRunning = [this] { return m_dlg->workerRunning(); };
    m_dlg = dialog(kEnglish, holdSecondMiB());
    clickCreate();
    ASSERT_TRUE(waitFor([this] { return m_dlg->creationState().CfProgressMb >= 1; }));
    clickCreate(); // cancel; the worker still completes its files
    m_prompter.answer(Answer::Ok);
    clickCreate(); // the data file of the cancelled run exists: the question comes
    // The question is asked within the click, so it is recorded by now. It must find no worker
    // running: the new start waits for the old one first and asks afterwards.
    ASSERT_EQ(m_prompter.runningAtQuestion.size(), 1u);
    EXPECT_FALSE(m_prompter.runningAtQuestion[0]) << "two workers on the same files";
    ASSERT_TRUE(runEnded());
    // The last text, because the question about the existing file comes before it.
    EXPECT_EQ(m_prompter.messageTexts().last(), u"Data file create successful!"_s);
    EXPECT_EQ(fileSize(path(kCfDataFileName)), 6 * kMiB);
}

TEST_F(CfCardDialogTest, ClosingDuringARunCancelsAndWaits) {
    m_dlg = dialog(kEnglish, holdSecondMiB());
    m_dlg->show();
    clickCreate();
    ASSERT_TRUE(waitFor([this] { return m_dlg->creationState().CfProgressMb >= 1; }));
    QTest::keyClick(m_dlg.get(), Qt::Key_Escape);
    EXPECT_FALSE(m_dlg->isVisible());
    // No waitFor() here: closing itself has to block until the worker has ended, otherwise it
    // could outlive the dialog.
    EXPECT_FALSE(m_dlg->workerRunning());
    EXPECT_EQ(m_dlg->creationState().CfCreating, 0);
    // Already complete when the key press returns, which shows that the worker was waited for and
    // not broken off.
    EXPECT_EQ(fileSize(path(kCfMFileName)), qint64(kCfMFileSize));
    // Two timer periods, in which a late success message would appear.
    QTest::qWait(2 * CfCardDialog::kTimerMs);
    EXPECT_TRUE(m_prompter.messages.empty());
}

TEST_F(CfCardDialogTest, TheDriveLetterIsRememberedForTheNextOpening) {
    m_dlg = dialog();
    edit(CfCardDialog::IdDrive)->clear();
    // Typed key by key, as a user would. The letter is kept in lower case, as entered.
    testsupport::typeText(edit(CfCardDialog::IdDrive), u"e"_s);
    EXPECT_EQ(m_profile.readString(u"DRIVE"_s), u"e"_s);
    // The new dialog is built before the assignment destroys the old one, so the letter must have
    // been stored while typing and not when the dialog went away.
    m_dlg = dialog();
    EXPECT_EQ(edit(CfCardDialog::IdDrive)->text(), u"e"_s);

    // Nothing remembered: "D".
    edit(CfCardDialog::IdDrive)->clear();
    // The second argument is the fallback. Getting an empty text instead of x shows that the
    // cleared edit was stored as such.
    EXPECT_EQ(m_profile.readString(u"DRIVE"_s, u"x"_s), QString());
    m_dlg = dialog();
    EXPECT_EQ(edit(CfCardDialog::IdDrive)->text(), u"D"_s);
}

TEST_F(CfCardDialogTest, EnterOnCreateCreatesAndElsewhereCloses) {
    m_dlg = dialog();
    m_dlg->show();
    // With no letter, Create stops at its first check. The message then proves that Enter reached
    // the button, without starting a run.
    edit(CfCardDialog::IdDrive)->clear();
    QTest::keyClick(button(CfCardDialog::IdCreate), Qt::Key_Return);
    EXPECT_EQ(m_prompter.messageTexts(), QStringList{u"Drive input error!"_s});
    EXPECT_TRUE(m_dlg->isVisible());

    // In the edit the same key closes the dialog as accepted and does not start a creation.
    QTest::keyClick(edit(CfCardDialog::IdDrive), Qt::Key_Return);
    EXPECT_FALSE(m_dlg->isVisible());
    EXPECT_EQ(m_dlg->result(), QDialog::Accepted);
}

TEST_F(CfCardDialogTest, CardRootOfALetter) {
#ifdef Q_OS_WIN
    // The letter's case is adapted to the system: q becomes Q:/ on Windows, while R becomes
    // /mnt/r/ elsewhere.
    EXPECT_EQ(cfCardRoot('q'), u"Q:/"_s);
#else
    EXPECT_EQ(cfCardRoot('R'), u"/mnt/r/"_s);
#endif
}

TEST_F(CfCardDialogTest, TheRowIsTheDriveLetterOnlyOnWindows) {
    // Undoes the letter row that SetUp has chosen. This must come before the dialog is built,
    // since the row is fixed at that moment.
    CfCardDialog::setCardRow(m_systemRow);
    m_dlg = std::make_unique<CfCardDialog>(m_image, kEnglish, nullptr, &m_volume);
#ifdef Q_OS_WIN
    EXPECT_NE(edit(CfCardDialog::IdDrive), nullptr);
    EXPECT_EQ(m_dlg->control(CfCardDialog::IdFolder), nullptr);
#else
    // control() gives null for an id whose row was not built.
    EXPECT_EQ(m_dlg->control(CfCardDialog::IdDrive), nullptr);
    EXPECT_NE(m_dlg->control<QComboBox>(CfCardDialog::IdFolder), nullptr);
#endif
}

TEST_F(CfCardDialogTest, JapaneseTexts) {
    m_dlg = dialog(kJapanese);
    m_dlg->show();
    EXPECT_EQ(m_dlg->windowTitle(), u"CF ﾃﾞｰﾀﾌｧｲﾙ作成"_s);
    EXPECT_EQ(m_dlg->control<QLabel>(CfCardDialog::IdDriveLabel)->text(), u"ﾄﾞﾗｲﾌﾞ"_s);
    EXPECT_EQ(button(CfCardDialog::IdCreate)->text(), u"作成"_s);
    EXPECT_EQ(button(CfCardDialog::IdClose)->text(), u"閉じる"_s);

    clickCreate();
    EXPECT_EQ(button(CfCardDialog::IdCreate)->text(), u"ｷｬﾝｾﾙ"_s);
    ASSERT_TRUE(runEnded());
    EXPECT_EQ(button(CfCardDialog::IdCreate)->text(), u"作成"_s);

    // The second click gives two texts. The file of the first run exists, so the question comes
    // first; the run then goes on with no answer queued and fails on the unknown space. With the
    // success of the first run that makes three.
    m_volume.answer = std::nullopt;
    clickCreate();
    EXPECT_EQ(
        m_prompter.messageTexts(),
        QStringList({u"ﾃﾞｰﾀﾌｧｲﾙ作成成功！"_s, u"ﾃﾞｰﾀﾌｧｲﾙが存在します。初期化してよろしいですか？"_s,
                     u"データファイル作成エラー！"_s}));
}

// --- The card folder row ------------------------------------------------------------------------

MountedVolume fakeMount(const QString& root, const char* type, qint64 bytes, const QString& name,
                        const char* device) {
    MountedVolume m;
    m.rootPath = root;
    m.fileSystemType = type;
    m.bytesTotal = bytes;
    m.name = name;
    m.device = device;
    return m;
}

// What users see with a card in: the card, the data disk, and what is never offered.
std::vector<MountedVolume> fakeMounts() {
    // The flag for the root volume is set by hand, as fakeMount() has no parameter for it.
    MountedVolume root = fakeMount(u"/"_s, "ext4", 250 * 1024 * kMiB, QString(), "/dev/sda2");
    root.root = true;
    // Of these five, the dialog is expected to offer two: the card and /home. The EFI partition is
    // left out although it is vfat like the card. The card's 2040109465 bytes divided by
    // 1073741824 give the 1.9 GiB that the tests expect.
    return {
        root,
        fakeMount(u"/home"_s, "ext4", 400 * 1024 * kMiB, QString(), "/dev/sda3"),
        fakeMount(u"/tmp"_s, "tmpfs", 8 * 1024 * kMiB, QString(), "tmpfs"),
        fakeMount(u"/media/user/RECORDER"_s, "vfat", 2040109465, u"RECORDER"_s, "/dev/sdb1"),
        fakeMount(u"/boot/efi"_s, "vfat", 512 * kMiB, QString(), "/dev/sda1"),
    };
}

class CfCardFolderTest : public CfCardDialogTest {
protected:
    void SetUp() override {
        // The base goes first: it sets the letter row, which the next line replaces with the
        // folder row.
        CfCardDialogTest::SetUp();
        CfCardDialog::setCardRow(CfCardDialog::CardRow::Folder);
        // Emptied, because a folder remembered by an earlier test would be offered first and
        // change the expected lists.
        m_profile.writeString(u"CFCARDDIR"_s, QString());
        m_mounts = fakeMounts();
    }

    std::unique_ptr<CfCardDialog> folderDialog(int uiLang = kEnglish) {
        auto dlg = std::make_unique<CfCardDialog>(m_image, uiLang, nullptr, &m_volume);
        // The lambda reads m_mounts each time it is called, so a mount that a test adds later is
        // seen by a dialog already open. No card root is set here: the folder comes from the row.
        dlg->setMountSource([this] { return m_mounts; });
        return dlg;
    }
    QComboBox* folder() const { return m_dlg->control<QComboBox>(CfCardDialog::IdFolder); }
    QStringList items() const {
        QStringList list;
        for (int i = 0; i < folder()->count(); ++i) {
            list << folder()->itemText(i);
        }
        return list;
    }
    QString info() const { return m_dlg->control<QLabel>(CfCardDialog::IdFolderInfo)->text(); }
    void typeFolder(const QString& text) {
        // Cleared first, because the row already shows the first offered folder and typing would
        // add to it.
        folder()->lineEdit()->clear();
        testsupport::typeText(folder()->lineEdit(), text);
    }
    QString remembered() const { return m_profile.readString(u"CFCARDDIR"_s); }

    std::vector<MountedVolume> m_mounts;
};

TEST_F(CfCardFolderTest, TheRowOffersTheMountedCardsFirst) {
    m_dlg = folderDialog();
    EXPECT_EQ(m_dlg->control(CfCardDialog::IdDrive), nullptr);
    EXPECT_EQ(m_dlg->control<QLabel>(CfCardDialog::IdFolderLabel)->text(), u"Card folder"_s);
    EXPECT_EQ(button(CfCardDialog::IdBrowse)->text(), u"Browse..."_s);
    ASSERT_NE(folder(), nullptr);
    EXPECT_TRUE(folder()->isEditable());
    // The card leads although /home stands before it in fakeMounts().
    EXPECT_EQ(items(), QStringList({u"/media/user/RECORDER"_s, u"/home"_s}));
    EXPECT_EQ(folder()->currentText(), u"/media/user/RECORDER"_s);
    EXPECT_EQ(info(), u"RECORDER, 1.9 GiB, FAT"_s);
    EXPECT_EQ(folder()->itemData(0, Qt::ToolTipRole).toString(),
              QDir::toNativeSeparators(u"/media/user/RECORDER"_s) + u"\nRECORDER, 1.9 GiB, FAT"_s);

    // A folder typed that is not there says so at once.
    typeFolder(m_dir.filePath(u"missing"_s));
    EXPECT_EQ(info(), u"No such folder"_s);
    typeFolder(m_dir.path());
    // An existing folder that is not itself an offered volume gets neither a description nor an
    // error.
    EXPECT_TRUE(info().isEmpty());
}

TEST_F(CfCardFolderTest, CreateWritesIntoTheFolderAndRemembersIt) {
    // The folder is a card's.
    m_mounts.push_back(fakeMount(QFileInfo(m_dir.path()).canonicalFilePath(), "vfat", 64 * kMiB,
                                 QString(), "/dev/sdc1"));
    m_dlg = folderDialog();
    // The slash and the blank at the end must be dropped: the folder remembered below is the clean
    // path.
    typeFolder(m_dir.path() + u"/ "_s);
    EXPECT_TRUE(remembered().isEmpty()) << "typing alone is not a choice";
    clickCreate();
    ASSERT_TRUE(runEnded());
    // Success is the sole message: the folder counts as a card's because of the vfat mount added
    // above, so no question is asked.
    EXPECT_EQ(m_prompter.messageTexts(), QStringList({u"Data file create successful!"_s}));
    EXPECT_EQ(fileSize(path(kCfDataFileName)), 6 * kMiB);
    EXPECT_EQ(fileSize(path(kCfMFileName)), qint64(kCfMFileSize));
    // Stored by Create, in contrast to the check before the click.
    EXPECT_EQ(remembered(), QDir::cleanPath(m_dir.path()));

    // Offered first next time, before the mounted card.
    m_dlg = folderDialog();
    EXPECT_EQ(folder()->currentText(), QDir::cleanPath(m_dir.path()));
    EXPECT_EQ(items(),
              QStringList({QDir::cleanPath(m_dir.path()), u"/media/user/RECORDER"_s, u"/home"_s}));
}

TEST_F(CfCardFolderTest, AFolderOffTheCardsIsUsedOnlyAfterTheQuestion) {
    m_dlg = folderDialog();
    typeFolder(m_dir.path());
    // The expected text uses native separators, because that is how the dialog shows the path.
    const QString question = u"The folder "_s + QDir::toNativeSeparators(m_dir.path()) +
                             u" is not on a removable or FAT/exFAT volume.\n"
                             u"Create the data files there?"_s;
    m_prompter.answer(Answer::Cancel);
    clickCreate();
    EXPECT_EQ(m_prompter.messageTexts(), QStringList{question});
    EXPECT_EQ(m_prompter.messages[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(m_dlg->creationState().CfCreating, 0);
    EXPECT_FALSE(QFile::exists(path(kCfDataFileName)));

    // Clears the declined question, so the list below holds the second attempt alone.
    m_prompter.reset();
    m_prompter.answer(Answer::Ok);
    clickCreate();
    ASSERT_TRUE(runEnded());
    // The question comes again, so a refusal is not remembered. The one about an existing data
    // file does not come, since the first attempt wrote nothing.
    EXPECT_EQ(m_prompter.messageTexts(),
              QStringList({question, u"Data file create successful!"_s}));
    EXPECT_EQ(fileSize(path(kCfDataFileName)), 6 * kMiB);
    EXPECT_EQ(edit(CfCardDialog::IdProgress)->text(), u"6MB/6MB"_s);

    // Another folder: the progress shown was the other folder's.
    typeFolder(m_dir.filePath(u"sub"_s));
    EXPECT_TRUE(edit(CfCardDialog::IdProgress)->text().isEmpty());
}

TEST_F(CfCardFolderTest, AFolderThatIsGoneIsNotOffered) {
    // The remembered folder was never created, like that of a card which has been removed.
    m_profile.writeString(u"CFCARDDIR"_s, m_dir.filePath(u"card-taken-out"_s));
    m_dlg = folderDialog();
    EXPECT_EQ(items(), QStringList({u"/media/user/RECORDER"_s, u"/home"_s}));
    EXPECT_EQ(folder()->currentText(), u"/media/user/RECORDER"_s);

    // No card, nothing remembered: the row starts empty.
    m_mounts.clear();
    m_dlg = folderDialog();
    EXPECT_EQ(folder()->count(), 0);
    EXPECT_TRUE(folder()->currentText().isEmpty());
}

TEST_F(CfCardFolderTest, TheListRefreshesAsItOpensAndKeepsTheTypedFolder) {
    m_dlg = folderDialog();
    m_dlg->show();
    typeFolder(m_dir.path());
    // A second card inserted while the dialog is open.
    m_mounts.push_back(
        fakeMount(u"/run/media/user/CF2"_s, "exfat", 4 * 1024 * kMiB, u"CF2"_s, "/dev/sdc1"));
    // Opening the list is what refreshes it; it is closed again at once, as only its items matter.
    folder()->showPopup();
    folder()->hidePopup();
    // The new card is placed with the other one, ahead of the plain disk, although it was added
    // last.
    EXPECT_EQ(items(),
              QStringList({u"/media/user/RECORDER"_s, u"/run/media/user/CF2"_s, u"/home"_s}));
    // The typed folder is not among the items, so a refresh that selected an item would lose it.
    EXPECT_EQ(folder()->currentText(), m_dir.path());
}

TEST_F(CfCardFolderTest, AnEmptyOrMissingFolderChangesNothing) {
    struct Case {
        const char* name;
        QString text;
        int uiLang;
        QString message;
    };
    const QString missing = m_dir.filePath(u"missing"_s);
    const Case cases[] = {
        {"empty", QString(), kEnglish, u"Drive input error!\nChoose the folder of the CF card."_s},
        {"blank", u"   "_s, kEnglish, u"Drive input error!\nChoose the folder of the CF card."_s},
        {"missing", missing, kEnglish,
         u"Data File Create Error!\nThe folder %1 does not exist."_s.arg(
             QDir::toNativeSeparators(missing))},
        {"empty, Japanese", QString(), kJapanese,
         u"ドライブ指定エラー！\nCFｶｰﾄﾞのﾌｫﾙﾀﾞを選んでください。"_s},
        {"missing, Japanese", missing, kJapanese,
         u"データファイル作成エラー！\nﾌｫﾙﾀﾞ %1 がありません。"_s.arg(
             QDir::toNativeSeparators(missing))},
    };
    for (const Case& c : cases) {
        m_prompter.reset();
        m_dlg = folderDialog(c.uiLang);
        // Sets the text in one step; for the empty rows it also removes the card that the dialog
        // had chosen by itself.
        folder()->setEditText(c.text);
        clickCreate();
        ASSERT_EQ(m_prompter.messages.size(), 1u) << c.name;
        EXPECT_EQ(m_prompter.messages[0].text, c.message) << c.name;
        EXPECT_EQ(m_prompter.messages[0].buttons, MessageButtons::Ok) << c.name;
        // Declined and not failed: the folder is checked before a run begins. With a drive letter,
        // the missing folder is met during the run and ends in kCfStatusFailed.
        EXPECT_EQ(m_dlg->creationState().CfStatus, kCfStatusDeclined) << c.name;
        EXPECT_FALSE(m_dlg->workerRunning()) << c.name;
        EXPECT_TRUE(button(CfCardDialog::IdClose)->isEnabled()) << c.name;
        // A folder that was refused must not be offered at the next opening.
        EXPECT_TRUE(remembered().isEmpty()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(missing)) << c.name;
        EXPECT_TRUE(QDir(m_dir.path()).isEmpty()) << c.name;
    }
}

TEST_F(CfCardFolderTest, BrowsePicksTheFolderAndRemembersIt) {
    m_dlg = folderDialog();
    // Cancelled: nothing changes.
    button(CfCardDialog::IdBrowse)->click();
    // With no handler queued, the modal call is still recorded but counts as cancelled.
    ASSERT_EQ(m_prompter.modalCalls.size(), 1u);
    EXPECT_EQ(m_prompter.modalCalls[0].className, u"QFileDialog"_s);
    EXPECT_EQ(m_prompter.modalCalls[0].title, u"Folder of the CF card"_s);
    EXPECT_EQ(folder()->currentText(), u"/media/user/RECORDER"_s);
    EXPECT_TRUE(remembered().isEmpty());

    // Starts with a value that differs from the expected one, so the check below fails if the
    // handler never runs.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    // The handler runs in place of the user and its return value is the dialog's result. The cast
    // relies on the class name checked above.
    m_prompter.modal([&](QDialog& d) {
        auto& picker = static_cast<QFileDialog&>(d);
        mode = picker.fileMode();
        picker.setDirectory(m_dir.path());
        return int(QDialog::Accepted);
    });
    button(CfCardDialog::IdBrowse)->click();
    EXPECT_EQ(mode, QFileDialog::Directory);
    EXPECT_EQ(folder()->currentText(), QDir::cleanPath(m_dir.path()));
    // Picking a folder counts as a choice and is stored at once; a typed one has to wait for
    // Create.
    EXPECT_EQ(remembered(), QDir::cleanPath(m_dir.path()));

    // The folder is on no listed card, so the question about it comes up here too; with no answer
    // queued, the run still goes ahead.
    clickCreate();
    ASSERT_TRUE(runEnded());
    EXPECT_EQ(fileSize(path(kCfDataFileName)), 6 * kMiB);
}

TEST_F(CfCardFolderTest, JapaneseTexts) {
    m_dlg = folderDialog(kJapanese);
    m_dlg->show();
    EXPECT_EQ(m_dlg->control<QLabel>(CfCardDialog::IdFolderLabel)->text(), u"ｶｰﾄﾞﾌｫﾙﾀﾞ"_s);
    EXPECT_EQ(button(CfCardDialog::IdBrowse)->text(), u"参照..."_s);
    EXPECT_EQ(button(CfCardDialog::IdCreate)->text(), u"作成"_s);
    // The volume's description is the same in both languages.
    EXPECT_EQ(info(), u"RECORDER, 1.9 GiB, FAT"_s);
    button(CfCardDialog::IdBrowse)->click();
    // The picker's title is recorded even though the call counts as cancelled.
    ASSERT_EQ(m_prompter.modalCalls.size(), 1u);
    EXPECT_EQ(m_prompter.modalCalls[0].title, u"CFｶｰﾄﾞのﾌｫﾙﾀﾞ"_s);
}

TEST_F(CfCardFolderTest, EveryControlIsNamedInBothLanguages) {
    const QRegularExpression word(u"\\p{L}"_s);
    for (const int uiLang : {kEnglish, kJapanese}) {
        m_dlg = folderDialog(uiLang);
        m_dlg->show();
        const bool ja = uiLang == kJapanese;
        EXPECT_EQ(testsupport::accessibleName(folder()), ja ? u"ｶｰﾄﾞﾌｫﾙﾀﾞ"_s : u"Card folder"_s);
        EXPECT_EQ(testsupport::accessibleName(folder()->lineEdit()),
                  ja ? u"ｶｰﾄﾞﾌｫﾙﾀﾞ、ﾊﾟｽ"_s : u"Card folder, path"_s);
        EXPECT_EQ(testsupport::accessibleName(edit(CfCardDialog::IdProgress)),
                  ja ? u"進捗"_s : u"Progress"_s);
        // One set for the three roles together, so a button may not share its name with an input.
        // The combo box and the edit inside it both appear, which is why the edit's name adds
        // "path".
        QSet<QString> names;
        testsupport::forEachShown(
            QAccessible::queryAccessibleInterface(m_dlg.get()), [&](QAccessibleInterface* iface) {
                const QAccessible::Role role = iface->role();
                if (role != QAccessible::EditableText && role != QAccessible::ComboBox &&
                    role != QAccessible::PushButton) {
                    return;
                }
                const QString name = iface->text(QAccessible::Name);
                EXPECT_TRUE(name.contains(word)) << testsupport::roleName(role).toStdString();
                EXPECT_FALSE(names.contains(name)) << name.toStdString() << " named twice";
                names.insert(name);
            });
        // Guards against a walk that misses controls: the checks above would say nothing about
        // those.
        EXPECT_GE(names.size(), 6) << "combo, path, Browse, Create, progress, Close";
    }
}

TEST_F(CfCardFolderTest, ALongPathDoesNotWidenTheDialog) {
    m_mounts.push_back(fakeMount(u"/media/user/"_s + QString(200, u'x'), "vfat", 4 * 1024 * kMiB,
                                 u"LONG"_s, "/dev/sdc1"));
    m_dlg = folderDialog();
    // The card from fakeMounts(), the one with the long path, and /home.
    EXPECT_EQ(folder()->count(), 3);
    EXPECT_LE(m_dlg->sizeHint().width(), 640);
    // Eliding in the middle keeps both the start and the end of a long path readable.
    EXPECT_EQ(folder()->view()->textElideMode(), Qt::ElideMiddle);
}

// Not a check: with QUELD_SCREENSHOT_DIR set, saves the dialog with a card in, in both languages.
TEST_F(CfCardFolderTest, Screenshots) {
    const QString dir = qEnvironmentVariable("QUELD_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        GTEST_SKIP() << "QUELD_SCREENSHOT_DIR is not set";
    }
    for (const int uiLang : {kEnglish, kJapanese}) {
        m_dlg = folderDialog(uiLang);
        m_dlg->show();
        m_dlg->activateWindow();
        // Lets the shown window handle its pending events before it is grabbed.
        QApplication::processEvents();
        // The Japanese picture, for example, is saved as cf-card-linux-ja.png.
        const QString file = QDir(dir).filePath(
            u"cf-card-linux-%1.png"_s.arg(uiLang == kJapanese ? u"ja"_s : u"en"_s));
        EXPECT_TRUE(m_dlg->grab().save(file)) << file.toStdString();
    }
}

} // namespace
