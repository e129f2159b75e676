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

    enum : int { IdOk = 1, IdCancel = 2 };
    // Place s (0..31) is group s / 8 + 1, place s % 8 + 1.
    static const std::array<int, kPlaces> kListIds;
    static const std::array<int, kPlaces> kLabelIds;
    static const std::array<int, kDisplayGroups> kGroupBoxIds;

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
    void OnOK();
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
