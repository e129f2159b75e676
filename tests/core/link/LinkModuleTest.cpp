// The network code as queldbld reaches it: through the link module, loaded on first use by a
// program that links the module's client (queld_link_probe), against the stand-in recorder and a
// holder of the single-instance lock, both real processes on loopback.

#include "core/files/SettingFile.h"
#include "core/record/DeviceText.h"
#include "core/record/FactoryDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kName = u"58QK21BLD-MUTEX"_s;

// A program and the lines it prints.
class Program {
public:
    Program(const QString& path, const QStringList& arguments) { m_process.start(path, arguments); }
    ~Program() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // The next line it prints; empty when none comes within waitMs.
    QString nextLine(int waitMs = 10000) {
        while (!m_process.canReadLine() && m_process.waitForReadyRead(waitMs)) {
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    // All it prints until it ends.
    QStringList allLines() {
        m_process.waitForFinished(20000);
        QStringList lines;
        // Windows ends its lines with a carriage return too.
        for (const QString& line :
             QString::fromUtf8(m_process.readAllStandardOutput()).trimmed().split(u'\n')) {
            lines.append(line.trimmed());
        }
        return lines;
    }
    void closeInput() { m_process.closeWriteChannel(); }

private:
    QProcess m_process;
};

// The stand-in recorder with a record of six channels that asks for a password.
class StandIn {
public:
    explicit StandIn(const QString& folder) {
        SettingImage six;
        factoryReset(six, DeviceText(localeFromLanguageId(1033)));
        six.sysInputChannels = 6;
        const QString image = folder + u"/six.QDP70"_s;
        m_written = writeSettingFile(image, six).ok();
        m_program = std::make_unique<Program>(
            QString::fromUtf8(QUELD_RECORDER_SIM),
            QStringList{u"--port"_s, u"0"_s, u"--password"_s, u"opal"_s, u"--image"_s, image});
    }
    // From its first line, "listening on 127.0.0.1:PORT (...)"; empty when it did not start.
    QString port() {
        if (!m_written) {
            return {};
        }
        const QString line = m_program->nextLine();
        const qsizetype colon = line.indexOf(u':');
        return colon < 0 ? QString() : line.mid(colon + 1).section(u' ', 0, 0);
    }

private:
    bool m_written = false;
    std::unique_ptr<Program> m_program;
};

QString probe() {
    return QString::fromUtf8(QUELD_LINK_PROBE);
}

// The probe alone in a folder: no module beside it, nor in a private folder next to it.
QString probeWithoutModule(const QTemporaryDir& dir) {
    const QString copy = dir.filePath(QFileInfo(probe()).fileName());
    return QFile::copy(probe(), copy) ? copy : QString();
}

TEST(LinkModule, AnExchangeThroughTheModuleReadsTheRecorder) {
    QTemporaryDir dir;
    StandIn recorder(dir.path());
    const QString port = recorder.port();
    ASSERT_FALSE(port.isEmpty());

    // The right password and a wrong one: the prompt's answer crosses into the module and back.
    Program right(probe(), {u"read"_s, port, u"opal"_s});
    EXPECT_EQ(right.allLines(),
              (QStringList{u"result 0"_s, u"channels 6"_s, u"Read successful!"_s}));
    Program wrong(probe(), {u"read"_s, port, u"onyx"_s});
    EXPECT_EQ(wrong.allLines(),
              (QStringList{u"result 3"_s, u"channels -1"_s, u"Password failed!"_s}));
}

TEST(LinkModule, ALaterStartHandsItsFileThroughTheModule) {
    QTemporaryDir dir;
    Program first(probe(), {u"hold"_s, kName, dir.path()});
    ASSERT_EQ(first.nextLine(), u"locked"_s);

    const QString path = u"/plant files/Halle 3 \u00fc.QDP70"_s;
    Program second(probe(), {u"hand"_s, kName, dir.path(), path});
    EXPECT_EQ(second.allLines(), QStringList{u"handed"_s});
    EXPECT_EQ(first.nextLine(), u"opened "_s + path);
    first.closeInput();
    EXPECT_TRUE(first.nextLine().isEmpty());
}

TEST(LinkModule, AMissingModuleIsNamedAndNothingHangs) {
    QTemporaryDir dir;
    const QString alone = probeWithoutModule(dir);
    ASSERT_FALSE(alone.isEmpty());
    const QString module = QDir::toNativeSeparators(
        dir.filePath(QFileInfo(QString::fromUtf8(QUELD_LINK_MODULE)).fileName()));

    // An exchange fails as a connection that could not be made, saying which file is missing.
    StandIn recorder(dir.path());
    const QString port = recorder.port();
    ASSERT_FALSE(port.isEmpty());
    Program reader(alone, {u"read"_s, port, u"opal"_s});
    const QStringList read = reader.allLines();
    ASSERT_GE(read.size(), 4) << read.join(u'\n').toStdString();
    EXPECT_EQ(read[0], u"result 6"_s);
    EXPECT_EQ(read[1], u"channels -1"_s);
    EXPECT_EQ(read[2], u"Communication error!"_s);
    EXPECT_TRUE(read[3].contains(module)) << read[3].toStdString();

    // The lock still works; only the hand-over is not there, on either side.
    Program holder(alone, {u"hold"_s, kName, dir.path()});
    EXPECT_EQ(holder.allLines(), QStringList{u"no socket"_s});
    Program first(probe(), {u"hold"_s, kName, dir.path()});
    ASSERT_EQ(first.nextLine(), u"locked"_s);
    Program second(alone, {u"hand"_s, kName, dir.path(), u"/a.QDP70"_s});
    EXPECT_EQ(second.allLines(), QStringList{u"not handed"_s});
    EXPECT_TRUE(first.nextLine(500).isEmpty()) << "nothing reached the holder";
}

} // namespace
