/*
 * Checks the lock that lets one instance of the program run, and the socket through which a later
 * start passes its file to the holder. The other instance is a real process, run by Holder, which
 * reports on its standard output and ends when its input closes. A test has to read "locked" from
 * it before going on, because only that line shows that the lock is taken. Each test works in a
 * temporary folder of its own, so it can't meet the lock of another test or of the user's program.
 */
#include "core/platform/SingleInstance.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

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
    // Made with the default name and folder. The lock is never tried, so the result doesn't depend
    // on whether the program is running.
    const SingleInstance instance;
    EXPECT_TRUE(instance.lockFilePath().contains(kName));
    EXPECT_TRUE(QFileInfo(instance.lockFilePath()).absoluteDir().exists());
}

} // namespace
