/*
 * Turns a settings record into the lines of a readable report. A writer walks the chosen sections
 * in report order and appends rows to one list, skipping settings that the record's own switches
 * put out of use. Everything else is built from that list: the report as one string of bytes, or
 * separate lines that also carry the headings they stand under. Before a section runs, the
 * writer's current section and pen must be set, because every new row is stamped with them. The
 * small functions at the end pass finished bytes and paths to the shared file helpers.
 */
#include "core/report/CsvReport.h"

#include "core/platform/WholeFile.h"

#include "core/platform/Label.h"
#include "core/platform/LocalCodePage.h"
#include "core/record/AnalogTypes.h"
#include "core/record/ChoiceLists.h"
#include "core/record/DeviceText.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <unordered_map>

namespace {

using namespace CsvLabels;

// Collects rows from one record in one language and encoding. Call begin() before each section
// method and take() last; a section method run without begin() would stamp its rows with the
// previous section.
class ReportWriter {
public:
    // The code page converter is set up for UTF-8 reports too, because typed number texts are
    // local bytes that must be decoded before they can be written as UTF-8.
    ReportWriter(const SettingImage& image, const Locale& locale, CsvEncoding encoding)
        : m_image(image), m_codec(locale), m_codePage(locale), m_japanese(locale.japanese()),
          m_utf8(encoding == CsvEncoding::Utf8) {}

    // Moves the list out instead of copying it, so call it once, after the last section.
    std::vector<CsvRow> take() { return std::move(m_rows); }

    // Each section's rows carry its place in the report.
    void begin(CsvSection s) {
        m_section = s;
        // The pen section leaves m_pen at its last function pen. Without this reset, the group and
        // comment rows that follow would claim to tell of that pen.
        m_pen = -1;
    }
    void basic();
    void system();
    void dataStoring();
    void display();
    void errorOutput();
    void hardware();
    void pens();
    void displayPenGroups();
    void comments();

private:
    // --- texts ---------------------------------------------------------------------------------

    // Constant UTF-8 texts are converted once per report.
    const std::string& local(std::string_view utf8) {
        // The map keeps the view itself as its key, not a copy of the characters, so callers must
        // pass text that outlives the writer, as string literals do. The returned references stay
        // good while later texts are added, because an unordered_map does not move its elements
        // when it grows. That lets one line() call use two option() results.
        const auto it = m_local.find(utf8);
        if (it != m_local.end()) {
            return it->second;
        }
        // UTF-8 text needs no conversion, but it is stored as well so that both encodings can
        // return a reference.
        if (m_utf8) {
            return m_local.emplace(utf8, std::string(utf8)).first->second;
        }
        return m_local
            .emplace(utf8,
                     m_codePage.fromUi(QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))))
            .first->second;
    }
    const std::string& text(Label label) { return local(m_japanese ? label.ja : label.en); }
    int uiLang() const { return m_japanese ? Japanese : English; }

    // The text of a code; empty for a code past the end of its list.
    const std::string& option(ChoiceList list, int code) {
        return local(ChoiceLists::text(list, code, uiLang()));
    }
    const std::string& calcTypeText(int code) {
        return local(ChoiceLists::calcTypeName(code, uiLang()));
    }

    // The tag of pen p; empty for an index outside the record.
    std::string tag(int p) const {
        // Pen indexes such as trigPenIndex and the operand pens come straight from the record, so
        // the bounds are tested before penTag is read.
        if (p < 0 || p >= kPenCount) {
            return {};
        }
        return device(m_image.penTag[p], kTagChars);
    }
    std::string device(const char16_t* field, std::size_t capacity) const {
        // Device fields hold 16-bit units. A UTF-8 report takes their characters, a local one goes
        // through the codec for the chosen locale.
        if (m_utf8) {
            return DeviceText::characters(field, capacity).toStdString();
        }
        return m_codec.toLocalText(field, capacity);
    }
    // Number texts are local text as typed.
    template <std::size_t N> std::string numberText(const char (&field)[N]) const {
        // The leading :: is needed: inside the class the plain name finds this member, which would
        // call itself without end.
        std::string local = ::numberText(field);
        if (m_utf8) {
            return m_codePage.toUi(local).toStdString();
        }
        return local;
    }

    static std::string dec(long long value) { return std::to_string(value); }
    // The width is a minimum, filled with zeros: 7 at width 2 gives "07", while 123 at width 2
    // stays "123".
    static std::string padded(int value, int width) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
        return buffer;
    }
    // Red is the lowest byte, then green, then blue: 0xFF8040 gives RGB(64.128.255). The parts are
    // joined by full stops because a comma would split the colour into three fields.
    static std::string rgb(Colour colour) {
        return "RGB(" + dec(colour & 0xFFu) + '.' + dec((colour >> 8) & 0xFFu) + '.' +
               dec((colour >> 16) & 0xFFu) + ')';
    }
    static std::string octets(const std::int32_t (&address)[4]) {
        return dec(address[0]) + '.' + dec(address[1]) + '.' + dec(address[2]) + '.' +
               dec(address[3]);
    }

    // --- rows ----------------------------------------------------------------------------------

    CsvRow& row(CsvLevel level, Label key, std::string label,
                std::vector<std::string> values = {}) {
        // The returned reference holds until the next row is added, since the vector may then move
        // its elements. Callers finish changing a row before they write another.
        CsvRow& r = m_rows.emplace_back();
        r.section = m_section;
        r.level = level;
        r.key = key;
        r.label = std::move(label);
        r.values = std::move(values);
        r.pen = m_pen;
        return r;
    }
    // A line of its label alone ("Relay disable").
    void header(Label label) { row(CsvLevel::Setting, label, text(label)); }
    void section(Label label) { row(CsvLevel::Section, label, text(label)); }
    // "label,v1,v2,..."
    void line(Label label, std::initializer_list<std::string_view> values) {
        // The views may point into temporary strings of the caller's expression, which end with
        // that expression, so the row gets its own copies here.
        std::vector<std::string> texts;
        texts.reserve(values.size());
        for (const std::string_view value : values) {
            texts.emplace_back(value);
        }
        row(CsvLevel::Setting, label, text(label), std::move(texts));
    }
    void line(Label label, std::string_view value) { line(label, {value}); }
    void number(Label label, long long value) { line(label, dec(value)); }
    void choice(Label label, ChoiceList list, int code) { line(label, option(list, code)); }
    void colour(Label label, Colour value) { line(label, rgb(value)); }

    // --- pens ----------------------------------------------------------------------------------

    void pen(int p);
    void tagUnitColourLines(int p, bool onOff);
    void plotScaleLines(int p);
    void analogInputLines(int p);
    void onOffTextLines(int p);
    void calculationLines(int p, bool onOff);
    void setpointAlarmLines(int p);
    void onOffAlarmLines(int p);

    // A reference, not a copy: the record must outlive the writer and stay unchanged while the
    // sections run.
    const SettingImage& m_image;
    DeviceText m_codec;
    LocalCodePage m_codePage;
    bool m_japanese;
    bool m_utf8;
    std::unordered_map<std::string_view, std::string> m_local;
    std::vector<CsvRow> m_rows;
    CsvSection m_section = CsvBasic;
    // Stays -1 outside the pen section. pen() sets it before writing its title, so the title row
    // carries the pen as well.
    int m_pen = -1;
};

// --- Sections 1 to 6 ----------------------------------------------------------------------------

void ReportWriter::basic() {
    section({"★基本情報★", "# Basic information #"});
    line(kInputChannel, dec(m_image.sysInputChannels) + " ch");
}

void ReportWriter::system() {
    const SettingImage& im = m_image;
    section(kSystemSection);
    choice({"動作モード", "Communication setting"}, ChoiceList::OperationMode, im.sysOperationMode);
    choice({"温度単位", "Temperayure unit"}, ChoiceList::TempUnit, im.sysTempUnit);
    choice({"スタートモード", "Start mode"}, ChoiceList::StartMode, im.sysStartMode);
    choice({"データ形式", "Data storing form"}, ChoiceList::DataForm, im.storeDataForm);
    choice({"データファイル上書", "Data overwrite"}, ChoiceList::Overwrite, im.storeOverwrite);
    // Number and unit are joined without a space, so 10 reads "10Min." in English.
    line(kScreenSaver, dec(im.dispScreenSaverMin) + text({"分", "Min."}));
    line(kIpAddress, octets(im.netIpAddress));
    line({"サブネットマスク", "Subnet mask"}, octets(im.netSubnetMask));
    // Without a gateway the line is the label and its comma.
    line({"デフォルトゲートウェイ", "Default gw"},
         im.netGatewayEnable != 0 ? octets(im.netGateway) : std::string());
    choice({"タッチパネルビープ音", "Touch panel beep"}, ChoiceList::TouchBeep, im.dispTouchBeep);
}

void ReportWriter::dataStoring() {
    const SettingImage& im = m_image;
    section(kDataStoringSection);
    // The record keeps the interval in milliseconds, while the list is read by position, so the
    // value is translated first.
    choice({"収録周期", "Sampling rate"}, ChoiceList::Sampling, samplingIndex(im.storeSamplingMs));
    choice({"収録方法", "Storing mode"}, ChoiceList::StoreMode, im.storeMode);
    // Modes 2 and 3 are the ones started by a signal (RemoteTrigger and EventRecording). A signal
    // kind other than 0 or 1 still gets its kind line but no condition lines.
    if (im.storeMode == 2 || im.storeMode == 3) {
        choice({"検出信号", "Discrete/Analog"}, ChoiceList::TrigSignalKind, im.trigSignalKind);
        if (im.trigSignalKind == 0) {
            line(kThreshold, numberText(im.trigThresholdText));
            choice({"比較", "Condition"}, ChoiceList::TrigAnalogCondition, im.trigAnalogCondition);
            line({"対象ﾍﾟﾝ番号", "Pen number"}, tag(im.trigPenIndex));
        } else if (im.trigSignalKind == 1) {
            // Uses the same key as the analog threshold, so a reader looking up kThreshold finds a
            // typed number or a choice text, depending on the signal kind. The two modes have
            // different condition lists.
            choice(kThreshold,
                   im.storeMode == 2 ? ChoiceList::TrigDiscreteMode2
                                     : ChoiceList::TrigDiscreteMode3,
                   im.trigDiscreteCondition);
        }
        // The counts belong to event recording; a remote trigger writes neither line, even if the
        // record holds values for them.
        if (im.storeMode == 3) {
            number(kPretrigger, im.trigPretrigger);
            number(kPosttrigger, im.trigPosttrigger);
        }
    }
    if (im.storeMode == 4) {
        choice({"条件", "Condition"}, ChoiceList::TimedRepeat, im.timedRepeat);
        // The date is written for repeat code 0 alone; the time of day and the duration follow for
        // every code. A date of 2024, 3, 5 reads 2024/03/05.
        if (im.timedRepeat == 0) {
            line({"指定日", "Date"}, padded(im.timedYear, 4) + '/' + padded(im.timedMonth, 2) +
                                         '/' + padded(im.timedDay, 2));
        }
        line({"指定時間", "Time"}, padded(im.timedHour, 2) + ':' + padded(im.timedMinute, 2) + ':' +
                                       padded(im.timedSecond, 2));
        line(kStoringHours, dec(im.timedDurationHours) + text({"時間", "hours"}));
        line(kStoringMinutes, dec(im.timedDurationMinutes) + text({"分", "minutes"}));
    }
}

void ReportWriter::display() {
    const SettingImage& im = m_image;
    section({"★表示設定情報★", "# Display setting information #"});
    line({"チャートスピード", "Chart speed"},
         '[' + option(ChoiceList::ChartSpeed, im.dispChartSpeed) + ']');
    choice({"グラフ表示方向", "Graph"}, ChoiceList::GraphDirection, im.dispGraphDirection);
    choice({"デジタル値表示タイプ", "Digital display pen No."}, ChoiceList::DigitalType,
           im.dispDigitalType);
    choice({"デジタル表示", "Digital display"}, ChoiceList::DigitalMode, im.dispDigitalMode);
    choice({"データファイル使用容量", "Use rate of DataFile"}, ChoiceList::DataFileUsage,
           im.dispDataFileUsage);
    choice({"画面表示点数", "Display pen number"}, ChoiceList::PenCount, im.dispPenCount);
    choice({"画面表示点数 (OV)", "Display pen number (OV)"}, ChoiceList::PenCountOv,
           im.dispPenCountOv);
    choice({"１ペン表示の自動切替", "Auto pen switching"}, ChoiceList::AutoPenSwitch,
           im.dispAutoPenSwitch);
    choice({"ｸﾞﾗﾃﾞｰｼｮﾝﾀｲﾌﾟ", "Chart color"}, ChoiceList::ChartColor, im.dispChartColor);
}

void ReportWriter::errorOutput() {
    section({"★異常時出力設定情報★", "# Error output information #"});
    choice({"有効／無効", "Enable/Disable"}, ChoiceList::ErrOutputEnable, m_image.errOutputEnable);
    // With the output disabled, the section ends after its enable line and the stored contact
    // logic is left out.
    if (m_image.errOutputEnable != 0) {
        choice({"異常時出力信号", "Contact logic"}, ChoiceList::ErrContactLogic,
               m_image.errContactLogic);
    }
}

void ReportWriter::hardware() {
    section({"★ﾊｰﾄﾞｳｪｱｺﾝﾌｨｷﾞｭﾚｰｼｮﾝ情報★", "# Hardware configuration information #"});
    choice({"AD変換ﾀｲﾌﾟ", "ADC speed"}, ChoiceList::AdcSpeed, m_image.hwAdcSpeed);
    choice({"ﾗｲﾝﾉｲｽﾞﾌｨﾙﾀ", "Line noise filter"}, ChoiceList::LineFilter, m_image.hwLineFilter);
}

// --- Section 7 ----------------------------------------------------------------------------------

constexpr Label kOverviewColor{"ＯＶグラフ表示色", "Overview color"};

void ReportWriter::pens() {
    section(kPenSection);
    // The analog inputs and the discrete input; a damaged channel count never reaches past the
    // input slots.
    const int channels = m_image.sysInputChannels;
    // The bound is inclusive because the ON/OFF input sits right after the analog ones: 12
    // channels give pens 0 to 12. A negative count gives no input pens at all.
    const int lastInput = channels < kInputPenSlots ? channels : kInputPenSlots - 1;
    for (int p = 0; p <= lastInput; ++p) {
        pen(p);
    }
    // Function pens start at the fixed slot kInputPenSlots whatever the channel count is, and the
    // loop stops after those in use.
    for (int p = kInputPenSlots; p < kInputPenSlots + kFunctionPensInUse; ++p) {
        pen(p);
    }
}

void ReportWriter::pen(int p) {
    const bool input = p < kInputPenSlots;
    const Label kind = input ? kInput : kFunctionPen;
    m_pen = p;
    // Shown numbers start at 1 and begin again after every 24 pens: pen 5 is shown as 6, pen 30 as
    // 7. The frame set below goes on both sides of the label, as in "*Input 6*".
    CsvRow& title = row(CsvLevel::Block, kind, text(kind) + ' ' + dec(p % 24 + 1));
    title.frame = text({"■", "*"});
    title.number = p % 24 + 1;
    // A disabled pen keeps its title line, so the numbering shows no gaps, but none of its
    // settings are written.
    if (m_image.penEnable[p] == 0) {
        return;
    }
    // Decided once and handed down, so that the unit, scale and alarm lines of one pen all follow
    // the same kind.
    const bool onOff = isOnOffPen(m_image, p);
    tagUnitColourLines(p, onOff);
    if (!input) {
        calculationLines(p, onOff);
    } else if (onOff) {
        onOffTextLines(p);
    } else {
        analogInputLines(p);
    }
    if (onOff) {
        onOffAlarmLines(p);
    } else {
        setpointAlarmLines(p);
    }
}

void ReportWriter::tagUnitColourLines(int p, bool onOff) {
    line(kTag, tag(p));
    // An ON/OFF pen has no number to show, so its unit here and its decimal place below are left
    // out.
    if (!onOff) {
        line(kUnit, device(m_image.penUnit[p], kUnitChars));
    }
    colour({"表示色", "Color"}, m_image.penColor[p]);
    choice({"線種", "Thick line"}, ChoiceList::LineThickness, m_image.penLineThickness[p]);
    if (!onOff) {
        choice({"小数点位置", "Decimal place"}, ChoiceList::DecimalPlace,
               m_image.penDecimalPlace[p]);
    }
}

// Scale mode 0 is linear and writes the typed plot range first. Any other mode writes no plot
// range but adds the two exponent settings after the mode line. Shared by analog inputs and
// function pens with a numeric result.
void ReportWriter::plotScaleLines(int p) {
    const SettingImage& im = m_image;
    const bool linear = im.penScaleMode[p] == 0;
    if (linear) {
        line(kPlotRange, {numberText(im.penPlotLowText[p]), numberText(im.penPlotHighText[p])});
    }
    number(kScaleShift, im.penScaleShift[p]);
    choice(kScaleMode, ChoiceList::ScaleMode, im.penScaleMode[p]);
    if (!linear) {
        choice({"指数桁", "Exp. scale"}, ChoiceList::ExpScale, im.penExpScale[p]);
        number({"対数プロット範囲", "Log. plot position exp."}, im.penLogPlotExp[p]);
    }
}

void ReportWriter::analogInputLines(int p) {
    const SettingImage& im = m_image;
    // This variable hides the member function row() for the rest of the method, so lines here go
    // through line(), choice() and colour().
    const int row = im.inAnalogType[p];
    line({"アナログタイプ", "Analog type"}, local(AnalogTypes::typeName(row, uiLang())));
    // A temperature type has its range looked up from the type and the temperature unit; the input
    // and engineering ranges stored for the pen are then not written. Other types show those two
    // ranges as typed.
    if (AnalogTypes::isTemperature(row)) {
        const AnalogTypes::Range usable = AnalogTypes::usableRange(row, im.sysTempUnit);
        line(kUsableRange, {local(usable.low), local(usable.high)});
    } else {
        line(kInputRange, {numberText(im.inInputLowText[p]), numberText(im.inInputHighText[p])});
        line(kEngRange, {numberText(im.inEngLowText[p]), numberText(im.inEngHighText[p])});
    }
    plotScaleLines(p);
    choice({"開平", "Square root"}, ChoiceList::SquareRoot, im.inSquareRoot[p]);
    colour(kOverviewColor, im.penOverviewColor[p]);
    choice({"冷接点補償ＳＷ", "CJC SW"}, ChoiceList::CjcSw, im.inCjcSw[p]);
    choice({"バーンアウトタイプ", "Barnout type"}, ChoiceList::Burnout, im.inBurnout[p]);
}

void ReportWriter::onOffTextLines(int p) {
    line(kOffDescription, device(m_image.penOffText[p], kOnOffTextChars));
    line(kOnDescription, device(m_image.penOnText[p], kOnOffTextChars));
}

void ReportWriter::calculationLines(int p, bool onOff) {
    const SettingImage& im = m_image;
    // Arrays of function settings count from the first function pen, pen arrays from the first
    // input. Pen kInputPenSlots is therefore f = 0; mixing up f and p would read another pen's
    // settings.
    const int f = p - kInputPenSlots;
    const int t = im.fnCalcType[f];
    const auto uses = [&](std::string_view operand) { return usesOperand(im, f, operand); };
    // A nonzero flag puts an asterisk before the tag, so TAG1 becomes *TAG1. A pen index outside
    // the record leaves the tag part empty.
    const auto operandPen = [&](int pen, std::uint8_t previous) {
        return (previous != 0 ? std::string("*") : std::string()) + tag(pen);
    };

    line(kCalculation, calcTypeText(t));
    // From here to the Z value, lines depend on the calculation code itself. The operand lines
    // further down depend on which names the formula uses, so a new calculation may need a change
    // in both places.
    if (t == 3) {
        number(kSamples, im.fnSamples[f]);
    }
    if (t == 4) {
        line(kTimeConstant, numberText(im.fnTimeConstText[f]));
    }
    if (t == 6 || t == 7 || t == 9) {
        line({"リセット条件", "Reset"}, {option(ChoiceList::ResetTime, im.fnResetTime[f]),
                                         option(ChoiceList::ResetDi, im.fnResetDi[f])});
        // The hour has a meaning for reset choice 8 alone, so other choices leave it out.
        if (im.fnResetTime[f] == 8) {
            number(kResetHour, im.fnResetHour[f]);
        }
    }
    if (t == 9) {
        choice({"積算単位", "Sum scale"}, ChoiceList::SumScale, im.fnSumScale[f]);
    }
    if (t == 10) {
        choice({"リセット条件（トリガ）", "Reset(Trigger)"}, ChoiceList::ResetTrigger,
               im.fnResetTrigger[f]);
        choice({"リセット条件（アナログ）", "Reset(Analog)"}, ChoiceList::ResetAnalog,
               im.fnResetAnalog[f]);
        // Limit and deadband take part only in an analog reset. The reference temperature and Z
        // value after them are written for calculation 10 in any case.
        if (im.fnResetAnalog[f] != 0) {
            line(kLimit, numberText(im.fnLimitText[f]));
            line({"不感帯", "Deadband"}, numberText(im.fnDeadbandText[f]));
        }
        line(kRefTemp, numberText(im.fnRefTempText[f]));
        line(kZValue, numberText(im.fnZValueText[f]));
    }
    if (t == 15) {
        // This calculation keeps its language choice in the number A3: zero selects list position
        // 0, any other value position 1.
        choice({"風向表示言語", "Language"}, ChoiceList::AnemoscopeLanguage,
               im.fnA3[f] == 0.0 ? 0 : 1);
    }
    if (hasInitialValue(t)) {
        line({"初期値", "Initial Value"}, numberText(im.fnInitialText[f]));
    }
    if (uses("X1")) {
        line(kInput1, operandPen(im.fnInput1Pen[f], im.fnInput1Prev[f]));
    }
    if (uses("X2")) {
        line(kInput2, operandPen(im.fnInput2Pen[f], im.fnInput2Prev[f]));
    }
    if (uses("K1")) {
        line(kK1, numberText(im.fnK1Text[f]));
    }
    if (uses("K2")) {
        line(kK2, numberText(im.fnK2Text[f]));
    }
    if (uses("A1")) {
        line(kA1, numberText(im.fnA1Text[f]));
    }
    if (uses("A2")) {
        line(kA2, numberText(im.fnA2Text[f]));
    }
    if (uses("A3")) {
        // Calculation 9 gives A3 another label and so another key. Readers that look rows up by
        // key must try both, which is why kOperands lists A3 twice.
        line(t == 9 ? kA3Cutout : kA3, numberText(im.fnA3Text[f]));
    }
    // An ON/OFF result has two state texts in place of a plot scale and an overview colour.
    if (onOff) {
        onOffTextLines(p);
    } else {
        plotScaleLines(p);
        colour(kOverviewColor, im.penOverviewColor[p]);
    }
}

void ReportWriter::setpointAlarmLines(int p) {
    const PenAlarm& r = m_image.penAlarm[p];
    // Four setpoints divide the range into five zones, so setpoints and deadbands come in fours,
    // relay choices and zone colours in fives.
    line(kAlarmSetpoint, {numberText(r.setpointText[0]), numberText(r.setpointText[1]),
                          numberText(r.setpointText[2]), numberText(r.setpointText[3])});
    number(kNormalZone, r.normalZone);
    line({"不感帯", "Deadband"}, {numberText(r.deadbandText[0]), numberText(r.deadbandText[1]),
                                  numberText(r.deadbandText[2]), numberText(r.deadbandText[3])});
    if (r.alarmOutput == 0) {
        header({"リレー出力無し", "Relay disable"});
    } else {
        // Two words without a space between them.
        constexpr Label kRelay{"リレー", "Relay"};
        row(CsvLevel::Setting, kRelay, text(kRelay) + text({"出力", "output"}));
        std::vector<std::string> zones;
        for (int z = 0; z < 5; ++z) {
            // Bit 0 stands for the first zone: a mask of 5 (binary 00101) gives ON,OFF,ON,OFF,OFF.
            // Bits above the fifth are ignored.
            zones.push_back(text((r.zoneRelayMask >> z) & 1u ? kOn : kOff));
        }
        constexpr Label kZoneOutput{"エリア別出力指定", "Zone output"};
        row(CsvLevel::Setting, kZoneOutput, text(kZoneOutput), std::move(zones));
    }
    // Zones are numbered from 1 in these labels.
    for (int k = 0; k < 8; ++k) {
        const bool up = k < 4;
        // Entries 0 to 3 are the upward crossings, 4 to 7 the downward ones, both starting from
        // the lowest zone: k = 0 gives "UP1->2 message", k = 4 gives "DOWN1<-2 message" and k = 7
        // gives "DOWN4<-5 message". The row's number is the lower zone in both directions; the key
        // tells them apart.
        const int from = up ? k + 1 : k - 3;
        const Label direction = up ? Label{"上り", "UP"} : Label{"下り", "DOWN"};
        std::string label = text(direction) + dec(from) +
                            text(up ? Label{"→", "->"} : Label{"←", "<-"}) + dec(from + 1) +
                            text({"メッセージ", " message"});
        // A crossing without output leaves its stored message text out of the report.
        if (r.transitionOutput[k] == 0) {
            row(CsvLevel::Setting, direction, std::move(label), {text({"無効", "Disable"})})
                .number = from;
        } else {
            row(CsvLevel::Setting, direction, std::move(label),
                {text({"有効", "Enable"}), device(r.transitionMessage[k], kAlarmMessageChars)})
                .number = from;
        }
    }
    for (int z = 1; z <= 5; ++z) {
        row(CsvLevel::Setting, kZoneColor, text(kZoneColor) + dec(z), {rgb(r.zoneColor[z - 1])})
            .number = z;
    }
}

void ReportWriter::onOffAlarmLines(int p) {
    const PenAlarm& r = m_image.penAlarm[p];
    for (int i = 0; i < 2; ++i) {
        // Index 0 holds the settings for the OFF state, index 1 those for ON.
        const Label state = i == 0 ? kOff : kOn;
        std::string label = text(state) + text({"アラーム", " alarm"});
        if (r.discAlarmOutput[i] == 0) {
            row(CsvLevel::Setting, state, std::move(label), {text({"無効", "Disable"})});
            continue;
        }
        // An enabled state is a single row of six values, with the captions for delay and message
        // output standing among the values. The message text is written even when its output is
        // off, so the number of fields stays the same.
        row(CsvLevel::Setting, state, std::move(label),
            {text({"有効", "Enable"}), text({"遅延時間", "Delay"}),
             dec(r.discDelaySec[i]) + text({"秒", " sec."}),
             text({"メッセージ出力", "Message output"}),
             text(r.discMessageOutput[i] != 0 ? Label{"有り", "Enable"} : Label{"無し", "Disable"}),
             device(r.discMessage[i], kAlarmMessageChars)});
    }
}

// --- Sections 8 and 9 ---------------------------------------------------------------------------

void ReportWriter::displayPenGroups() {
    section({"★表示ペン選択情報★", "# Display pen select information #"});
    // Codes 0..3 show 2, 4, 6 or 8 slots; a damaged code shows every slot the record holds.
    const int code = m_image.dispPenCount;
    const int slotCount = code >= 0 && code <= 3 ? 2 * (code + 1) : kDisplayGroupSlots;
    for (int g = 1; g <= kDisplayGroups; ++g) {
        row(CsvLevel::Block, kGroup, text(kGroup) + ' ' + dec(g)).number = g;
        for (int s = 1; s <= slotCount; ++s) {
            const int n = m_image.dispGroupPen[g - 1][s - 1];
            // The label is a bare slot number, so the key stays empty. With the colon below, slot
            // 1 showing pen 5 starts with "01:[005]", followed by that pen's tag.
            CsvRow& slot = row(CsvLevel::Setting, {}, padded(s, 2));
            slot.separator = ':';
            slot.number = s;
            if (n == 0) {
                slot.values = {text({"無し", "No select"})};
            } else {
                // Slots hold pen numbers from 1; any other number has no tag.
                const bool known = n > 0 && n <= kPenCount;
                // The n > 0 test comes before the subtraction, so n - 1 is never worked out for a
                // negative number. A number above kPenCount passes the test but gets an empty tag
                // from tag().
                slot.values = {'[' + padded(n, 3) + ']' + (n > 0 ? tag(n - 1) : std::string())};
                slot.pen = known ? n - 1 : -1;
            }
        }
    }
}

void ReportWriter::comments() {
    section({"★コメント設定情報★", "# Comment information #"});
    choice({"ダイレクトモード", "Direct input"}, ChoiceList::DirectInput,
           m_image.commentDirectInput);
    for (int g = 1; g <= kCommentGroups; ++g) {
        const CommentGroup& group = m_image.commentGroup[g - 1];
        row(CsvLevel::Block, kGroup, text(kGroup) + ' ' + dec(g)).number = g;
        line({"グループ名", "Name"}, device(group.name, kCommentGroupNameChars));
        colour({"グループ色", "Color"}, group.color);
        for (int j = 0; j < kCommentsPerGroup; ++j) {
            constexpr Label kComment{"コメント", "Comment"};
            // An item row, not a setting, so that csvReportLines() files the lines below under
            // this comment until the next one begins.
            row(CsvLevel::Item, kComment, text(kComment) + ' ' + dec(j + 1),
                {device(group.comment[j], kCommentChars)})
                .number = j + 1;
            const bool enabled = group.autoWrite[j] != 0;
            line({"自動書き込み", "Auto write in"},
                 text(enabled ? Label{"有効", "Enable"} : Label{"無効", "Disable"}));
            // Signal, threshold, condition and pen describe the automatic writing, so a comment
            // without it ends here.
            if (!enabled) {
                continue;
            }
            // Kind 0 is analog and has a threshold line; any other kind goes without one and takes
            // its condition from the discrete field and list.
            const bool analog = group.signalKind[j] == 0;
            choice({"信号", "Discrete/Analog"}, ChoiceList::CommentSignalKind, group.signalKind[j]);
            if (analog) {
                line({"条件", "Threshold"}, numberText(group.thresholdText[j]));
            }
            line({"比較", "Condition"},
                 analog ? option(ChoiceList::CommentAnalogCondition, group.analogCondition[j])
                        : option(ChoiceList::CommentDiscreteCondition, group.discreteCondition[j]));
            line({"対象ペン番号", "Pen number"}, tag(group.penIndex[j]));
        }
    }
}

} // namespace

bool anyCsvSection(const CsvSections& sections) {
    return sections.toInt() != 0;
}

std::string_view csvOverwriteQuestion(int uiLang) {
    return uiLang == Japanese ? "上書きしてよろしいですか？" : "Are you sure you want to rewrite?";
}

std::string_view csvOutputFileError(int uiLang) {
    return uiLang == Japanese ? "出力ファイルエラー！" : "Output File input error!";
}

namespace {

// The title is not one of the rows, so it is converted here, in the same encoding as the rows that
// follow it.
std::string localTitle(const Locale& locale, CsvEncoding encoding) {
    const std::string_view title = kTitle.pick(locale.uiLang);
    if (encoding == CsvEncoding::Utf8) {
        return std::string(title);
    }
    return LocalCodePage(locale).fromUi(QString::fromUtf8(title.data(), qsizetype(title.size())));
}

} // namespace

std::vector<CsvRow> csvRows(const SettingImage& image, const CsvSections& sections,
                            const Locale& locale, CsvEncoding encoding) {
    ReportWriter writer(image, locale, encoding);
    using Section = void (ReportWriter::*)();
    // The order must match the bits of CsvSection: position 6 holds pens() because CsvPens is 1 <<
    // 6. A swapped entry would still compile but write one section under another's flag, and a
    // missing one would leave a null pointer at the end.
    static constexpr Section kSections[kCsvSectionCount] = {
        &ReportWriter::basic,   &ReportWriter::system,           &ReportWriter::dataStoring,
        &ReportWriter::display, &ReportWriter::errorOutput,      &ReportWriter::hardware,
        &ReportWriter::pens,    &ReportWriter::displayPenGroups, &ReportWriter::comments,
    };
    for (int s = 0; s < kCsvSectionCount; ++s) {
        // Positions are walked in order, so the report order does not depend on how the flags were
        // combined, and bits beyond the last section have no effect.
        if (sections.testFlag(csvSectionAt(s))) {
            // Through a local: GCC 12's bounds sanitizer misreads an index into an array of
            // member function pointers used in the call itself.
            const Section section = kSections[s];
            writer.begin(csvSectionAt(s));
            (writer.*section)();
        }
    }
    return writer.take();
}

std::string csvText(const CsvRow& row) {
    std::string text = row.frame + row.label + row.frame;
    // The separator comes before each value. A row without values ends at its label, while one
    // empty value still leaves a trailing comma.
    for (const std::string& value : row.values) {
        text += row.separator;
        text += value;
    }
    return text;
}

std::string buildCsvReport(const SettingImage& image, const CsvSections& sections,
                           const Locale& locale, CsvEncoding encoding) {
    // The mark must be the first bytes of the report, ahead of the title. With no section chosen
    // the result is the title line alone.
    std::string out =
        encoding == CsvEncoding::Utf8 ? std::string(kUtf8ByteOrderMark) : std::string();
    out += localTitle(locale, encoding) + '\n';
    for (const CsvRow& row : csvRows(image, sections, locale, encoding)) {
        out += csvText(row);
        out += '\n';
    }
    return out;
}

std::vector<CsvReportLine> csvReportLines(const SettingImage& image, const CsvSections& sections,
                                          const Locale& locale, CsvEncoding encoding) {
    std::vector<CsvReportLine> lines;
    // The title comes first as a setting under no heading. Unlike buildCsvReport(), no byte-order
    // mark is added here, so the text compares cleanly with another title.
    lines.push_back({localTitle(locale, encoding), CsvLevel::Setting, {}, {}, {}});
    // A heading sets its own level of context and clears the ones below it.
    std::string context[3];
    for (const CsvRow& row : csvRows(image, sections, locale, encoding)) {
        CsvReportLine line;
        line.text = csvText(row);
        line.level = row.level;
        if (row.level != CsvLevel::Setting) {
            // The level's value is the index into context. Setting, with value 3, would be past
            // the end, so the test above must keep it out.
            const int level = static_cast<int>(row.level);
            context[level] = line.text;
            // A new pen heading (level 1) clears the item text, and a new section clears block and
            // item, so no line is filed under a heading that has already ended.
            for (int lower = level + 1; lower < 3; ++lower) {
                context[lower].clear();
            }
        }
        // Copied after the update above, so a heading line also names itself at its own level.
        line.section = context[0];
        line.block = context[1];
        line.item = context[2];
        lines.push_back(std::move(line));
    }
    return lines;
}

bool writeCsvBytes(QIODevice& device, std::string_view bytes) {
    // The length is passed explicitly, so a zero byte within the text would not cut it short. The
    // view copies nothing, so the bytes must stay in place during the call.
    return writeAll(device, QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

bool writeCsvReport(const QString& path, std::string_view bytes, FileProblem* problem) {
    return saveWholeFile(path, QByteArrayView(bytes.data(), qsizetype(bytes.size())), problem);
}

bool csvTargetExists(const QString& path) {
    return canOpenForReading(path);
}

QString ensureCsvExtension(const QString& path) {
    return withExtension(path, QStringLiteral(".CSV"));
}
