// The real program against a second real start: the running copy opens the file that the later
// start hands it.

#include "core/files/SettingFile.h"
#include "core/record/DeviceText.h"
#include "core/record/FactoryDefaults.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#ifdef Q_OS_LINUX
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

#ifdef Q_OS_LINUX
// Tells when some process opens a file.
class OpenWatch {
public:
    explicit OpenWatch(const QString& path) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (m_fd >= 0) {
            inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN);
        }
    }
    ~OpenWatch() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    bool opened(int waitMs) {
        pollfd p{m_fd, POLLIN, 0};
        return m_fd >= 0 && ::poll(&p, 1, waitMs) == 1;
    }

private:
    int m_fd;
};
#endif

class Program {
public:
    Program(const QStringList& arguments, const QString& runtime, const QString& home) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
        environment.insert(u"HOME"_s, home);
        environment.insert(u"XDG_CONFIG_HOME"_s, home);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QString::fromUtf8(QUELDBLD),
                        QStringList{u"--language-id"_s, u"1033"_s} + arguments);
    }
    ~Program() {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool running() const { return m_process.state() == QProcess::Running; }
    // Whether it ended by itself within waitMs, with status 0.
    bool endedWell(int waitMs) {
        return m_process.waitForFinished(waitMs) &&
               m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
};

TEST(Program, ASecondStartHandsItsFileToTheRunningProgram) {
#ifndef Q_OS_LINUX
    GTEST_SKIP() << "the opening of the file is watched with inotify";
#else
    QTemporaryDir dir;
    const QString runtime = dir.filePath(u"runtime"_s);
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SettingImage six;
    factoryReset(six, DeviceText(localeFromLanguageId(1033)));
    six.sysInputChannels = 6;
    const QString file = dir.filePath(u"six.QDP70"_s);
    ASSERT_TRUE(writeSettingFile(file, six).ok());

    Program first({}, runtime, dir.path());
    // It listens from the moment its window is built.
    const QString socket = runtime + u"/58QK21BLD-MUTEX.socket"_s;
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(socket); }, 20000));
    ASSERT_TRUE(first.running());

    OpenWatch watch(file);
    // The later start hands the file over and ends quietly, without a message to wait on.
    Program second({file}, runtime, dir.path());
    EXPECT_TRUE(watch.opened(20000)) << "the running program did not open the file";
    EXPECT_TRUE(second.endedWell(20000));
    EXPECT_TRUE(first.running());
#endif
}

} // namespace
