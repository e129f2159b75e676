#pragma once

// The comment groups: seven groups with a name and a colour, eight comments each with an optional
// automatic write-in rule, and the global direct input setting. One group and one comment are on
// screen at a time; stepping to another one first stores the one on screen with the threshold
// check. The dialog edits the opener's edit copy.

#include "core/platform/LocalCodePage.h"
#include "core/record/DeviceText.h"
#include "core/record/SettingImage.h"
#include "ui/widgets/Dialog.h"

#include <QWidget>

#include <cstddef>
#include <string>

class ColourSwatch;

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CommentDialog : public Dialog {
    Q_OBJECT
public:
    enum : int {
        IdOk = 1,
        IdCancel = 2,
        IdDirectInputLabel = 1456,
        IdDirectInput = 1001,
        IdPrevGroup = 1448,
        IdGroupLabel = 1453,
        IdNextGroup = 1451,
        IdNameLabel = 1455,
        IdName = 1480,
        IdColorLabel = 1457,
        IdColorSwatch = 1481,
        IdColorChange = 1482,
        IdCommentBox = 1459,
        IdPrevComment = 1462,
        IdCommentLabel = 1487,
        IdNextComment = 1485,
        IdComment = 1465,
        IdAutoWriteLabel = 1491,
        IdAutoWrite = 1489,
        IdSignalKindLabel = 1493,
        IdSignalKind = 1492,
        IdThresholdLabel = 1498,
        IdThreshold = 1472,
        IdConditionLabel = 1499,
        IdCondition = 1497,
        IdPenLabel = 1093,
        IdPen = 1495,
    };

    // Typing limits of the edits, in bytes of local text, and the device field capacities.
    static constexpr int kNameBytes = 20;
    static constexpr int kCommentBytes = 60;
    static constexpr int kThresholdBytes = 6;

    CommentDialog(EditImage& image, const DeviceText& codec, const LocalCodePage& codePage,
                  QWidget* parent = nullptr);
    ~CommentDialog() override;

    // Runs the dialog modally on the edit copy; true when it ended with OK (the opener then takes
    // the edit copy over, otherwise drops it).
    static bool openOn(EditImage& image, const DeviceText& codec, const LocalCodePage& codePage,
                       QWidget* parent = nullptr);

    int currentGroup() const { return m_group; }     // 1..7
    int currentComment() const { return m_comment; } // 1..8
    Colour groupColour() const { return m_color; }
    int triggerPen() const { return m_triggerPen; }
    bool okPressed() const { return m_okPressed; }

    // Role operations.
    void loadComment();
    // True when stored; false when the threshold check failed (message shown, focus on it).
    bool storeComment(bool skipChecks);
    void updateCommentLayout();

public slots:
    void onPrevGroup();
    void onNextGroup();
    void onPrevComment();
    void onNextComment();
    void onNameChanged();
    void onCommentChanged();
    void onThresholdChanged();
    void onAutoWriteChanged();
    void onSignalKindChanged();
    void onPenChanged();
    void onColorChange();
    void onOk();
    void accept() override;

private:
    void buildDialog();
    void fillPenList();
    void fillConditionList(bool discrete);
    void stepTo(int group, int comment);
    void storeReloadLayout();

    CommentGroup& group() { return m_image.commentGroup[m_group - 1]; }
    int commentIndex() const { return m_comment - 1; }

    std::string localText(const QLineEdit* edit) const;
    QString shownName(const CommentGroup& grp) const;
    // Cuts an edit to n device characters, keeping the cursor after the same characters, also
    // when characters the device lacks are dropped before it.
    void cutToDevice(QLineEdit* edit, std::size_t n);
    // Takes the characters just typed out again while the edit's local text is too long: no more
    // than the keystroke added, so a longer text loaded from the record is never cut.
    void limitTyped(QLineEdit* edit, int& lastLength, int maxBytes);

    EditImage& m_image;
    const DeviceText& m_codec;
    const LocalCodePage& m_codePage;
    int m_group = 1;
    int m_comment = 1;
    Colour m_color = 0;
    int m_triggerPen = 0;
    bool m_okPressed = false;
    // Lengths of the edits after the last change, to tell what a keystroke added.
    int m_nameLength = 0;
    int m_commentLength = 0;
    int m_thresholdLength = 0;

    QLabel* m_directInputLabel = nullptr;
    QComboBox* m_directInput = nullptr;
    QPushButton* m_prevGroup = nullptr;
    QLabel* m_groupLabel = nullptr;
    QPushButton* m_nextGroup = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_colorLabel = nullptr;
    ColourSwatch* m_swatch = nullptr;
    QPushButton* m_colorChange = nullptr;
    QGroupBox* m_commentBox = nullptr;
    QPushButton* m_prevComment = nullptr;
    QLabel* m_commentLabel = nullptr;
    QPushButton* m_nextComment = nullptr;
    QLineEdit* m_commentEdit = nullptr;
    QLabel* m_autoWriteLabel = nullptr;
    QComboBox* m_autoWrite = nullptr;
    QLabel* m_signalKindLabel = nullptr;
    QComboBox* m_signalKind = nullptr;
    QLabel* m_thresholdLabel = nullptr;
    QLineEdit* m_threshold = nullptr;
    QLabel* m_conditionLabel = nullptr;
    QComboBox* m_condition = nullptr;
    QLabel* m_penLabel = nullptr;
    QComboBox* m_pen = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
