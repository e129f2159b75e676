/*
 * Shows the alarm records of all pens in use as one grid, a row per pen and a column per setting,
 * and writes each accepted edit straight into the opener's edit image. Column predicates sort a
 * column into its run, and fillCell and onCellEdited use the same predicates, so reading and
 * writing address the same field. Rows reach records through penOfPenRow, because the pens in use
 * are not contiguous in the image. Setpoints and deadbands are edited as text; computeDoubles
 * derives their numeric values afterwards for the rows shown.
 */
#include "ui/editors/alarms/AlarmGrid.h"

#include "ui/widgets/SettingsGrid.h"

#include <algorithm>

using GridCells::KeyClass;

namespace {

constexpr const char* kTagMask = "&&&&&&&&&&&&&&&&;q; ";
constexpr const char* kNumberMask = "&&&&&&;q; ";
constexpr const char* kMessageMask = "&&&&&&&&&&&&&&&&&&&&;q; ";
// List entries pair a number with its caption. fillCell puts the record's raw number into these
// cells, so the numbers here have to match the stored values.
constexpr const char* kZonesList = "#0;0|#1;1|#2;2|#3;3|#4;4";
constexpr const char* kRelayJa = "#0;ｵﾌ|#1;ｵﾝ";
constexpr const char* kRelayEn = "#0;OFF|#1;ON";
constexpr const char* kOutputJa = "#0;無し|#1;出力";
constexpr const char* kOutputEn = "#0;Disable|#1;Enable";

using GridCells::KindList;
using GridCells::KindMask;
using GridCells::KindPlain;

// The row-1 headings; row 0 comes from upperHeading.
constexpr GridColumn kColumns[AlarmGrid::kColumnCount] = {
    {"", "", 1400, 4, KindPlain, "", ""},
    {"ﾀｸﾞ名", "Tag", 3000, 4, KindMask, kTagMask, kTagMask},
    {"ﾘﾐｯﾄ値1", "Setpoint1", 1200, 4, KindMask, kNumberMask, kNumberMask},
    {"ﾘﾐｯﾄ値2", "Setpoint2", 1200, 4, KindMask, kNumberMask, kNumberMask},
    {"ﾘﾐｯﾄ値3", "Setpoint3", 1200, 4, KindMask, kNumberMask, kNumberMask},
    {"ﾘﾐｯﾄ値4", "Setpoint4", 1200, 4, KindMask, kNumberMask, kNumberMask},
    {"正常域", "Normal zone", 1000, 4, KindList, kZonesList, kZonesList},
    {"不感帯1", "Deadband1", 1200, 4, KindMask, kNumberMask, kNumberMask},
    {"不感帯2", "Deadband2", 1200, 4, KindMask, kNumberMask, kNumberMask},
    {"不感帯3", "Deadband3", 1200, 4, KindMask, kNumberMask, kNumberMask},
    {"不感帯4", "Deadband4", 1200, 4, KindMask, kNumberMask, kNumberMask},
    {"ｴﾘｱ0", "Zone0", 600, 4, KindList, kRelayJa, kRelayEn},
    {"ｴﾘｱ1", "Zone1", 600, 4, KindList, kRelayJa, kRelayEn},
    {"ｴﾘｱ2", "Zone2", 600, 4, KindList, kRelayJa, kRelayEn},
    {"ｴﾘｱ3", "Zone3", 600, 4, KindList, kRelayJa, kRelayEn},
    {"ｴﾘｱ4", "Zone4", 600, 4, KindList, kRelayJa, kRelayEn},
    {"ｱﾗｰﾑ出力", "Alarm output", 1000, 4, KindList, kOutputJa, kOutputEn},
    // Transitions 0..7: output and message.
    {"出力", "Output", 800, 4, KindList, kOutputJa, kOutputEn},
    {"ﾒｯｾｰｼﾞ", "Message", 2000, 4, KindMask, kMessageMask, kMessageMask},
    {"出力", "Output", 800, 4, KindList, kOutputJa, kOutputEn},
    {"ﾒｯｾｰｼﾞ", "Message", 2000, 4, KindMask, kMessageMask, kMessageMask},
    {"出力", "Output", 800, 4, KindList, kOutputJa, kOutputEn},
    {"ﾒｯｾｰｼﾞ", "Message", 2000, 4, KindMask, kMessageMask, kMessageMask},
    {"出力", "Output", 800, 4, KindList, kOutputJa, kOutputEn},
    {"ﾒｯｾｰｼﾞ", "Message", 2000, 4, KindMask, kMessageMask, kMessageMask},
    {"出力", "Output", 800, 4, KindList, kOutputJa, kOutputEn},
    {"ﾒｯｾｰｼﾞ", "Message", 2000, 4, KindMask, kMessageMask, kMessageMask},
    {"出力", "Output", 800, 4, KindList, kOutputJa, kOutputEn},
    {"ﾒｯｾｰｼﾞ", "Message", 2000, 4, KindMask, kMessageMask, kMessageMask},
    {"出力", "Output", 800, 4, KindList, kOutputJa, kOutputEn},
    {"ﾒｯｾｰｼﾞ", "Message", 2000, 4, KindMask, kMessageMask, kMessageMask},
    {"出力", "Output", 800, 4, KindList, kOutputJa, kOutputEn},
    {"ﾒｯｾｰｼﾞ", "Message", 2000, 4, KindMask, kMessageMask, kMessageMask},
    {"ｴﾘｱ0色", "Zone0 color", 1000, 4, KindMask, "", ""},
    {"ｴﾘｱ1色", "Zone1 color", 1000, 4, KindMask, "", ""},
    {"ｴﾘｱ2色", "Zone2 color", 1000, 4, KindMask, "", ""},
    {"ｴﾘｱ3色", "Zone3 color", 1000, 4, KindMask, "", ""},
    {"ｴﾘｱ4色", "Zone4 color", 1000, 4, KindMask, "", ""},
    {"正常状態", "Normal state", 1000, 4, KindList, "#0;ｵﾝ/ｵﾌ|#1;ｵﾝ|#2;ｵﾌ",
     "#0;On/Off|#1;On|#2;Off"},
    // The OFF alarm, then the ON alarm.
    {"出力", "Output", 800, 4, KindList, kOutputJa, kOutputEn},
    {"遅延時間", "Delay", 1000, 4, KindMask, "99;q; ", "99;q; "},
    {"表示色", "color", 1000, 4, KindMask, "", ""},
    {"ﾒｯｾｰｼﾞ出力", "Msg output", 1100, 4, KindList, kOutputJa, kOutputEn},
    {"ｱﾗｰﾑﾒｯｾｰｼﾞ", "Alarm message", 2000, 4, KindMask, kMessageMask, kMessageMask},
    {"出力", "Output", 800, 4, KindList, kOutputJa, kOutputEn},
    {"遅延時間", "Delay", 1000, 4, KindMask, "99;q; ", "99;q; "},
    {"表示色", "color", 1000, 4, KindMask, "", ""},
    {"ﾒｯｾｰｼﾞ出力", "Msg output", 1100, 4, KindList, kOutputJa, kOutputEn},
    {"ｱﾗｰﾑﾒｯｾｰｼﾞ", "Alarm message", 2000, 4, KindMask, kMessageMask, kMessageMask},
};

// Lengths of the repeated column runs. They also bound the indexes into the PenAlarm arrays, so a
// change here has to go with the record and the column table.
constexpr int kSetpoints = 4;
constexpr int kZones = 5;
constexpr int kTransitions = 8;
// Inclusive upper limit for a typed ON/OFF delay: 60 is stored, 61 is rejected.
constexpr std::int32_t kMaxDelaySec = 60;

// The runs of columns fill the table without gaps.
static_assert(AlarmGrid::ColSetpoint + kSetpoints == AlarmGrid::ColNormalZone &&
              AlarmGrid::ColDeadband + kSetpoints == AlarmGrid::ColRelay &&
              AlarmGrid::ColRelay + kZones == AlarmGrid::ColAlarmOutput &&
              AlarmGrid::ColTransitionOutput + 2 * kTransitions == AlarmGrid::ColZoneColour &&
              AlarmGrid::ColZoneColour + kZones == AlarmGrid::ColNormalState &&
              AlarmGrid::ColOnOutput - AlarmGrid::ColOffOutput ==
                  AlarmGrid::ColOnMessage + 1 - AlarmGrid::ColOnOutput);

// Indexed by transitionOf, as are the record's transitionOutput and transitionMessage arrays: the
// four rising transitions are 0..3, the falling ones 4..7. Reordering the headings alone would
// label the wrong record entries.
constexpr Label kTransitionHeadings[kTransitions] = {
    {"上り(0→1)", "Up(0to1)"},     {"上り(1→2)", "Up(1to2)"},     {"上り(2→3)", "Up(2to3)"},
    {"上り(3→4)", "Up(3to4)"},     {"下り(0←1)", "Down(0from1)"}, {"下り(1←2)", "Down(1from2)"},
    {"下り(2←3)", "Down(2from3)"}, {"下り(3←4)", "Down(3from4)"},
};

// The dialog template: 514 x 289 dialog units, the grid 247 high.
constexpr GridEditor::Template kTemplate{514, 289, 247};

// Whether col is one of the count columns from first on.
bool inRun(int col, int first, int count) {
    // The end is exclusive: first + count already belongs to the next run, so adjacent runs do not
    // both claim a column.
    return col >= first && col < first + count;
}

bool isSetpoint(int col) {
    return inRun(col, AlarmGrid::ColSetpoint, kSetpoints);
}

bool isDeadband(int col) {
    return inRun(col, AlarmGrid::ColDeadband, kSetpoints);
}

bool isRelay(int col) {
    return inRun(col, AlarmGrid::ColRelay, kZones);
}

bool isZoneColour(int col) {
    return inRun(col, AlarmGrid::ColZoneColour, kZones);
}

bool isTransition(int col) {
    return inRun(col, AlarmGrid::ColTransitionOutput, 2 * kTransitions);
}

bool isTransitionOutput(int col) {
    // Outputs and messages alternate, so outputs sit at even offsets from the start of the run.
    // The range test is needed because columns outside the run can have even offsets too.
    return isTransition(col) && (col - AlarmGrid::ColTransitionOutput) % 2 == 0;
}

bool isTransitionMessage(int col) {
    // Measured from the first message column. The first output column lies one before it, giving
    // -1 % 2 == -1, which is rightly not 0.
    return isTransition(col) && (col - AlarmGrid::ColTransitionMessage) % 2 == 0;
}

// The transition 0..7 of an output or message column.
int transitionOf(int col) {
    // Integer division maps both columns of a pair to one index: offsets 6 and 7 both give
    // transition 3. Meaningful only where isTransition holds.
    return (col - AlarmGrid::ColTransitionOutput) / 2;
}

bool isDiscAlarm(int col) {
    return col >= AlarmGrid::ColOffOutput && col <= AlarmGrid::ColOnMessage;
}

// 0 for the OFF alarm, 1 for the ON alarm.
int discIndex(int col) {
    // Columns left of the ON group give 0, so the result is a valid index into the two-element
    // arrays whatever the column. It does not prove that the column is an ON/OFF one.
    return col >= AlarmGrid::ColOnOutput ? 1 : 0;
}

// Whether col is offColumn of the OFF alarm or the same column of the ON alarm.
bool isDiscColumn(int col, int offColumn) {
    // Relies on both groups having the same five columns in the same order. The delay is second in
    // each, so ColOffDelay plus 5 is the ON delay.
    return col == offColumn ||
           col == offColumn + (AlarmGrid::ColOnOutput - AlarmGrid::ColOffOutput);
}

} // namespace

AlarmGrid::AlarmGrid(EditImage& image, const DeviceText& codec, const LocalCodePage& codePage,
                     QWidget* parent)
    : GridEditor(image, codec, codePage, kTemplate, parent),
      // A damaged channel count still names an input pen slot.
      m_channels(std::clamp<int>(image.sysInputChannels, 0, kInputPenSlots - 1)) {
    setWindowTitle(QStringLiteral("Alarm setting(Bundle)"));
    setJapaneseTitle(QString::fromUtf8("ｱﾗｰﾑ設定（一括）"));
    // The rows are the m_channels analog pens, one ON/OFF input pen and the function pens in use.
    // m_channels must already be clamped here, since the row count and the row-to-pen mapping both
    // build on it.
    openGrid({columns(), m_channels + 1 + kFunctionPensInUse, 2, true, IdCopy, IdPaste});
}

AlarmGrid::~AlarmGrid() = default;

// Returns true when the dialog was accepted. onCellEdited writes to the image at each edit rather
// than collecting changes until OK.
bool AlarmGrid::openOn(EditImage& image, const DeviceText& codec, const LocalCodePage& codePage,
                       QWidget* parent) {
    AlarmGrid dialog(image, codec, codePage, parent);
    return dialog.runModal() == QDialog::Accepted;
}

std::span<const GridColumn> AlarmGrid::columns() {
    return kColumns;
}

// Rows 0..m_channels are the input pens of the same number, the last being the ON/OFF pen.
// Function pens start at slot kInputPenSlots, so unused input slots are skipped: with 6 channels,
// row 6 is pen 6 and row 7 is 7 - 6 + kInputPenSlots - 1, the first function pen.
int AlarmGrid::penOfPenRow(int penRow) const {
    return penRow <= m_channels ? penRow : penRow - m_channels + kInputPenSlots - 1;
}

// Takes a grid row, headings included, whereas penOfPenRow counts from the first pen. A heading
// row would give a negative index, so callers must rule it out first.
PenAlarm& AlarmGrid::alarmOfRow(int row) const {
    return m_image.penAlarm[penOfPenRow(row - headingRows())];
}

QString AlarmGrid::rowLabel(int penRow) const {
    const int p = penOfPenRow(penRow);
    // Tested on the pen slot, not on the row, so the ON/OFF pen is labelled as an input pen. Each
    // kind is numbered from 1.
    if (p < kInputPenSlots) {
        return text({"入力ﾍﾟﾝ %1", "Input pen %1"}).arg(p + 1);
    }
    return text({"演算ﾍﾟﾝ %1", "Function pen %1"}).arg(p - kInputPenSlots + 1);
}

// Every column of a group returns the same text, which makes it the group's title; row 1 tells the
// columns apart.
QString AlarmGrid::upperHeading(int, int col) const {
    // The relay group holds the alarm output too.
    if (isRelay(col) || col == ColAlarmOutput) {
        return text({"ﾘﾚｰ", "Relay"});
    }
    if (isTransition(col)) {
        return text(kTransitionHeadings[transitionOf(col)]);
    }
    if (isZoneColour(col)) {
        return text({"領域色", "Zone color"});
    }
    if (isDiscAlarm(col)) {
        const bool on = discIndex(col) == 1;
        return text({"%1ｱﾗｰﾑ", "%1 alarm"}).arg(text(on ? Label{"ｵﾝ", "ON"} : Label{"ｵﾌ", "OFF"}));
    }
    // The column's own heading: the two cells show as one.
    if (col > ColLabels) {
        const GridColumn& column = kColumns[col];
        return text({column.headingJa, column.headingEn});
    }
    // Only the label column gets here, and its heading stays empty.
    return {};
}

std::optional<Colour> AlarmGrid::groupColour(int col) const {
    if (col == ColTag) {
        return GridCells::kPaleBlue;
    }
    // From the setpoints to the last transition message.
    if (col >= ColSetpoint && col < ColZoneColour) {
        return GridCells::kLightBlue;
    }
    // The ON/OFF settings, but their colour cells show their colours.
    if ((col == ColNormalState || isDiscAlarm(col)) && !isDiscColumn(col, ColOffColour)) {
        return GridCells::kLightYellow;
    }
    // Zone colour cells and the two ON/OFF colour cells end here, as fillCell gives them the
    // colour from the record.
    return std::nullopt;
}

// Wider than takesText: the ON/OFF colour cells pass here and are held back only there.
bool AlarmGrid::isTyped(int, int col) const {
    return col != ColTag && !isZoneColour(col);
}

// The ON/OFF colour cells, typed into by the editable flag of a click, store nothing either.
bool AlarmGrid::takesText(int, int col) const {
    return col != ColTag && !isZoneColour(col) && !isDiscColumn(col, ColOffColour);
}

// Returns a pointer into the edit image, so writing through it changes the record at once; null
// means the column holds no colour. Expects a pen row without the headings, unlike alarmOfRow.
Colour* AlarmGrid::colourField(int penRow, int col) {
    PenAlarm& alarm = m_image.penAlarm[penOfPenRow(penRow)];
    if (isZoneColour(col)) {
        return &alarm.zoneColor[col - ColZoneColour];
    }
    if (isDiscColumn(col, ColOffColour)) {
        return &alarm.discColor[discIndex(col)];
    }
    return nullptr;
}

KeyClass AlarmGrid::keyClass(int col) const {
    if (isSetpoint(col) || isDeadband(col)) {
        return KeyClass::Number;
    }
    if (isDiscColumn(col, ColOffDelay)) {
        return KeyClass::Digits;
    }
    return KeyClass::Any;
}

// The same columns that keyClass treats as numbers; messages keep their wide characters.
bool AlarmGrid::dropsWideChars(int col) const {
    return isSetpoint(col) || isDeadband(col);
}

// --- Filling -----------------------------------------------------------------------------------

void AlarmGrid::fillCells(int row, int col) {
    forEachCell(row, col, [this](int r, int c) { fillCell(r, c); });
}

// Mirrors the branches of onCellEdited: a new column needs its case in both, or it would be shown
// but not stored, or the reverse. The tag is the one value taken from outside the alarm record.
void AlarmGrid::fillCell(int row, int col) {
    const int p = penOfPenRow(row - headingRows());
    const PenAlarm& alarm = m_image.penAlarm[p];
    if (col == ColTag) {
        putDeviceText(m_image.penTag[p]);
    } else if (isSetpoint(col)) {
        putNumberText(alarm.setpointText[col - ColSetpoint]);
    } else if (col == ColNormalZone) {
        putInt(alarm.normalZone);
    } else if (isDeadband(col)) {
        putNumberText(alarm.deadbandText[col - ColDeadband]);
    } else if (isRelay(col)) {
        // Bit i of the mask is the relay state of zone i. With a mask of 20 (binary 10100), zone 2
        // gives 20 >> 2 = 5, so 1, and zone 3 gives 20 >> 3 = 2, so 0.
        putInt((alarm.zoneRelayMask >> (col - ColRelay)) & 1);
    } else if (col == ColAlarmOutput) {
        putInt(alarm.alarmOutput);
    } else if (isTransitionOutput(col)) {
        putInt(alarm.transitionOutput[transitionOf(col)]);
    } else if (isTransitionMessage(col)) {
        putDeviceText(alarm.transitionMessage[transitionOf(col)]);
    } else if (isZoneColour(col)) {
        putColour(alarm.zoneColor[col - ColZoneColour]);
    } else if (col == ColNormalState) {
        putInt(alarm.discNormalState);
    } else if (isDiscColumn(col, ColOffOutput)) {
        putInt(alarm.discAlarmOutput[discIndex(col)]);
    } else if (isDiscColumn(col, ColOffDelay)) {
        putInt(alarm.discDelaySec[discIndex(col)]);
    } else if (isDiscColumn(col, ColOffColour)) {
        putColour(alarm.discColor[discIndex(col)]);
    } else if (isDiscColumn(col, ColOffMessageOutput)) {
        putInt(alarm.discMessageOutput[discIndex(col)]);
    } else if (isDiscColumn(col, ColOffMessage)) {
        putDeviceText(alarm.discMessage[discIndex(col)]);
    }
}

// --- Editing -----------------------------------------------------------------------------------

void AlarmGrid::onCellEdited(int row, int col) {
    // Has to precede alarmOfRow, which indexes the image without a range check of its own.
    if (!takesText(row, col) || row < headingRows() || row >= headingRows() + penRowCount()) {
        return;
    }
    PenAlarm& alarm = alarmOfRow(row);
    const bool message = isTransitionMessage(col) || isDiscColumn(col, ColOffMessage);
    // A reference must be bound whatever the column, so non-message columns get one of the ON/OFF
    // messages here. It is used only when message is true.
    char16_t(&field)[kAlarmMessageChars + 1] = isTransitionMessage(col)
                                                   ? alarm.transitionMessage[transitionOf(col)]
                                                   : alarm.discMessage[discIndex(col)];
    // An unchanged message is left alone, so merely passing through a cell does not encode the
    // shown text back over the stored one.
    if (message && showsStored(row, col, field)) {
        return;
    }
    const std::string text = takeEditedText(row, col);
    // Parsed for every column, but used only by the list columns and the delay; numbers and
    // messages are stored from their text.
    const std::int32_t value = leadingInt(text);
    if (isSetpoint(col)) {
        // Only the text changes here; the matching double stays as it was until computeDoubles
        // runs.
        writeTypedNumber(alarm.setpointText[col - ColSetpoint], text);
    } else if (isDeadband(col)) {
        writeTypedNumber(alarm.deadbandText[col - ColDeadband], text);
    } else if (col == ColNormalZone) {
        alarm.normalZone = value;
    } else if (col == ColAlarmOutput) {
        alarm.alarmOutput = value;
    } else if (col == ColNormalState) {
        alarm.discNormalState = value;
    } else if (isRelay(col)) {
        // Sets or clears one zone's bit and leaves the other four. For zone 3 the bit is 8: a mask
        // of 5 becomes 13 on value 1, and 13 goes back to 5 on any other value.
        const auto bit = static_cast<std::uint8_t>(1u << (col - ColRelay));
        alarm.zoneRelayMask = static_cast<std::uint8_t>(value == 1 ? alarm.zoneRelayMask | bit
                                                                   : alarm.zoneRelayMask & ~bit);
    } else if (isTransitionOutput(col)) {
        alarm.transitionOutput[transitionOf(col)] = static_cast<std::uint8_t>(value);
    } else if (isDiscColumn(col, ColOffOutput)) {
        alarm.discAlarmOutput[discIndex(col)] = value;
    } else if (isDiscColumn(col, ColOffMessageOutput)) {
        alarm.discMessageOutput[discIndex(col)] = value;
    } else if (message) {
        // Cut to the field without a message: the cell shows exactly what was kept.
        m_codec.writeUiField(field, cellText(row, col));
        // Written back from the field, so text that was cut to fit appears cut in the cell as
        // well.
        putDeviceText(field);
    } else if (isDiscColumn(col, ColOffDelay)) {
        // One delay serves both states: both fields and both cells follow the typed value.
        const bool inRange = value >= 0 && value <= kMaxDelaySec;
        // A value out of range leaves both stored delays as they were. Typing 75 shows 75 in both
        // cells, stores nothing and goes on to rejectEdit.
        if (inRange) {
            alarm.discDelaySec[0] = value;
            alarm.discDelaySec[1] = value;
        }
        // Both cells, with the cursor left where the user typed.
        const QString typed = grid().text();
        // The typed text was read once beforehand, so both cells receive the same string.
        putTextAt(row, ColOffDelay, typed);
        putTextAt(row, ColOnDelay, typed);
        if (!inRange) {
            rejectEdit(row, col,
                       {"不感帯時間は、0～60の範囲で入力して下さい。",
                        "Deadband are available to use from 0 to 60."});
        }
    }
}

// --- Copy, paste and OK ------------------------------------------------------------------------

void AlarmGrid::copyPenRow(int fromPenRow, int toPenRow) {
    // Only analog input pens and function pens take a pasted record; the ON/OFF input pen
    // keeps its own.
    const int to = penOfPenRow(toPenRow);
    // With 6 channels, pens 0..5 and the function pens in use pass, while pen 6, the ON/OFF input
    // pen, is refused. Only the target is tested; the source may be any row.
    if (!(to < m_channels || (to >= kInputPenSlots && to < kInputPenSlots + kFunctionPensInUse))) {
        return;
    }
    // Copies the whole record, texts and derived doubles together, so the two stay in step. The
    // tag lives outside PenAlarm, so the target keeps its own.
    m_image.penAlarm[to] = m_image.penAlarm[penOfPenRow(fromPenRow)];
}

// Never holds back an OK; the delay's range is tested at the edit itself.
bool AlarmGrid::checkPens() {
    return true;
}

// Recomputes the numeric setpoints and deadbands from their texts, overwriting the old values. It
// walks the rows of the grid, so input slots beyond the ON/OFF pen are not touched.
void AlarmGrid::computeDoubles() {
    for (int i = 0; i < penRowCount(); ++i) {
        PenAlarm& alarm = m_image.penAlarm[penOfPenRow(i)];
        for (int k = 0; k < kSetpoints; ++k) {
            alarm.setpoint[k] = decimalValue(numberText(alarm.setpointText[k]));
            alarm.deadband[k] = decimalValue(numberText(alarm.deadbandText[k]));
        }
    }
}
