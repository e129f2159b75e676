#include "core/platform/SingleInstance.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

namespace {

const QString kName = QStringLiteral("58QK21BLD-MUTEX");

// The lock held by another process (queld_lock_holder).
class Holder {
public:
    // Returns without waiting for the process; state() does the waiting.
    explicit Holder(const QString& folder) {
        m_process.start(QString::fromUtf8(QUELD_LOCK_HOLDER), {kName, folder});
    }
    ~Holder() {
        // Reached with the process still running when a test doesn't end it or stops early.
        // Waiting after the kill lets it go before the fixture removes the folder.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // "locked" or "busy".
    QString state() {
        // Tells a program that could not be started from one that started and printed nothing,
        // which gives an empty string.
        if (!m_process.waitForStarted(5000)) {
            return QStringLiteral("not started");
        }
        return nextLine();
    }
    // The next line it prints ("opened PATH" for a handed-over file); empty after waitMs.
    QString nextLine(int waitMs = 5000) {
        // A line already in the buffer is returned at once. Output may arrive in pieces, so this
        // waits again until a line is complete; waitMs limits each wait, not the sum of them.
        while (!m_process.canReadLine() && m_process.waitForReadyRead(waitMs)) {
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    // Ends normally, releasing the lock.
    void release() {
        m_process.closeWriteChannel();
        // An ASSERT in a helper leaves only the helper; the test that called it is marked as
        // failed but runs on.
        ASSERT_TRUE(m_process.waitForFinished(5000));
        EXPECT_EQ(m_process.exitCode(), 0);
    }
    // Dies without releasing anything.
    void die() {
        // The process gets no chance to clean up, so its lock file stays behind, as after a crash.
        m_process.kill();
        ASSERT_TRUE(m_process.waitForFinished(5000));
    }

private:
    QProcess m_process;
};

class SingleInstanceTest : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
};

TEST_F(SingleInstanceTest, SecondProcessIsRefusedAfterTheWaitAndTheFirstKeepsItsLock) {
    Holder first(m_dir.path());
    ASSERT_EQ(first.state(), QStringLiteral("locked"));

    SingleInstance second(kName, m_dir.path());
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(second.tryAcquire(100));
    // It tried for the whole 100 ms before it gave up.
    EXPECT_GE(timer.elapsed(), 100);
    EXPECT_FALSE(second.isHeld());

    // The first instance is not affected: its lock is still there and still refuses others.
    EXPECT_TRUE(QFile::exists(second.lockFilePath()));
    // A refused attempt that had damaged the first lock would let this process in.
    Holder third(m_dir.path());
    EXPECT_EQ(third.state(), QStringLiteral("busy"));
}

TEST_F(SingleInstanceTest, StartRightAfterTheFirstEndedSucceeds) {
    Holder first(m_dir.path());
    ASSERT_EQ(first.state(), QStringLiteral("locked"));
    // Returns only when the process has ended, so the attempt below doesn't race with its
    // shutdown.
    first.release();

    SingleInstance next(kName, m_dir.path());
    EXPECT_TRUE(next.tryAcquire(100));
    EXPECT_TRUE(next.isHeld());
}

TEST_F(SingleInstanceTest, LockOfADeadProcessDoesNotBlock) {
    Holder first(m_dir.path());
    ASSERT_EQ(first.state(), QStringLiteral("locked"));
    first.die();
    SingleInstance probe(kName, m_dir.path());
    // Without a lock file left over, the attempt below would succeed anyway and prove nothing
    // about dead holders.
    ASSERT_TRUE(QFile::exists(probe.lockFilePath())) << "the killed holder left its lock file";

    EXPECT_TRUE(probe.tryAcquire(100));
}

// Both objects are in this process, so the lock must also hold between two objects of one program.
// Nothing releases it explicitly; the end of the inner block does.
TEST_F(SingleInstanceTest, LockLivesAsLongAsTheObject) {
    {
        SingleInstance first(kName, m_dir.path());
        ASSERT_TRUE(first.tryAcquire(100));
        SingleInstance second(kName, m_dir.path());
        EXPECT_FALSE(second.tryAcquire(100));
    }
    SingleInstance again(kName, m_dir.path());
    EXPECT_TRUE(again.tryAcquire(100));
}

TEST_F(SingleInstanceTest, LaterStartHandsAPathToTheHolder) {
    Holder first(m_dir.path());
    ASSERT_EQ(first.state(), QStringLiteral("locked"));

    SingleInstance second(kName, m_dir.path());
    ASSERT_FALSE(second.tryAcquire(100));
    // The space, the umlaut and the Japanese characters must survive both the socket and the
    // holder's output.
    const QString path = QStringLiteral("/plant files/Halle 3 \u00fc\u8a2d\u5b9a.QDP70");
    EXPECT_TRUE(second.handOver(path));
    EXPECT_EQ(first.nextLine(), QStringLiteral("opened ") + path);

    // A message far longer than any path is dropped; the holder goes on taking paths.
    EXPECT_TRUE(second.handOver(QString(100 * 1024, u'x')));
    EXPECT_TRUE(second.handOver(QStringLiteral("/b.QDP70")));
    // If the long message had been passed on, its line would come here first.
    EXPECT_EQ(first.nextLine(), QStringLiteral("opened /b.QDP70"));
}

// A connection that hands nothing over is dropped after a few seconds, with what it sent so far;
// the holder goes on taking paths.
TEST_F(SingleInstanceTest, AnIdleConnectionIsDropped) {
    Holder first(m_dir.path());
    ASSERT_EQ(first.state(), QStringLiteral("locked"));
    const QString socketPath = SingleInstance(kName, m_dir.path()).socketPath();
    QLocalSocket idle;
    QLocalSocket halfway;
    for (QLocalSocket* peer : {&idle, &halfway}) {
        peer->connectToServer(socketPath);
        ASSERT_TRUE(peer->waitForConnected(2000));
    }
    halfway.write("/half");
    ASSERT_TRUE(halfway.waitForBytesWritten(2000));
    for (QLocalSocket* peer : {&idle, &halfway}) {
        EXPECT_TRUE(peer->state() == QLocalSocket::UnconnectedState ||
                    peer->waitForDisconnected(15000));
    }
    EXPECT_TRUE(SingleInstance(kName, m_dir.path()).handOver(QStringLiteral("/c.QDP70")));
    EXPECT_EQ(first.nextLine(), QStringLiteral("opened /c.QDP70")) << "the dropped half is no path";
}

TEST_F(SingleInstanceTest, OnlyTheUserCanReachTheSocket) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "on Windows the socket is a named pipe, no file with permissions: the user's "
                    "own access comes with the pipe's security descriptor";
#endif
    Holder first(m_dir.path());
    ASSERT_EQ(first.state(), QStringLiteral("locked"));
    // This object is made only to learn the path; it takes no lock and doesn't listen.
    const QFileInfo socket(SingleInstance(kName, m_dir.path()).socketPath());
    ASSERT_TRUE(socket.exists());
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // The mask leaves out the owner's bits, so the test says nothing about them; no bit for group
    // or others may be set.
    EXPECT_EQ(socket.permissions() & others, QFile::Permissions()) << socket.permissions();
}

TEST_F(SingleInstanceTest, NobodyToHandOverTo) {
    SingleInstance alone(kName, m_dir.path());
    EXPECT_FALSE(alone.handOver(QStringLiteral("/a.QDP70"))) << "no socket at all";
    // The empty callback doesn't matter here, as the call has to fail before anything could be
    // handed over.
    EXPECT_FALSE(alone.listen({})) << "listening needs the lock";

    // A holder that died leaves its socket (a file, but on Windows, where its named pipe goes with
    // it); nobody answers there, and the next holder takes it.
    Holder first(m_dir.path());
    ASSERT_EQ(first.state(), QStringLiteral("locked"));
    first.die();
#ifndef Q_OS_WIN
    // Makes sure that the next attempt meets an abandoned socket and not merely a missing one.
    ASSERT_TRUE(QFile::exists(alone.socketPath()));
#endif
    EXPECT_FALSE(alone.handOver(QStringLiteral("/a.QDP70"), 200));
    Holder next(m_dir.path());
    ASSERT_EQ(next.state(), QStringLiteral("locked")) << "it listens where the dead one did";
    // The same object has failed twice by now, and that must not keep it from reaching the new
    // holder.
    EXPECT_TRUE(alone.handOver(QStringLiteral("/a.QDP70")));
    EXPECT_EQ(next.nextLine(), QStringLiteral("opened /a.QDP70"));
}

TEST(SingleInstance, DefaultLockIsNamedAfterTheMutexInAnExistingFolder) {
    const SingleInstance instance;
    EXPECT_TRUE(instance.lockFilePath().contains(kName));
    EXPECT_TRUE(QFileInfo(instance.lockFilePath()).absoluteDir().exists());
}

#ifdef Q_OS_UNIX
// Without XDG_RUNTIME_DIR (su, cron, a login without a session) another local user must not be
// able to stop the program from starting, nor to take its hand-over socket. Needs root, to run
// the other user's copy under a throwaway uid.
class TwoUsers : public ::testing::Test {
protected:
    static constexpr uid_t kOtherUid = 54321;

    void SetUp() override {
        m_setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (::geteuid() != 0 || m_setpriv.isEmpty()) {
            GTEST_SKIP() << "switching users needs root and setpriv (util-linux)";
        }
        // A shared temporary folder as /tmp is: everyone may write, nobody may remove another's.
        ASSERT_EQ(::chmod(QFile::encodeName(m_tmp.path()).constData(), 01777), 0);
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        m_savedTmp = qgetenv("TMPDIR");
        m_savedCache = qgetenv("XDG_CACHE_HOME");
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()));
    }
    void TearDown() override {
        if (m_setpriv.isEmpty() || ::geteuid() != 0) {
            return;
        }
        const auto restore = [](const char* name, const QByteArray& value) {
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
        };
        restore("XDG_RUNTIME_DIR", m_savedRuntime);
        restore("TMPDIR", m_savedTmp);
        restore("XDG_CACHE_HOME", m_savedCache);
    }

    // The lock holder in its default folder, as the other user or as this one.
    std::unique_ptr<QProcess> holder(bool otherUser, const QString& folder = QString()) {
        auto process = std::make_unique<QProcess>();
        const QString program = QString::fromUtf8(QUELD_LOCK_HOLDER);
        if (otherUser) {
            const QString id = QString::number(kOtherUid);
            process->start(m_setpriv,
                           {QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                            QStringLiteral("--clear-groups"), program, kName, folder});
        } else {
            process->start(program, {kName, folder});
        }
        return process;
    }
    static QString firstLine(QProcess& process) {
        while (!process.canReadLine() && process.waitForReadyRead(5000)) {
        }
        return QString::fromUtf8(process.readLine()).trimmed();
    }
    static void end(QProcess& process) {
        process.closeWriteChannel();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // Makes `path` as the other user would: theirs.
    static void plantAsOther(const QString& path, bool folder) {
        const QByteArray native = QFile::encodeName(path);
        if (folder) {
            ASSERT_EQ(::mkdir(native.constData(), 0777), 0);
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        ASSERT_EQ(::chown(native.constData(), kOtherUid, kOtherUid), 0);
    }

    QString m_setpriv;
    QTemporaryDir m_tmp;
    QTemporaryDir m_cache;
    QByteArray m_savedRuntime;
    QByteArray m_savedTmp;
    QByteArray m_savedCache;
};

TEST_F(TwoUsers, AnotherUsersCopyOrPlantedFilesNeverBlockAStart) {
    const QString own = m_tmp.path() + QStringLiteral("/queldbld-") + QString::number(::geteuid());
    struct Case {
        const char* what;
        std::function<void()> plant;
        bool inTemp; // the user's folder in the temporary folder, else in the cache folder
    };
    std::unique_ptr<QProcess> squatter; // the other user's copy holding a lock in the shared folder
    const std::vector<Case> cases = {
        {"the other user's copy runs", [] {}, true},
        {"the shared names of before are held, the toolkit's runtime folder taken",
         [&] {
             plantAsOther(m_tmp.path() + QStringLiteral("/runtime-root"), true);
             squatter = holder(true, m_tmp.path());
             ASSERT_EQ(firstLine(*squatter), QStringLiteral("locked"));
         },
         true},
        {"the other user made this user's folder", [&] { plantAsOther(own, true); }, false},
        {"a symbolic link stands at this user's folder",
         [&] {
             ASSERT_TRUE(QFile::link(m_cache.path(), own));
             ASSERT_EQ(::lchown(QFile::encodeName(own).constData(), kOtherUid, kOtherUid), 0);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(own).removeRecursively();
        QDir(m_tmp.path() + QStringLiteral("/runtime-root")).removeRecursively();
        QFile::remove(own);
        QDir(m_cache.path()).removeRecursively();
        QDir().mkpath(m_cache.path());
        for (const QString& name : QDir(m_tmp.path()).entryList(QDir::Files | QDir::System)) {
            QFile::remove(m_tmp.path() + u'/' + name);
        }
        const auto other = holder(true);
        ASSERT_EQ(firstLine(*other), QStringLiteral("locked"))
            << other->readAllStandardError().toStdString();
        c.plant();

        // This user's copy starts, in a folder of its own.
        const auto mine = holder(false);
        ASSERT_EQ(firstLine(*mine), QStringLiteral("locked"))
            << mine->readAllStandardError().toStdString();
        const QString expected =
            c.inTemp ? own
                     : m_cache.path() + QStringLiteral("/queldbld-") + QString::number(::geteuid());
        const QFileInfo folder(expected);
        EXPECT_TRUE(QFile::exists(expected + u'/' + kName + QStringLiteral(".lock")));
        EXPECT_TRUE(QFile::exists(expected + u'/' + kName + QStringLiteral(".socket")));
        EXPECT_FALSE(folder.isSymLink());
        EXPECT_EQ(folder.ownerId(), ::geteuid());
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(expected).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);

        // A genuine second start of this user is still turned away.
        const auto second = holder(false);
        EXPECT_EQ(firstLine(*second), QStringLiteral("busy"));
        end(*second);
        end(*mine);
        if (squatter) {
            end(*squatter);
            squatter.reset();
        }
        end(*other);
    }
}
#endif

TEST(SingleInstance, NoFolderForALockIsNotASecondStart) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("a file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    SingleInstance instance(kName, file.fileName());
    EXPECT_FALSE(instance.tryAcquire(100));
    EXPECT_EQ(instance.failure(), SingleInstance::Failure::Unusable);
}

} // namespace
