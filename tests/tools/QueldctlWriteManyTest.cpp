#include "Commands.h"

#include "RecorderSim.h"
#include "core/files/SettingFile.h"
#include "core/platform/Locale.h"
#include "core/record/FactoryDefaults.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Stand-in recorders on 127.0.0.1, .2 and .3, all on one port; nothing listens on 127.0.0.4.
class QueldctlWriteMany : public ::testing::Test {
protected:
    void start(const QByteArray& password = {}) {
        for (int i = 0; i < 3; ++i) {
            RecorderSimOptions options;
            options.bind = QHostAddress(QStringLiteral("127.0.0.%1").arg(i + 1));
            options.port = m_port;
            options.password = password;
            m_sims.push_back(std::make_unique<RecorderSim>(options));
            ASSERT_TRUE(m_sims.back()->start());
            m_port = m_sims.front()->port();
        }
        SettingImage image;
        factoryReset(image, DeviceText(localeFromLanguageId(kLangEnglishUs)));
        image.penColor[1] = 0x00777777;
        m_settings = m_dir.filePath(QStringLiteral("in.QDP70")).toStdString();
        ASSERT_TRUE(writeSettingFile(QString::fromStdString(m_settings), image).ok());
    }

    int run(std::vector<std::string> args, const std::string& input = {}) {
        args.insert(args.begin(), {"write", m_settings, "--port", std::to_string(m_port), "--yes"});
        std::istringstream in(input);
        std::ostringstream out, err;
        queldctl::Io io(in, out, err);
        io.linkReceiveTimeoutMs = 1000;
        const int status = queldctl::run(args, io, kLangEnglishUs);
        m_out = out.str();
        return status;
    }

    bool written(int i) const { return m_sims[i]->image().penColor[1] == 0x00777777u; }

    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<RecorderSim>> m_sims;
    std::uint16_t m_port = 0;
    std::string m_settings;
    std::string m_out;
};

TEST_F(QueldctlWriteMany, OneLineOfOutcomePerRecorderInTheOrderGiven) {
    start();
    m_sims[1]->setState(RecorderState::Recording);
    const int status =
        run({"--ip", "127.0.0.3", "--ip", "127.0.0.2", "--ip", "127.0.0.4", "--ip", "127.0.0.1"});
    EXPECT_EQ(status, queldctl::kExitRecorderRunning); // the first that failed
    EXPECT_EQ(m_out, "127.0.0.3: Write successful!\n"
                     "127.0.0.2: QUELD is running!\n"
                     "127.0.0.4: Socket connect error!\n"
                     "127.0.0.1: Write successful!\n");
    EXPECT_TRUE(written(0));
    EXPECT_FALSE(written(1));
    EXPECT_TRUE(written(2));
}

TEST_F(QueldctlWriteMany, AddressesFromAFileAndThePasswordAskedOnce) {
    start("abc");
    const QString list = m_dir.filePath(QStringLiteral("recorders.txt"));
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# the line\n127.0.0.1\n\n 127.0.0.2 \n127.0.0.3\n");
    file.close();

    // One line on standard input serves all three.
    EXPECT_EQ(run({"--ip-file", list.toStdString(), "--password-stdin"}, "abc\n"),
              queldctl::kExitOk)
        << m_out;
    EXPECT_TRUE(written(0) && written(1) && written(2)) << m_out;
}

TEST_F(QueldctlWriteMany, ABadAddressInTheListWritesToNone) {
    start();
    const QString list = m_dir.filePath(QStringLiteral("recorders.txt"));
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("127.0.0.1\n127.0.0.300\n");
    file.close();
    EXPECT_EQ(run({"--ip-file", list.toStdString()}), queldctl::kExitUsage);
    EXPECT_EQ(run({"--ip-file", m_dir.filePath(QStringLiteral("missing")).toStdString()}),
              queldctl::kExitUsage);
    EXPECT_FALSE(written(0));
}

} // namespace
