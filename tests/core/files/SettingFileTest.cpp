/*
 * Checks that setting files of three versions load into a SettingImage, that damaged or unsuitable
 * input is refused without touching the caller's image, and that writing gives a version 3 file or
 * a reported failure. Most tests build a file in memory from seeded random bytes behind a valid
 * identifier, pass it through one or more ways of reading, and compare whole images byte by byte.
 * Expected bytes are often rebuilt by calling a helper again, so the helpers must stay
 * deterministic. The fixtures give each test its own temporary folder, so the tests can run in any
 * order.
 */
#include "core/files/SettingFile.h"

#include "core/record/FactoryDefaults.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "support/FailingDevice.h"

#ifdef Q_OS_UNIX
#include "support/FileSizeLimit.h"
#endif

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <climits>
#include <cstring>
#include <functional>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// Shared by the reads and the direct conversions, so that differing text conversion can't cause a
// mismatch between two images under comparison.
const DeviceText kCodec{Locale{}};

// Builds the 32-byte identifier as 16 two-byte units, low byte first. The 15 characters land on
// even offsets 0 to 28 and the odd bytes stay zero; '?' gives way to the version digit, so for '3'
// the byte at offset 20 is '3'. The 16th unit, bytes 30 and 31, stays zero, and the rejection
// cases rely on that.
QByteArray identifier(char version) {
    QByteArray id(32, '\0');
    const char text[] = "58QK2100PV?    ";
    for (int i = 0; i < 15; ++i) {
        id[2 * i] = text[i] == '?' ? version : text[i];
    }
    return id;
}

// The same seed gives the same bytes on every platform, because the output sequence of
// std::mt19937 is fixed by the standard. One number is drawn per byte, so a longer result begins
// with the bytes of a shorter one: settingFile(2, 100) starts with exactly what settingFile(2)
// returns.
QByteArray randomBytes(qsizetype size, unsigned seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    std::mt19937 random(seed);
    for (char& b : bytes) {
        b = char(random() & 0xFF);
    }
    return bytes;
}

// A file of the version's size (plus extra bytes) with random content; a version-3 file gets
// empty display groups so that it loads byte for byte.
QByteArray settingFile(int version, qsizetype extra = 0, unsigned seed = 1) {
    QByteArray bytes = randomBytes(qsizetype(settingFileSize(version)) + extra, seed);
    // Replaces as many bytes as it inserts, so the size stays that of the version plus extra. Any
    // other length would shift the fields behind the identifier.
    bytes.replace(0, 32, identifier(char('0' + version)));
    if (version == 3) {
        // At four bytes a slot these are 32 slots set to 0, the value for no pen. Random values
        // left here would be cleared on loading wherever they name an unknown or disabled pen, and
        // the raw comparison for version 3 would fail.
        bytes.replace(offsetof(SettingImage, dispGroupPen), 128, QByteArray(128, '\0'));
    }
    return bytes;
}

// Takes the whole object representation, padding included, so a comparison also notices changes in
// fields that a test doesn't name.
QByteArray bytesOf(const SettingImage& image) {
    return QByteArray(reinterpret_cast<const char*>(&image), qsizetype(sizeof image));
}

// What a failed read must leave alone.
SettingImage previousImage() {
    // The pattern is neither zero nor a valid identifier, so an image that was cleared or partly
    // loaded before the failure differs from a fresh previousImage().
    SettingImage image{};
    std::memset(&image, 0xA5, sizeof image);
    return image;
}

// A file that can't be opened gives the same empty array as an empty file. The callers compare
// with content that is not empty, so a missing file still fails their check.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short write counts as failure. The file is closed on return, so the content is in place before
// the code under test opens the same path.
bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The three ways in: bytes, an open device, a path.
using Reader = std::function<SettingFileResult(const QByteArray&, SettingImage&)>;

// Returns the readers under a common signature, so a test can run one input through each and name
// the failing one by its label.
std::vector<std::pair<const char*, Reader>> readers(const QString& folder) {
    return {
        {"bytes",
         [](const QByteArray& b, SettingImage& im) { return readSettingFile(b, im, kCodec); }},
        {"device",
         [](const QByteArray& b, SettingImage& im) {
             // QBuffer works on a non-const array that must outlive it, hence the local copy
             // declared before the buffer.
             QByteArray copy = b;
             QBuffer buffer(&copy);
             buffer.open(QIODevice::ReadOnly);
             const SettingFileResult r = readSettingFile(buffer, im, kCodec);
             // Never more than the version needs.
             if (r.ok()) {
                 EXPECT_EQ(buffer.pos(), qint64(settingFileSize(r.version)));
             }
             return r;
         }},
        {"path",
         [folder](const QByteArray& b, SettingImage& im) {
             // The folder is captured by value because the lambda outlives the call that made it.
             // The same file name serves each call, and writeAll truncates it first, so no bytes
             // of a longer earlier case remain.
             const QString path = folder + u"/in.QDP70"_s;
             EXPECT_TRUE(writeAll(path, b));
             return readSettingFilePath(path, im, kCodec);
         }},
    };
}

class SettingFileRead : public testing::Test {
protected:
    QTemporaryDir dir;
};

// For version 3 the expected image is simply the start of the file. For versions 1 and 2 it comes
// from the byte reader, after a check that calling the converter directly gives the same image.
// The 100 extra bytes must change neither the result nor the success.
TEST_F(SettingFileRead, LoadsEveryVersionAndIgnoresExtraBytes) {
    for (const int version : {1, 2, 3}) {
        for (const qsizetype extra : {0, 100}) {
            const QByteArray file = settingFile(version, extra);
            SettingImage want{};
            if (version == 3) {
                std::memcpy(&want, file.constData(), sizeof want);
            } else {
                ASSERT_TRUE(readSettingFile(file, want, kCodec).ok());
                // A converted file is a complete current record of its own.
                SettingImage direct{};
                const auto* data = reinterpret_cast<const std::byte*>(file.constData());
                if (version == 1) {
                    convertVersion1(
                        std::span<const std::byte, kSettingFileV1Size>(data, kSettingFileV1Size),
                        direct, kCodec);
                } else {
                    convertVersion2(
                        std::span<const std::byte, kSettingFileV2Size>(data, kSettingFileV2Size),
                        direct, kCodec);
                }
                ASSERT_EQ(bytesOf(want), bytesOf(direct));
            }
            for (const auto& [how, read] : readers(dir.path())) {
                // Starting from the 0xA5 pattern, while the expected image started from zeros,
                // shows that a load fills the whole image: a field left unset would keep 0xA5 and
                // differ.
                SettingImage image = previousImage();
                const SettingFileResult r = read(file, image);
                EXPECT_TRUE(r.ok()) << how << " version " << version << " extra " << extra;
                EXPECT_EQ(r.version, version);
                EXPECT_EQ(bytesOf(image), bytesOf(want)) << how << " version " << version;
                // Whatever version was read, the image carries the version 3 identifier, while
                // r.version still tells the version of the source.
                EXPECT_EQ(0, std::memcmp(image.fileId, kFileIdV3, 32));
            }
        }
    }
}

// The identifier decides first and the size second. With 31 bytes, or one wrong unit, the answer
// is NotSettingFile; a valid identifier with too few bytes behind it is UnableToRead. The size is
// measured against the version named in the file, so a version 3 file cut to the version 1 size is
// still too short.
TEST_F(SettingFileRead, RejectsWhatIsNotACompleteSettingFileAndChangesNothing) {
    // Overwrites part of a copy and keeps the length, so a case fails for its identifier and not
    // for its size.
    auto with = [](QByteArray bytes, qsizetype at, const QByteArray& part) {
        return bytes.replace(at, part.size(), part);
    };
    const struct {
        const char* name;
        QByteArray bytes;
        SettingFileMessage message;
    } cases[] = {
        {"empty", {}, SettingFileMessage::NotSettingFile},
        {"31 bytes", identifier('3').left(31), SettingFileMessage::NotSettingFile},
        {"16th unit a space", with(settingFile(3), 30, " "_ba), SettingFileMessage::NotSettingFile},
        {"16th unit high byte", with(settingFile(3), 31, "\x01"_ba),
         SettingFileMessage::NotSettingFile},
        {"version 4", with(settingFile(3), 0, identifier('4')), SettingFileMessage::NotSettingFile},
        {"lower case", with(settingFile(3), 0, identifier('3').replace('Q', 'q')),
         SettingFileMessage::NotSettingFile},
        {"8-bit identifier", with(settingFile(3), 0, "58QK2100PV3    \0"_ba),
         SettingFileMessage::NotSettingFile},
        {"identifier only", identifier('3'), SettingFileMessage::UnableToRead},
        {"version 1 one byte short", settingFile(1).chopped(1), SettingFileMessage::UnableToRead},
        {"version 2 one byte short", settingFile(2).chopped(1), SettingFileMessage::UnableToRead},
        {"version 3 one byte short", settingFile(3).chopped(1), SettingFileMessage::UnableToRead},
        {"version 3 with a version 1 size", settingFile(3).left(qsizetype(kSettingFileV1Size)),
         SettingFileMessage::UnableToRead},
    };
    for (const auto& c : cases) {
        for (const auto& [how, read] : readers(dir.path())) {
            SettingImage image = previousImage();
            const SettingFileResult r = read(c.bytes, image);
            EXPECT_EQ(r.message, c.message) << c.name << " via " << how;
            // A failed read reports version 0, even when the identifier was valid and only the
            // content was short.
            EXPECT_EQ(r.version, 0);
            EXPECT_EQ(bytesOf(image), bytesOf(previousImage())) << c.name << " via " << how;
        }
    }
}

TEST_F(SettingFileRead, APathThatCannotBeOpenedIsUnableToRead) {
    // One path doesn't exist and the other is a folder. Both must give the same message and leave
    // the image as it was.
    for (const QString& path : {dir.filePath(u"missing.QDP70"_s), dir.path()}) {
        SettingImage image = previousImage();
        EXPECT_EQ(readSettingFilePath(path, image, kCodec).message,
                  SettingFileMessage::UnableToRead)
            << path.toStdString();
        EXPECT_EQ(bytesOf(image), bytesOf(previousImage()));
    }
}

TEST_F(SettingFileRead, TheReasonIsTheSystemsOwnWords) {
    SettingImage image = previousImage();
    const SettingFileResult r =
        readSettingFilePath(dir.filePath(u"missing.QDP70"_s), image, kCodec);
    EXPECT_EQ(r.problem.kind, FileProblem::Kind::System);
#ifdef _WIN32
    // The system's own message for a missing file, in the system's language.
    wchar_t* words = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the function allocates the text itself and stores its
    // address through the cast pointer, so the text must be released with LocalFree once it has
    // been copied. The message ends in a line break, which trimmed() removes.
    const DWORD size = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, ERROR_FILE_NOT_FOUND, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
        reinterpret_cast<wchar_t*>(&words), 0, nullptr);
    ASSERT_GT(size, 0u);
    const QString expected = QString::fromWCharArray(words, int(size)).trimmed();
    LocalFree(words);
    // Asking for English doesn't translate a system message: the text stays in the system's
    // language.
    EXPECT_EQ(r.problem.text(English), expected);
#else
    EXPECT_EQ(r.problem.text(English), u"No such file or directory"_s);
#endif
    // A file that opens but is too short involves no system error, so the result has a message but
    // no problem.
    EXPECT_FALSE(readSettingFile(settingFile(3).left(100), image, kCodec).problem.isSet());
}

#ifdef Q_OS_UNIX
// Opening a FIFO waits for a writer, a device never ends: neither is taken for a setting file, and
// neither is opened. The FIFO holds a whole setting file, so that opening it would not hang.
TEST_F(SettingFileRead, OnlyARegularFileIsRead) {
    testsupport::Fifo fifo(dir.filePath(u"fifo.QDP70"_s));
    ASSERT_TRUE(fifo.ok());
    const QString zero = testsupport::deviceNode(dir.path(), u"zero"_s);
    const struct {
        QString path;
        FileProblem::Kind why;
    } cases[] = {
        {fifo.path(), FileProblem::Kind::NotRegularFile},
        {zero, FileProblem::Kind::NotRegularFile},
        {dir.path(), FileProblem::Kind::Directory},
    };
    for (const auto& c : cases) {
        if (c.path.isEmpty()) {
            continue; // no device node that is safe to use here
        }
        SCOPED_TRACE(c.path.toStdString());
        // Filled anew for each case, while take() after the loop expects exactly one setting file.
        // That last check shows that no case consumed the content, not even the one that names the
        // FIFO itself.
        ASSERT_TRUE(fifo.refill(settingFile(3)));
        SettingImage image = previousImage();
        const SettingFileResult r = readSettingFilePath(c.path, image, kCodec);
        EXPECT_EQ(r.message, SettingFileMessage::UnableToRead);
        EXPECT_EQ(r.problem.kind, c.why);
        EXPECT_EQ(bytesOf(image), bytesOf(previousImage()));
        EXPECT_FALSE(settingFileExists(c.path)); // and no overwrite question waits on it
    }
    EXPECT_EQ(fifo.take(), settingFile(3)) << "the FIFO was read";
}
#endif

// A slot keeps its value only if it names a pen from 1 to 48 whose enable value is not zero;
// otherwise it becomes 0. Slot 48 with enable 1 stays, 47 with enable 0 is cleared, 49 is out of
// range, and 10 with enable 7 stays because any nonzero value counts as enabled. The INT32 limits
// guard against range checks that overflow.
TEST(SettingFileDisplayGroups, Version3SlotsNamingDisabledOrUnknownPensAreCleared) {
    SettingImage stored{};
    factoryReset(stored, kCodec);
    const struct {
        std::int32_t slot;
        int enable; // for pen slot - 1 when in range; -1: leave
        std::int32_t want;
    } cases[] = {
        {0, -1, 0},    {1, 1, 1},          {2, 0, 0},          {48, 1, 48},
        {47, 0, 0},    {10, 7, 10},        {49, -1, 0},        {-1, -1, 0},
        {1000, -1, 0}, {INT32_MIN, -1, 0}, {INT32_MAX, -1, 0},
    };
    int i = 0;
    for (const auto& c : cases) {
        // Cases fill the groups row by row, eight slots to a row: case 10 goes to group 1, slot 2.
        // The second loop must count the same way to find its results.
        stored.dispGroupPen[i / 8][i % 8] = c.slot;
        if (c.enable >= 0) {
            // Pens count from 1 and the array from 0, so slot 2 switches penEnable[1]. Cases with
            // an unusable slot have enable -1, which keeps this index within the array.
            stored.penEnable[c.slot - 1] = c.enable;
        }
        ++i;
    }
    SettingImage image{};
    ASSERT_TRUE(readSettingFile(bytesOf(stored), image, kCodec).ok());
    i = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(image.dispGroupPen[i / 8][i % 8], c.want) << "slot value " << c.slot;
        ++i;
    }
    // Nothing else changes.
    std::memcpy(stored.dispGroupPen, image.dispGroupPen, sizeof stored.dispGroupPen);
    EXPECT_EQ(bytesOf(image), bytesOf(stored));
}

// Puts pen 3 into the first slot of a version 1 file and switches that pen off; its enable value
// is the third four-byte entry from 0x3188, at 0x3190. The slot still reads 3 after conversion,
// whereas the same pair in a version 3 file would load as 0. Running the cleaning on converted
// images too would break this.
TEST(SettingFileDisplayGroups, AreNotCleanedForAConvertedFile) {
    QByteArray file = settingFile(1);
    const std::int32_t pen3 = 3;
    const std::int32_t off = 0;
    file.replace(0x0048, 4, QByteArray(reinterpret_cast<const char*>(&pen3), 4));
    file.replace(0x3188 + 2 * 4, 4, QByteArray(reinterpret_cast<const char*>(&off), 4));
    SettingImage image{};
    ASSERT_TRUE(readSettingFile(file, image, kCodec).ok());
    EXPECT_EQ(image.penEnable[2], 0);
    EXPECT_EQ(image.dispGroupPen[0][0], 3);
}

// The extension counts only as the very end of the name, with its dot, in upper or lower case. A
// name that has it comes back unchanged, so "a.qdp70" keeps its small letters. One character too
// few, one too many or a trailing space means it is appended, and an empty name becomes ".QDP70".
TEST(SettingFileExtension, AppendedUnlessTheNameEndsInItInAnyCase) {
    const QString longName = QString(5000, u'x');
    const struct {
        QString path;
        QString want;
    } cases[] = {
        {u"a"_s, u"a.QDP70"_s},
        {u"a.QDP70"_s, u"a.QDP70"_s},
        {u"a.qdp70"_s, u"a.qdp70"_s},
        {u"/d/a.QdP70"_s, u"/d/a.QdP70"_s},
        {u".QDP70"_s, u".QDP70"_s},
        {u""_s, u".QDP70"_s},
        {u"a.QDP7"_s, u"a.QDP7.QDP70"_s},
        {u"aQDP70"_s, u"aQDP70.QDP70"_s},
        {u"a.QDP71"_s, u"a.QDP71.QDP70"_s},
        {u"a.QDP70 "_s, u"a.QDP70 .QDP70"_s},
        {u"a.QDP70.txt"_s, u"a.QDP70.txt.QDP70"_s},
        {u"a\uFF0EQDP70"_s, u"a\uFF0EQDP70.QDP70"_s}, // a full-width stop is not a stop
        {longName, longName + u".QDP70"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ensureSettingExtension(c.path), c.want) << c.path.left(40).toStdString();
    }
}

TEST(SettingFileMessages, TextsInBothLanguages) {
    const struct {
        SettingFileMessage message;
        const char* japanese;
        const char* english;
    } cases[] = {
        {SettingFileMessage::None, "", ""},
        {SettingFileMessage::UnableToRead, "読込みできません！", "Unable to read!"},
        {SettingFileMessage::NotSettingFile, "QUELD設定ファイルではありません！",
         "This is not QUELD setting file!"},
        {SettingFileMessage::UnableToWrite, "書き込みできません！", "Unable to write!"},
    };
    for (const auto& c : cases) {
        // No problem is set here, so only the fixed text for the message is tested.
        const SettingFileResult r{c.message, 0};
        EXPECT_EQ(r.text(Japanese), c.japanese);
        EXPECT_EQ(r.text(English), c.english);
        // text() gives UTF-8 bytes and qtext() the same words as a QString.
        EXPECT_EQ(r.qtext(Japanese), QString::fromUtf8(c.japanese));
    }
    EXPECT_EQ(overwriteQuestionText(English), "Are you sure you want to rewrite?");
    EXPECT_EQ(overwriteQuestionText(Japanese), "上書きしてよろしいですか？");
}

// Gives the write tests a valid starting image. It carries a version 3 identifier from
// factoryReset, without which reading it back would be refused.
SettingImage factoryImage() {
    SettingImage image{};
    factoryReset(image, kCodec);
    return image;
}

using testsupport::FailingDevice;

// A device that accepts only part of the image must give UnableToWrite, wherever it stops. A
// budget of exactly kSettingImageSize must be enough, so the writer may not send anything beyond
// the image.
TEST(SettingFileWrite, ADeviceThatFailsPartWayIsUnableToWrite) {
    const SettingImage image = factoryImage();
    for (const qint64 budget : {0, 1, 4096, 40759}) {
        FailingDevice device(budget);
        EXPECT_EQ(writeSettingFile(device, image).message, SettingFileMessage::UnableToWrite)
            << budget;
    }
    FailingDevice enough{qint64(kSettingImageSize)};
    EXPECT_TRUE(writeSettingFile(enough, image).ok());
}

// Each test gets a new fixture object, so changing the image in one test doesn't reach another.
// The old bytes are random but seeded, and stand for a file already present that must be either
// fully replaced or left intact.
class SettingFileWriteTo : public testing::Test {
protected:
    QTemporaryDir dir;
    SettingImage image = factoryImage();
    QByteArray old = randomBytes(50000, 9);
};

TEST_F(SettingFileWriteTo, WritesTheWholeImageAndReplacesAnOldFile) {
    const QString path = dir.filePath(u"set.QDP70"_s);
    ASSERT_TRUE(writeAll(path, old));
    // Pen 1 has to be enabled in the factory image for this round trip to hold: a slot naming a
    // disabled pen would come back as 0 and the last comparison would fail.
    image.dispGroupPen[0][0] = 1;
    ASSERT_TRUE(writeSettingFile(path, image).ok());
    EXPECT_EQ(readAll(path), bytesOf(image));
    SettingImage back = previousImage();
    ASSERT_TRUE(readSettingFilePath(path, back, kCodec).ok());
    EXPECT_EQ(bytesOf(back), bytesOf(image));
}

TEST_F(SettingFileWriteTo, AConvertedLegacyFileIsWrittenAsVersion3) {
    for (const int version : {1, 2}) {
        SettingImage converted{};
        ASSERT_TRUE(readSettingFile(settingFile(version), converted, kCodec).ok());
        // Both rounds use the same path, so the second also overwrites the file of the first.
        const QString path = dir.filePath(u"converted.QDP70"_s);
        ASSERT_TRUE(writeSettingFile(path, converted).ok());
        const QByteArray written = readAll(path);
        EXPECT_EQ(written.size(), qsizetype(kSettingImageSize));
        EXPECT_EQ(written.left(32), identifier('3'));
        // Compares the raw file with the image. Loading it back could give other bytes, because it
        // is now version 3 and slots naming disabled pens would be cleared, which the conversion
        // didn't do.
        EXPECT_EQ(written, bytesOf(converted));
    }
}

TEST_F(SettingFileWriteTo, LongPathsWork) {
    QString folder = dir.path();
    // Each round adds 201 characters: a folder path of 30 characters reaches 1638 after eight
    // rounds. Single names stay short enough for common file systems, 200 for a folder and 246 for
    // the file with its extension, so it is the length of the whole path that is tested.
    while (folder.size() < 1500) {
        folder += u'/' + QString(200, u'd');
    }
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = ensureSettingExtension(folder + u'/' + QString(240, u'n'));
    EXPECT_FALSE(settingFileExists(path));
    ASSERT_TRUE(writeSettingFile(path, image).ok());
    EXPECT_TRUE(settingFileExists(path));
    SettingImage back{};
    ASSERT_TRUE(readSettingFilePath(path, back, kCodec).ok());
    EXPECT_EQ(bytesOf(back), bytesOf(image));
}

// The overwrite question concerns the final name only.
TEST_F(SettingFileWriteTo, ExistenceIsAskedOfTheFinalName) {
    const QString bare = dir.filePath(u"plant"_s);
    ASSERT_TRUE(writeAll(bare, old));
    EXPECT_TRUE(settingFileExists(bare));
    // The file without the extension exists, yet the answer for the final name is no. A caller
    // must therefore add the extension before asking, or it would ask about a file that the write
    // doesn't touch.
    EXPECT_FALSE(settingFileExists(ensureSettingExtension(bare)));
    ASSERT_TRUE(writeSettingFile(ensureSettingExtension(bare), image).ok());
    EXPECT_TRUE(settingFileExists(dir.filePath(u"plant.QDP70"_s)));
    EXPECT_EQ(readAll(bare), old);
    EXPECT_FALSE(settingFileExists(dir.path())); // a folder is no file
}

TEST_F(SettingFileWriteTo, AFileThatCannotBeCreatedIsUnableToWrite) {
    const QString regular = dir.filePath(u"regular"_s);
    ASSERT_TRUE(writeAll(regular, old));
    const QString folder = dir.filePath(u"folder.QDP70"_s);
    ASSERT_TRUE(QDir().mkdir(folder));
    // The first path treats a regular file as a folder and the second is itself a folder. Neither
    // depends on permissions, so both fail for root as well.
    for (const QString& path : {regular + u"/set.QDP70"_s, folder}) {
        EXPECT_EQ(writeSettingFile(path, image).message, SettingFileMessage::UnableToWrite)
            << path.toStdString();
    }
    EXPECT_EQ(readAll(regular), old);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Only the file and the folder made above remain, so a failed write leaves no additional entry
    // behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 2);
}

#ifdef Q_OS_UNIX
// Written into, never replaced: the reader of a FIFO gets the file, a device node stays a node
// (as root a save file would have put a regular file in its place), and a full device fails.
TEST_F(SettingFileWriteTo, AFifoOrADeviceIsWrittenIntoAsItStands) {
    testsupport::Fifo fifo(dir.filePath(u"fifo.QDP70"_s));
    ASSERT_TRUE(fifo.ok());
    // The write returns before take() reads anything, so the whole image must fit into what the
    // FIFO can hold; a much larger image would block here.
    ASSERT_TRUE(writeSettingFile(fifo.path(), image).ok());
    EXPECT_TRUE(testsupport::isFifo(fifo.path()));
    EXPECT_EQ(fifo.take(), bytesOf(image));

    const QString null = testsupport::deviceNode(dir.path(), u"null"_s);
    const QString full = testsupport::deviceNode(dir.path(), u"full"_s);
    if (null.isEmpty() || full.isEmpty()) {
        GTEST_SKIP() << "no device node that is safe to use here";
    }
    EXPECT_TRUE(writeSettingFile(null, image).ok());
    EXPECT_TRUE(testsupport::isCharDevice(null));
    // The full device refuses data with a "no space" error. If the writer buffers, that error may
    // appear only on flushing, so success can't be reported before the data has been handed to the
    // system.
    const SettingFileResult r = writeSettingFile(full, image);
    EXPECT_EQ(r.message, SettingFileMessage::UnableToWrite);
    EXPECT_EQ(r.problem.text(English), u"No space left on device"_s);
    EXPECT_TRUE(testsupport::isCharDevice(full));
    EXPECT_FALSE(settingFileExists(full)); // a device is never asked about
}

// A file size limit makes the write itself fail part-way, even for root.
TEST_F(SettingFileWriteTo, AWriteThatFailsPartWayKeepsTheOldFile) {
    const QString path = dir.filePath(u"set.QDP70"_s);
    // The old file must be written before the limit is set, since its 50000 bytes exceed the 4096
    // allowed later.
    ASSERT_TRUE(writeAll(path, old));
    SettingFileResult r;
    {
        // Lives only in this block, so the limit covers the write under test and not the checks
        // after it. The result is declared outside to survive the block.
        const testsupport::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        r = writeSettingFile(path, image);
    }

    EXPECT_EQ(r.message, SettingFileMessage::UnableToWrite);
    EXPECT_EQ(readAll(path), old);
    // The old file is the only entry, so the partly written data has not been left under another
    // name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{u"set.QDP70"_s});
}
#endif

} // namespace
