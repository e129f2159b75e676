#include "ui/editors/alarms/AlarmGrid.h"

#include "ui/widgets/SettingsGrid.h"

#include <algorithm>

using GridCells::KeyClass;

namespace {

constexpr const char* kTagMask = "&&&&&&&&&&&&&&&&;q; ";
constexpr const char* kNumberMask = "&&&&&&;q; ";
constexpr const char* kMessageMask = "&&&&&&&&&&&&&&&&&&&&;q; ";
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

constexpr const char* kTransitionsJa[8] = {"上り(0→1)", "上り(1→2)", "上り(2→3)", "上り(3→4)",
                                           "下り(0←1)", "下り(1←2)", "下り(2←3)", "下り(3←4)"};
constexpr const char* kTransitionsEn[8] = {"Up(0to1)",     "Up(1to2)",     "Up(2to3)",
                                           "Up(3to4)",     "Down(0from1)", "Down(1from2)",
                                           "Down(2from3)", "Down(3from4)"};

// The dialog template: 514 x 289 dialog units, the grid 247 high.
constexpr GridEditor::Template kTemplate{514, 289, 247};

bool isTransitionOutput(int col) {
    return col >= 17 && col <= 31 && (col - 17) % 2 == 0;
}

bool isTransitionMessage(int col) {
    return col >= 18 && col <= 32 && (col - 18) % 2 == 0;
}

// k = 0 for the OFF alarm (columns 39..43), 1 for the ON alarm (44..48).
int discIndex(int col) {
    return col >= 44 ? 1 : 0;
}

} // namespace

AlarmGrid::AlarmGrid(EditImage& image, const DeviceText& codec, const LocalCodePage& codePage,
                     QWidget* parent)
    : GridEditor(image, codec, codePage, kTemplate, parent),
      // A damaged channel count still names an input pen slot.
      m_channels(std::clamp<int>(image.sysInputChannels, 0, kInputPenSlots - 1)) {
    setWindowTitle(QStringLiteral("Alarm setting(Bundle)"));
    setJapaneseTitle(QString::fromUtf8("ｱﾗｰﾑ設定（一括）"));
    openGrid({columns(), m_channels + 1 + kFunctionPensInUse, 2, true, IdCopy, IdPaste});
}

AlarmGrid::~AlarmGrid() = default;

bool AlarmGrid::openOn(EditImage& image, const DeviceText& codec, const LocalCodePage& codePage,
                       QWidget* parent) {
    AlarmGrid dialog(image, codec, codePage, parent);
    return dialog.runModal() == QDialog::Accepted;
}

std::span<const GridColumn> AlarmGrid::columns() {
    return kColumns;
}

int AlarmGrid::penOfPenRow(int penRow) const {
    return penRow <= m_channels ? penRow : penRow - m_channels + kInputPenSlots - 1;
}

PenAlarm& AlarmGrid::alarmOfRow(int row) const {
    return m_image.penAlarm[penOfPenRow(row - headingRows())];
}

QString AlarmGrid::rowLabel(int penRow) const {
    const int p = penOfPenRow(penRow);
    if (p < kInputPenSlots) {
        return tr2("入力ﾍﾟﾝ %1", "Input pen %1").arg(p + 1);
    }
    return tr2("演算ﾍﾟﾝ %1", "Function pen %1").arg(p - kInputPenSlots + 1);
}

QString AlarmGrid::upperHeading(int, int col) const {
    if (col >= 11 && col <= 16) {
        return tr2("ﾘﾚｰ", "Relay");
    }
    if (col >= 17 && col <= 32) {
        const int k = (col - 17) / 2;
        return tr2(kTransitionsJa[k], kTransitionsEn[k]);
    }
    if (col >= 33 && col <= 37) {
        return tr2("領域色", "Zone color");
    }
    if (col >= 39 && col <= 48) {
        const bool on = col >= 44;
        return japanese() ? QString::fromUtf8("%1ｱﾗｰﾑ").arg(QString::fromUtf8(on ? "ｵﾝ" : "ｵﾌ"))
                          : QStringLiteral("%1 alarm")
                                .arg(on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    }
    // The column's own heading: the two cells show as one.
    if (col >= 1) {
        const GridColumn& column = kColumns[col];
        return tr2(column.headingJa, column.headingEn);
    }
    return {};
}

std::optional<Colour> AlarmGrid::groupColour(int col) const {
    if (col == 1) {
        return GridCells::kPaleBlue;
    }
    if (col >= 2 && col <= 32) {
        return GridCells::kLightBlue;
    }
    if (col >= 38 && col <= 48 && col != 41 && col != 46) {
        return GridCells::kLightYellow;
    }
    return std::nullopt;
}

bool AlarmGrid::isTyped(int, int col) const {
    return col != 1 && !(col >= 33 && col <= 37);
}

Colour* AlarmGrid::colourField(int penRow, int col) {
    PenAlarm& alarm = m_image.penAlarm[penOfPenRow(penRow)];
    if (col >= 33 && col <= 37) {
        return &alarm.zoneColor[col - 33];
    }
    if (col == 41 || col == 46) {
        return &alarm.discColor[discIndex(col)];
    }
    return nullptr;
}

KeyClass AlarmGrid::keyClass(int col) const {
    if ((col >= 2 && col <= 5) || (col >= 7 && col <= 10)) {
        return KeyClass::Number;
    }
    if (col == 40 || col == 45) {
        return KeyClass::Digits;
    }
    return KeyClass::Any;
}

bool AlarmGrid::dropsWideChars(int col) const {
    return (col >= 2 && col <= 5) || (col >= 7 && col <= 10);
}

// --- Filling -----------------------------------------------------------------------------------

void AlarmGrid::FillCells(int row, int col) {
    forEachCell(row, col, [this](int r, int c) { fillCell(r, c); });
}

void AlarmGrid::fillCell(int row, int col) {
    const int p = penOfPenRow(row - headingRows());
    const PenAlarm& alarm = m_image.penAlarm[p];
    if (col == 1) {
        putDeviceText(m_image.penTag[p]);
    } else if (col >= 2 && col <= 5) {
        putNumberText(alarm.setpointText[col - 2]);
    } else if (col == 6) {
        putInt(alarm.normalZone);
    } else if (col >= 7 && col <= 10) {
        putNumberText(alarm.deadbandText[col - 7]);
    } else if (col >= 11 && col <= 15) {
        putInt((alarm.zoneRelayMask >> (col - 11)) & 1);
    } else if (col == 16) {
        putInt(alarm.alarmOutput);
    } else if (isTransitionOutput(col)) {
        putInt(alarm.transitionOutput[(col - 17) / 2]);
    } else if (isTransitionMessage(col)) {
        putDeviceText(alarm.transitionMessage[(col - 18) / 2]);
    } else if (col >= 33 && col <= 37) {
        putColour(alarm.zoneColor[col - 33]);
    } else if (col == 38) {
        putInt(alarm.discNormalState);
    } else if (col == 39 || col == 44) {
        putInt(alarm.discAlarmOutput[discIndex(col)]);
    } else if (col == 40 || col == 45) {
        putInt(alarm.discDelaySec[discIndex(col)]);
    } else if (col == 41 || col == 46) {
        putColour(alarm.discColor[discIndex(col)]);
    } else if (col == 42 || col == 47) {
        putInt(alarm.discMessageOutput[discIndex(col)]);
    } else if (col == 43 || col == 48) {
        putDeviceText(alarm.discMessage[discIndex(col)]);
    }
}

// --- Editing -----------------------------------------------------------------------------------

void AlarmGrid::OnCellEdited(int row, int col) {
    if (!isTyped(row, col) || row < headingRows() || row >= headingRows() + penRowCount()) {
        return;
    }
    const std::string text = takeEditedText(row, col);
    // The ON/OFF colour cells take typing like any other cell, but their colour comes only
    // from the colour dialog.
    if (col == 41 || col == 46) {
        return;
    }
    PenAlarm& alarm = alarmOfRow(row);
    const std::int32_t value = leadingInt(text);
    if (col >= 2 && col <= 5) {
        writeTypedNumber(alarm.setpointText[col - 2], text);
    } else if (col >= 7 && col <= 10) {
        writeTypedNumber(alarm.deadbandText[col - 7], text);
    } else if (col == 6) {
        alarm.normalZone = value;
    } else if (col == 16) {
        alarm.alarmOutput = value;
    } else if (col == 38) {
        alarm.discNormalState = value;
    } else if (col >= 11 && col <= 15) {
        const auto bit = static_cast<std::uint8_t>(1u << (col - 11));
        alarm.zoneRelayMask = static_cast<std::uint8_t>(value == 1 ? alarm.zoneRelayMask | bit
                                                                   : alarm.zoneRelayMask & ~bit);
    } else if (isTransitionOutput(col)) {
        alarm.transitionOutput[(col - 17) / 2] = static_cast<std::uint8_t>(value);
    } else if (col == 39 || col == 44) {
        alarm.discAlarmOutput[discIndex(col)] = value;
    } else if (col == 42 || col == 47) {
        alarm.discMessageOutput[discIndex(col)] = value;
    } else if (isTransitionMessage(col) || col == 43 || col == 48) {
        // Cut to the field without a message: the cell shows exactly what was kept.
        char16_t(&field)[13] = isTransitionMessage(col) ? alarm.transitionMessage[(col - 18) / 2]
                                                        : alarm.discMessage[discIndex(col)];
        m_codec.writeField(field, text);
        putDeviceText(field);
    } else if (col == 40 || col == 45) {
        // One delay serves both states: both fields and both cells follow the typed value.
        const bool inRange = value >= 0 && value <= 60;
        if (inRange) {
            alarm.discDelaySec[0] = value;
            alarm.discDelaySec[1] = value;
        }
        const QString typed = grid().text();
        for (const int c : {40, 45}) {
            grid().setRow(row);
            grid().setCol(c);
            putText(typed);
        }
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
    if (!(to < m_channels || (to >= kInputPenSlots && to < kInputPenSlots + kFunctionPensInUse))) {
        return;
    }
    m_image.penAlarm[to] = m_image.penAlarm[penOfPenRow(fromPenRow)];
}

bool AlarmGrid::checkPens() {
    return true;
}

void AlarmGrid::computeDoubles() {
    for (int i = 0; i < penRowCount(); ++i) {
        PenAlarm& alarm = m_image.penAlarm[penOfPenRow(i)];
        for (int k = 0; k < 4; ++k) {
            alarm.setpoint[k] = decimalValue(numberText(alarm.setpointText[k]));
            alarm.deadband[k] = decimalValue(numberText(alarm.deadbandText[k]));
        }
    }
}
