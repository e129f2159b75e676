#include "ui/editors/alarms/AlarmEditor.h"

#include "core/record/ChoiceLists.h"
#include "core/record/NumberText.h"
#include "core/record/PenRules.h"
#include "ui/editors/common/EditFilters.h"
#include "ui/widgets/ChoiceListBox.h"
#include "ui/widgets/ColourSwatch.h"
#include "ui/widgets/Prompter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Length limits in characters for the setpoint and deadband edits and, below, for the delay edits.
// They are applied as the user types.
constexpr int kNumberChars = 6;
constexpr int kDelayChars = 2;
// A message has to meet two limits: 20 bytes in the local code page and 10 characters in the
// device's text. Ten double-byte characters just fill the 20 bytes.
constexpr std::size_t kMessageBytes = 20;
constexpr std::size_t kMessageChars = 10;
// Shared by the zone swatches, the "Change" buttons and the minimum width of the zone columns, so
// that swatch and button line up.
constexpr int kChangeWidth = 64;

constexpr Label kInputWord{"入力", "Input"};
constexpr Label kFunctionWord{"演算", "Function"};
// The column headings of the ON/OFF face.
constexpr Label kDiscHeadings[] = {{"出力", "Enable"},
                                   {"遅延時間（秒）", "Delay(sec)"},
                                   {"表示色", "Color"},
                                   {"ｱﾗｰﾑﾒｯｾｰｼﾞ出力", "Message Output"},
                                   {"ｱﾗｰﾑﾒｯｾｰｼﾞ", "Message"}};

// The row labels, which also name the controls of their rows.
constexpr Label kSetpointRow{"ﾘﾐｯﾄ値", "Alarm Setpoint"};
constexpr Label kNormalZoneRow{"正常域", "Normal zone"};
constexpr Label kDeadbandRow{"不感帯", "Deadband"};
constexpr Label kRelayRow{"ﾘﾚｰ", "Relay1"};
constexpr Label kRelayOnRow{"ｵﾝ", "ON"};
constexpr Label kRelayOffRow{"ｵﾌ", "OFF"};
constexpr Label kMessageRow{"ｱﾗｰﾑﾒｯｾｰｼﾞ出力", "Alarm Output"};
constexpr Label kUpRow{"上り", "Up"};
constexpr Label kDownRow{"下り", "Down"};
constexpr Label kOffRow{"ｵﾌ時ｱﾗｰﾑ出力", "Output at OFF"};
constexpr Label kOnRow{"ｵﾝ時ｱﾗｰﾑ出力", "Output at ON"};
constexpr Label kChangeText{"色編集", "Change"};
// Indexes into kDiscHeadings, used to name controls. nameGridControls also uses the plain indexes
// 0, 1 and 3, so a change in the order of the headings has to be followed there and in the columns
// that buildDialog gives the ON/OFF controls.
constexpr int kColorHeading = 2;
constexpr int kMessageHeading = 4;

// The zones and the setpoints between them share one row of columns: zone i, then setpoint i+1.
int zoneColumn(int zone) {
    // Columns 0 and 1 hold the row labels. Zones 0 to 4 take the even columns 2 to 10, and the
    // setpoints take the odd columns between them: setpoint index 0 is in column 3, between zone 0
    // in column 2 and zone 1 in column 4.
    return 2 + 2 * zone;
}
int setpointColumn(int setpoint) {
    return 3 + 2 * setpoint;
}

} // namespace

AlarmEditor::AlarmEditor(EditImage& image, int firstPen, const DeviceText& codec,
                         const LocalCodePage& codePage, QWidget* parent)
    : Dialog(codec.locale().uiLang, parent), m_image(image), m_codec(codec), m_codePage(codePage),
      m_channels(usableChannels(image)), m_pen(startingPen(firstPen, m_channels)) {
    buildDialog();
    loadPen();
    updateLayout();
}

AlarmEditor::~AlarmEditor() = default;

// Blocks until the dialog closes. Each move between pens has already written to image by then,
// also when the result is false, so after a Cancel the opener must not take image as unchanged.
bool AlarmEditor::openOn(EditImage& image, int firstPen, const DeviceText& codec,
                         const LocalCodePage& codePage, QWidget* parent) {
    AlarmEditor dialog(image, firstPen, codec, codePage, parent);
    return dialog.runModal() == QDialog::Accepted;
}

void AlarmEditor::buildDialog() {
    setWindowTitle(QStringLiteral("Alarm setting(Individual)"));
    setJapaneseTitle(QString::fromUtf8("ｱﾗｰﾑ設定（個別）"));
    auto* top = new QVBoxLayout(this);
    // Sized once for the larger face: the two faces share one spot, and nothing moves whichever
    // one the pen shows (or neither, for a disabled pen).
    top->setSizeConstraint(QLayout::SetFixedSize);

    auto* nav = new QHBoxLayout;
    m_prev = makeButton(IdPrev, {"", "<"});
    m_caption = makeLabel(IdPenCaption, {});
    m_caption->setAlignment(Qt::AlignCenter);
    m_next = makeButton(IdNext, {"", ">"});
    m_switch = makeButton(IdSwitch, {"", "Function"});
    m_prev->setFixedWidth(32);
    m_next->setFixedWidth(32);
    nav->addWidget(m_prev);
    nav->addWidget(m_caption);
    nav->addWidget(m_next);
    nav->addSpacing(12);
    nav->addWidget(m_switch);
    nav->addStretch();
    top->addLayout(nav);
    auto* faces = new QGridLayout;
    faces->setContentsMargins(0, 0, 0, 0);
    top->addLayout(faces);

    // Analog face
    m_analogGroup = reg(IdAnalogGroup, new QWidget(this));
    auto* ag = new QVBoxLayout(m_analogGroup);
    ag->setContentsMargins(0, 0, 0, 0);
    auto* zones = new QGridLayout;
    ag->addLayout(zones);
    QWidget* a = m_analogGroup;
    const int afterZones = zoneColumn(kZones - 1) + 1;
    zones->addWidget(makeLabel(IdSetpointLabel, kSetpointRow, a), 0, 0);
    zones->addWidget(makeLabel(IdNormalZoneLabel, kNormalZoneRow, a), 1, 0);
    zones->addWidget(makeLabel(IdDeadbandLabel, kDeadbandRow, a), 2, 0);
    zones->addWidget(makeLabel(IdRelayLabel, kRelayRow, a), 3, 0);
    zones->addWidget(makeLabel(IdRelayOnLabel, kRelayOnRow, a), 3, 1, Qt::AlignRight);
    zones->addWidget(makeLabel(IdRelayOffLabel, kRelayOffRow, a), 4, 1, Qt::AlignRight);
    zones->addWidget(makeLabel(IdZeroPercent, {"", "0%"}, a), 1, 1, Qt::AlignRight);
    zones->addWidget(makeLabel(IdHundredPercent, {"", "100%"}, a), 1, afterZones);
    m_setpointUnit = makeLabel(IdSetpointUnit, {}, a);
    m_deadbandUnit = makeLabel(IdDeadbandUnit, {}, a);
    zones->addWidget(m_setpointUnit, 0, afterZones);
    zones->addWidget(m_deadbandUnit, 2, afterZones);
    for (int k = 0; k < kSetpoints; ++k) {
        m_setpoints[k] = reg(IdSetpoint + k, new QLineEdit(a));
        m_deadbands[k] = reg(IdDeadband + k, new QLineEdit(a));
        m_setpoints[k]->setFixedWidth(64);
        m_deadbands[k]->setFixedWidth(64);
        zones->addWidget(m_setpoints[k], 0, setpointColumn(k));
        zones->addWidget(m_deadbands[k], 2, setpointColumn(k));
    }
    m_zoneGroup = new QButtonGroup(this);
    for (int i = 0; i < kZones; ++i) {
        m_zones[i] = reg(IdNormalZone + i, new QRadioButton(a));
        m_zoneGroup->addButton(m_zones[i], i);
        m_relayOn[i] = reg(IdRelayOn + i, new QRadioButton(a));
        m_relayOff[i] = reg(IdRelayOff + i, new QRadioButton(a));
        auto* pair = new QButtonGroup(this); // each zone's ON/OFF pair is its own choice
        pair->addButton(m_relayOn[i]);
        pair->addButton(m_relayOff[i]);
        m_zoneSwatches[i] = reg(IdZoneSwatch + i, new ColourSwatch(a));
        m_zoneSwatches[i]->setFixedSize(kChangeWidth, 16);
        QPushButton* change = makeChangeButton(IdZoneChange + i, a);
        connect(change, &QPushButton::clicked, this, [this, i] { pickColor(i); });
        const int column = zoneColumn(i);
        zones->addWidget(m_zones[i], 1, column, Qt::AlignCenter);
        zones->addWidget(m_relayOn[i], 3, column, Qt::AlignCenter);
        zones->addWidget(m_relayOff[i], 4, column, Qt::AlignCenter);
        zones->addWidget(m_zoneSwatches[i], 6, column, Qt::AlignBottom);
        zones->addWidget(change, 7, column, Qt::AlignTop);
        zones->setColumnMinimumWidth(column, kChangeWidth);
    }
    m_relayOutput = makeCheckBox(IdRelayOutput, {"ｱﾗｰﾑ出力", "Output"}, a);
    zones->addWidget(m_relayOutput, 5, 0, 1, 2);
    zones->setVerticalSpacing(4);
    zones->setColumnStretch(afterZones + 1, 1);

    auto* messages = new QGridLayout;
    ag->addLayout(messages);
    messages->addWidget(makeLabel(IdMessageLabel, kMessageRow, a), 0, 0, 1, 5);
    messages->addWidget(makeLabel(IdUpLabel, kUpRow, a), 1, 0);
    messages->addWidget(makeLabel(IdDownLabel, kDownRow, a), 2, 0);
    // The four upward transitions in the first row, the four downward ones below them.
    for (int k = 0; k < kMessages; ++k) {
        m_messageOutputs[k] = reg(IdMessageOutput + k, new QCheckBox(a));
        m_messages[k] = reg(IdMessage + k, new QLineEdit(a));
        m_messages[k]->setFixedWidth(120);
        auto* cell = new QHBoxLayout;
        cell->setSpacing(2);
        cell->addWidget(m_messageOutputs[k]);
        cell->addWidget(m_messages[k]);
        messages->addLayout(cell, 1 + k / kSetpoints, 1 + k % kSetpoints);
    }
    messages->setColumnStretch(1 + kSetpoints, 1);
    faces->addWidget(m_analogGroup, 0, 0, Qt::AlignLeft | Qt::AlignTop);

    // ON/OFF face
    m_onOffGroup = reg(IdOnOffGroup, new QWidget(this));
    auto* og = new QGridLayout(m_onOffGroup);
    og->setContentsMargins(0, 0, 0, 0);
    QWidget* o = m_onOffGroup;
    for (int h = 0; h < static_cast<int>(std::size(kDiscHeadings)); ++h) {
        og->addWidget(makeLabel(IdHeading + h, kDiscHeadings[h], o), 0, 1 + h, Qt::AlignCenter);
    }
    og->addWidget(makeLabel(IdOffRowLabel, kOffRow, o), 1, 0);
    og->addWidget(makeLabel(IdOnRowLabel, kOnRow, o), 2, 0);
    for (int r = 0; r < kDiscStates; ++r) {
        m_discEnable[r] = reg(IdDiscEnable + r, new QCheckBox(o));
        m_discDelay[r] = reg(IdDiscDelay + r, new QLineEdit(o));
        m_discDelay[r]->setFixedWidth(40);
        m_discSwatches[r] = reg(IdDiscSwatch + r, new ColourSwatch(o));
        m_discSwatches[r]->setFixedSize(35, 20);
        QPushButton* change = makeChangeButton(IdDiscChange + r, o);
        connect(change, &QPushButton::clicked, this, [this, r] { pickColor(kZones + r); });
        m_discMessageOutput[r] = reg(IdDiscMessageOutput + r, new QCheckBox(o));
        m_discMessages[r] = reg(IdDiscMessage + r, new QLineEdit(o));
        m_discMessages[r]->setFixedWidth(140);
        auto* colour = new QHBoxLayout;
        colour->setSpacing(0);
        colour->addWidget(m_discSwatches[r]);
        colour->addWidget(change);
        og->addWidget(m_discEnable[r], 1 + r, 1, Qt::AlignCenter);
        og->addWidget(m_discDelay[r], 1 + r, 2, Qt::AlignCenter);
        og->addLayout(colour, 1 + r, 3, Qt::AlignCenter);
        og->addWidget(m_discMessageOutput[r], 1 + r, 4, Qt::AlignCenter);
        og->addWidget(m_discMessages[r], 1 + r, 5);
        connect(m_discEnable[r], &QCheckBox::clicked, this, [this] { update(); });
    }
    og->setRowMinimumHeight(2, m_discMessages[0]->sizeHint().height());
    QLabel* normalState = makeLabel(IdNormalStateLabel, {"正常状態", "Normal state"}, o);
    og->addWidget(normalState, 3, 0);
    m_normalState = reg(IdNormalState, new QComboBox(o));
    normalState->setBuddy(m_normalState);
    fillOptionList(m_normalState, ChoiceList::DiscNormalState, uiLang());
    og->addWidget(m_normalState, 3, 1, 1, 2, Qt::AlignLeft);
    og->setColumnStretch(6, 1);
    faces->addWidget(m_onOffGroup, 0, 0, Qt::AlignLeft | Qt::AlignTop);

    auto* buttons = new QHBoxLayout;
    m_ok = makeButton(IdOk, {"", "OK"});
    // The one button that Enter presses, also while it has the focus.
    m_ok->setAutoDefault(true);
    m_ok->setDefault(true);
    m_cancel = makeButton(IdCancel, {"ｷｬﾝｾﾙ", "Cancel"});
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    top->addLayout(buttons);

    nameGridControls();
    applyLanguage(); // the texts of the language before anything is measured
    // The unit labels hold any unit (four double-width characters at most).
    const int unitWidth =
        fontMetrics().horizontalAdvance(QString(static_cast<qsizetype>(2 * kUnitChars), u'W'));
    m_setpointUnit->setFixedWidth(unitWidth);
    m_deadbandUnit->setFixedWidth(unitWidth);
    // The caption and the switch name either kind of pen: as wide as the wider of the two.
    int captionWidth = 0;
    int switchWidth = 0;
    for (const Label& kind : {kInputWord, kFunctionWord}) {
        captionWidth = std::max(captionWidth, fontMetrics().horizontalAdvance(
                                                  QStringLiteral("%1 %2").arg(text(kind)).arg(24)));
        m_switch->setText(text(kind));
        switchWidth = std::max(switchWidth, m_switch->sizeHint().width());
    }
    m_caption->setFixedWidth(std::max(110, captionWidth + 16));
    m_switch->setFixedWidth(switchWidth);
    // A hidden face or control keeps its room, so nothing else moves.
    for (QWidget* w : findChildren<QWidget*>()) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }

    connect(m_prev, &QPushButton::clicked, this, &AlarmEditor::onPrev);
    connect(m_next, &QPushButton::clicked, this, &AlarmEditor::onNext);
    connect(m_switch, &QPushButton::clicked, this, &AlarmEditor::onSwitch);
    connect(m_ok, &QPushButton::clicked, this, &AlarmEditor::onOk);
    connect(m_cancel, &QPushButton::clicked, this, &AlarmEditor::onCancel);
    for (int field = 1; field <= kIntegerFields; ++field) {
        connect(integerField(field), &QLineEdit::textEdited, this, [this, field] {
            filterIntegerField(field);
            EditFilters::limitChars(integerField(field), kDelayChars);
        });
    }
    for (int field = 1; field <= kNumberFields; ++field) {
        connect(numberField(field), &QLineEdit::textEdited, this, [this, field] {
            filterNumberField(field);
            EditFilters::limitChars(numberField(field), kNumberChars);
        });
    }
    for (int field = 1; field <= kTextFields; ++field) {
        connect(textField(field), &QLineEdit::textEdited, this, [this, field] {
            EditFilters::limitLocalBytes(textField(field), m_codePage, kMessageBytes);
            limitTextField(field);
        });
    }
}

QPushButton* AlarmEditor::makeChangeButton(int id, QWidget* parent) {
    QPushButton* button = makeButton(id, kChangeText, parent);
    button->setFixedWidth(kChangeWidth);
    return button;
}

// Gives names to controls that have no label of their own, built from the row and column they
// stand in. The second setpoint becomes "Alarm Setpoint 2", and the ON button of the first zone
// "Relay1 ON, zone 1".
void AlarmEditor::nameGridControls() {
    nameSymbolButton(m_prev, {"前のﾍﾟﾝ", "Previous pen"});
    nameSymbolButton(m_next, {"次のﾍﾟﾝ", "Next pen"});
    // "<row>, <column>" in English, "<row>、<column>" in Japanese.
    const auto name = [this](QWidget* w, Label row, const QString& en, const QString& ja) {
        nameControl(w, utf8(row.en) + QStringLiteral(", ") + en,
                    utf8(row.ja) + QString::fromUtf8("、") + ja);
    };
    const auto numbered = [this](QWidget* w, Label row, int n) {
        nameControl(w, QStringLiteral("%1 %2").arg(utf8(row.en)).arg(n),
                    QStringLiteral("%1 %2").arg(utf8(row.ja)).arg(n));
    };
    for (int k = 0; k < kSetpoints; ++k) {
        numbered(m_setpoints[k], kSetpointRow, k + 1);
        numbered(m_deadbands[k], kDeadbandRow, k + 1);
    }
    const Label relayOn{"ﾘﾚｰ ｵﾝ", "Relay1 ON"};
    const Label relayOff{"ﾘﾚｰ ｵﾌ", "Relay1 OFF"};
    const Label colour = kDiscHeadings[kColorHeading];
    for (int i = 0; i < kZones; ++i) {
        const QString en = QStringLiteral("zone %1").arg(i + 1);
        const QString ja = QString::fromUtf8("ゾーン%1").arg(i + 1);
        name(m_zones[i], kNormalZoneRow, en, ja);
        name(m_relayOn[i], relayOn, en, ja);
        name(m_relayOff[i], relayOff, en, ja);
        name(control(IdZoneChange + i), colour, en + QStringLiteral(", change"),
             ja + QString::fromUtf8(" 変更"));
    }
    // The upward transitions first, then the downward ones, numbered from 1 in each direction.
    for (int k = 0; k < kMessages; ++k) {
        // Messages 0 to 3 are "Up" 1 to 4 and messages 4 to 7 are "Down" 1 to 4. For k = 5 the
        // number is 1 + 5 % 4 = 2, which gives "Alarm Output, Down 2" for the check box.
        const Label direction = k < kSetpoints ? kUpRow : kDownRow;
        const int n = 1 + k % kSetpoints;
        const QString en = QStringLiteral("%1 %2").arg(utf8(direction.en)).arg(n);
        const QString ja = QStringLiteral("%1%2").arg(utf8(direction.ja)).arg(n);
        name(m_messageOutputs[k], kMessageRow, en, ja);
        name(m_messages[k], kDiscHeadings[kMessageHeading], en, ja);
    }
    for (int r = 0; r < kDiscStates; ++r) {
        const Label row = r == 0 ? kOffRow : kOnRow;
        // Puts the state's row label before the column heading, as in "Output at OFF, Delay(sec)".
        // The optional en and ja texts are added after the heading, which gives "Output at ON,
        // Color, change".
        const auto column = [&](QWidget* w, int h, const QString& en = {}, const QString& ja = {}) {
            name(w, row, utf8(kDiscHeadings[h].en) + en, utf8(kDiscHeadings[h].ja) + ja);
        };
        column(m_discEnable[r], 0);
        column(m_discDelay[r], 1);
        column(control(IdDiscChange + r), kColorHeading, QStringLiteral(", change"),
               QString::fromUtf8(" 変更"));
        column(m_discMessageOutput[r], 3);
        column(m_discMessages[r], kMessageHeading);
    }
}

// --- Helpers ----------------------------------------------------------------------------------

std::string AlarmEditor::localText(const QLineEdit* edit) const {
    return m_codePage.fromUi(edit->text());
}

void AlarmEditor::setLocalText(QLineEdit* edit, std::string_view local) {
    edit->setText(m_codePage.toUi(local));
}

template <std::size_t N>
void AlarmEditor::storeText(char16_t (&field)[N], const QLineEdit* edit) const {
    // A message that still shows what the field holds keeps its units: what it shows need not
    // convert back to them (Japanese device text in another code page, for one).
    if (edit->text() != m_codec.uiField(field)) {
        m_codec.writeUiField(field, edit->text());
    }
}

// Field numbers start at 1 and the array at 0. A number out of range gives nullptr, which the
// Filter and Limit methods test before they touch the edit.
QLineEdit* AlarmEditor::integerField(int field) const {
    return field >= 1 && field <= kIntegerFields ? m_discDelay[static_cast<std::size_t>(field - 1)]
                                                 : nullptr;
}

QLineEdit* AlarmEditor::numberField(int field) const {
    if (field >= 1 && field <= kSetpoints) {
        return m_setpoints[static_cast<std::size_t>(field - 1)];
    }
    if (field > kSetpoints && field <= kNumberFields) {
        // The deadbands follow the four setpoints: field 6 gives index 6 - 1 - 4 = 1, the second
        // deadband.
        return m_deadbands[static_cast<std::size_t>(field - 1 - kSetpoints)];
    }
    return nullptr;
}

QLineEdit* AlarmEditor::textField(int field) const {
    if (field >= 1 && field <= kMessages) {
        return m_messages[static_cast<std::size_t>(field - 1)];
    }
    if (field > kMessages && field <= kTextFields) {
        // The ON/OFF messages follow the eight transition messages: field 9 gives index 9 - 1 - 8
        // = 0, the message at OFF.
        return m_discMessages[static_cast<std::size_t>(field - 1 - kMessages)];
    }
    return nullptr;
}

// --- Role operations --------------------------------------------------------------------------

void AlarmEditor::loadPen() {
    const SettingImage& im = m_image;
    const int p = m_pen;
    const PenAlarm& alarm = im.penAlarm[p];
    const bool input = p < kInputPenSlots;

    // The switch names the other kind.
    m_switch->setText(text(input ? kFunctionWord : kInputWord));
    m_caption->setText(QStringLiteral("%1 %2")
                           .arg(text(input ? kInputWord : kFunctionWord))
                           .arg(p % kInputPenSlots + 1));

    const QString unit = m_codec.uiField(im.penUnit[p]);
    m_setpointUnit->setText(unit);
    m_deadbandUnit->setText(unit);
    for (int k = 0; k < kSetpoints; ++k) {
        setLocalText(m_setpoints[k], numberText(alarm.setpointText[k]));
        setLocalText(m_deadbands[k], numberText(alarm.deadbandText[k]));
    }
    // A zone outside 0..4 shows no choice and is kept.
    m_zoneGroup->setExclusive(false);
    for (int i = 0; i < kZones; ++i) {
        m_zones[i]->setChecked(i == alarm.normalZone);
    }
    m_zoneGroup->setExclusive(true);
    for (int i = 0; i < kZones; ++i) {
        const bool on = (alarm.zoneRelayMask >> i) & 1;
        m_relayOn[i]->setChecked(on);
        m_relayOff[i]->setChecked(!on);
    }
    m_relayOutput->setChecked(alarm.alarmOutput == 1);
    for (int k = 0; k < kMessages; ++k) {
        m_messageOutputs[k]->setChecked(alarm.transitionOutput[k] == 1);
        m_messages[k]->setText(m_codec.uiField(alarm.transitionMessage[k]));
    }
    for (int i = 0; i < kZones; ++i) {
        m_colours[i] = alarm.zoneColor[i];
        m_zoneSwatches[i]->setColour(m_colours[i]);
    }
    for (int r = 0; r < kDiscStates; ++r) {
        m_discEnable[r]->setChecked(alarm.discAlarmOutput[r] != 0);
        m_discDelay[r]->setText(QString::number(alarm.discDelaySec[r]));
        m_colours[kZones + r] = alarm.discColor[r];
        m_discSwatches[r]->setColour(m_colours[kZones + r]);
        m_discMessageOutput[r]->setChecked(alarm.discMessageOutput[r] != 0);
        m_discMessages[r]->setText(m_codec.uiField(alarm.discMessage[r]));
    }
    const int state = alarm.discNormalState;
    m_normalState->setCurrentIndex(state >= 0 && state < m_normalState->count() ? state : -1);
}

bool AlarmEditor::storePen(bool) {
    PenAlarm& alarm = m_image.penAlarm[m_pen];
    for (int k = 0; k < kSetpoints; ++k) {
        setNumberText(alarm.setpointText[k], localText(m_setpoints[k]));
        alarm.setpoint[k] = decimalValue(numberText(alarm.setpointText[k]));
        setNumberText(alarm.deadbandText[k], localText(m_deadbands[k]));
        alarm.deadband[k] = decimalValue(numberText(alarm.deadbandText[k]));
    }
    if (m_zoneGroup->checkedId() >= 0) {
        alarm.normalZone = m_zoneGroup->checkedId();
    }
    std::uint8_t mask = 0;
    for (int i = 0; i < kZones; ++i) {
        if (m_relayOn[i]->isChecked()) {
            mask |= static_cast<std::uint8_t>(1u << i);
        }
    }
    alarm.zoneRelayMask = mask;
    alarm.alarmOutput = m_relayOutput->isChecked() ? 1 : 0;
    for (int k = 0; k < kMessages; ++k) {
        alarm.transitionOutput[k] = m_messageOutputs[k]->isChecked() ? 1 : 0;
        storeText(alarm.transitionMessage[k], m_messages[k]);
    }
    for (int i = 0; i < kZones; ++i) {
        alarm.zoneColor[i] = m_colours[i];
    }
    // An ON/OFF pen has one delay, typed in the OFF row.
    const std::int32_t delay = leadingInt(localText(m_discDelay[0]));
    for (int r = 0; r < kDiscStates; ++r) {
        alarm.discAlarmOutput[r] = m_discEnable[r]->isChecked() ? 1 : 0;
        alarm.discDelaySec[r] = delay;
        alarm.discColor[r] = m_colours[kZones + r];
        alarm.discMessageOutput[r] = m_discMessageOutput[r]->isChecked() ? 1 : 0;
        storeText(alarm.discMessage[r], m_discMessages[r]);
    }
    if (m_normalState->currentIndex() >= 0) {
        alarm.discNormalState = m_normalState->currentIndex();
    }
    return true;
}

void AlarmEditor::updateLayout() {
    const bool enabled = m_image.penEnable[m_pen] != 0;
    const bool onOff = isOnOffPen(m_image, m_pen);
    m_analogGroup->setVisible(enabled && !onOff);
    m_onOffGroup->setVisible(enabled && onOff);
    m_discDelay[1]->setVisible(false);
    update();
}

void AlarmEditor::filterIntegerField(int field) {
    if (QLineEdit* edit = integerField(field)) {
        EditFilters::keepIntegerChars(edit, false);
    }
}

void AlarmEditor::filterNumberField(int field) {
    if (QLineEdit* edit = numberField(field)) {
        EditFilters::keepChars(edit, &EditFilters::isNumberChar);
    }
}

void AlarmEditor::limitTextField(int field) {
    if (QLineEdit* edit = textField(field)) {
        EditFilters::limitDeviceChars(edit, m_codec, m_codePage, kMessageChars);
    }
}

void AlarmEditor::pickColor(int i) {
    if (i < 0 || i >= kColourCount) {
        return;
    }
    const auto index = static_cast<std::size_t>(i);
    if (const auto chosen = Prompter::instance().colour(this, m_colours[index])) {
        m_colours[index] = *chosen;
        ColourSwatch* swatch = i < kZones ? m_zoneSwatches[index] : m_discSwatches[index - kZones];
        swatch->setColour(*chosen);
        update();
    }
}

// --- Actions ----------------------------------------------------------------------------------

void AlarmEditor::moveTo(int pen) {
    if (pen < 0) {
        return;
    }
    storePen(false);
    m_pen = pen;
    loadPen();
    updateLayout();
}

void AlarmEditor::onPrev() {
    moveTo(previousPen(m_pen));
}

void AlarmEditor::onNext() {
    moveTo(nextPen(m_pen, m_channels));
}

void AlarmEditor::onSwitch() {
    moveTo(switchedPen(m_pen, m_channels));
}

void AlarmEditor::onOk() {
    storePen(false);
    QDialog::accept();
}

void AlarmEditor::onCancel() {
    QDialog::reject();
}
