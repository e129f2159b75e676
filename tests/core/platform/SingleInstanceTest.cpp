#include "core/platform/SingleInstance.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kName = QStringLiteral("58QK21BLD-MUTEX");

// The lock held by another process (queld_lock_holder).
class Holder {
public:
    explicit Holder(const QString& folder) {
        m_process.start(QString::fromUtf8(QUELD_LOCK_HOLDER), {kName, folder});
    }
    ~Holder() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // "locked" or "busy".
    QString state() {
        if (!m_process.waitForStarted(5000)) {
            return QStringLiteral("not started");
        }
        while (!m_process.canReadLine() && m_process.waitForReadyRead(5000)) {
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    // Ends normally, releasing the lock.
    void release() {
        m_process.closeWriteChannel();
        ASSERT_TRUE(m_process.waitForFinished(5000));
        EXPECT_EQ(m_process.exitCode(), 0);
    }
    // Dies without releasing anything.
    void die() {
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
    Holder third(m_dir.path());
    EXPECT_EQ(third.state(), QStringLiteral("busy"));
}

TEST_F(SingleInstanceTest, StartRightAfterTheFirstEndedSucceeds) {
    Holder first(m_dir.path());
    ASSERT_EQ(first.state(), QStringLiteral("locked"));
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
    ASSERT_TRUE(QFile::exists(probe.lockFilePath())) << "the killed holder left its lock file";

    EXPECT_TRUE(probe.tryAcquire(100));
}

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

TEST(SingleInstance, DefaultLockIsNamedAfterTheMutexInAnExistingFolder) {
    const SingleInstance instance;
    EXPECT_TRUE(instance.lockFilePath().contains(kName));
    EXPECT_TRUE(QFileInfo(instance.lockFilePath()).absoluteDir().exists());
}

} // namespace
