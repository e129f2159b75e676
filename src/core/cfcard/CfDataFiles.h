#pragma once

// The recorder's four data files on a CF card, created at full size before it records: the data
// file (as much of the free space as allowed, up to 1022 MiB, filled with 0xFF behind a 32-byte
// header that describes the record layout), and the small C, A and M files. The sizes and headers
// are pure functions; CfDataFileWorker writes the files on a thread of its own while the dialog
// samples the shared creation state.

#include "core/platform/Volume.h"
#include "core/platform/WholeFile.h"
#include "core/record/SettingImage.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QString>
#include <QWaitCondition>
#include <QtGlobal>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

class QFile;
class QThread;

constexpr std::int32_t kCfMiB = 1048576;
// Only this much of the free space is ever used, and this much of it is left free.
constexpr qint64 kCfMaxFreeBytes = 1073741824;
constexpr qint64 kCfReserveBytes = 2097152;
constexpr qint64 kCfMaxCardCapacity = 2147483647;

constexpr std::size_t kCfDataHeaderSize = 32;
constexpr std::size_t kCfListHeaderSize = 28; // A and M files
constexpr std::size_t kCfAEntrySize = 60;
constexpr std::size_t kCfCFileSize = 8;
constexpr std::int32_t kCfMEntryCount = 1000;
constexpr std::size_t kCfMEntrySize = 76;
constexpr std::size_t kCfMFileSize = kCfListHeaderSize + kCfMEntryCount * kCfMEntrySize; // 76028
constexpr std::size_t kCfPenRecordOverhead = 548; // data file bytes per enabled pen

inline constexpr char kCfDataFileName[] = "QUELD.QDD70";
inline constexpr char kCfCFileName[] = "QUELD.QDC70";
inline constexpr char kCfAFileName[] = "QUELD.QDA70";
inline constexpr char kCfMFileName[] = "QUELD.QDM70";

using CfDataHeader = std::array<char, kCfDataHeaderSize>;
using CfListHeader = std::array<char, kCfListHeaderSize>;

// Values of CfStatus.
constexpr std::int32_t kCfStatusRunning = 0;  // running, or ended after a cancel
constexpr std::int32_t kCfStatusDeclined = 1; // stopped before the worker started
constexpr std::int32_t kCfStatusFailed = 2;   // a file could not be created or written
constexpr std::int32_t kCfStatusDone = 99;    // every file written in full and on the card

// The creation state shared by the dialog (UI thread) and the worker. Each value is one 32-bit
// word written by one side and read by the other. While CfCreating is 1 the dialog's timer ends the
// run on kCfStatusDone (CreateSuccessful) and on kCfStatusFailed (CreateError); a worker that
// ends after a cancel leaves CfStatus 0.
struct CfCreationState {
    std::atomic<std::int32_t> CfCreating{0};   // 1 while a creation runs; 0 asks the worker to stop
    std::atomic<std::int32_t> CfStatus{0};     // kCfStatus...
    std::atomic<std::int32_t> CfProgressMb{0}; // MiB of the data file written so far
    std::atomic<std::int32_t> CfTotalMb{0};    // MiB the data file is to have
};

enum class CfMessage {
    None,
    DriveInputError,  // the drive text is not one letter A..Z
    DataFileExists,   // the question before an existing data file is deleted (OK / Cancel)
    NoSpace,          // less than 4 MiB free
    CreateError,      // no such card, its space unknown, or a file not created or written
    CreateSuccessful, // every file written
};

// The message text in UTF-8 for the UI language (0 Japanese, 1 English); empty for None.
std::string_view cfMessageText(CfMessage message, int uiLang);
QString cfMessageQText(CfMessage message, int uiLang);

// The progress display: "<written>MB/<total>MB".
QString cfProgressText(std::int32_t progressMb, std::int32_t totalMb);

// The drive text as a drive letter in upper case; nullopt (DriveInputError) unless it is exactly
// one letter A..Z in either case. driveRootPath turns the letter into the card's root.
std::optional<char> cfDriveLetter(const QString& driveText);

struct CfFilePaths {
    QString data;
    QString c;
    QString a;
    QString m;
    QString root;
};
// The four files in the root folder of the card.
CfFilePaths cfFilePaths(const QString& root);

// The card capacity: the volume's size, at most 2147483647 bytes.
std::int32_t cfCardCapacity(qint64 totalBytes);
// The even number of MiB the data file gets from the free bytes (of which at most 1 GiB count, and
// 2 MiB stay free); 0 when that leaves less than 2 MiB (NoSpace).
std::int32_t cfTotalMb(qint64 freeBytes);
// The number of pens whose penEnable is 1.
std::int32_t cfEnabledPenCount(const SettingImage& image);
// The number of records the data file holds: what remains of totalMb after the header and 548
// bytes per enabled pen, divided by the record size (4 or 2 bytes per pen for Float or Short int,
// plus 8).
std::int32_t cfRecordCapacity(std::int32_t totalMb, std::int32_t penCount,
                              std::uint8_t storeDataForm);
// The number of A file entries for a card of that capacity: 1000, 500, 250, 125 or 60.
std::int32_t cfEntryCount(std::int32_t cardCapacity);
constexpr std::size_t cfAFileSize(std::int32_t entryCount) {
    return kCfListHeaderSize + std::size_t(entryCount) * kCfAEntrySize;
}

CfDataHeader cfDataFileHeader(const SettingImage& image, std::int32_t totalMb);
CfListHeader cfAFileHeader(std::int32_t entryCount);
CfListHeader cfMFileHeader();

// Everything the worker needs, fixed before it starts.
struct CfJob {
    CfFilePaths paths;
    std::int32_t cardCapacity = 0;
    std::int32_t totalMb = 0;
    std::int32_t entryCount = 0;
    CfDataHeader dataHeader{};
};

struct CfPlan {
    CfMessage message = CfMessage::None; // None, NoSpace or CreateError
    CfJob job;
    bool ok() const { return message == CfMessage::None; }
};

// Sizes the files for the card whose root folder is root, from its volume and the image as it is
// now. Run it after an existing data file has been deleted: its space counts as free.
CfPlan cfPlanCreation(const Volume& volume, const QString& root, const SettingImage& image);

// Whether the data file can be opened for reading: the condition for the DataFileExists question.
bool cfDataFileExists(const CfFilePaths& paths);
// Deletes the data file after the user agreed; false (CreateError) when it stays, with the reason
// when asked for.
bool cfRemoveDataFile(const CfFilePaths& paths, FileProblem* problem = nullptr);

// Makes the QFile the worker writes a file through; tests hand in files that fail or cancel.
using CfFileFactory = std::function<std::unique_ptr<QFile>(const QString& path)>;

// Which file a failed run could not create or write, and why.
struct CfFailure {
    QString path;
    FileProblem problem;
};

// The worker's steps on the calling thread. The data file is written in 1 MiB writes from one
// buffer of 0xFF while CfCreating is 1, CfStatus is 0 and CfProgressMb is below CfTotalMb; then
// its header, then the C, A and M files, all also after a cancel. Every file is flushed to the
// card. A file that cannot be created or written ends the run at once with CfStatus kCfStatusFailed
// and nothing more written; the file it was writing is removed, so that no partial file is left
// (a data file without its header least of all), and `failure` says which and why. A place
// taken by anything but a regular file is not written. kCfStatusDone only when the data file got
// all of CfTotalMb and every file is on the card. Reads CfTotalMb as the caller has set it.
// onProgress is called after each MiB, once CfProgressMb counts it.
void runCfDataFileWorker(const CfJob& job, CfCreationState& state, const CfFileFactory& files = {},
                         CfFailure* failure = nullptr,
                         const std::function<void()>& onProgress = {});

// Runs runCfDataFileWorker on a thread of below-normal priority. One creation at a time: start
// waits for the thread of an earlier (cancelled) run to finish before it begins. The destructor
// asks a running worker to stop and waits for it.
class CfDataFileWorker {
public:
    explicit CfDataFileWorker(CfCreationState& state, CfFileFactory files = {});
    ~CfDataFileWorker();
    CfDataFileWorker(const CfDataFileWorker&) = delete;
    CfDataFileWorker& operator=(const CfDataFileWorker&) = delete;

    // Waits for an earlier run, then sets CfTotalMb := job.totalMb, CfProgressMb := 0,
    // CfStatus := 0, CfCreating := 1 and starts the thread.
    void start(const CfJob& job);
    bool isRunning() const;
    // Blocks until the current run (if any) has finished its last step or the deadline has
    // passed; true when no run is left.
    bool wait(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    // Blocks until CfProgressMb is no longer seenMb, the current run (if any) has finished its last
    // step, or the deadline has passed; true when no run is left.
    bool waitForProgress(std::int32_t seenMb, QDeadlineTimer deadline);
    // After a failed run has finished: which file and why.
    const CfFailure& failure() const { return m_failure; }

private:
    CfCreationState& m_state;
    CfFileFactory m_files;
    CfFailure m_failure;
    std::unique_ptr<QThread> m_thread;
    // Guard the end of a run, so that waitForProgress misses neither a MiB nor the end.
    QMutex m_mutex;
    QWaitCondition m_changed;
    bool m_ended = true;
};
