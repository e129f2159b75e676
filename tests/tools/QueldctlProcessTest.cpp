// The built queldctl as a process of its own, where signals and the terminal are the system's.

#include "core/files/SettingFile.h"
#include "core/platform/Locale.h"
#include "core/record/FactoryDefaults.h"
#include "support/StandIns.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef Q_OS_LINUX

#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Waits (bounded) until the condition holds.
template <typename Condition> bool eventually(Condition condition) {
    for (int i = 0; i < 1000; ++i) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return condition();
}

bool echoOn(int terminal) {
    termios mode{};
    return tcgetattr(terminal, &mode) == 0 && (mode.c_lflag & ECHO) != 0;
}

// Ctrl-C at the password prompt ends the program as Ctrl-C does, and the terminal has its echo
// back although no shell restores it.
TEST(QueldctlProcess, CtrlCAtThePasswordPromptGivesTheEchoBack) {
    const auto recorder = testsupport::startStandIn({.password = "abc"});
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    ASSERT_TRUE(echoOn(slave));

    const std::string port = std::to_string(recorder->port());
    std::vector<std::string> args = {QUELDCTL, "--language-id", "1033",   "stop",
                                     "--ip",   "127.0.0.1",     "--port", port};
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The pseudo-terminal becomes the child's controlling terminal and its standard streams.
        // As a terminal's foreground job has it: a shell starts background jobs with it ignored.
        signal(SIGINT, SIG_DFL);
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        close(master);
        execv(argv[0], argv.data());
        _exit(127);
    }

    ASSERT_EQ(fcntl(master, F_SETFL, O_NONBLOCK), 0);
    std::string shown;
    const bool prompted = eventually([&] {
        char chunk[256];
        const ssize_t n = read(master, chunk, sizeof chunk);
        if (n > 0) {
            shown.append(chunk, std::size_t(n));
        }
        return shown.find("Password: ") != std::string::npos && !echoOn(slave);
    });
    EXPECT_TRUE(prompted) << shown;
    const char interrupt = 0x03; // the terminal turns it into SIGINT
    EXPECT_EQ(write(master, &interrupt, 1), 1);

    int status = 0;
    const bool ended = eventually([&] { return waitpid(child, &status, WNOHANG) == child; });
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    EXPECT_TRUE(ended);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_TRUE(echoOn(slave));
    close(master);
    close(slave);
}

QByteArray settingBytes(std::uint32_t colour) {
    SettingImage image;
    factoryReset(image, DeviceText(localeFromLanguageId(kLangEnglishUs)));
    image.penColor[0] = colour;
    return QByteArray(reinterpret_cast<const char*>(&image), qsizetype(sizeof image));
}

// However late in a save the signal comes, the file is the previous one or the new one, whole.
TEST(QueldctlProcess, ASignalDuringASaveLeavesThePreviousFileWhole) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.QDP70"));
    const QByteArray previous = settingBytes(0x00111111);
    const QByteArray next = settingBytes(0x00222222);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        {
            QFile file(out);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(previous);
        }
        QProcess ctl;
        ctl.start(QStringLiteral(QUELDCTL),
                  {QStringLiteral("convert"), QStringLiteral("-"), QStringLiteral("-o"), out});
        ASSERT_TRUE(ctl.waitForStarted(5000));
        ctl.write(next);
        ctl.closeWriteChannel();
        // From as soon as the input is there to well into the work that follows it.
        std::this_thread::sleep_for(std::chrono::microseconds(round * 250));
        kill(pid_t(ctl.processId()), SIGINT);
        ASSERT_TRUE(ctl.waitForFinished(5000));

        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray now = file.readAll();
        EXPECT_TRUE(now == previous || now == next) << now.size() << " bytes";
    }
}

// --password-stdin takes its line byte by byte from the descriptor: no buffer of standard input
// holds the password afterwards, which shows in that what follows the line is still unread.
TEST(QueldctlProcess, ThePasswordFromStandardInputIsReadNoFurtherThanItsLine) {
    RecorderSim recorder(RecorderSimOptions{.port = 0, .password = "abc"});
    ASSERT_TRUE(recorder.start());
    // One pipe for both, which nobody can read twice: cat gets what queldctl left.
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("\"$0\" \"$@\"; echo \"status $?\"; cat"),
                 QStringLiteral(QUELDCTL), QStringLiteral("--language-id"), QStringLiteral("1033"),
                 QStringLiteral("start"), QStringLiteral("--ip"), QStringLiteral("127.0.0.1"),
                 QStringLiteral("--port"), QString::number(recorder.port()),
                 QStringLiteral("--password-stdin")});
    ASSERT_TRUE(shell.waitForStarted(5000));
    shell.write("abc\nwhat follows\n");
    shell.closeWriteChannel();
    ASSERT_TRUE(shell.waitForFinished(10000));
    EXPECT_EQ(shell.readAllStandardOutput().toStdString(), "status 0\nwhat follows\n")
        << shell.readAllStandardError().toStdString();
}

// A file name never reaches a message raw: one line, what does not print escaped.
TEST(QueldctlProcess, AFileNameWithControlCharactersIsShownEscaped) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("plant\n\x1b[2Jb.QDP70"));
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a setting file");
    }
    QProcess ctl;
    ctl.start(QStringLiteral(QUELDCTL),
              {QStringLiteral("--language-id"), QStringLiteral("1033"), QStringLiteral("convert"),
               name, QStringLiteral("-o"), dir.filePath(QStringLiteral("out.QDP70"))});
    ASSERT_TRUE(ctl.waitForFinished(10000));
    const std::string err = ctl.readAllStandardError().toStdString();
    EXPECT_EQ(ctl.exitCode(), 1);
    EXPECT_NE(err.find("plant\\n\\033[2Jb.QDP70"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
}

// The toolkit's own notes stay out of a command's output unless QT_LOGGING_RULES asks for them.
TEST(QueldctlProcess, TheToolkitsWarningsOnlyWhenAskedFor) {
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.QDP70"));
    {
        QFile file(in);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(settingBytes(0x00111111));
    }
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        environment.remove(QStringLiteral("QT_LOGGING_RULES"));
        if (asked) {
            environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                               QStringLiteral("default.warning=true"));
        }
        QProcess ctl;
        ctl.setProcessEnvironment(environment);
        ctl.start(QStringLiteral(QUELDCTL), {QStringLiteral("report"), in, QStringLiteral("-o"),
                                             dir.filePath(QStringLiteral("out.pdf"))});
        ASSERT_TRUE(ctl.waitForFinished(30000));
        EXPECT_EQ(ctl.exitCode(), 0);
        const std::string err = ctl.readAllStandardError().toStdString();
        if (asked) {
            EXPECT_NE(err.find("XDG_RUNTIME_DIR not set"), std::string::npos) << err;
        } else {
            EXPECT_EQ(err, "");
        }
    }
}

// Several recorders: each outcome is printed as that recorder is done. A signal lets the write
// begun finish (a half-written recorder is worse than a late exit) and starts no other.
TEST(QueldctlProcess, ASignalLetsTheWriteBegunFinishAndStartsNoOther) {
    testsupport::StandInFleet fleet;
    for (int i = 1; i <= 4; ++i) {
        fleet.add(QStringLiteral("127.0.10.%1").arg(i), {.faults = {.replyDelayMs = 3}});
    }
    const auto& sims = fleet.all();
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.QDP70"));
    {
        QFile file(in);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(settingBytes(0x00333333));
    }
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        int before[4];
        for (int i = 0; i < 4; ++i) {
            before[i] = sims[std::size_t(i)]->connectionCount();
        }
        const int written = sims[1]->completedWrites();
        QProcess ctl;
        QStringList args = {QStringLiteral("--language-id"),
                            QStringLiteral("1033"),
                            QStringLiteral("write"),
                            in,
                            QStringLiteral("--port"),
                            QString::number(fleet.port()),
                            QStringLiteral("--yes"),
                            QStringLiteral("--jobs"),
                            QStringLiteral("1")};
        for (int i = 1; i <= 4; ++i) {
            args << QStringLiteral("--ip") << QStringLiteral("127.0.10.%1").arg(i);
        }
        ctl.start(QStringLiteral(QUELDCTL), args);
        ASSERT_TRUE(ctl.waitForStarted(5000));
        // The first line comes while the others are still to do.
        for (int i = 0; i < 200 && !ctl.canReadLine(); ++i) {
            ctl.waitForReadyRead(50);
        }
        EXPECT_EQ(ctl.readLine(), QByteArray("127.0.10.1: Write successful!\n"));
        ASSERT_TRUE(eventually([&] { return sims[1]->connectionCount() > before[1]; }));
        kill(pid_t(ctl.processId()), signal);
        ASSERT_TRUE(ctl.waitForFinished(10000));
        EXPECT_EQ(ctl.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(ctl.exitCode(), 128 + signal);
        EXPECT_EQ(ctl.readAllStandardOutput(), QByteArray("127.0.10.2: Write successful!\n"
                                                          "127.0.10.3: not written\n"
                                                          "127.0.10.4: not written\n"));
        EXPECT_EQ(sims[1]->completedWrites(), written + 1);
        EXPECT_EQ(sims[2]->connectionCount(), before[2]);
        EXPECT_EQ(sims[3]->connectionCount(), before[3]);
    }
}

} // namespace

#endif // Q_OS_LINUX
