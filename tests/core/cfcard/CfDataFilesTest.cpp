/*
 * Tests the sizing and the writing of a card's data files. One group checks calculations
 * (megabytes to fill, record capacity, entry count, drive paths) against tables of numbers. The
 * other plans a job from a made-up volume, runs the worker on real files in a temporary folder and
 * compares the bytes left behind. HookedFile, handed in through a file factory, lets a test
 * refuse, count or hold up writes. Test and worker share m_state: CfCreating carries the wish to
 * go on, CfStatus and CfProgressMb carry the answer. After start() the hooks run on another
 * thread, hence the atomics.
 */
#include "core/cfcard/CfDataFiles.h"

#include <gtest/gtest.h>

#include "support/FailingDevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// The qint64 type matters for products such as 2048 * kMiB, which is 2^31 and would overflow a
// 32-bit int.
constexpr qint64 kMiB = 1048576;

// Gives the same answer for every path, so a plan can be made for a folder such as /card that need
// not exist. An empty optional stands for a volume whose space cannot be found.
class FakeVolume final : public Volume {
public:
    explicit FakeVolume(std::optional<VolumeSpace> space) : m_space(space) {}
    std::optional<VolumeSpace> space(const QString&) const override { return m_space; }

private:
    std::optional<VolumeSpace> m_space;
};

// A file whose writes first pass through a hook; a hook answering false makes the write fail.
class HookedFile final : public QFile {
public:
    HookedFile(const QString& path, std::function<bool(qint64)> beforeWrite)
        : QFile(path), m_beforeWrite(std::move(beforeWrite)) {}

protected:
    // QIODevice::write() hands its data to this virtual method, so the hook sees the length before
    // any byte is passed on. A refusal returns -1, the error value of QIODevice, and none of that
    // block reaches the file. An empty hook lets the write through.
    qint64 writeData(const char* data, qint64 len) override {
        if (m_beforeWrite && !m_beforeWrite(len)) {
            return -1;
        }
        return QFile::writeData(data, len);
    }

private:
    std::function<bool(qint64)> m_beforeWrite;
};

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) {
        out.append(char(v));
    }
    return out;
}

// The text must be a literal of at least 15 characters, since 16 bytes are read whatever its
// length; the 16th is the literal's own terminator.
QByteArray id(const char* text) {
    return QByteArray(text, 16);
} // 15 characters and a zero

// A small configuration: three enabled pens (a stray 2 does not count), Short int, 1000 ms.
SettingImage smallImage() {
    SettingImage image{};
    image.penEnable[0] = 1;
    image.penEnable[5] = 1;
    image.penEnable[30] = 1;
    image.penEnable[7] = 2;
    image.storeSamplingMs = 1000;
    image.storeDataForm = 1;
    image.storeOverwrite = 1;
    image.sysInputChannels = 12;
    return image;
}

// R = (2 MiB - 3 * 548 - 32) / (3 * 2 + 8) = 149676 = 0x000248AC
QByteArray smallDataHeader() {
    // After the 16 bytes of the id come R with its low byte first (AC 48 02 00), the pen count 3
    // as a 32-bit number, the sampling time 1000 = 0x03E8, and four single bytes, 32 in all. The
    // division for R is 2095476 / 14 = 149676.86, rounded down.
    return id("58QK2100DV1    ") +
           bytes({0xAC, 0x48, 0x02, 0x00, 3, 0, 0, 0, 0xE8, 0x03, 0, 0, 1, 1, 12, 0});
}

// A 28-byte head, with the entry count low byte first, then 60 zero bytes per entry. For 60
// entries the count bytes are 3C 00 and the file has 28 + 3600 = 3628 bytes.
QByteArray expectedAFile(int entryCount) {
    QByteArray a = id("58QK2100AV1    ") +
                   bytes({entryCount & 0xFF, entryCount >> 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    return a + QByteArray(entryCount * 60, '\0');
}

QByteArray expectedMFile() {
    return id("58QK2100CV2    ") + bytes({0xE8, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
           QByteArray(76000, '\0');
}

class CfWorkerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // 6 MiB card: K = 60; free space as given.
    CfJob plan(qint64 freeBytes) {
        // The card size decides the entry count and freeBytes the megabytes to fill: 4 MiB free
        // gives totalMb 2, 6 MiB gives 4. The real free space of m_dir plays no part in the plan.
        const FakeVolume volume(VolumeSpace{6 * kMiB, freeBytes});
        const CfPlan p = cfPlanCreation(volume, m_dir.path(), smallImage());
        EXPECT_TRUE(p.ok());
        return p.job;
    }

    // Puts m_state into the condition of a started run and calls the worker function on the test's
    // own thread, so hooks may use plain variables. CfProgressMb is not reset here and carries
    // over between runs of one test.
    void runSync(const CfJob& job, const CfFileFactory& files, CfFailure* failure = nullptr) {
        m_state.CfCreating = 1;
        m_state.CfStatus = kCfStatusRunning;
        m_state.CfTotalMb = job.totalMb;
        runCfDataFileWorker(job, m_state, files, failure);
    }

    QTemporaryDir m_dir;
    CfCreationState m_state;
};

TEST(CfSizes, DataFileTakesEvenMiBOfFreeSpaceUpTo1022) {
    struct Case {
        qint64 freeBytes;
        std::int32_t totalMb;
    };
    // The expected values fit this rule: whole MiB, rounded down to even, less 2, at most 1022. 61
    // gives 60 - 2 = 58 and 1023 gives 1022 - 2 = 1020. One byte short of 4 MiB counts as 3, then
    // 2, which leaves 0.
    const Case cases[] = {
        {60 * kMiB, 58},
        {61 * kMiB, 58},
        {4 * kMiB, 2},
        {4 * kMiB - 1, 0},
        {3 * kMiB, 0},
        {2048 * kMiB, 1022},
        {1024 * kMiB, 1022},
        {1023 * kMiB, 1020},
        {0, 0},
        {-1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cfTotalMb(c.freeBytes), c.totalMb) << c.freeBytes;
    }
}

TEST(CfSizes, RecordCapacityFollowsPensAndDataForm) {
    // A record takes 8 bytes plus, per pen, 4 in form 0 or 2 in form 1. 58 MiB less 12 * 548 + 32
    // leaves 60810800 bytes: divided by 56 that is 1085907, divided by 32 it is 1900337, both
    // rounded down.
    EXPECT_EQ(cfRecordCapacity(58, 12, 0), 1085907);
    EXPECT_EQ(cfRecordCapacity(58, 12, 1), 1900337);
    // No pen enabled: only the header and the 8 bytes per record.
    EXPECT_EQ(cfRecordCapacity(2, 0, 0), (2 * 1048576 - 32) / 8);

    SettingImage image{};
    // Enables every fourth pen from 0 to 44, so the header has to count over the whole array and
    // not stop at a gap or at pen 12.
    for (int p = 0; p < 12; ++p) {
        image.penEnable[p * 4] = 1;
    }
    const CfDataHeader header = cfDataFileHeader(image, 58);
    std::int32_t r = 0;
    std::int32_t n = 0;
    std::memcpy(&r, header.data() + 16, 4);
    std::memcpy(&n, header.data() + 20, 4);
    EXPECT_EQ(r, 1085907);
    EXPECT_EQ(n, 12);
}

TEST(CfSizes, EntryCountFollowsCardCapacity) {
    struct Case {
        qint64 cardBytes;
        std::int32_t entries;
    };
    // The pairs one byte apart pin the lower bounds: 500000000 gives 1000 entries and 499999999
    // gives 500, 60000000 gives 125 and 59999999 gives 60. Below that the count stays at 60, even
    // for a size of 0.
    const Case cases[] = {
        {536870912, 1000}, {500000000, 1000}, {499999999, 500},  {250000000, 500},
        {134217728, 250},  {120000000, 250},  {60000000, 125},   {59999999, 60},
        {33554432, 60},    {0, 60},           {8LL << 30, 1000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cfEntryCount(cfCardCapacity(c.cardBytes)), c.entries) << c.cardBytes;
    }
    // A capacity beyond 32 bits is held at INT32_MAX, so an 8 GiB card lands in the top class; cut
    // to its low 32 bits it would be 0.
    EXPECT_EQ(cfCardCapacity(8LL << 30), 2147483647);
    EXPECT_EQ(cfAFileSize(1000), 60028u);
    EXPECT_EQ(cfAFileSize(250), 15028u);
}

TEST(CfPlan, SizesFromTheVolumeOrReportsWhyNot) {
    const SettingImage image = smallImage();
    const CfPlan fits =
        cfPlanCreation(FakeVolume(VolumeSpace{512 * kMiB, 60 * kMiB}), u"/card"_s, image);
    ASSERT_TRUE(fits.ok());
    EXPECT_EQ(fits.job.totalMb, 58);
    EXPECT_EQ(fits.job.entryCount, 1000);
    EXPECT_EQ(fits.job.paths.data, u"/card/QUELD.QDD70"_s);
    EXPECT_EQ(fits.job.paths.m, u"/card/QUELD.QDM70"_s);

    const CfPlan full =
        cfPlanCreation(FakeVolume(VolumeSpace{512 * kMiB, 3 * kMiB}), u"/card"_s, image);
    EXPECT_EQ(full.message, CfMessage::NoSpace);
    EXPECT_EQ(cfMessageQText(full.message, 1), u"Data File Create Error(No Space)!"_s);

    const CfPlan missing = cfPlanCreation(FakeVolume(std::nullopt), u"/card"_s, image);
    EXPECT_EQ(missing.message, CfMessage::CreateError);
    EXPECT_EQ(cfMessageQText(missing.message, 1), u"Data File Create Error!"_s);
    EXPECT_EQ(cfMessageQText(missing.message, 0), u"データファイル作成エラー！"_s);
}

TEST(CfPlan, SystemVolumeKnowsExistingFoldersOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const StorageVolume volume;
    const auto space = volume.space(dir.path());
    ASSERT_TRUE(space.has_value());
    EXPECT_GT(space->totalBytes, 0);
    EXPECT_GE(space->freeBytes, 0);
    EXPECT_FALSE(volume.space(dir.filePath(u"no-such-card"_s)).has_value());

    QFile plain(dir.filePath(u"plain"_s));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_FALSE(volume.space(plain.fileName()).has_value());
}

TEST(CfDrive, OneLetterNamesTheCardRoot) {
    EXPECT_EQ(cfDriveLetter(u"D"_s), 'D');
    EXPECT_EQ(cfDriveLetter(u"e"_s), 'E');
    for (const QString& bad :
         {u""_s, u"DE"_s, u"1"_s, u":"_s, u"."_s, u"/"_s, u"\\"_s, u"Ｄ"_s, u"é"_s}) {
        EXPECT_FALSE(cfDriveLetter(bad).has_value()) << bad.toStdString();
    }
    EXPECT_EQ(driveRootPath('E', RootStyle::Windows), u"E:/"_s);
    EXPECT_EQ(driveRootPath('e', RootStyle::Windows), u"E:/"_s);
    EXPECT_EQ(driveRootPath('E', RootStyle::Mount), u"/mnt/e/"_s);
    EXPECT_TRUE(driveRootPath('.', RootStyle::Mount).isEmpty());
    EXPECT_EQ(cfFilePaths(u"E:/"_s).data, u"E:/QUELD.QDD70"_s);
    EXPECT_EQ(cfProgressText(58, 58), u"58MB/58MB"_s);
}

TEST_F(CfWorkerTest, WritesTheExactBytesOfAllFourFiles) {
    const CfJob job = plan(4 * kMiB);
    ASSERT_EQ(job.totalMb, 2);
    ASSERT_EQ(job.entryCount, 60);
    // An earlier, longer C file is cut to its size.
    {
        QFile old(job.paths.c);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100, 'x'));
    }

    // The small files go out in one write each.
    std::atomic<int> smallFileWrites{0};
    const CfFileFactory files = [&](const QString& path) -> std::unique_ptr<QFile> {
        if (path != job.paths.a && path != job.paths.m) {
            return std::make_unique<QFile>(path);
        }
        return std::make_unique<HookedFile>(path, [&](qint64) {
            ++smallFileWrites;
            return true;
        });
    };

    // Declared after the factory and the variables its hooks capture by reference, so it is
    // destroyed first and no hook outlives them.
    CfDataFileWorker worker(m_state, files);
    worker.start(job);
    worker.wait();
    EXPECT_FALSE(worker.isRunning());
    EXPECT_EQ(m_state.CfStatus.load(), kCfStatusDone);
    EXPECT_EQ(smallFileWrites.load(), 2);
    EXPECT_EQ(cfProgressText(m_state.CfProgressMb.load(), m_state.CfTotalMb.load()), u"2MB/2MB"_s);

    const QByteArray data = readAll(job.paths.data);
    ASSERT_EQ(data.size(), 2 * kMiB);
    EXPECT_EQ(data.left(32).toHex(), smallDataHeader().toHex());
    EXPECT_EQ(data.mid(32), QByteArray(2 * kMiB - 32, char(0xFF)));
    EXPECT_EQ(readAll(job.paths.c), QByteArray(8, '\0'));
    EXPECT_EQ(readAll(job.paths.a), expectedAFile(60));
    EXPECT_EQ(readAll(job.paths.m), expectedMFile());
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 4);
}

TEST_F(CfWorkerTest, CancelKeepsWhatWasFilledAndWritesTheRest) {
    for (const qint64 cancelAt : {qint64(0), 2 * kMiB}) {
        SCOPED_TRACE(cancelAt);
        const CfJob job = plan(6 * kMiB);
        ASSERT_EQ(job.totalMb, 4);
        qint64 written = 0;
        const CfFileFactory files = [&](const QString& path) -> std::unique_ptr<QFile> {
            if (path != job.paths.data) {
                return std::make_unique<QFile>(path);
            }
            return std::make_unique<HookedFile>(path, [&](qint64 len) {
                written += len;
                if (written >= cancelAt) {
                    m_state.CfCreating = 0; // the user presses Cancel during this MiB
                }
                return true;
            });
        };
        // runSync() sets CfCreating to 1 and would undo the cancel, so the state is set by hand
        // here.
        if (cancelAt == 0) {
            // Cancelled before the worker wrote its first MiB.
            m_state.CfCreating = 0;
            m_state.CfStatus = kCfStatusRunning;
            m_state.CfTotalMb = job.totalMb;
            runCfDataFileWorker(job, m_state, files);
        } else {
            runSync(job, files);
        }

        EXPECT_EQ(m_state.CfStatus.load(), kCfStatusRunning); // no success
        EXPECT_EQ(m_state.CfProgressMb.load(), cancelAt / kMiB);
        const QByteArray data = readAll(job.paths.data);
        // Without any fill the header alone remains, so the file has 32 bytes. After a fill the
        // header overwrites the start of the 2 MiB and adds nothing to the size.
        ASSERT_EQ(data.size(), std::max<qint64>(cancelAt, 32));
        // The header still describes the full 4 MiB.
        EXPECT_EQ(data.left(32), QByteArray(job.dataHeader.data(), 32));
        EXPECT_EQ(data.mid(32), QByteArray(data.size() - 32, char(0xFF)));
        EXPECT_EQ(readAll(job.paths.c), QByteArray(8, '\0'));
        EXPECT_EQ(readAll(job.paths.a), expectedAFile(60));
        EXPECT_EQ(readAll(job.paths.m), expectedMFile());
    }
}

// The file that failed is removed: no data file without its header, no half list file. The files
// completed before it stay.
TEST_F(CfWorkerTest, FailedWriteStopsAtOnceAndRemovesThePartialFile) {
    struct Case {
        const char* failing; // which file's writes fail
        qint64 limit;        // bytes it accepts before
        QStringList left;    // files in the folder afterwards
    };
    const QString data = QString::fromLatin1(kCfDataFileName);
    const QString c = QString::fromLatin1(kCfCFileName);
    const QString a = QString::fromLatin1(kCfAFileName);
    // Files are written in the order data, C, A, M, which is why a later failure leaves more
    // names. The data file is filled before its header goes in: with a limit of 2 MiB both blocks
    // pass and the 32 header bytes are refused. The names in `left` must be in sorted order, as
    // entryList() returns them.
    const Case cases[] = {
        {kCfDataFileName, kMiB + 100, {}}, // second MiB
        {kCfDataFileName, 2 * kMiB, {}},   // the header
        {kCfCFileName, 0, {data}},
        {kCfAFileName, 28 + 30 * 60, {c, data}}, // partway through
        {kCfMFileName, 0, {a, c, data}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.failing);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const CfPlan p =
            cfPlanCreation(FakeVolume(VolumeSpace{6 * kMiB, 4 * kMiB}), dir.path(), smallImage());
        const QString failing = QString::fromLatin1(testCase.failing);
        qint64 written = 0;
        const CfFileFactory files = [&](const QString& path) -> std::unique_ptr<QFile> {
            if (QFileInfo(path).fileName() != failing) {
                return std::make_unique<QFile>(path);
            }
            return std::make_unique<HookedFile>(path, [&](qint64 len) {
                if (written + len > testCase.limit) {
                    return false;
                }
                written += len;
                return true;
            });
        };
        CfFailure failure;
        runSync(p.job, files, &failure);

        EXPECT_EQ(m_state.CfStatus.load(), kCfStatusFailed);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), testCase.left);
        EXPECT_EQ(QFileInfo(failure.path).fileName(), failing);
        EXPECT_TRUE(failure.problem.isSet());
        if (failing != data) {
            EXPECT_EQ(readAll(p.job.paths.data).left(32), smallDataHeader());
        }
    }
}

#ifdef Q_OS_UNIX
// A FIFO in a file's place would take the bytes (or wait for a reader for ever) and leave the card
// without the file: it is refused and left alone.
TEST_F(CfWorkerTest, AFileWhosePlaceIsNotARegularFileFails) {
    const CfJob job = plan(4 * kMiB);
    testsupport::Fifo fifo(job.paths.c);
    ASSERT_TRUE(fifo.ok());
    CfFailure failure;
    // The C file comes second, so the run has finished the data file when it meets the FIFO. No
    // hook takes part, as the factory is empty.
    runSync(job, {}, &failure);
    EXPECT_EQ(m_state.CfStatus.load(), kCfStatusFailed);
    EXPECT_EQ(failure.path, job.paths.c);
    EXPECT_EQ(failure.problem.kind, FileProblem::Kind::NotRegularFile);
    EXPECT_TRUE(testsupport::isFifo(job.paths.c));
    EXPECT_TRUE(fifo.take().isEmpty());
}
#endif

TEST_F(CfWorkerTest, CardThatCannotBeWrittenFailsWithoutFiles) {
    // A root folder whose place is taken by a plain file: nothing can be created in it.
    const QString root = m_dir.filePath(u"card"_s);
    {
        QFile plain(root);
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    const CfPlan p =
        cfPlanCreation(FakeVolume(VolumeSpace{6 * kMiB, 4 * kMiB}), root, smallImage());
    ASSERT_TRUE(p.ok());
    CfDataFileWorker worker(m_state);
    worker.start(p.job);
    worker.wait();
    EXPECT_EQ(m_state.CfStatus.load(), kCfStatusFailed);
    EXPECT_EQ(m_state.CfProgressMb.load(), 0);
    EXPECT_EQ(QFileInfo(root).size(), 0);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(CfWorkerTest, NewStartWaitsForTheCancelledRun) {
    const CfJob job = plan(4 * kMiB);
    std::atomic<int> opened{0};
    std::atomic<bool> earlierRunComplete{false};
    const CfFileFactory files = [&](const QString& path) -> std::unique_ptr<QFile> {
        // A run opens four files, so numbers 0 to 3 belong to the first run and 4 is the first
        // open of the second. If start() did not wait, number 4 could arrive during the delay
        // below, while M is still missing or short.
        const int n = opened++;
        if (n == 3) {
            // The first run's M file comes late.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (n == 4) {
            earlierRunComplete = QFileInfo(job.paths.m).size() == qint64(kCfMFileSize);
        }
        return std::make_unique<QFile>(path);
    };
    CfDataFileWorker worker(m_state, files);
    worker.start(job);
    m_state.CfCreating = 0; // cancel at once
    worker.start(job);
    worker.wait();
    EXPECT_TRUE(earlierRunComplete.load());
    EXPECT_EQ(opened.load(), 8);
    EXPECT_EQ(m_state.CfStatus.load(), kCfStatusDone);
}

// The caller is woken by each MiB and by the end of the run, and sees both.
TEST_F(CfWorkerTest, WaitForProgressWakesOnEachMiBAndAtTheEnd) {
    const CfJob job = plan(6 * kMiB);
    ASSERT_EQ(job.totalMb, 4);
    std::atomic<bool> release{false};
    const CfFileFactory files = [&](const QString& path) -> std::unique_ptr<QFile> {
        if (path != job.paths.data) {
            return std::make_unique<QFile>(path);
        }
        qint64 written = 0;
        // The counter is captured by value and lives on in the hook, since the local variable is
        // gone once the factory returns. It equals 1 MiB just when the second block arrives.
        return std::make_unique<HookedFile>(path, [&, written](qint64 len) mutable {
            // Hold the second MiB until the test has seen the first (bounded, not timed).
            if (written == kMiB) {
                for (int i = 0; i < 500 && !release; ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            }
            written += len;
            return true;
        });
    };
    CfDataFileWorker worker(m_state, files);
    // True means that no run is going. False means that the run goes on, whether progress has
    // passed the given value or the deadline ran out.
    EXPECT_TRUE(worker.waitForProgress(0, QDeadlineTimer(QDeadlineTimer::Forever))); // no run
    worker.start(job);
    EXPECT_FALSE(worker.waitForProgress(0, QDeadlineTimer(QDeadlineTimer::Forever)));
    EXPECT_EQ(m_state.CfProgressMb.load(), 1);
    EXPECT_FALSE(worker.waitForProgress(1, QDeadlineTimer(0))); // held: the deadline ends it
    release = true;
    std::int32_t seen = 1;
    while (!worker.waitForProgress(seen, QDeadlineTimer(QDeadlineTimer::Forever))) {
        EXPECT_GT(m_state.CfProgressMb.load(), seen);
        seen = m_state.CfProgressMb;
    }
    EXPECT_FALSE(worker.isRunning());
    EXPECT_EQ(m_state.CfStatus.load(), kCfStatusDone);
    EXPECT_TRUE(worker.waitForProgress(seen, QDeadlineTimer(QDeadlineTimer::Forever)));
}

TEST_F(CfWorkerTest, DestroyingTheWorkerStopsTheRun) {
    const CfJob job = plan(6 * kMiB);
    std::atomic<bool> filling{false};
    const CfFileFactory files = [&](const QString& path) -> std::unique_ptr<QFile> {
        if (path != job.paths.data) {
            return std::make_unique<QFile>(path);
        }
        return std::make_unique<HookedFile>(path, [&](qint64) {
            filling = true;
            // Hold the first MiB until someone asks the worker to stop (bounded, not timed).
            for (int i = 0; i < 500 && m_state.CfCreating == 1; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return true;
        });
    };
    {
        CfDataFileWorker worker(m_state, files);
        worker.start(job);
        // Without this wait the worker could be destroyed before the first block began, and
        // progress would stay 0.
        for (int i = 0; i < 500 && !filling; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    EXPECT_EQ(m_state.CfCreating.load(), 0);
    EXPECT_EQ(m_state.CfProgressMb.load(), 1);
    EXPECT_NE(m_state.CfStatus.load(), kCfStatusDone);
    // The destructor returns after the run has ended, and a stopped run still writes the small
    // files, so M can be read in full here.
    EXPECT_EQ(readAll(job.paths.m), expectedMFile());
}

} // namespace
