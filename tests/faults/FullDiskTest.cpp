// Whole-file writers and the CF worker on a volume that fills up: a small tmpfs of the test's own,
// mounted in a private mount namespace so that nothing outside this process sees it. Mounting
// needs root; without it the tests are skipped (each writer's injected-failure tests still run).

#include "core/cfcard/CfDataFiles.h"
#include "core/files/SettingFile.h"
#include "core/platform/Locale.h"
#include "core/platform/Volume.h"
#include "core/record/FactoryDefaults.h"
#include "core/report/CsvReport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#ifdef __linux__
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMiB = 1048576;
constexpr qint64 kPage = 4096;
const QString kFiller = u"filler"_s;

// A tmpfs of a given size; the filler file takes its space until only what a test allows is free.
class SmallVolume {
public:
    explicit SmallVolume(const QString& options) {
        if (!m_mountPoint.isValid() || !privateMounts()) {
            return;
        }
        const QByteArray where = QFile::encodeName(m_mountPoint.path());
        const QByteArray data = options.toLatin1();
        if (::mount("queld-test", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    data.constData()) != 0) {
            m_error = u"mount: %1"_s.arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~SmallVolume() {
        if (m_mounted) {
            ::umount2(QFile::encodeName(m_mountPoint.path()).constData(), MNT_DETACH);
        }
    }

    bool ok() const { return m_mounted; }
    const QString& error() const { return m_error; }
    QString path() const { return m_mountPoint.path(); }
    QString file(const QString& name) const { return QDir(path()).filePath(name); }

    qint64 freeBytes() const {
        struct statvfs s {};
        if (::statvfs(QFile::encodeName(path()).constData(), &s) != 0) {
            return -1;
        }
        return qint64(s.f_bavail) * qint64(s.f_frsize);
    }

    // Grows the filler until no more than `bytes` are free.
    bool leaveFree(qint64 bytes) {
        QFile filler(file(kFiller));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            return false;
        }
        const QByteArray chunk(kPage, '\0');
        while (freeBytes() > bytes) {
            if (filler.write(chunk) != chunk.size()) {
                return false;
            }
        }
        return true;
    }
    // Gives the filler's space back.
    bool freeAll() { return QFile::remove(file(kFiller)); }

    // Takes every free inode with empty files (names start with "inode").
    void useAllInodes() {
        for (int i = 0; i < 100000; ++i) {
            QFile f(file(u"inode%1"_s.arg(i)));
            if (!f.open(QIODevice::WriteOnly)) {
                return;
            }
        }
    }

    // Entries besides the filler and the inode takers.
    QStringList entries() const {
        QStringList names = QDir(path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
        names.removeAll(kFiller);
        names.removeIf([](const QString& n) { return n.startsWith(u"inode"_s); });
        return names;
    }

private:
    // Mounts made from now on belong to this process alone and vanish with it.
    bool privateMounts() {
        static const int error = [] {
            if (::unshare(CLONE_NEWNS) != 0) {
                return errno;
            }
            return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ? 0 : errno;
        }();
        if (error != 0) {
            m_error = u"no private mount namespace: %1"_s.arg(
                QString::fromLocal8Bit(std::strerror(error)));
        }
        return error == 0;
    }

    QTemporaryDir m_mountPoint;
    bool m_mounted = false;
    QString m_error;
};

#define REQUIRE_VOLUME(volume)                                                                     \
    if (!(volume).ok()) {                                                                          \
        GTEST_SKIP() << "needs a tmpfs of its own: " << (volume).error().toStdString();            \
    }

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::unique_ptr<SettingImage> factory(int languageId) {
    auto image = std::make_unique<SettingImage>();
    factoryReset(*image, DeviceText(localeFromLanguageId(languageId)));
    return image;
}

QByteArray bytesOf(const SettingImage& image) {
    return QByteArray(reinterpret_cast<const char*>(imageBytes(image).data()),
                      qsizetype(kSettingImageSize));
}

// How much room the full volume leaves: none, part of a page, and part of the file.
struct Room {
    const char* name;
    qint64 freeBytes;
};
constexpr Room kRooms[] = {{"none", 0}, {"one page", kPage}, {"half a file", 5 * kPage}};

TEST(FullDisk, ASettingFileThatDoesNotFitKeepsThePreviousFile) {
    const auto previous = factory(kLangEnglishUs);
    const auto next = factory(kLangJapanese);
    for (const Room& room : kRooms) {
        SCOPED_TRACE(room.name);
        SmallVolume volume(u"size=1m"_s);
        REQUIRE_VOLUME(volume);
        const QString path = volume.file(u"set.QDP70"_s);
        ASSERT_TRUE(writeSettingFile(path, *previous).ok());
        ASSERT_TRUE(volume.leaveFree(room.freeBytes));

        const SettingFileResult result = writeSettingFile(path, *next);
        EXPECT_EQ(result.message, SettingFileMessage::UnableToWrite);
        EXPECT_EQ(result.text(English), "Unable to write!");
        EXPECT_EQ(readAll(path), bytesOf(*previous));
        // A new name fails the same way and leaves nothing behind.
        EXPECT_FALSE(writeSettingFile(volume.file(u"new.QDP70"_s), *next).ok());
        EXPECT_EQ(volume.entries(), QStringList{u"set.QDP70"_s});

        // With the room back the same write goes through: it was the space.
        ASSERT_TRUE(volume.freeAll());
        EXPECT_TRUE(writeSettingFile(path, *next).ok());
        EXPECT_EQ(readAll(path), bytesOf(*next));
    }
}

TEST(FullDisk, ACsvReportThatDoesNotFitKeepsThePreviousReport) {
    const Locale english = localeFromLanguageId(kLangEnglishUs);
    const std::string report = buildCsvReport(*factory(kLangEnglishUs), kAllCsvSections, english);
    ASSERT_GT(report.size(), std::size_t(2 * kPage));
    const QByteArray previous = "the previous report\n";
    for (const Room& room : {Room{"none", 0}, Room{"one page", kPage},
                             Room{"half the report", qint64(report.size() / 2)}}) {
        SCOPED_TRACE(room.name);
        SmallVolume volume(u"size=1m"_s);
        REQUIRE_VOLUME(volume);
        const QString path = volume.file(u"report.CSV"_s);
        ASSERT_TRUE(writeCsvReport(path, previous.toStdString()));
        ASSERT_TRUE(volume.leaveFree(room.freeBytes));

        EXPECT_FALSE(writeCsvReport(path, report));
        EXPECT_EQ(readAll(path), previous);
        EXPECT_EQ(volume.entries(), QStringList{u"report.CSV"_s});
        EXPECT_EQ(csvOutputFileError(English), "Output File input error!");

        ASSERT_TRUE(volume.freeAll());
        EXPECT_TRUE(writeCsvReport(path, report));
        EXPECT_EQ(readAll(path).toStdString(), report);
    }
}

// Without an inode left not even the temporary file of the save can be created.
TEST(FullDisk, NoFileCanBeCreatedWhenNoInodeIsLeft) {
    SmallVolume volume(u"size=1m,nr_inodes=64"_s);
    REQUIRE_VOLUME(volume);
    const auto previous = factory(kLangEnglishUs);
    const QString settings = volume.file(u"set.QDP70"_s);
    const QString csv = volume.file(u"report.CSV"_s);
    ASSERT_TRUE(writeSettingFile(settings, *previous).ok());
    ASSERT_TRUE(writeCsvReport(csv, "old\n"));
    volume.useAllInodes();

    EXPECT_EQ(writeSettingFile(settings, *factory(kLangJapanese)).message,
              SettingFileMessage::UnableToWrite);
    EXPECT_FALSE(writeCsvReport(csv, "new\n"));
    EXPECT_EQ(readAll(settings), bytesOf(*previous));
    EXPECT_EQ(readAll(csv), "old\n");
    EXPECT_EQ(volume.entries(), (QStringList{u"report.CSV"_s, u"set.QDP70"_s}));
}

// A 4 MiB card: the plan gives the data file 2 MiB. The card then fills before the worker is done.
TEST(FullDisk, CfFilesOnACardThatFillsUpEndInCreateError) {
    struct Case {
        const char* name;
        qint64 freeBytes; // left when the worker starts; -1: all of it
        std::int32_t status;
    };
    const Case cases[] = {
        {"room for everything", -1, kCfStatusDone},
        {"half the data file", kMiB, kCfStatusFailed},
        // The data file, the C and the A file fit; the M file (19 pages) does not.
        {"all but the M file", 2 * kMiB + 2 * kPage, kCfStatusFailed},
        {"none", 0, kCfStatusFailed},
    };
    const auto image = factory(kLangEnglishUs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmallVolume volume(u"size=4m"_s);
        REQUIRE_VOLUME(volume);
        const CfPlan plan = cfPlanCreation(StorageVolume(), volume.path(), *image);
        ASSERT_TRUE(plan.ok());
        ASSERT_EQ(plan.job.totalMb, 2);
        if (c.freeBytes >= 0) {
            ASSERT_TRUE(volume.leaveFree(c.freeBytes));
        }

        CfCreationState state;
        {
            CfDataFileWorker worker(state);
            worker.start(plan.job);
            worker.wait();
        }
        EXPECT_EQ(state.CfStatus.load(), c.status);
        if (c.status == kCfStatusDone) {
            EXPECT_EQ(QFileInfo(plan.job.paths.data).size(), 2 * kMiB);
            EXPECT_EQ(QFileInfo(plan.job.paths.m).size(), qint64(kCfMFileSize));
        }
    }
}

// A card that is already too full is refused before anything is written.
TEST(FullDisk, ACardWithoutRoomForTheDataFileIsNoSpace) {
    SmallVolume volume(u"size=4m"_s);
    REQUIRE_VOLUME(volume);
    ASSERT_TRUE(volume.leaveFree(3 * kMiB));

    const CfPlan plan = cfPlanCreation(StorageVolume(), volume.path(), *factory(kLangEnglishUs));
    EXPECT_EQ(plan.message, CfMessage::NoSpace);
    EXPECT_EQ(cfMessageText(plan.message, English), "Data File Create Error(No Space)!");
    EXPECT_TRUE(volume.entries().isEmpty());
}

} // namespace

#endif // __linux__
