#pragma once

// Compares two configurations setting by setting, as the CSV report names and shows them: only the
// settings the report shows (pens and groups in use) take part.

#include "core/report/CsvReport.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

struct SettingDifference {
    // Local text, as in the report.
    std::string section;
    std::string block; // the pen or group; empty outside one
    std::string item;  // the comment inside a group; empty elsewhere
    std::string label;
    std::optional<std::string> a; // nullopt: the report of A has no such line
    std::optional<std::string> b;
};

// The differing settings: those of A in report order, then those only B has.
std::vector<SettingDifference> diffReports(const std::vector<CsvReportLine>& a,
                                           const std::vector<CsvReportLine>& b);

// The number of bytes in which the two records differ, among their first `length` bytes.
std::size_t differingBytes(const SettingImage& a, const SettingImage& b,
                           std::size_t length = kSettingImageSize);

// Two configurations compared: the differing settings the report shows and the differing bytes.
struct SettingsComparison {
    std::vector<SettingDifference> differences;
    std::size_t bytes = 0;
    // How the texts of the differences are held.
    CsvEncoding encoding = CsvEncoding::Local;

    bool equal() const { return bytes == 0; }
};

// How many bytes differ, as a clause without its full stop: "1 byte differs", "3 bytes differ",
// or with `hidden` "... in settings the report does not show" (0 Japanese, 1 English).
QString differingBytesText(std::size_t bytes, int uiLang, bool hidden = false);

// Compares the first `length` bytes of the records (the whole record, or its runtime part): the
// settings beyond them take B's values in A, so that only differences within them are listed.
SettingsComparison compareSettings(const SettingImage& a, const SettingImage& b,
                                   const Locale& locale, std::size_t length = kSettingImageSize,
                                   CsvEncoding encoding = CsvEncoding::Local);

// The texts a window shows differences in: device text as its characters, except in a Japanese
// UI, where the local code page keeps the program's compatibility.
CsvEncoding shownEncoding(const Locale& locale);
