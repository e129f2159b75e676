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

void putInt32(char* at, std::int32_t value) {
    const auto u = std::uint32_t(value);
    for (int i = 0; i < 4; ++i) {
        at[i] = char((u >> (8 * i)) & 0xFFu);
    }
}

CfListHeader listHeader(const char (&id)[16], std::int32_t entryCount) {
    CfListHeader header{};
    std::memcpy(header.data(), id, sizeof id);
    putInt32(header.data() + 16, entryCount);
    return header;
}

std::unique_ptr<QFile> createFile(const CfFileFactory& files, const QString& path) {
    std::unique_ptr<QFile> file = files ? files(path) : std::make_unique<QFile>(path);
    // Unbuffered: every write reaches the system at once, so after a failure nothing is left in a
    // buffer for close() to write later.
    if (!file || !file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        return nullptr;
    }
    return file;
}

bool writeAll(QFile& file, const char* data, qint64 size) {
    return file.write(data, size) == size;
}

// Through to the card, then closed; a failing close counts as a failed write.
bool finish(QFile& file) {
    const bool synced = syncFileToDisk(file);
    file.close();
    return synced && file.error() == QFileDevice::NoError;
}

bool writeCFile(const CfFileFactory& files, const QString& path) {
    const auto file = createFile(files, path);
    const char zeros[kCfCFileSize] = {};
    return file && writeAll(*file, zeros, sizeof zeros) && finish(*file);
}

bool writeAFile(const CfFileFactory& files, const QString& path, std::int32_t entryCount) {
    const auto file = createFile(files, path);
    if (!file) {
        return false;
    }
    const CfListHeader header = cfAFileHeader(entryCount);
    if (!writeAll(*file, header.data(), qint64(header.size()))) {
        return false;
    }
    const char entry[kCfAEntrySize] = {};
    for (std::int32_t i = 0; i < entryCount; ++i) {
        if (!writeAll(*file, entry, sizeof entry)) {
            return false;
        }
    }
    return finish(*file);
}

bool writeMFile(const CfFileFactory& files, const QString& path) {
    const auto file = createFile(files, path);
    if (!file) {
        return false;
    }
    std::vector<char> bytes(kCfMFileSize, 0);
    const CfListHeader header = cfMFileHeader();
    std::copy(header.begin(), header.end(), bytes.begin());
    return writeAll(*file, bytes.data(), qint64(bytes.size())) && finish(*file);
}

} // namespace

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

CfFilePaths cfFilePaths(const QString& root) {
    const QDir dir(root);
    return CfFilePaths{dir.filePath(QString::fromLatin1(kCfDataFileName)),
                       dir.filePath(QString::fromLatin1(kCfCFileName)),
                       dir.filePath(QString::fromLatin1(kCfAFileName)),
                       dir.filePath(QString::fromLatin1(kCfMFileName)), root};
}

std::int32_t cfCardCapacity(qint64 totalBytes) {
    return std::int32_t(std::clamp<qint64>(totalBytes, 0, kCfMaxCardCapacity));
}

std::int32_t cfTotalMb(qint64 freeBytes) {
    const qint64 usable = std::clamp<qint64>(freeBytes, 0, kCfMaxFreeBytes) - kCfReserveBytes;
    if (usable < 2 * qint64(kCfMiB)) {
        return 0;
    }
    return std::int32_t(2 * (usable / (2 * qint64(kCfMiB))));
}

std::int32_t cfEnabledPenCount(const SettingImage& image) {
    return std::int32_t(std::count(std::begin(image.penEnable), std::end(image.penEnable), 1));
}

std::int32_t cfRecordCapacity(std::int32_t totalMb, std::int32_t penCount,
                              std::uint8_t storeDataForm) {
    const qint64 sampleBytes = storeDataForm == 0 ? 4 : 2;
    const qint64 space = qint64(totalMb) * kCfMiB - qint64(kCfPenRecordOverhead) * penCount -
                         qint64(kCfDataHeaderSize);
    // Truncates toward zero, as the recorder's own division does.
    return std::int32_t(space / (sampleBytes * penCount + 8));
}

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

bool cfRemoveDataFile(const CfFilePaths& paths) {
    return QFile::remove(paths.data) || !QFile::exists(paths.data);
}

void runCfDataFileWorker(const CfJob& job, CfCreationState& state, const CfFileFactory& files) {
    const auto fail = [&state] { state.CfStatus = kCfStatusFailed; };
    const std::int32_t totalMb = state.CfTotalMb;
    if (totalMb < 1) {
        fail();
        return;
    }
    const std::vector<char> fill(std::size_t(kCfMiB), char(0xFF));

    const auto data = createFile(files, job.paths.data);
    if (!data) {
        fail();
        return;
    }
    state.CfProgressMb = 0;
    while (state.CfCreating == 1 && state.CfStatus == kCfStatusRunning &&
           state.CfProgressMb < totalMb) {
        if (!writeAll(*data, fill.data(), kCfMiB)) {
            fail();
            return;
        }
        ++state.CfProgressMb;
    }
    // After a cancel too: the header goes over the first 32 bytes written (or makes the file).
    if (!data->seek(0) || !writeAll(*data, job.dataHeader.data(), qint64(job.dataHeader.size())) ||
        !finish(*data)) {
        fail();
        return;
    }
    if (!writeCFile(files, job.paths.c) || !writeAFile(files, job.paths.a, job.entryCount) ||
        !writeMFile(files, job.paths.m) || !syncFolderToDisk(job.paths.root)) {
        fail();
        return;
    }
    if (state.CfProgressMb == totalMb) {
        state.CfStatus = kCfStatusDone;
    }
}

CfDataFileWorker::CfDataFileWorker(CfCreationState& state, CfFileFactory files)
    : m_state(state), m_files(std::move(files)) {}

CfDataFileWorker::~CfDataFileWorker() {
    if (isRunning()) {
        m_state.CfCreating = 0;
    }
    wait();
}

void CfDataFileWorker::start(const CfJob& job) {
    // Two workers must never write the same files.
    wait();
    m_thread.reset();
    m_state.CfTotalMb = job.totalMb;
    m_state.CfProgressMb = 0;
    m_state.CfStatus = kCfStatusRunning;
    m_state.CfCreating = 1;
    m_thread.reset(QThread::create([this, job] { runCfDataFileWorker(job, m_state, m_files); }));
    m_thread->setObjectName(QStringLiteral("CfDataFileWorker"));
    m_thread->start(QThread::LowPriority);
}

bool CfDataFileWorker::isRunning() const {
    return m_thread && m_thread->isRunning();
}

void CfDataFileWorker::wait() {
    if (m_thread) {
        m_thread->wait();
    }
}
