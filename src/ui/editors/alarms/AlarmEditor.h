#pragma once

// The individual alarm editor: the alarm record of one pen at a time on the opener's edit copy.
// An analog pen has four setpoints cutting its range into five zones; an ON/OFF pen has an
// alarm for its OFF and its ON state. Nothing is checked: every move stores the pen on screen.

#include "core/platform/LocalCodePage.h"
#include "core/record/DeviceText.h"
#include "core/record/SettingImage.h"
#include "ui/widgets/Dialog.h"

#include <array>
#include <string>
#include <string_view>

class ColourSwatch;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class AlarmEditor : public Dialog {
    Q_OBJECT
public:
    // Control ids; arrays of controls count up from their first id.
    enum : int {
        IdOk = 1,
        IdCancel = 2,
        IdPrev = 1001,
        IdPenCaption = 1002,
        IdNext = 1003,
        IdSwitch = 1004,
        IdAnalogGroup = 1010,
        IdOnOffGroup = 1011,

        IdSetpointLabel = 1100,
        IdSetpoint = 1101, // 4: setpoint 1..4
        IdSetpointUnit = 1105,
        IdNormalZoneLabel = 1110,
        IdNormalZone = 1111, // 5: zone 0..4
        IdZeroPercent = 1116,
        IdHundredPercent = 1117,
        IdDeadbandLabel = 1120,
        IdDeadband = 1121, // 4
        IdDeadbandUnit = 1125,
        IdRelayLabel = 1130,
        IdRelayOnLabel = 1131,
        IdRelayOffLabel = 1132,
        IdRelayOn = 1140,  // 5: zone 0..4
        IdRelayOff = 1150, // 5
        IdRelayOutput = 1160,
        IdMessageLabel = 1170,
        IdUpLabel = 1171,
        IdDownLabel = 1172,
        IdMessageOutput = 1180, // 8: message 0..7
        IdMessage = 1190,       // 8
        IdZoneChange = 1200,    // 5
        IdZoneSwatch = 1210,    // 5

        IdHeading = 1300, // 5: Enable, Delay, Color, Message Output, Message
        IdOffRowLabel = 1310,
        IdOnRowLabel = 1311,
        IdDiscEnable = 1320,        // 2: at OFF, at ON
        IdDiscDelay = 1330,         // 2
        IdDiscSwatch = 1340,        // 2
        IdDiscChange = 1350,        // 2
        IdDiscMessageOutput = 1360, // 2
        IdDiscMessage = 1370,       // 2
        IdNormalStateLabel = 1380,
        IdNormalState = 1381,
    };
    // The record's alarm: four setpoints between five zones, a message for each of the eight
    // transitions between neighbouring zones, and the two states of an ON/OFF pen.
    static constexpr int kSetpoints = 4;
    static constexpr int kZones = 5;
    static constexpr int kMessages = 8;
    static constexpr int kDiscStates = 2;
    static constexpr int kColourCount = kZones + kDiscStates; // zones 0..4, at OFF, at ON
    // The fields of the keystroke filters, numbered from 1.
    static constexpr int kIntegerFields = kDiscStates;          // delays
    static constexpr int kNumberFields = 2 * kSetpoints;        // setpoints, deadbands
    static constexpr int kTextFields = kMessages + kDiscStates; // messages

    AlarmEditor(EditImage& image, int firstPen, const DeviceText& codec,
                const LocalCodePage& codePage, QWidget* parent = nullptr);
    ~AlarmEditor() override;

    // Opens the editor modally on the edit copy; true when it ended with OK.
    static bool openOn(EditImage& image, int firstPen, const DeviceText& codec,
                       const LocalCodePage& codePage, QWidget* parent = nullptr);

    int currentPen() const { return m_pen; }
    Colour colour(int i) const { return m_colours[static_cast<std::size_t>(i)]; }

    // Role operations.
    void loadPen();
    // Checks nothing and always stores: true.
    bool storePen(bool skipChecks);
    void updateLayout();
    // Field 1 delay at OFF, 2 delay at ON.
    void filterIntegerField(int field);
    // Fields 1..4 setpoints 1..4, 5..8 deadbands 1..4.
    void filterNumberField(int field);
    // Fields 1..8 messages 0..7, 9 message at OFF, 10 message at ON.
    void limitTextField(int field);
    // Colour 0..4 zones, 5 at OFF, 6 at ON.
    void pickColor(int i);

public slots:
    void onPrev();
    void onNext();
    void onSwitch();
    void onOk();
    void onCancel();

private:
    void buildDialog();
    // A colour's "Change" button, as wide as the swatch above it.
    QPushButton* makeChangeButton(int id, QWidget* parent);
    // Names the controls of the zone, message and ON/OFF grids by their row and column.
    void nameGridControls();
    void moveTo(int pen);
    std::string localText(const QLineEdit* edit) const;
    void setLocalText(QLineEdit* edit, std::string_view local);
    // Writes a device text field from its edit unless the edit still shows what the field holds.
    template <std::size_t N> void storeText(char16_t (&field)[N], const QLineEdit* edit) const;
    QLineEdit* integerField(int field) const;
    QLineEdit* numberField(int field) const;
    QLineEdit* textField(int field) const;

    EditImage& m_image;
    const DeviceText& m_codec;
    const LocalCodePage& m_codePage;
    int m_channels; // before m_pen, which is chosen from it
    int m_pen;
    std::array<Colour, kColourCount> m_colours{};

    QPushButton* m_prev = nullptr;
    QLabel* m_caption = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_switch = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;

    QWidget* m_analogGroup = nullptr;
    std::array<QLineEdit*, kSetpoints> m_setpoints{};
    std::array<QLineEdit*, kSetpoints> m_deadbands{};
    QLabel* m_setpointUnit = nullptr;
    QLabel* m_deadbandUnit = nullptr;
    QButtonGroup* m_zoneGroup = nullptr;
    std::array<QRadioButton*, kZones> m_zones{};
    std::array<QRadioButton*, kZones> m_relayOn{};
    std::array<QRadioButton*, kZones> m_relayOff{};
    QCheckBox* m_relayOutput = nullptr;
    std::array<QCheckBox*, kMessages> m_messageOutputs{};
    std::array<QLineEdit*, kMessages> m_messages{};
    std::array<ColourSwatch*, kZones> m_zoneSwatches{};

    QWidget* m_onOffGroup = nullptr;
    std::array<QCheckBox*, kDiscStates> m_discEnable{};
    std::array<QLineEdit*, kDiscStates> m_discDelay{};
    std::array<ColourSwatch*, kDiscStates> m_discSwatches{};
    std::array<QCheckBox*, kDiscStates> m_discMessageOutput{};
    std::array<QLineEdit*, kDiscStates> m_discMessages{};
    QComboBox* m_normalState = nullptr;
};
