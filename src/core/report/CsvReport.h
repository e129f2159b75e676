#pragma once

// The readable CSV report of a settings record: one line per setting in the UI language, bytes in
// the local code page, LF line ends, nothing quoted. Shared by the export dialog and queldctl.

#include "core/platform/Locale.h"
#include "core/record/SettingImage.h"

#include <QString>

#include <array>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;

constexpr int kCsvSectionCount = 9;

// Sections in report order; the value is the position in CsvSections.
enum CsvSection : int {
    CsvBasic = 0,
    CsvSystem,
    CsvDataStoring,
    CsvDisplay,
    CsvErrorOutput,
    CsvHardware,
    CsvPens,
    CsvDisplayPenGroups,
    CsvComments,
};

using CsvSections = std::array<bool, kCsvSectionCount>;

// True when at least one section is chosen; with none the export does nothing.
bool anyCsvSection(const CsvSections& sections);

// The name the save dialog proposes.
inline constexpr std::string_view kCsvInitialFileName = "temp.CSV";

// UTF-8 texts of the export, Japanese (uiLang 0) or English (anything else).
std::string_view csvOverwriteQuestion(int uiLang); // asked when the target can be read
std::string_view csvOutputFileError(int uiLang);   // the file could not be created or written

// The report: the title line, then every chosen section in report order.
std::string buildCsvReport(const SettingImage& image, const CsvSections& sections,
                           const Locale& locale);

// Where a line of the report stands: a section heading, the heading of a pen or group, the first
// line of one item of a group (a comment), or a setting inside them.
enum class CsvLevel : int { Section = 0, Block = 1, Item = 2, Setting = 3 };

struct CsvMark {
    std::size_t offset; // of the line's first byte in the report
    CsvLevel level;
};

// One line of the report (local text, without its line end) with the headings it stands under.
struct CsvReportLine {
    std::string text;
    CsvLevel level = CsvLevel::Setting;
    std::string section;
    std::string block;
    std::string item;
};

// The same report as lines with their structure, for comparing two configurations.
std::vector<CsvReportLine> csvReportLines(const SettingImage& image, const CsvSections& sections,
                                          const Locale& locale);

// Writes all bytes to an open device; false when any byte is refused.
bool writeCsvBytes(QIODevice& device, std::string_view bytes);

// Replaces the file at path with the bytes through a QSaveFile. On any failure the previous file,
// if there was one, stays as it was and false is returned (show csvOutputFileError).
bool writeCsvReport(const QString& path, std::string_view bytes);

// Whether a file at path can be opened for reading (the overwrite question is asked then).
bool csvTargetExists(const QString& path);

// The path with ".CSV" appended unless it already ends with a full stop and C, S, V in either case.
QString EnsureCsvExtension(const QString& path);
