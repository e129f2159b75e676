/*
 * Runs the cf-create command in-process against a temporary folder that stands for the card, and
 * checks exit status, messages and file sizes. SetUp() saves a factory setting file and makes the
 * card folder; run() supplies text as standard input and keeps the error output in m_err, which
 * the next run overwrites. Free space comes from FakeCard, so the expected data file size does not
 * depend on the real disk. The tests cover creation, consent to replace, refusals, a blocked file
 * and, on Unix, an interrupt.
 */
#include "Commands.h"

#include "core/cfcard/CfDataFiles.h"
#include "core/files/SettingFile.h"
#include "core/platform/Locale.h"
#include "core/record/FactoryDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <thread>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

constexpr qint64 kMiB = 1048576;

// A card with a chosen amount of free space, whatever the folder really has.
class FakeCard : public Volume {
public:
    explicit FakeCard(qint64 freeBytes) : m_free(freeBytes) {}
    // The free figure is a constant and does not shrink as files are written, so a second run on
    // the same card works out the same data file size. A path that is not a folder gives no figure
    // at all.
    std::optional<VolumeSpace> space(const QString& root) const override {
        if (!QFileInfo(root).isDir()) {
            return std::nullopt;
        }
        return VolumeSpace{32 * kMiB, m_free};
    }

private:
    qint64 m_free;
};

class QueldctlCf : public ::testing::Test {
protected:
    void SetUp() override {
        SettingImage image;
        factoryReset(image, DeviceText(localeFromLanguageId(kLangEnglishUs)));
        m_settings = m_dir.filePath(QStringLiteral("in.QDP70")).toStdString();
        ASSERT_TRUE(writeSettingFile(QString::fromStdString(m_settings), image).ok());
        m_card = m_dir.filePath(QStringLiteral("card"));
        ASSERT_TRUE(QDir().mkpath(m_card));
    }

    int run(std::vector<std::string> args, const FakeCard& card, const std::string& input = {},
            bool terminal = false) {
        std::istringstream in(input);
        std::ostringstream out, err;
        queldctl::Io io(in, out, err);
        io.inIsTerminal = terminal;
        // Io gets the address of card, so the card must outlive the run; a temporary FakeCard
        // written in the call lasts until the full expression ends.
        io.volume = &card;
        const int status = queldctl::run(args, io, kLangEnglishUs);
        m_err = err.str();
        return status;
    }

    // A missing file counts as 0 here, because QFileInfo::size() returns 0 for it.
    qint64 dataFileSize() const {
        return QFileInfo(m_card + QStringLiteral("/QUELD.QDD70")).size();
    }

    QTemporaryDir m_dir;
    std::string m_settings;
    QString m_card;
    std::string m_err;
};

TEST_F(QueldctlCf, CreatesTheFourFiles) {
    const FakeCard card(6 * kMiB); // 6 MiB free gives a 4 MiB data file
    ASSERT_EQ(run({"cf-create", m_settings, "--dir", m_card.toStdString()}, card),
              queldctl::kExitOk)
        << m_err;
    EXPECT_NE(m_err.find("Data file create successful!"), std::string::npos) << m_err;
    EXPECT_EQ(dataFileSize(), 4 * kMiB);
    EXPECT_EQ(QFileInfo(m_card + QStringLiteral("/QUELD.QDC70")).size(), 8);
    EXPECT_EQ(QFileInfo(m_card + QStringLiteral("/QUELD.QDA70")).size(), 28 + 60 * 60);
    EXPECT_EQ(QFileInfo(m_card + QStringLiteral("/QUELD.QDM70")).size(), 76028);
}

TEST_F(QueldctlCf, AnExistingDataFileIsReplacedOnlyWhenTheUserAgrees) {
    const FakeCard card(6 * kMiB);
    QFile old(m_card + QStringLiteral("/QUELD.QDD70"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    // Without a terminal and without --yes nobody can agree, so the three bytes of the old file
    // must survive. The answer n at a terminal has the same outcome.
    EXPECT_EQ(run({"cf-create", m_settings, "--dir", m_card.toStdString()}, card),
              queldctl::kExitFailed);
    EXPECT_EQ(dataFileSize(), 3);
    EXPECT_EQ(run({"cf-create", m_settings, "--dir", m_card.toStdString()}, card, "n\n", true),
              queldctl::kExitFailed);
    EXPECT_EQ(dataFileSize(), 3);
    EXPECT_NE(m_err.find("Data file is exist. Initialize ok?"), std::string::npos) << m_err;
    EXPECT_EQ(run({"cf-create", m_settings, "--dir", m_card.toStdString()}, card, "y\n", true),
              queldctl::kExitOk);
    EXPECT_EQ(dataFileSize(), 4 * kMiB);
    // --yes takes the place of the answer, so no terminal is needed.
    EXPECT_EQ(run({"cf-create", m_settings, "--dir", m_card.toStdString(), "--yes"}, card),
              queldctl::kExitOk);
}

TEST_F(QueldctlCf, RefusalsWriteNothing) {
    // The data file takes 2 MiB less than the free space: 6 gives 4 and 400 gives 398. With 3 MiB
    // free just 1 MiB would be left, and that is refused as no space.
    EXPECT_EQ(run({"cf-create", m_settings, "--dir", m_card.toStdString()}, FakeCard(3 * kMiB)),
              queldctl::kExitFailed);
    EXPECT_NE(m_err.find("Data File Create Error(No Space)!"), std::string::npos) << m_err;
    const std::string missing = (m_card + QStringLiteral("/no-such-folder")).toStdString();
    EXPECT_EQ(run({"cf-create", m_settings, "--dir", missing}, FakeCard(6 * kMiB)),
              queldctl::kExitFailed);
    EXPECT_EQ(m_err, "Data File Create Error!: " + missing + ": does not exist\n");
    EXPECT_FALSE(QFileInfo::exists(m_card + QStringLiteral("/QUELD.QDD70")));
    // Here --dir names the setting file, which exists but is no folder, so the reason differs from
    // that of a missing path.
    EXPECT_EQ(run({"cf-create", m_settings, "--dir", m_settings}, FakeCard(6 * kMiB)),
              queldctl::kExitFailed);
    EXPECT_EQ(m_err, "Data File Create Error!: " + m_settings + ": is not a folder\n");
    EXPECT_EQ(run({"cf-create", m_settings}, FakeCard(6 * kMiB)), queldctl::kExitUsage);
}

// The file that could not be written is named; the files before it stay complete.
TEST_F(QueldctlCf, AFailureNamesTheFileAndWhy) {
    const QString cFile = m_card + QStringLiteral("/QUELD.QDC70");
    // A folder under the name of the second file blocks it. The data file comes before it and is
    // complete at 4 MiB; the QDA70 file comes after it and must not appear.
    ASSERT_TRUE(QDir().mkpath(cFile));
    EXPECT_EQ(run({"cf-create", m_settings, "--dir", m_card.toStdString()}, FakeCard(6 * kMiB)),
              queldctl::kExitFailed);
    EXPECT_EQ(m_err, "Data File Create Error!: " + cFile.toStdString() + ": is a folder\n");
    EXPECT_EQ(dataFileSize(), 4 * kMiB);
    EXPECT_FALSE(QFileInfo::exists(m_card + QStringLiteral("/QUELD.QDA70")));
}

#ifdef Q_OS_UNIX
// Ctrl-C does what Cancel does: the data file keeps the MiB filled so far behind its header, the
// other three files are written in full, and the run says so and ends with 128 + the signal.
TEST_F(QueldctlCf, CtrlCEndsTheCreationInOrder) {
    // As a terminal's foreground job has it: a shell starts background jobs with it ignored.
    std::signal(SIGINT, SIG_DFL);
    const QString data = m_card + QStringLiteral("/QUELD.QDD70");
    // The signal comes once the data file is being filled; the handler is installed by then.
    std::thread user([&] {
        // A new QFileInfo in each round is needed because the object caches the size. The loop
        // gives up after 10000 rounds of at least 1 ms, so the signal is sent even when the file
        // does not grow, and join() can return.
        for (int i = 0; i < 10000 && QFileInfo(data).size() < kMiB; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::kill(::getpid(), SIGINT);
    });
    // With 400 MiB free the target is 398 MiB, which leaves time for the signal to arrive while
    // the filling is under way.
    const int status =
        run({"cf-create", m_settings, "--dir", m_card.toStdString()}, FakeCard(400 * kMiB));
    // Join before the checks: the ASSERT below can return from the test, and destroying a thread
    // that is still joinable calls std::terminate.
    user.join();

    EXPECT_EQ(status, queldctl::kExitInterruptedBase + SIGINT) << m_err;
    const qint64 filled = dataFileSize();
    EXPECT_GE(filled, kMiB);
    EXPECT_LT(filled, 398 * kMiB);
    // Filling stops on a whole MiB, so the size divides evenly into the count in the message: a
    // file of 5 MiB must be reported as 5MB/398MB.
    EXPECT_EQ(filled % kMiB, 0);
    EXPECT_EQ(m_err, "Data file creation interrupted at " + std::to_string(filled / kMiB) +
                         "MB/398MB: the data file has its header and what was filled; the other "
                         "three files are complete.\n");
    QFile file(data);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Sixteen bytes are read, but the comparison covers the first 15.
    EXPECT_TRUE(file.read(16).startsWith("58QK2100DV1    "));
    EXPECT_EQ(QFileInfo(m_card + QStringLiteral("/QUELD.QDC70")).size(), 8);
    EXPECT_EQ(QFileInfo(m_card + QStringLiteral("/QUELD.QDA70")).size(), 28 + 60 * 60);
    EXPECT_EQ(QFileInfo(m_card + QStringLiteral("/QUELD.QDM70")).size(), 76028);
}
#endif

} // namespace
