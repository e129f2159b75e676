#pragma once

// The readable CSV report of a settings record: one line per setting in the UI language, bytes in
// the local code page, LF line ends, nothing quoted. Shared by the export dialog and queldctl.

#include "core/platform/Label.h"
#include "core/platform/Locale.h"
#include "core/platform/WholeFile.h"
#include "core/record/SettingImage.h"

#include <QFlags>
#include <QString>

#include <array>
#include <bit>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;

constexpr int kCsvSectionCount = 9;

// Sections in report order, one bit each, so that a choice of them is a CsvSections.
enum CsvSection : unsigned {
    CsvBasic = 1u << 0,
    CsvSystem = 1u << 1,
    CsvDataStoring = 1u << 2,
    CsvDisplay = 1u << 3,
    CsvErrorOutput = 1u << 4,
    CsvHardware = 1u << 5,
    CsvPens = 1u << 6,
    CsvDisplayPenGroups = 1u << 7,
    CsvComments = 1u << 8,
};
Q_DECLARE_FLAGS(CsvSections, CsvSection)
Q_DECLARE_OPERATORS_FOR_FLAGS(CsvSections)

inline constexpr CsvSections kAllCsvSections = CsvSections::fromInt((1u << kCsvSectionCount) - 1);

// The section at a position in report order (0 to kCsvSectionCount - 1), and back.
constexpr CsvSection csvSectionAt(int position) {
    return CsvSection(1u << position);
}
constexpr int csvSectionPosition(CsvSection section) {
    return std::countr_zero(unsigned(section));
}

// True when at least one section is chosen; with none the export does nothing.
bool anyCsvSection(const CsvSections& sections);

// The name the save dialog proposes.
inline constexpr std::string_view kCsvInitialFileName = "temp.CSV";

// UTF-8 texts of the export, Japanese (uiLang 0) or English (anything else).
std::string_view csvOverwriteQuestion(int uiLang); // asked when the target can be read
std::string_view csvOutputFileError(int uiLang);   // the file could not be created or written

// How the report's texts are held: the local code page's bytes, which other programs read, or
// UTF-8, where device text stands as its characters in any language.
enum class CsvEncoding { Local, Utf8 };

// The byte-order mark that opens a UTF-8 report, so that a spreadsheet reads it as UTF-8.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The report: the title line, then every chosen section in report order; as UTF-8 it starts with
// the byte-order mark.
std::string buildCsvReport(const SettingImage& image, const CsvSections& sections,
                           const Locale& locale, CsvEncoding encoding = CsvEncoding::Local);

// --- The report as data -------------------------------------------------------------------------

// The labels that readers of the rows look rows up by (the key of a row), and the title line.
namespace CsvLabels {
inline constexpr Label kTitle{"設定ファイル情報 Version 3", "Setting File Version 3"};
inline constexpr Label kInputChannel{"入力チャンネル数", "Input channel"};
inline constexpr Label kIpAddress{"IPアドレス", "IP address"};
inline constexpr Label kInput{"入力", "Input"};
inline constexpr Label kFunctionPen{"演算", "Function"};
inline constexpr Label kTag{"タグ名", "Tag"};
inline constexpr Label kUnit{"工業単位", "Unit"};
inline constexpr Label kPlotRange{"プロット範囲", "Plot range"};
inline constexpr Label kScaleMode{"通常／対数", "Normal/Logarithmic"};
inline constexpr Label kUsableRange{"測定範囲", "Usable range"};
inline constexpr Label kEngRange{"スケール", "Eng. range"};
inline constexpr Label kOffDescription{"オフ時表示名", "OFF Display description"};
inline constexpr Label kOnDescription{"オン時表示名", "ON Display description"};
inline constexpr Label kCalculation{"演算種別", "Function"};
inline constexpr Label kAlarmSetpoint{"リミット値", "Alarm Setpoint"};
inline constexpr Label kNormalZone{"正常域", "Normal Zone"};
inline constexpr Label kZoneColor{"エリア色", "Zone color"};
inline constexpr Label kOff{"オフ", "OFF"};
inline constexpr Label kOn{"オン", "ON"};
inline constexpr Label kGroup{"グループ", "Group"};

inline constexpr Label kSystemSection{"★システム設定情報★", "# System information #"};
inline constexpr Label kDataStoringSection{"★収録設定情報★", "# Data storing method information #"};
inline constexpr Label kPenSection{"★ペン設定情報★", "# Pen setting information #"};
inline constexpr Label kScreenSaver{"スクリーンセーバー", "Screen saver"};
inline constexpr Label kThreshold{"条件", "Threshold"};
inline constexpr Label kPretrigger{"プレトリガ", "Pretrigger"};
inline constexpr Label kPosttrigger{"ポストトリガ", "Posttrigger"};
inline constexpr Label kStoringHours{"収録時間", "Storing hours"};
inline constexpr Label kStoringMinutes{"収録分", "Storing min."};
inline constexpr Label kInputRange{"入力レンジ", "Input range"};
inline constexpr Label kScaleShift{"バイアス", "Scale shift"};
inline constexpr Label kSamples{"サンプリング数", "Samples"};
inline constexpr Label kTimeConstant{"時定数", "Time constant"};
inline constexpr Label kResetHour{"リセット時間", "Time"};
inline constexpr Label kLimit{"条件値", "Limit"};
inline constexpr Label kRefTemp{"基準温度", "Ref temp(T0)"};
inline constexpr Label kZValue{"Ｚ値", "Z value(Z)"};

inline constexpr Label kInput1{"入力１(X1)", "Input1(X1)"};
inline constexpr Label kInput2{"入力２(X2)", "Input2(X2)"};
inline constexpr Label kK1{"係数１(K1)", "Coefficient1(K1)"};
inline constexpr Label kK2{"係数２(K2)", "Coefficient2(K2)"};
inline constexpr Label kA1{"定数１(A1)", "Constant1(A1)"};
inline constexpr Label kA2{"定数２(A2)", "Constant2(A2)"};
inline constexpr Label kA3{"定数３(A3)", "Constant3(A3)"};
inline constexpr Label kA3Cutout{"定数３(A3) ﾄﾞﾛｯﾌﾟｱｳﾄ", "Constant3(A3) Low-end cutout"};

// The inputs, coefficients and constants of a calculation by the names its formula uses.
struct Operand {
    std::string_view name;
    Label label;
};
inline constexpr Operand kOperands[] = {
    {"X1", kInput1}, {"X2", kInput2}, {"K1", kK1}, {"K2", kK2},
    {"A1", kA1},     {"A2", kA2},     {"A3", kA3}, {"A3", kA3Cutout},
};
} // namespace CsvLabels

// Where a line of the report stands: a section heading, the heading of a pen or group, the first
// line of one item of a group (a comment), or a setting inside them.
enum class CsvLevel : int { Section = 0, Block = 1, Item = 2, Setting = 3 };

// One line of the report as data, texts in local text (or UTF-8, as asked). Its CSV line is the
// frame, the label, the frame again, then each value after the separator.
struct CsvRow {
    CsvSection section = CsvBasic;
    CsvLevel level = CsvLevel::Setting;
    // The constant the label was made from; empty for a label of values alone (a group slot).
    Label key;
    std::string label;
    std::vector<std::string> values;
    char separator = ',';
    std::string frame; // the marks around a pen's title
    // The pen the line tells of: the pen of a pen block, the pen a display group slot shows.
    int pen = -1;
    // The number in a numbered label: pen, group, slot, zone, comment.
    int number = 0;
};

// The lines of the chosen sections in report order, without the title line.
std::vector<CsvRow> csvRows(const SettingImage& image, const CsvSections& sections,
                            const Locale& locale, CsvEncoding encoding = CsvEncoding::Local);

// The row's line of the report, without its line end.
std::string csvText(const CsvRow& row);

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
                                          const Locale& locale,
                                          CsvEncoding encoding = CsvEncoding::Local);

// Writes all bytes to an open device; false when any byte is refused.
bool writeCsvBytes(QIODevice& device, std::string_view bytes);

// Replaces the file at path with the bytes through a QSaveFile. On any failure the previous file,
// if there was one, stays as it was and false is returned (show csvOutputFileError), with the
// reason when asked for.
bool writeCsvReport(const QString& path, std::string_view bytes, FileProblem* problem = nullptr);

// Whether a file at path can be opened for reading (the overwrite question is asked then).
bool csvTargetExists(const QString& path);

// The path with ".CSV" appended unless it already ends with a full stop and C, S, V in either case.
QString ensureCsvExtension(const QString& path);
