/*
 * Recognises a setting file by the identifier in its first 32 bytes, or a settings text by its
 * content, and turns either into a current record; it also writes a record out as raw bytes or as
 * text. Reading runs through three layers: the path overload rules out unsuitable paths and opens
 * the file, the device overload fetches just the bytes needed, and the byte overload checks the
 * length, converts and fills the caller's image. Both device branches end in the byte overload, so
 * the rules for accepting content are kept in one place.
 */
#include "core/files/SettingFile.h"

#include "core/platform/WholeFile.h"

#include <QFile>
#include <QIODevice>

#include <cstring>
#include <memory>

namespace {

// Sixteen two-byte units make 32 bytes: the name padded with spaces to 15 units, then a zero unit.
// The padding and the zero take part in the comparison, so a file that differs only there is not
// recognised.
constexpr char16_t kFileIdV1[16] = {u'5', u'8', u'Q', u'K', u'2', u'1', u'0', u'0',
                                    u'P', u'V', u'1', u' ', u' ', u' ', u' ', 0};
constexpr char16_t kFileIdV2[16] = {u'5', u'8', u'Q', u'K', u'2', u'1', u'0', u'0',
                                    u'P', u'V', u'2', u' ', u' ', u' ', u' ', 0};

// sameId compares kSettingFileIdSize bytes straight from the array, so a shorter array would be
// read past its end. The version-2 array has the same type and is covered too.
static_assert(sizeof kFileIdV1 == kSettingFileIdSize);

// Reads 32 bytes without a length check; settingFileVersion makes sure beforehand that they exist.
bool sameId(const char* bytes, const char16_t (&id)[16]) {
    return std::memcmp(bytes, id, kSettingFileIdSize) == 0;
}

// The view points into the image without copying it, so the image must outlive the write that uses
// it.
QByteArrayView imageView(const SettingImage& image) {
    const auto bytes = imageBytes(image);
    return QByteArrayView(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

SettingFileResult failure(SettingFileMessage message, const FileProblem& problem = {}) {
    return SettingFileResult{message, 0, problem, false, {}};
}

} // namespace

std::string_view settingFileMessageText(SettingFileMessage message, int uiLang) {
    const bool ja = uiLang == 0;
    switch (message) {
    case SettingFileMessage::None:
        return {};
    case SettingFileMessage::UnableToRead:
        return ja ? "読込みできません！" : "Unable to read!";
    case SettingFileMessage::NotSettingFile:
        return ja ? "QUELD設定ファイルではありません！" : "This is not QUELD setting file!";
    case SettingFileMessage::UnableToWrite:
        return ja ? "書き込みできません！" : "Unable to write!";
    case SettingFileMessage::TextProblems:
        return ja ? "設定テキストを読み込めません：" : "The settings text cannot be read:";
    }
    return {};
}

std::string_view settingsTextFilter(int uiLang) {
    return uiLang == 0 ? "設定テキスト (*.yaml)" : "Settings as text (*.yaml)";
}

// Judges by the name alone, which suits a file about to be written; reading goes by content
// instead.
bool isSettingsTextPath(const QString& path) {
    return path.endsWith(QString::fromLatin1(kSettingsTextExtension), Qt::CaseInsensitive) ||
           path.endsWith(QStringLiteral(".yml"), Qt::CaseInsensitive);
}

SettingFileResult writeSettingsTextFile(const QString& path, const SettingImage& image,
                                        std::string_view programVersion) {
    // The text needs a named variable because the view passed to saveWholeFile only points into
    // it.
    const std::string text = exportSettingsText(image, programVersion);
    FileProblem problem;
    return saveWholeFile(path, QByteArrayView(text.data(), qsizetype(text.size())), &problem)
               ? SettingFileResult{}
               : failure(SettingFileMessage::UnableToWrite, problem);
}

std::string settingFileFailureText(const SettingFileResult& result, int uiLang) {
    std::string text(result.text(uiLang));
    for (const TextProblem& p : result.textProblems) {
        text += '\n' + p.text();
    }
    return text;
}

std::string_view overwriteQuestionText(int uiLang) {
    return uiLang == 0 ? "上書きしてよろしいですか？" : "Are you sure you want to rewrite?";
}

int settingFileVersion(QByteArrayView bytes) {
    if (std::size_t(bytes.size()) < kSettingFileIdSize) {
        return 0;
    }
    // The order matters only in principle: the three identifiers differ.
    if (sameId(bytes.data(), kFileIdV1)) {
        return 1;
    }
    if (sameId(bytes.data(), kFileIdV2)) {
        return 2;
    }
    if (sameId(bytes.data(), kFileIdV3)) {
        return 3;
    }
    return 0;
}

std::size_t settingFileSize(int version) {
    switch (version) {
    case 1:
        return kSettingFileV1Size;
    case 2:
        return kSettingFileV2Size;
    case 3:
        return kSettingFileV3Size;
    default:
        return 0;
    }
}

void cleanDisplayGroups(SettingImage& image) {
    for (auto& group : image.dispGroupPen) {
        for (std::int32_t& slot : group) {
            // The range test must come first, since the next branch uses the slot as an index.
            // Slots are 1-based: slot 48 looks at penEnable[47], and 0 means no pen and is left
            // alone.
            if (slot < 0 || slot > kPenCount) {
                slot = 0;
            } else if (slot != 0 && image.penEnable[slot - 1] == 0) {
                slot = 0;
            }
        }
    }
}

SettingFileResult readSettingFile(QByteArrayView bytes, SettingImage& image,
                                  const DeviceText& codec, SettingRead how) {
    const int version = settingFileVersion(bytes);
    // Text is tried only when no identifier matches, so a recognised binary file never reaches the
    // text parser.
    if (version == 0 && isSettingsText(bytes)) {
        SettingFileResult result;
        result.version = 3;
        result.fromText = true;
        auto scratch = std::make_unique<SettingImage>();
        if (!importSettingsText(std::string_view(bytes.data(), std::size_t(bytes.size())), *scratch,
                                codec.locale().uiLang, result.textProblems)) {
            // Returned directly and not through failure(), which would drop the collected
            // textProblems. The version goes back to 0, while fromText stays true.
            result.message = SettingFileMessage::TextProblems;
            result.version = 0;
            return result;
        }
        if (how == SettingRead::Load) {
            cleanDisplayGroups(*scratch);
        }
        image = *scratch;
        return result;
    }
    if (version == 0) {
        return failure(SettingFileMessage::NotSettingFile);
    }
    const std::size_t size = settingFileSize(version);
    // The fixed-size spans and the memcpy below take their full length from the data unchecked, so
    // a short file has to be turned away here.
    if (std::size_t(bytes.size()) < size) {
        return failure(SettingFileMessage::UnableToRead);
    }

    // Everything is built in a scratch record, so the image changes only on success.
    auto scratch = std::make_unique<SettingImage>();
    const auto* data = reinterpret_cast<const std::byte*>(bytes.data());
    switch (version) {
    case 1:
        convertVersion1(std::span<const std::byte, kSettingFileV1Size>(data, kSettingFileV1Size),
                        *scratch, codec);
        break;
    case 2:
        convertVersion2(std::span<const std::byte, kSettingFileV2Size>(data, kSettingFileV2Size),
                        *scratch, codec);
        break;
    default:
        // Only version 3 gets here, as 0 has already returned. The choice between Load and Exact
        // affects this case and settings texts, not the converted versions.
        std::memcpy(scratch.get(), data, kSettingImageSize);
        if (how == SettingRead::Load) {
            cleanDisplayGroups(*scratch);
        }
        break;
    }
    image = *scratch;
    SettingFileResult done;
    done.version = version;
    return done;
}

namespace {

// Reads until n bytes are in or the device has no more; false on a read error.
bool readUpTo(QIODevice& device, char* into, qint64 n, qint64& got) {
    got = 0;
    while (got < n) {
        // A device may deliver fewer bytes than asked for, hence the loop. Ending early is not an
        // error here: the caller judges by the count in got.
        const qint64 r = device.read(into + got, n - got);
        if (r < 0) {
            return false;
        }
        if (r == 0) {
            break;
        }
        got += r;
    }
    return true;
}

} // namespace

SettingFileResult readSettingFile(QIODevice& device, SettingImage& image, const DeviceText& codec,
                                  SettingRead how) {
    // Never more than the version needs, whatever the file's length.
    QByteArray bytes(qsizetype(kSettingImageSize), Qt::Uninitialized);
    qint64 got = 0;
    if (!readUpTo(device, bytes.data(), qint64(kSettingFileIdSize), got)) {
        return failure(SettingFileMessage::UnableToRead);
    }
    // Only the first got bytes of the buffer are initialised, so the view stops there. Input
    // shorter than 32 bytes yields version 0 and can still be a short settings text.
    const int version = settingFileVersion(QByteArrayView(bytes.constData(), got));
    if (version == 0) {
        // Perhaps a settings text: it is read to its end (bounded) and recognised by content.
        bytes.resize(kMaxSettingsTextSize + 1);
        qint64 rest = 0;
        if (!readUpTo(device, bytes.data() + got, kMaxSettingsTextSize + 1 - got, rest)) {
            return failure(SettingFileMessage::UnableToRead);
        }
        // Cuts off the unfilled tail before the content is examined.
        bytes.resize(got + rest);
        if (bytes.size() > kMaxSettingsTextSize || !isSettingsText(bytes)) {
            return failure(SettingFileMessage::NotSettingFile);
        }
        return readSettingFile(QByteArrayView(bytes), image, codec, how);
    }
    const qint64 size = qint64(settingFileSize(version));
    qint64 rest = 0;
    // A recognised identifier means got is 32, so version 1 asks for 16704 - 32 = 16672 more
    // bytes. The buffer has the size of a version-3 record, the largest of the three. If the file
    // ends early, the byte overload reports it.
    if (!readUpTo(device, bytes.data() + got, size - got, rest)) {
        return failure(SettingFileMessage::UnableToRead);
    }
    return readSettingFile(QByteArrayView(bytes.constData(), got + rest), image, codec, how);
}

SettingFileResult readSettingFilePath(const QString& path, SettingImage& image,
                                      const DeviceText& codec, SettingRead how) {
    // The kind is checked before opening, because the opening itself could block on something that
    // is not a regular file.
    switch (pathKind(path)) {
    case PathKind::Missing: // opening it says why
    case PathKind::Regular:
        break;
    case PathKind::Directory:
        return failure(SettingFileMessage::UnableToRead,
                       FileProblem::of(FileProblem::Kind::Directory));
    default:
        return failure(SettingFileMessage::UnableToRead,
                       FileProblem::of(FileProblem::Kind::NotRegularFile));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return failure(SettingFileMessage::UnableToRead, FileProblem::of(file));
    }
    SettingFileResult result = readSettingFile(file, image, codec, how);
    // A file that is merely too short also gives UnableToRead but leaves no device error; its
    // problem then stays empty.
    if (result.message == SettingFileMessage::UnableToRead && file.error() != QFile::NoError) {
        result.problem = FileProblem::of(file);
    }
    return result;
}

SettingFileResult writeSettingFile(QIODevice& device, const SettingImage& image) {
    return writeAll(device, imageView(image)) ? SettingFileResult{}
                                              : failure(SettingFileMessage::UnableToWrite);
}

SettingFileResult writeSettingFile(const QString& path, const SettingImage& image) {
    FileProblem problem;
    return saveWholeFile(path, imageView(image), &problem)
               ? SettingFileResult{}
               : failure(SettingFileMessage::UnableToWrite, problem);
}

QString ensureSettingExtension(const QString& path) {
    return withExtension(path, QString::fromLatin1(kSettingFileExtension));
}

bool settingFileExists(const QString& path) {
    return canOpenForReading(path);
}
