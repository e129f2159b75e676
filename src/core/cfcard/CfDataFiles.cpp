/*
 * Creates the set of files a recorder card needs: a large data file filled with 0xFF and three
 * small companions. cfPlanCreation comes first, measuring the volume and fixing sizes and data
 * header in a job. CfDataFileWorker::start then runs that job on a thread, where
 * runCfDataFileWorker writes the files one after another through CardFile. Both sides share
 * CfCreationState: CfCreating asks the run to go on, CfProgressMb counts finished blocks and
 * CfStatus holds the outcome. A mutex and a wait condition serve only to wake those waiting for
 * progress or the end.
 */
#include "core/cfcard/CfDataFiles.h"

#include "core/platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Each identifier is 15 characters and a zero byte.
constexpr char kDataFileId[] = "58QK2100DV1    ";
constexpr char kAFileId[] = "58QK2100AV1    ";
constexpr char kMFileId[] = "58QK2100CV2    ";
static_assert(sizeof kDataFileId == 16 && sizeof kAFileId == 16 && sizeof kMFileId == 16);

// Stores the lowest byte first whatever the host's byte order: 1000 is 0x3E8 and becomes E8 03 00
// 00. The unsigned copy keeps the shifts well defined for negative values.
void putInt32(char* at, std::int32_t value) {
    const auto u = std::uint32_t(value);
    for (int i = 0; i < 4; ++i) {
        at[i] = char((u >> (8 * i)) & 0xFFu);
    }
}

// Identifier in bytes 0 to 15, entry count in bytes 16 to 19, zeros after that.
CfListHeader listHeader(const char (&id)[16], std::int32_t entryCount) {
    CfListHeader header{};
    std::memcpy(header.data(), id, sizeof id);
    putInt32(header.data() + 16, entryCount);
    return header;
}

// The file being written and what became of it: on any failure it says which file and why, and a
// file this run created or cut is removed again.
class CardFile {
public:
    CardFile(const CfFileFactory& files, const QString& path, CfFailure* failure)
        : m_path(path), m_failure(failure) {
        // A FIFO or a device in the file's place is neither written nor replaced.
        const PathKind kind = pathKind(path);
        if (kind != PathKind::Missing && kind != PathKind::Regular) {
            fail(FileProblem::of(kind == PathKind::Directory ? FileProblem::Kind::Directory
                                                             : FileProblem::Kind::NotRegularFile));
            return;
        }
        // An empty factory means a plain QFile; a factory that returns null is reported as a
        // system failure.
        m_file = files ? files(path) : std::make_unique<QFile>(path);
        // Unbuffered: every write reaches the system at once, so after a failure nothing is left
        // in a buffer for close() to write later.
        if (!m_file) {
            fail(FileProblem{FileProblem::Kind::System, {}});
        } else if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate |
                                 QIODevice::Unbuffered)) {
            fail(FileProblem::of(*m_file));
            // A file that could not be opened is dropped without being removed, since this run has
            // not changed it.
            m_file.reset();
        }
    }
    CardFile(const CardFile&) = delete;
    CardFile& operator=(const CardFile&) = delete;

    // False after a failure and also after a successful finish(), because both release m_file.
    // Later writes then return false without touching the disk.
    bool ok() const { return m_file != nullptr; }

    bool write(const char* data, qint64 size) {
        // A short write counts as a failure. removeAfter() returns false, so the right side of the
        // || both cleans up and yields the result.
        return ok() && (m_file->write(data, size) == size || removeAfter(FileProblem::of(*m_file)));
    }
    bool writeAt(qint64 offset, const char* data, qint64 size) {
        return ok() && (m_file->seek(offset) || removeAfter(FileProblem::of(*m_file))) &&
               write(data, size);
    }
    // Through to the card, then closed; a failing sync or close counts as a failed write.
    bool finish() {
        if (!ok()) {
            return false;
        }
        // The sync needs the open handle, so it comes before close().
        const bool synced = syncFileToDisk(*m_file);
        m_file->close();
        if (!synced || m_file->error() != QFileDevice::NoError) {
            // The file's own error is preferred as the reason; a sync that failed without setting
            // one is reported as a plain system problem.
            const FileProblem why = m_file->error() != QFileDevice::NoError
                                        ? FileProblem::of(*m_file)
                                        : FileProblem{FileProblem::Kind::System, {}};
            return removeAfter(why);
        }
        m_file.reset();
        return true;
    }

private:
    void fail(const FileProblem& why) {
        if (m_failure) {
            *m_failure = CfFailure{m_path, why};
        }
    }
    // Callers build the problem from the file before this runs, because remove() can replace the
    // error stored there.
    bool removeAfter(const FileProblem& why) {
        fail(why);
        m_file->remove();
        m_file.reset();
        return false;
    }

    QString m_path;
    // May be null when the caller does not want the reason.
    CfFailure* m_failure;
    std::unique_ptr<QFile> m_file;
};

// The constructor's result needs no check here: after a failed open, write() returns false and
// finish() is skipped. The other two small files rely on the same rule.
bool writeCFile(const CfFileFactory& files, const QString& path, CfFailure* failure) {
    CardFile file(files, path, failure);
    const char zeros[kCfCFileSize] = {};
    return file.write(zeros, sizeof zeros) && file.finish();
}

bool writeAFile(const CfFileFactory& files, const QString& path, std::int32_t entryCount,
                CfFailure* failure) {
    CardFile file(files, path, failure);
    // Everything after the header stays zero, so the list starts out with blank entries.
    std::vector<char> bytes(cfAFileSize(entryCount), 0);
    const CfListHeader header = cfAFileHeader(entryCount);
    std::copy(header.begin(), header.end(), bytes.begin());
    return file.write(bytes.data(), qint64(bytes.size())) && file.finish();
}

bool writeMFile(const CfFileFactory& files, const QString& path, CfFailure* failure) {
    CardFile file(files, path, failure);
    std::vector<char> bytes(kCfMFileSize, 0);
    const CfListHeader header = cfMFileHeader();
    std::copy(header.begin(), header.end(), bytes.begin());
    return file.write(bytes.data(), qint64(bytes.size())) && file.finish();
}

} // namespace

// Language 0 is Japanese and any other value gives English. The views point at string literals and
// therefore stay valid.
std::string_view cfMessageText(CfMessage message, int uiLang) {
    const bool ja = uiLang == 0;
    switch (message) {
    case CfMessage::None:
        return {};
    case CfMessage::DriveInputError:
        return ja ? "ドライブ指定エラー！" : "Drive input error!";
    case CfMessage::DataFileExists:
        return ja ? "ﾃﾞｰﾀﾌｧｲﾙが存在します。初期化してよろしいですか？"
                  : "Data file is exist. Initialize ok?";
    case CfMessage::NoSpace:
        return ja ? "データファイル作成エラー（容量不足）！" : "Data File Create Error(No Space)!";
    case CfMessage::CreateError:
        return ja ? "データファイル作成エラー！" : "Data File Create Error!";
    case CfMessage::CreateSuccessful:
        return ja ? "ﾃﾞｰﾀﾌｧｲﾙ作成成功！" : "Data file create successful!";
    }
    return {};
}

QString cfMessageQText(CfMessage message, int uiLang) {
    const std::string_view text = cfMessageText(message, uiLang);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString cfProgressText(std::int32_t progressMb, std::int32_t totalMb) {
    return QStringLiteral("%1MB/%2MB").arg(progressMb).arg(totalMb);
}

// Accepts exactly one ASCII letter and returns it in upper case: "c" gives 'C', while "C:" and an
// empty text give nothing.
std::optional<char> cfDriveLetter(const QString& driveText) {
    if (driveText.size() != 1) {
        return std::nullopt;
    }
    const char16_t c = driveText.front().unicode();
    if (c >= u'A' && c <= u'Z') {
        return char(c);
    }
    if (c >= u'a' && c <= u'z') {
        return char(c - u'a' + u'A');
    }
    return std::nullopt;
}

// The root is kept beside the file paths because the worker syncs that folder at the end.
CfFilePaths cfFilePaths(const QString& root) {
    const QDir dir(root);
    return CfFilePaths{dir.filePath(QString::fromLatin1(kCfDataFileName)),
                       dir.filePath(QString::fromLatin1(kCfCFileName)),
                       dir.filePath(QString::fromLatin1(kCfAFileName)),
                       dir.filePath(QString::fromLatin1(kCfMFileName)), root};
}

// Clamped while still 64 bits wide, before the narrowing; a negative size becomes 0.
std::int32_t cfCardCapacity(qint64 totalBytes) {
    return std::int32_t(std::clamp<qint64>(totalBytes, 0, kCfMaxCardCapacity));
}

// Rounds down to an even number of MiB after taking off the reserve: 7 MiB usable gives 2 * (7 /
// 2) = 6. Less than 2 MiB gives 0, which cfPlanCreation reports as no space.
std::int32_t cfTotalMb(qint64 freeBytes) {
    const qint64 usable = std::clamp<qint64>(freeBytes, 0, kCfMaxFreeBytes) - kCfReserveBytes;
    if (usable < 2 * qint64(kCfMiB)) {
        return 0;
    }
    return std::int32_t(2 * (usable / (2 * qint64(kCfMiB))));
}

// Only a value of exactly 1 is counted.
std::int32_t cfEnabledPenCount(const SettingImage& image) {
    return std::int32_t(std::count(std::begin(image.penEnable), std::end(image.penEnable), 1));
}

// Takes the fixed overhead of the header and of each pen off the space, then divides by the size
// of one record. With 10 pens in form 0 a record is 4 * 10 + 8 = 48 bytes, in other forms 2 * 10 +
// 8 = 28. The added 8 also keeps the divisor above zero when no pen is enabled.
std::int32_t cfRecordCapacity(std::int32_t totalMb, std::int32_t penCount,
                              std::uint8_t storeDataForm) {
    const qint64 sampleBytes = storeDataForm == 0 ? 4 : 2;
    const qint64 space = qint64(totalMb) * kCfMiB - qint64(kCfPenRecordOverhead) * penCount -
                         qint64(kCfDataHeaderSize);
    // Truncates toward zero, as the recorder's own division does.
    return std::int32_t(space / (sampleBytes * penCount + 8));
}

// The steps are in decimal bytes and each lower bound belongs to its step: 120000000 gives 250
// entries, 119999999 gives 125.
std::int32_t cfEntryCount(std::int32_t cardCapacity) {
    if (cardCapacity >= 500000000) {
        return 1000;
    }
    if (cardCapacity >= 250000000) {
        return 500;
    }
    if (cardCapacity >= 120000000) {
        return 250;
    }
    if (cardCapacity >= 60000000) {
        return 125;
    }
    return 60;
}

// The capacity depends on the pen count and the data form, so all three must come from the same
// image. Bytes not set here stay zero.
CfDataHeader cfDataFileHeader(const SettingImage& image, std::int32_t totalMb) {
    const std::int32_t penCount = cfEnabledPenCount(image);
    CfDataHeader header{};
    std::memcpy(header.data(), kDataFileId, sizeof kDataFileId);
    putInt32(header.data() + 16, cfRecordCapacity(totalMb, penCount, image.storeDataForm));
    putInt32(header.data() + 20, penCount);
    putInt32(header.data() + 24, image.storeSamplingMs);
    header[28] = char(image.storeDataForm);
    header[29] = char(image.storeOverwrite);
    header[30] = char(image.sysInputChannels & 0xFF);
    return header;
}

CfListHeader cfAFileHeader(std::int32_t entryCount) {
    return listHeader(kAFileId, entryCount);
}

CfListHeader cfMFileHeader() {
    return listHeader(kMFileId, kCfMEntryCount);
}

// The entry count follows from the size of the whole card, the data file's size from its free
// space. An early return leaves the job incomplete, so the message must be looked at before the
// job is started.
CfPlan cfPlanCreation(const Volume& volume, const QString& root, const SettingImage& image) {
    CfPlan plan;
    plan.job.paths = cfFilePaths(root);
    const std::optional<VolumeSpace> space = volume.space(root);
    if (!space) {
        plan.message = CfMessage::CreateError;
        return plan;
    }
    plan.job.cardCapacity = cfCardCapacity(space->totalBytes);
    plan.job.totalMb = cfTotalMb(space->freeBytes);
    if (plan.job.totalMb == 0) {
        plan.message = CfMessage::NoSpace;
        return plan;
    }
    plan.job.entryCount = cfEntryCount(plan.job.cardCapacity);
    // Taken now: after a cancel the worker goes on while the user may edit the image again.
    plan.job.dataHeader = cfDataFileHeader(image, plan.job.totalMb);
    return plan;
}

bool cfDataFileExists(const CfFilePaths& paths) {
    return canOpenForReading(paths.data);
}

bool cfRemoveDataFile(const CfFilePaths& paths, FileProblem* problem) {
    QFile data(paths.data);
    // remove() also fails when there is no file, and that is the wanted state, so it counts as
    // success.
    if (data.remove() || !data.exists()) {
        return true;
    }
    if (problem) {
        *problem = FileProblem::of(data);
    }
    return false;
}

// Runs on the calling thread and takes the size from state.CfTotalMb, not from the job, so the
// caller sets the state up first. A total below 1 fails without filling in a failure reason.
void runCfDataFileWorker(const CfJob& job, CfCreationState& state, const CfFileFactory& files,
                         CfFailure* failure, const std::function<void()>& onProgress) {
    const auto fail = [&state] { state.CfStatus = kCfStatusFailed; };
    const std::int32_t totalMb = state.CfTotalMb;
    if (totalMb < 1) {
        fail();
        return;
    }
    const std::vector<char> fill(std::size_t(kCfMiB), char(0xFF));

    CardFile data(files, job.paths.data, failure);
    if (!data.ok()) {
        fail();
        return;
    }
    state.CfProgressMb = 0;
    // A cancel is noticed only between blocks, so the MiB being written is always completed or
    // fails first.
    while (state.CfCreating == 1 && state.CfStatus == kCfStatusRunning &&
           state.CfProgressMb < totalMb) {
        if (!data.write(fill.data(), kCfMiB)) {
            fail();
            return;
        }
        // Counted after the write, so the progress never runs ahead of what was written.
        ++state.CfProgressMb;
        if (onProgress) {
            onProgress();
        }
    }
    // After a cancel too: the header goes over the first 32 bytes written (or makes the file).
    if (!data.writeAt(0, job.dataHeader.data(), qint64(job.dataHeader.size())) || !data.finish()) {
        fail();
        return;
    }
    // Stops at the first file that fails. CardFile removes only that one; files finished before it
    // stay on the card.
    if (!writeCFile(files, job.paths.c, failure) ||
        !writeAFile(files, job.paths.a, job.entryCount, failure) ||
        !writeMFile(files, job.paths.m, failure)) {
        fail();
        return;
    }
    if (!syncFolderToDisk(job.paths.root)) {
        if (failure) {
            *failure = CfFailure{job.paths.root, FileProblem{FileProblem::Kind::System, {}}};
        }
        fail();
        return;
    }
    // A run cancelled at 2 of 4 MiB ends with its status still at running, which tells it from
    // both success and failure. A cancel after the last block still counts as done.
    if (state.CfProgressMb == totalMb) {
        state.CfStatus = kCfStatusDone;
    }
}

CfDataFileWorker::CfDataFileWorker(CfCreationState& state, CfFileFactory files)
    : m_state(state), m_files(std::move(files)) {}

// Asks a current run to stop and then waits, because the thread uses this object's members until
// it exits.
CfDataFileWorker::~CfDataFileWorker() {
    if (isRunning()) {
        m_state.CfCreating = 0;
    }
    wait();
}

// Blocks while an earlier run is still going and does not cancel it. The shared state and
// m_failure are reset only after that wait, when no thread can be writing them, and before the new
// thread starts.
void CfDataFileWorker::start(const CfJob& job) {
    // Two workers must never write the same files.
    wait();
    m_thread.reset();
    m_state.CfTotalMb = job.totalMb;
    m_state.CfProgressMb = 0;
    m_state.CfStatus = kCfStatusRunning;
    m_state.CfCreating = 1;
    m_failure = {};
    {
        const QMutexLocker lock(&m_mutex);
        m_ended = false;
    }
    // Takes the mutex so that a waiter which has just checked its condition cannot miss the
    // wake-up. Once set, m_ended stays set until the next start().
    const auto announce = [this](bool ended) {
        const QMutexLocker lock(&m_mutex);
        m_ended = m_ended || ended;
        m_changed.wakeAll();
    };
    // The job and announce are copied into the thread's function, since start() returns while it
    // runs. The end is announced after every way out of the run, failures included.
    m_thread.reset(QThread::create([this, job, announce] {
        runCfDataFileWorker(job, m_state, m_files, &m_failure, [&announce] { announce(false); });
        announce(true);
    }));
    // Named before the start, as Qt hands the name to the system when the thread starts.
    m_thread->setObjectName(QStringLiteral("CfDataFileWorker"));
    m_thread->start(QThread::LowPriority);
}

bool CfDataFileWorker::isRunning() const {
    return m_thread && m_thread->isRunning();
}

bool CfDataFileWorker::wait(QDeadlineTimer deadline) {
    // With no thread there is nothing to wait for, which counts as finished.
    return !m_thread || m_thread->wait(deadline);
}

// True means the run is over and its thread has exited; false means either new progress or a
// timeout. With seenMb 5 it returns false as soon as the count reads 6, so the caller shows that
// and calls again with 6.
bool CfDataFileWorker::waitForProgress(std::int32_t seenMb, QDeadlineTimer deadline) {
    {
        const QMutexLocker lock(&m_mutex);
        // Checked again after each wake-up, since a wake-up alone does not prove that the count
        // moved.
        while (!m_ended && m_state.CfProgressMb == seenMb) {
            if (!m_changed.wait(&m_mutex, deadline)) {
                return false;
            }
        }
        if (!m_ended) {
            return false;
        }
    }
    // The run has announced its end: only the thread's own exit is left.
    return wait();
}
