// The CSV report of any 40760-byte record (every code may be out of its range) in every locale and
// with any choice of sections.
//
// Input: byte 0 picks the locale, bytes 1 and 2 the sections (one bit each), the rest is the
// record (zero-filled when shorter, cut when longer).

#include "FuzzSupport.h"

#include "core/report/CsvReport.h"

#include <QBuffer>
#include <QByteArray>

#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const Locale locale = fuzz::localeAt(input.byte());
    const unsigned mask = input.word();
    const CsvSections sections = CsvSections::fromInt(mask) & kAllCsvSections;

    auto image = std::make_unique<SettingImage>();
    std::memset(image.get(), 0, sizeof(SettingImage));
    const auto record = input.bytes(kSettingImageSize);
    if (!record.empty()) {
        std::memcpy(image.get(), record.data(), record.size());
    }
    const auto before = std::make_unique<SettingImage>(*image);

    const std::string report = buildCsvReport(*image, sections, locale);

    fuzz::check(std::memcmp(before.get(), image.get(), sizeof(SettingImage)) == 0,
                "the report leaves the record alone");
    fuzz::check(!report.empty() && report.back() == '\n', "the report ends with a line end");
    const std::size_t titleEnd = report.find('\n');
    fuzz::check(titleEnd != std::string::npos, "a title line");
    if (!anyCsvSection(sections)) {
        fuzz::check(titleEnd + 1 == report.size(), "no section gives the title only");
    }

    // The bytes reach a device unchanged.
    QByteArray written;
    QBuffer buffer(&written);
    fuzz::check(buffer.open(QIODevice::WriteOnly), "buffer opens");
    fuzz::check(writeCsvBytes(buffer, report), "writing to memory succeeds");
    fuzz::check(written.size() == qsizetype(report.size()) &&
                    std::memcmp(written.constData(), report.data(), report.size()) == 0,
                "the device gets every byte");
    return 0;
}
