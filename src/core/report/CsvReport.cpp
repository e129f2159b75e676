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

constexpr Label kTitle{"設定ファイル情報 Version 3", "Setting File Version 3"};

class ReportWriter {
public:
    ReportWriter(const SettingImage& image, const Locale& locale)
        : m_image(image), m_codec(locale), m_codePage(locale), m_japanese(locale.japanese()) {}

    std::string take() { return std::move(m_out); }
    const std::vector<CsvMark>& marks() const { return m_marks; }

    void title() { header(kTitle); }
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
        const auto it = m_local.find(utf8);
        if (it != m_local.end()) {
            return it->second;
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
        if (p < 0 || p >= kPenCount) {
            return {};
        }
        return device(m_image.penTag[p], kTagChars);
    }
    std::string device(const char16_t* field, std::size_t capacity) const {
        return m_codec.toLocalText(field, capacity);
    }

    static std::string dec(long long value) { return std::to_string(value); }
    static std::string padded(int value, int width) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
        return buffer;
    }
    static std::string rgb(Colour colour) {
        return "RGB(" + dec(colour & 0xFFu) + '.' + dec((colour >> 8) & 0xFFu) + '.' +
               dec((colour >> 16) & 0xFFu) + ')';
    }
    static std::string octets(const std::int32_t (&address)[4]) {
        return dec(address[0]) + '.' + dec(address[1]) + '.' + dec(address[2]) + '.' +
               dec(address[3]);
    }

    // --- lines ---------------------------------------------------------------------------------

    void raw(std::string_view bytes) { m_out += bytes; }
    void header(Label label) {
        raw(text(label));
        raw("\n");
    }
    // A section heading, and where the lines of a pen or group and of one of its items begin:
    // the structure that a comparison of two reports needs.
    void section(Label label) {
        mark(CsvLevel::Section);
        header(label);
    }
    void mark(CsvLevel level) { m_marks.push_back({m_out.size(), level}); }
    // "label,v1,v2,...\n"
    void line(Label label, std::initializer_list<std::string_view> values) {
        raw(text(label));
        for (const std::string_view value : values) {
            raw(",");
            raw(value);
        }
        raw("\n");
    }
    void line(Label label, std::string_view value) { line(label, {value}); }
    void number(Label label, long long value) { line(label, dec(value)); }
    void choice(Label label, ChoiceList list, int code) { line(label, option(list, code)); }
    void colour(Label label, Colour value) { line(label, rgb(value)); }

    // --- pens ----------------------------------------------------------------------------------

    void pen(int p);
    void groupA(int p, bool onOff);
    void groupS(int p);
    void groupB1(int p);
    void groupB2(int p);
    void groupC(int p, bool onOff);
    void groupD(int p);
    void groupE(int p);

    const SettingImage& m_image;
    DeviceText m_codec;
    LocalCodePage m_codePage;
    bool m_japanese;
    std::unordered_map<std::string_view, std::string> m_local;
    std::string m_out;
    std::vector<CsvMark> m_marks;
};

// --- Sections 1 to 6 ----------------------------------------------------------------------------

void ReportWriter::basic() {
    section({"★基本情報★", "# Basic information #"});
    line({"入力チャンネル数", "Input channel"}, dec(m_image.sysInputChannels) + " ch");
}

void ReportWriter::system() {
    const SettingImage& im = m_image;
    section({"★システム設定情報★", "# System information #"});
    choice({"動作モード", "Communication setting"}, ChoiceList::OperationMode, im.sysOperationMode);
    choice({"温度単位", "Temperayure unit"}, ChoiceList::TempUnit, im.sysTempUnit);
    choice({"スタートモード", "Start mode"}, ChoiceList::StartMode, im.sysStartMode);
    choice({"データ形式", "Data storing form"}, ChoiceList::DataForm, im.storeDataForm);
    choice({"データファイル上書", "Data overwrite"}, ChoiceList::Overwrite, im.storeOverwrite);
    line({"スクリーンセーバー", "Screen saver"}, dec(im.dispScreenSaverMin) + text({"分", "Min."}));
    line({"IPアドレス", "IP address"}, octets(im.netIpAddress));
    line({"サブネットマスク", "Subnet mask"}, octets(im.netSubnetMask));
    // Without a gateway the line is the label and its comma.
    line({"デフォルトゲートウェイ", "Default gw"},
         im.netGatewayEnable != 0 ? octets(im.netGateway) : std::string());
    choice({"タッチパネルビープ音", "Touch panel beep"}, ChoiceList::TouchBeep, im.dispTouchBeep);
}

void ReportWriter::dataStoring() {
    const SettingImage& im = m_image;
    section({"★収録設定情報★", "# Data storing method information #"});
    choice({"収録周期", "Sampling rate"}, ChoiceList::Sampling, samplingIndex(im.storeSamplingMs));
    choice({"収録方法", "Storing mode"}, ChoiceList::StoreMode, im.storeMode);
    if (im.storeMode == 2 || im.storeMode == 3) {
        choice({"検出信号", "Discrete/Analog"}, ChoiceList::TrigSignalKind, im.trigSignalKind);
        if (im.trigSignalKind == 0) {
            line({"条件", "Threshold"}, numberText(im.trigThresholdText));
            choice({"比較", "Condition"}, ChoiceList::TrigAnalogCondition, im.trigAnalogCondition);
            line({"対象ﾍﾟﾝ番号", "Pen number"}, tag(im.trigPenIndex));
        } else if (im.trigSignalKind == 1) {
            choice({"条件", "Threshold"},
                   im.storeMode == 2 ? ChoiceList::TrigDiscreteMode2
                                     : ChoiceList::TrigDiscreteMode3,
                   im.trigDiscreteCondition);
        }
        if (im.storeMode == 3) {
            number({"プレトリガ", "Pretrigger"}, im.trigPretrigger);
            number({"ポストトリガ", "Posttrigger"}, im.trigPosttrigger);
        }
    }
    if (im.storeMode == 4) {
        choice({"条件", "Condition"}, ChoiceList::TimedRepeat, im.timedRepeat);
        if (im.timedRepeat == 0) {
            line({"指定日", "Date"}, padded(im.timedYear, 4) + '/' + padded(im.timedMonth, 2) +
                                         '/' + padded(im.timedDay, 2));
        }
        line({"指定時間", "Time"}, padded(im.timedHour, 2) + ':' + padded(im.timedMinute, 2) + ':' +
                                       padded(im.timedSecond, 2));
        line({"収録時間", "Storing hours"}, dec(im.timedDurationHours) + text({"時間", "hours"}));
        line({"収録分", "Storing min."}, dec(im.timedDurationMinutes) + text({"分", "minutes"}));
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
    section({"★ペン設定情報★", "# Pen setting information #"});
    // The analog inputs and the discrete input; a damaged channel count never reaches past the
    // input slots.
    const int channels = m_image.sysInputChannels;
    const int lastInput = channels < kInputPenSlots ? channels : kInputPenSlots - 1;
    for (int p = 0; p <= lastInput; ++p) {
        pen(p);
    }
    for (int p = kInputPenSlots; p < kInputPenSlots + kFunctionPensInUse; ++p) {
        pen(p);
    }
}

void ReportWriter::pen(int p) {
    const bool input = p < kInputPenSlots;
    const std::string name =
        text(input ? Label{"入力", "Input"} : Label{"演算", "Function"}) + ' ' + dec(p % 24 + 1);
    const std::string& mark = text({"■", "*"});
    this->mark(CsvLevel::Block);
    raw(mark + name + mark + '\n');
    if (m_image.penEnable[p] == 0) {
        return;
    }
    const bool onOff = isOnOffPen(m_image, p);
    groupA(p, onOff);
    if (!input) {
        groupC(p, onOff);
    } else if (onOff) {
        groupB2(p);
    } else {
        groupB1(p);
    }
    if (onOff) {
        groupE(p);
    } else {
        groupD(p);
    }
}

void ReportWriter::groupA(int p, bool onOff) {
    line({"タグ名", "Tag"}, tag(p));
    if (!onOff) {
        line({"工業単位", "Unit"}, device(m_image.penUnit[p], kUnitChars));
    }
    colour({"表示色", "Color"}, m_image.penColor[p]);
    choice({"線種", "Thick line"}, ChoiceList::LineThickness, m_image.penLineThickness[p]);
    if (!onOff) {
        choice({"小数点位置", "Decimal place"}, ChoiceList::DecimalPlace,
               m_image.penDecimalPlace[p]);
    }
}

void ReportWriter::groupS(int p) {
    const SettingImage& im = m_image;
    const bool linear = im.penScaleMode[p] == 0;
    if (linear) {
        line({"プロット範囲", "Plot range"},
             {numberText(im.penPlotLowText[p]), numberText(im.penPlotHighText[p])});
    }
    number({"バイアス", "Scale shift"}, im.penScaleShift[p]);
    choice({"通常／対数", "Normal/Logarithmic"}, ChoiceList::ScaleMode, im.penScaleMode[p]);
    if (!linear) {
        choice({"指数桁", "Exp. scale"}, ChoiceList::ExpScale, im.penExpScale[p]);
        number({"対数プロット範囲", "Log. plot position exp."}, im.penLogPlotExp[p]);
    }
}

void ReportWriter::groupB1(int p) {
    const SettingImage& im = m_image;
    const int row = im.inAnalogType[p];
    line({"アナログタイプ", "Analog type"}, local(AnalogTypes::typeName(row, uiLang())));
    if (AnalogTypes::isTemperature(row)) {
        const AnalogTypes::Range usable = AnalogTypes::usableRange(row, im.sysTempUnit);
        line({"測定範囲", "Usable range"}, {local(usable.low), local(usable.high)});
    } else {
        line({"入力レンジ", "Input range"},
             {numberText(im.inInputLowText[p]), numberText(im.inInputHighText[p])});
        line({"スケール", "Eng. range"},
             {numberText(im.inEngLowText[p]), numberText(im.inEngHighText[p])});
    }
    groupS(p);
    choice({"開平", "Square root"}, ChoiceList::SquareRoot, im.inSquareRoot[p]);
    colour(kOverviewColor, im.penOverviewColor[p]);
    choice({"冷接点補償ＳＷ", "CJC SW"}, ChoiceList::CjcSw, im.inCjcSw[p]);
    choice({"バーンアウトタイプ", "Barnout type"}, ChoiceList::Burnout, im.inBurnout[p]);
}

void ReportWriter::groupB2(int p) {
    line({"オフ時表示名", "OFF Display description"},
         device(m_image.penOffText[p], kOnOffTextChars));
    line({"オン時表示名", "ON Display description"}, device(m_image.penOnText[p], kOnOffTextChars));
}

void ReportWriter::groupC(int p, bool onOff) {
    const SettingImage& im = m_image;
    const int f = p - kInputPenSlots;
    const int t = im.fnCalcType[f];
    const auto uses = [&](std::string_view operand) { return usesOperand(im, f, operand); };
    const auto operandPen = [&](int pen, std::uint8_t previous) {
        return (previous != 0 ? std::string("*") : std::string()) + tag(pen);
    };

    line({"演算種別", "Function"}, calcTypeText(t));
    if (t == 3) {
        number({"サンプリング数", "Samples"}, im.fnSamples[f]);
    }
    if (t == 4) {
        line({"時定数", "Time constant"}, numberText(im.fnTimeConstText[f]));
    }
    if (t == 6 || t == 7 || t == 9) {
        line({"リセット条件", "Reset"}, {option(ChoiceList::ResetTime, im.fnResetTime[f]),
                                         option(ChoiceList::ResetDi, im.fnResetDi[f])});
        if (im.fnResetTime[f] == 8) {
            number({"リセット時間", "Time"}, im.fnResetHour[f]);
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
        if (im.fnResetAnalog[f] != 0) {
            line({"条件値", "Limit"}, numberText(im.fnLimitText[f]));
            line({"不感帯", "Deadband"}, numberText(im.fnDeadbandText[f]));
        }
        line({"基準温度", "Ref temp(T0)"}, numberText(im.fnRefTempText[f]));
        line({"Ｚ値", "Z value(Z)"}, numberText(im.fnZValueText[f]));
    }
    if (t == 15) {
        choice({"風向表示言語", "Language"}, ChoiceList::AnemoscopeLanguage,
               im.fnA3[f] == 0.0 ? 0 : 1);
    }
    if (hasInitialValue(t)) {
        line({"初期値", "Initial Value"}, numberText(im.fnInitialText[f]));
    }
    if (uses("X1")) {
        line({"入力１(X1)", "Input1(X1)"}, operandPen(im.fnInput1Pen[f], im.fnInput1Prev[f]));
    }
    if (uses("X2")) {
        line({"入力２(X2)", "Input2(X2)"}, operandPen(im.fnInput2Pen[f], im.fnInput2Prev[f]));
    }
    if (uses("K1")) {
        line({"係数１(K1)", "Coefficient1(K1)"}, numberText(im.fnK1Text[f]));
    }
    if (uses("K2")) {
        line({"係数２(K2)", "Coefficient2(K2)"}, numberText(im.fnK2Text[f]));
    }
    if (uses("A1")) {
        line({"定数１(A1)", "Constant1(A1)"}, numberText(im.fnA1Text[f]));
    }
    if (uses("A2")) {
        line({"定数２(A2)", "Constant2(A2)"}, numberText(im.fnA2Text[f]));
    }
    if (uses("A3")) {
        line(t == 9 ? Label{"定数３(A3) ﾄﾞﾛｯﾌﾟｱｳﾄ", "Constant3(A3) Low-end cutout"}
                    : Label{"定数３(A3)", "Constant3(A3)"},
             numberText(im.fnA3Text[f]));
    }
    if (onOff) {
        groupB2(p);
    } else {
        groupS(p);
        colour(kOverviewColor, im.penOverviewColor[p]);
    }
}

constexpr Label kOff{"オフ", "OFF"};
constexpr Label kOn{"オン", "ON"};

void ReportWriter::groupD(int p) {
    const PenAlarm& r = m_image.penAlarm[p];
    line({"リミット値", "Alarm Setpoint"},
         {numberText(r.setpointText[0]), numberText(r.setpointText[1]),
          numberText(r.setpointText[2]), numberText(r.setpointText[3])});
    number({"正常域", "Normal Zone"}, r.normalZone);
    line({"不感帯", "Deadband"}, {numberText(r.deadbandText[0]), numberText(r.deadbandText[1]),
                                  numberText(r.deadbandText[2]), numberText(r.deadbandText[3])});
    if (r.alarmOutput == 0) {
        header({"リレー出力無し", "Relay disable"});
    } else {
        raw(text({"リレー", "Relay"}));
        header({"出力", "output"});
        raw(text({"エリア別出力指定", "Zone output"}));
        for (int z = 0; z < 5; ++z) {
            raw(",");
            raw(text((r.zoneRelayMask >> z) & 1u ? kOn : kOff));
        }
        raw("\n");
    }
    // Zones are numbered from 1 in these labels.
    for (int k = 0; k < 8; ++k) {
        const bool up = k < 4;
        const int from = up ? k + 1 : k - 3;
        raw(text(up ? Label{"上り", "UP"} : Label{"下り", "DOWN"}) + dec(from) +
            text(up ? Label{"→", "->"} : Label{"←", "<-"}) + dec(from + 1));
        if (r.transitionOutput[k] == 0) {
            header({"メッセージ,無効", " message,Disable"});
        } else {
            raw(text({"メッセージ,有効,", " message,Enable,"}));
            raw(device(r.transitionMessage[k], kAlarmMessageChars));
            raw("\n");
        }
    }
    for (int z = 1; z <= 5; ++z) {
        raw(text({"エリア色", "Zone color"}) + dec(z) + ',' + rgb(r.zoneColor[z - 1]) + '\n');
    }
}

void ReportWriter::groupE(int p) {
    const PenAlarm& r = m_image.penAlarm[p];
    for (int i = 0; i < 2; ++i) {
        raw(text(i == 0 ? kOff : kOn));
        if (r.discAlarmOutput[i] == 0) {
            header({"アラーム,無効", " alarm,Disable"});
            continue;
        }
        raw(text({"アラーム,有効,遅延時間,", " alarm,Enable,Delay,"}));
        raw(dec(r.discDelaySec[i]));
        raw(text({"秒,メッセージ出力,", " sec.,Message output,"}));
        raw(text(r.discMessageOutput[i] != 0 ? Label{"有り", "Enable"} : Label{"無し", "Disable"}));
        raw(",");
        raw(device(r.discMessage[i], kAlarmMessageChars));
        raw("\n");
    }
}

// --- Sections 8 and 9 ---------------------------------------------------------------------------

constexpr Label kGroup{"グループ", "Group"};

void ReportWriter::displayPenGroups() {
    section({"★表示ペン選択情報★", "# Display pen select information #"});
    // Codes 0..3 show 2, 4, 6 or 8 slots; a damaged code shows every slot the record holds.
    const int code = m_image.dispPenCount;
    const int slotCount = code >= 0 && code <= 3 ? 2 * (code + 1) : kDisplayGroupSlots;
    for (int g = 1; g <= kDisplayGroups; ++g) {
        mark(CsvLevel::Block);
        raw(text(kGroup) + ' ' + dec(g) + '\n');
        for (int s = 1; s <= slotCount; ++s) {
            const int n = m_image.dispGroupPen[g - 1][s - 1];
            raw(padded(s, 2) + ':');
            if (n == 0) {
                header({"無し", "No select"});
            } else {
                // Slots hold pen numbers from 1; any other number has no tag.
                raw('[' + padded(n, 3) + ']' + (n > 0 ? tag(n - 1) : std::string()) + '\n');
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
        mark(CsvLevel::Block);
        raw(text(kGroup) + ' ' + dec(g) + '\n');
        line({"グループ名", "Name"}, device(group.name, kCommentGroupNameChars));
        colour({"グループ色", "Color"}, group.color);
        for (int j = 0; j < kCommentsPerGroup; ++j) {
            mark(CsvLevel::Item);
            raw(text({"コメント", "Comment"}) + ' ' + dec(j + 1) + ',' +
                device(group.comment[j], kCommentChars) + '\n');
            const bool enabled = group.autoWrite[j] != 0;
            line({"自動書き込み", "Auto write in"},
                 text(enabled ? Label{"有効", "Enable"} : Label{"無効", "Disable"}));
            if (!enabled) {
                continue;
            }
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
    for (const bool chosen : sections) {
        if (chosen) {
            return true;
        }
    }
    return false;
}

std::string_view csvOverwriteQuestion(int uiLang) {
    return uiLang == Japanese ? "上書きしてよろしいですか？" : "Are you sure you want to rewrite?";
}

std::string_view csvOutputFileError(int uiLang) {
    return uiLang == Japanese ? "出力ファイルエラー！" : "Output File input error!";
}

namespace {

ReportWriter& writeReport(ReportWriter& writer, const CsvSections& sections) {
    writer.title();
    using Section = void (ReportWriter::*)();
    static constexpr Section kSections[kCsvSectionCount] = {
        &ReportWriter::basic,   &ReportWriter::system,           &ReportWriter::dataStoring,
        &ReportWriter::display, &ReportWriter::errorOutput,      &ReportWriter::hardware,
        &ReportWriter::pens,    &ReportWriter::displayPenGroups, &ReportWriter::comments,
    };
    for (int s = 0; s < kCsvSectionCount; ++s) {
        if (sections[s]) {
            // Through a local: GCC 12's bounds sanitizer misreads an index into an array of
            // member function pointers used in the call itself.
            const Section section = kSections[s];
            (writer.*section)();
        }
    }
    return writer;
}

} // namespace

std::string buildCsvReport(const SettingImage& image, const CsvSections& sections,
                           const Locale& locale) {
    ReportWriter writer(image, locale);
    return writeReport(writer, sections).take();
}

std::vector<CsvReportLine> csvReportLines(const SettingImage& image, const CsvSections& sections,
                                          const Locale& locale) {
    ReportWriter writer(image, locale);
    writeReport(writer, sections);
    const std::vector<CsvMark> marks = writer.marks();
    const std::string bytes = writer.take();

    std::vector<CsvReportLine> lines;
    std::string context[3];
    std::size_t next = 0;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        CsvReportLine line;
        line.text = bytes.substr(start, end - start);
        line.level = CsvLevel::Setting;
        for (; next < marks.size() && marks[next].offset == start; ++next) {
            const int level = static_cast<int>(marks[next].level);
            line.level = marks[next].level;
            context[level] = line.text;
            for (int lower = level + 1; lower < 3; ++lower) {
                context[lower].clear();
            }
        }
        line.section = context[0];
        line.block = context[1];
        line.item = context[2];
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

bool writeCsvBytes(QIODevice& device, std::string_view bytes) {
    return writeAll(device, QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

bool writeCsvReport(const QString& path, std::string_view bytes) {
    return saveWholeFile(path, QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

bool csvTargetExists(const QString& path) {
    return canOpenForReading(path);
}

QString EnsureCsvExtension(const QString& path) {
    return withExtension(path, QStringLiteral(".CSV"));
}
