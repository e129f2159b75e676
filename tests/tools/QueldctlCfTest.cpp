#include "Commands.h"

#include "core/cfcard/CfDataFiles.h"
#include "core/files/SettingFile.h"
#include "core/platform/Locale.h"
#include "core/record/FactoryDefaults.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

namespace {

constexpr qint64 kMiB = 1048576;

// A card with a chosen amount of free space, whatever the folder really has.
class FakeCard : public Volume {
public:
    explicit FakeCard(qint64 freeBytes) : m_free(freeBytes) {}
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
        io.volume = &card;
        const int status = queldctl::run(args, io, kLangEnglishUs);
        m_err = err.str();
        return status;
    }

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
    EXPECT_EQ(run({"cf-create", m_settings, "--dir", m_card.toStdString(), "--yes"}, card),
              queldctl::kExitOk);
}

TEST_F(QueldctlCf, RefusalsWriteNothing) {
    EXPECT_EQ(run({"cf-create", m_settings, "--dir", m_card.toStdString()}, FakeCard(3 * kMiB)),
              queldctl::kExitFailed);
    EXPECT_NE(m_err.find("Data File Create Error(No Space)!"), std::string::npos) << m_err;
    const std::string missing = (m_card + QStringLiteral("/no-such-folder")).toStdString();
    EXPECT_EQ(run({"cf-create", m_settings, "--dir", missing}, FakeCard(6 * kMiB)),
              queldctl::kExitFailed);
    EXPECT_NE(m_err.find("Data File Create Error!"), std::string::npos) << m_err;
    EXPECT_FALSE(QFileInfo::exists(m_card + QStringLiteral("/QUELD.QDD70")));
    EXPECT_EQ(run({"cf-create", m_settings}, FakeCard(6 * kMiB)), queldctl::kExitUsage);
}

} // namespace
