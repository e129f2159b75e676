/*
 * Edits a private copy of the 32 place values through 32 combo boxes that share one
 * position-to-value table. The constructor copies the caller's values, builds the widgets and
 * fills the lists before it selects anything, because the selection looks the stored values up in
 * the table that filling creates. OK turns each list position back into a value through that same
 * table and raises a flag. openOn copies the result to the caller only when that flag is set.
 */
#include "ui/editors/groups/DisplayGroupsDialog.h"

#include "ui/editors/groups/OfferedPens.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr Label kGroupTitles[kDisplayGroups] = {
    {"ｸﾞﾙｰﾌﾟ1", "Group1"},
    {"ｸﾞﾙｰﾌﾟ2", "Group2"},
    {"ｸﾞﾙｰﾌﾟ3", "Group3"},
    {"ｸﾞﾙｰﾌﾟ4", "Group4"},
};

// Maps the flat place number onto the two-dimensional array. With eight slots per group, s = 13
// gives groups[1][5], the sixth place of the second group.
std::int32_t& place(DisplayGroupsDialog::GroupPens& groups, int s) {
    return groups[s / kDisplayGroupSlots][s % kDisplayGroupSlots];
}

} // namespace

// The order of the calls matters: selectPlaces needs both the combo boxes from buildDialog and the
// table from fillLists.
DisplayGroupsDialog::DisplayGroupsDialog(const SettingImage& image, std::int32_t inputChannels,
                                         std::int32_t penCount, std::int32_t samplingMs,
                                         const GroupPens& groups, const DeviceText& codec,
                                         const LocalCodePage& codePage, QWidget* parent)
    : Dialog(codec.locale().uiLang, parent), m_image(image), m_codec(codec), m_codePage(codePage),
      m_inputChannels(inputChannels), m_penCount(penCount), m_samplingMs(samplingMs) {
    for (int s = 0; s < kPlaces; ++s) {
        place(m_groups, s) = groups[s / kDisplayGroupSlots][s % kDisplayGroupSlots];
    }
    buildDialog();
    applyLanguage();
    fillLists();
    selectPlaces();
    showPlaces();
}

DisplayGroupsDialog::~DisplayGroupsDialog() = default;

bool DisplayGroupsDialog::openOn(const SettingImage& image, std::int32_t inputChannels,
                                 std::int32_t penCount, std::int32_t samplingMs, GroupPens& groups,
                                 const DeviceText& codec, const LocalCodePage& codePage,
                                 QWidget* parent) {
    DisplayGroupsDialog dialog(image, inputChannels, penCount, samplingMs, groups, codec, codePage,
                               parent);
    // Only the OK button hands values back; any other ending leaves the caller's copy alone.
    if (dialog.runModal() != QDialog::Accepted || !dialog.okPressed()) {
        return false;
    }
    for (int s = 0; s < kPlaces; ++s) {
        place(groups, s) = place(dialog.m_groups, s);
    }
    return true;
}

// The pen count is a code, not a number of pens: 0, 1 and 2 stand for 2, 4 and 6 places, and any
// other value, negative ones included, shows all 8.
int DisplayGroupsDialog::placesShown(std::int32_t penCount) {
    switch (penCount) {
    case 0:
        return 2;
    case 1:
        return 4;
    case 2:
        return 6;
    default:
        return 8;
    }
}

void DisplayGroupsDialog::buildDialog() {
    setWindowTitle(QStringLiteral("Select display pens"));
    setJapaneseTitle(QString::fromUtf8("表示ﾍﾟﾝ選択"));

    auto* top = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    top->addLayout(row);
    for (int g = 0; g < kDisplayGroups; ++g) {
        QGroupBox* box = makeGroup(kGroupBoxIds[g], kGroupTitles[g]);
        m_boxes[g] = box;
        auto* grid = new QGridLayout(box);
        for (int i = 0; i < kDisplayGroupSlots; ++i) {
            // Flat place number, used for the ids, labels and lists alike: g = 2 and i = 3 give
            // 19.
            const int s = g * kDisplayGroupSlots + i;
            m_labels[s] = makeLabel(kLabelIds[s], {}, box);
            m_labels[s]->setText(QString::number(i + 1));
            m_lists[s] = reg(kListIds[s], new QComboBox(box));
            m_lists[s]->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            grid->addWidget(m_labels[s], i, 0);
            grid->addWidget(m_lists[s], i, 1);
            // The number alone would not tell the groups' lists apart.
            m_labels[s]->setBuddy(m_lists[s]);
            const Label title = kGroupTitles[g];
            nameControl(m_lists[s],
                        QStringLiteral("%1, display pen %2").arg(utf8(title.en)).arg(i + 1),
                        QString::fromUtf8("%1、表示ﾍﾟﾝ%2").arg(utf8(title.ja)).arg(i + 1));
        }
        // The empty row below the last place takes the spare height, so the visible rows stay
        // together at the top when later ones are hidden.
        grid->setRowStretch(kDisplayGroupSlots, 1);
        row->addWidget(box);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = makeButton(IdOk, {"", "OK"});
    m_cancel = makeButton(IdCancel, {"ｷｬﾝｾﾙ", "Cancel"});
    // Enter on a focused button presses that button, anywhere else OK.
    m_ok->setAutoDefault(true);
    m_cancel->setAutoDefault(true);
    m_ok->setDefault(true);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    top->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &DisplayGroupsDialog::onOk);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void DisplayGroupsDialog::fillLists() {
    const QString none = text({"設定無し", "No select"});
    const std::vector<OfferedPen> pens = offeredPens(m_image, m_inputChannels, m_codec, m_codePage);
    // Position 0 is "No select" with value 0. Pens are stored as index + 1, so that pen 0 stays
    // distinct from no pen: offered pens 0, 2 and 5 make the table 0, 1, 3, 6.
    m_values.assign(1, 0);
    for (const OfferedPen& pen : pens) {
        m_values.push_back(pen.pen + 1);
    }
    // Entries go in the same order as m_values; a list position is meaningless without that match.
    for (QComboBox* list : m_lists) {
        list->clear();
        list->addItem(none);
        for (const OfferedPen& pen : pens) {
            list->addItem(pen.tag);
        }
    }
}

// A stored value whose pen is not offered matches no entry and falls back to position 0, so
// pressing OK afterwards stores 0 for that place.
void DisplayGroupsDialog::selectPlaces() {
    for (int s = 0; s < kPlaces; ++s) {
        const std::int32_t value = place(m_groups, s);
        int position = 0;
        for (std::size_t i = 1; i < m_values.size(); ++i) {
            if (m_values[i] == value) {
                position = static_cast<int>(i);
                break;
            }
        }
        m_lists[s]->setCurrentIndex(position);
    }
}

void DisplayGroupsDialog::showPlaces() {
    const int shown = placesShown(m_penCount);
    for (int s = 0; s < kPlaces; ++s) {
        // The limit applies within each group: with 4 places shown, s = 11 (slot 3) is visible and
        // s = 13 (slot 5) is hidden.
        const bool visible = s % kDisplayGroupSlots < shown;
        m_labels[s]->setVisible(visible);
        m_lists[s]->setVisible(visible);
    }
    for (QGroupBox* box : m_boxes) {
        box->setVisible(true);
    }
}

void DisplayGroupsDialog::onOk() {
    // Hidden places are written too, as their lists show them.
    for (int s = 0; s < kPlaces; ++s) {
        // A combo box without a selection reports -1, which the range test below turns into 0.
        const int position = m_lists[s]->currentIndex();
        place(m_groups, s) =
            position >= 0 && position < static_cast<int>(m_values.size()) ? m_values[position] : 0;
    }
    m_okPressed = true;
    // The base class version is named explicitly, because this class's accept calls onOk and would
    // recurse without end.
    QDialog::accept();
}

// Routes every acceptance through onOk, so the places are stored and the flag is set however the
// dialog is accepted.
void DisplayGroupsDialog::accept() {
    onOk();
}
