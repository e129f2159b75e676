// A setting file of any bytes and length, read in every locale: from bytes and from a device, then
// written back and read again. A file that is refused leaves the image as it was; one that is
// taken gives a complete record that survives a save and a load unchanged.

#include "FuzzSupport.h"

#include "core/files/SettingFile.h"

#include <QBuffer>
#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// A device that hands out its bytes a few at a time, like a slow or networked file.
class TricklingDevice final : public QIODevice {
public:
    TricklingDevice(QByteArrayView bytes, qint64 step) : m_bytes(bytes), m_step(step) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 n = std::min({maxSize, m_step, qint64(m_bytes.size()) - m_at});
        std::memcpy(data, m_bytes.data() + m_at, std::size_t(n));
        m_at += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArrayView m_bytes;
    qint64 m_step;
    qint64 m_at = 0;
};

bool sameImage(const SettingImage& a, const SettingImage& b) {
    return std::memcmp(&a, &b, sizeof(SettingImage)) == 0;
}

// A record no reader produces: every byte 0xA5.
std::unique_ptr<SettingImage> sentinel() {
    auto image = std::make_unique<SettingImage>();
    std::memset(image.get(), 0xA5, sizeof(SettingImage));
    return image;
}

void checkMessage(const SettingFileResult& result) {
    for (const int uiLang : {0, 1}) {
        fuzz::check(result.ok() == result.text(uiLang).empty(), "a failure has a message");
    }
}

void readInLocale(QByteArrayView bytes, const Locale& locale) {
    const DeviceText codec(locale);
    const auto image = sentinel();
    const SettingFileResult result = readSettingFile(bytes, *image, codec);
    checkMessage(result);

    // The device reader must agree with the byte reader in everything.
    const auto viaDevice = sentinel();
    QByteArray copy(bytes.data(), bytes.size());
    QBuffer buffer(&copy);
    fuzz::check(buffer.open(QIODevice::ReadOnly), "buffer opens");
    const SettingFileResult deviceResult = readSettingFile(buffer, *viaDevice, codec);
    fuzz::check(deviceResult.message == result.message && deviceResult.version == result.version,
                "device and byte readers give the same result");
    fuzz::check(sameImage(*image, *viaDevice), "device and byte readers give the same record");
    const auto trickled = sentinel();
    TricklingDevice slow(bytes, 1 + qint64(bytes.size() % 997));
    const SettingFileResult slowResult = readSettingFile(slow, *trickled, codec);
    fuzz::check(slowResult.message == result.message && sameImage(*image, *trickled),
                "a device that gives a few bytes at a time reads the same");

    if (!result.ok()) {
        fuzz::check(result.version == 0, "a failure has no version");
        fuzz::check(sameImage(*image, *sentinel()), "a refused file changes nothing");
        fuzz::check(result.message == SettingFileMessage::UnableToRead ||
                        result.message == SettingFileMessage::NotSettingFile,
                    "reading fails only as unreadable or not a setting file");
        return;
    }

    const int version = settingFileVersion(bytes);
    fuzz::check(result.version == version && version >= 1 && version <= 3, "version of the id");
    fuzz::check(std::size_t(bytes.size()) >= settingFileSize(version), "complete file only");

    // The same file and language always give the same record (no byte is left unset).
    const auto again = sentinel();
    fuzz::check(readSettingFile(bytes, *again, codec).ok() && sameImage(*image, *again),
                "reading is repeatable");

    if (version == 3) {
        // Taken as it stands apart from the cleaned display groups.
        fuzz::check(std::memcmp(image->fileId, bytes.data(), kSettingFileIdSize) == 0, "id kept");
        for (const auto& group : image->dispGroupPen) {
            for (const std::int32_t slot : group) {
                fuzz::check(slot >= 0 && slot <= kPenCount, "display slot in range");
                fuzz::check(slot == 0 || image->penEnable[slot - 1] != 0,
                            "display slot names an enabled pen");
            }
        }
    }

    // What was loaded is saved as version 3 and loads back to the same record.
    QByteArray saved;
    QBuffer out(&saved);
    fuzz::check(out.open(QIODevice::WriteOnly), "output buffer opens");
    fuzz::check(writeSettingFile(out, *image).ok(), "writing to memory succeeds");
    fuzz::check(std::size_t(saved.size()) == kSettingFileV3Size, "a written file is complete");
    const auto reloaded = sentinel();
    const SettingFileResult second = readSettingFile(QByteArrayView(saved), *reloaded, codec);
    fuzz::check(second.ok() && second.version == 3, "a saved file loads as version 3");
    // A converted record is cleaned only when it is loaded as version 3.
    auto expected = std::make_unique<SettingImage>(*image);
    cleanDisplayGroups(*expected);
    fuzz::check(sameImage(*expected, *reloaded), "save and load keep the record");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (unsigned n = 0; n < fuzz::kLanguageIds.size(); ++n) {
        readInLocale(bytes, fuzz::localeAt(n));
    }
    return 0;
}
