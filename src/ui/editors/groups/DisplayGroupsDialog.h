#pragma once

// The display pen groups: four groups of eight places, each place a list of the enabled pens by
// tag. The dialog works on its own copies of the channel count, the pen count and the 32 places,
// and reads the pens' enable flags and tags from the settings record itself (not the edit copy).

#include "core/platform/LocalCodePage.h"
#include "core/record/DeviceText.h"
#include "core/record/SettingImage.h"
#include "ui/widgets/Dialog.h"

#include <array>
#include <cstdint>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

class DisplayGroupsDialog : public Dialog {
    Q_OBJECT
public:
    static constexpr int kPlaces = kDisplayGroups * kDisplayGroupSlots;
    using GroupPens = std::int32_t[kDisplayGroups][kDisplayGroupSlots];

    // Each group box holds the numbers (labels) and lists of its eight places.
    enum : int {
        IdOk = 1,
        IdCancel = 2,
        IdGroup1Box = 1442,
        IdGroup2Box = 1443,
        IdGroup3Box = 1028,
        IdGroup4Box = 1031,
        IdGroup1Label1 = 1394,
        IdGroup1Label2 = 1396,
        IdGroup1Label3 = 1398,
        IdGroup1Label4 = 1400,
        IdGroup1Label5 = 1402,
        IdGroup1Label6 = 1404,
        IdGroup1Label7 = 1406,
        IdGroup1Label8 = 1408,
        IdGroup1List1 = 1344,
        IdGroup1List2 = 1347,
        IdGroup1List3 = 1350,
        IdGroup1List4 = 1354,
        IdGroup1List5 = 1358,
        IdGroup1List6 = 1362,
        IdGroup1List7 = 1366,
        IdGroup1List8 = 1371,
        IdGroup2Label1 = 1410,
        IdGroup2Label2 = 1412,
        IdGroup2Label3 = 1414,
        IdGroup2Label4 = 1416,
        IdGroup2Label5 = 1418,
        IdGroup2Label6 = 1420,
        IdGroup2Label7 = 1422,
        IdGroup2Label8 = 1424,
        IdGroup2List1 = 1375,
        IdGroup2List2 = 1377,
        IdGroup2List3 = 1380,
        IdGroup2List4 = 1384,
        IdGroup2List5 = 1386,
        IdGroup2List6 = 1388,
        IdGroup2List7 = 1390,
        IdGroup2List8 = 1392,
        IdGroup3Label1 = 1426,
        IdGroup3Label2 = 1427,
        IdGroup3Label3 = 1428,
        IdGroup3Label4 = 1429,
        IdGroup3Label5 = 1430,
        IdGroup3Label6 = 1431,
        IdGroup3Label7 = 1432,
        IdGroup3Label8 = 1433,
        IdGroup3List1 = 1434,
        IdGroup3List2 = 1435,
        IdGroup3List3 = 1436,
        IdGroup3List4 = 1437,
        IdGroup3List5 = 1438,
        IdGroup3List6 = 1439,
        IdGroup3List7 = 1440,
        IdGroup3List8 = 1441,
        IdGroup4Label1 = 1444,
        IdGroup4Label2 = 1446,
        IdGroup4Label3 = 1449,
        IdGroup4Label4 = 1452,
        IdGroup4Label5 = 1454,
        IdGroup4Label6 = 1456,
        IdGroup4Label7 = 1458,
        IdGroup4Label8 = 1460,
        IdGroup4List1 = 1463,
        IdGroup4List2 = 1466,
        IdGroup4List3 = 1468,
        IdGroup4List4 = 1470,
        IdGroup4List5 = 1473,
        IdGroup4List6 = 1475,
        IdGroup4List7 = 1477,
        IdGroup4List8 = 1479,
    };
    // Place s (0..31) is group s / 8 + 1, place s % 8 + 1.
    static constexpr std::array<int, kPlaces> kListIds = {
        IdGroup1List1, IdGroup1List2, IdGroup1List3, IdGroup1List4, IdGroup1List5, IdGroup1List6,
        IdGroup1List7, IdGroup1List8, IdGroup2List1, IdGroup2List2, IdGroup2List3, IdGroup2List4,
        IdGroup2List5, IdGroup2List6, IdGroup2List7, IdGroup2List8, IdGroup3List1, IdGroup3List2,
        IdGroup3List3, IdGroup3List4, IdGroup3List5, IdGroup3List6, IdGroup3List7, IdGroup3List8,
        IdGroup4List1, IdGroup4List2, IdGroup4List3, IdGroup4List4, IdGroup4List5, IdGroup4List6,
        IdGroup4List7, IdGroup4List8,
    };
    static constexpr std::array<int, kPlaces> kLabelIds = {
        IdGroup1Label1, IdGroup1Label2, IdGroup1Label3, IdGroup1Label4, IdGroup1Label5,
        IdGroup1Label6, IdGroup1Label7, IdGroup1Label8, IdGroup2Label1, IdGroup2Label2,
        IdGroup2Label3, IdGroup2Label4, IdGroup2Label5, IdGroup2Label6, IdGroup2Label7,
        IdGroup2Label8, IdGroup3Label1, IdGroup3Label2, IdGroup3Label3, IdGroup3Label4,
        IdGroup3Label5, IdGroup3Label6, IdGroup3Label7, IdGroup3Label8, IdGroup4Label1,
        IdGroup4Label2, IdGroup4Label3, IdGroup4Label4, IdGroup4Label5, IdGroup4Label6,
        IdGroup4Label7, IdGroup4Label8,
    };
    static constexpr std::array<int, kDisplayGroups> kGroupBoxIds = {IdGroup1Box, IdGroup2Box,
                                                                     IdGroup3Box, IdGroup4Box};

    DisplayGroupsDialog(const SettingImage& image, std::int32_t inputChannels,
                        std::int32_t penCount, std::int32_t samplingMs, const GroupPens& groups,
                        const DeviceText& codec, const LocalCodePage& codePage,
                        QWidget* parent = nullptr);
    ~DisplayGroupsDialog() override;

    // Runs the dialog modally on copies of the main window's values; on OK the 32 places are
    // written into `groups` and the result is true, otherwise `groups` is left as it was.
    static bool openOn(const SettingImage& image, std::int32_t inputChannels, std::int32_t penCount,
                       std::int32_t samplingMs, GroupPens& groups, const DeviceText& codec,
                       const LocalCodePage& codePage, QWidget* parent = nullptr);

    // The places per group on screen: 2, 4, 6 or 8.
    static int placesShown(std::int32_t penCount);

    std::int32_t samplingMs() const { return m_samplingMs; }
    // The 32 values; those of OK once it has been pressed.
    const GroupPens& groupPens() const { return m_groups; }
    bool okPressed() const { return m_okPressed; }

    // The value table shared by the 32 lists (position -> value, position 0 is 0).
    const std::vector<std::int32_t>& listValues() const { return m_values; }

public slots:
    void onOk();
    void accept() override;

private:
    void buildDialog();
    void fillLists();
    void selectPlaces();
    void showPlaces();

    const SettingImage& m_image;
    const DeviceText& m_codec;
    const LocalCodePage& m_codePage;
    std::int32_t m_inputChannels;
    std::int32_t m_penCount;
    std::int32_t m_samplingMs;
    GroupPens m_groups{};
    bool m_okPressed = false;

    std::vector<std::int32_t> m_values;
    std::array<QComboBox*, kPlaces> m_lists{};
    std::array<QLabel*, kPlaces> m_labels{};
    std::array<QGroupBox*, kDisplayGroups> m_boxes{};
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
