/*
 * Edits the comment settings of an image in a modal dialog that shows one comment of one group at
 * a time. loadComment fills the controls from the group and comment that m_group and m_comment
 * select, and storeComment writes them back. Steps, list changes that alter the layout, and OK all
 * pass through storeComment, so the image changes while the dialog is still open. Typed text is
 * cut to its limits on each edit, while the colour and the trigger pen wait in m_color and
 * m_triggerPen for the next store. updateCommentLayout runs after a load, because it reads both
 * the controls and the stored signal kind.
 */
#include "ui/editors/groups/CommentDialog.h"

#include "core/record/NumberText.h"

#include "core/record/ChoiceLists.h"
#include "core/record/PenRules.h"
#include "ui/editors/common/EditFilters.h"
#include "ui/editors/common/ListPicker.h"
#include "ui/editors/groups/OfferedPens.h"
#include "ui/widgets/ChoiceListBox.h"
#include "ui/widgets/ColourRef.h"
#include "ui/widgets/ColourSwatch.h"
#include "ui/widgets/Prompter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string_view>

namespace {

// Positions in the signal kind, write-in and discrete condition lists.
constexpr int kDiscrete = 1;
constexpr int kDisable = 0;
constexpr int kEnable = 1;
constexpr int kUp = 0;
constexpr int kDown = 1;

constexpr Label kThresholdNotSet{"条件が設定されていません。", "The Threshold is not set."};

// A list without a selection (a stored value outside the list) keeps the stored value.
int positionOr(const QComboBox* box, int stored) {
    // currentIndex() is -1 without a selection. With a stored 7 and a list of two entries nothing
    // is selected, and 7 comes back, so merely opening and storing a comment does not alter it.
    const int position = box->currentIndex();
    return position >= 0 ? position : stored;
}

using EditFilters::rewrite;

} // namespace

// --- Construction -----------------------------------------------------------------------------

CommentDialog::CommentDialog(EditImage& image, const DeviceText& codec,
                             const LocalCodePage& codePage, QWidget* parent)
    : Dialog(codec.locale().uiLang, parent), m_image(image), m_codec(codec), m_codePage(codePage) {
    // The order matters: the lists need their entries before loadComment can select one, and the
    // layout depends on what was loaded. The condition list is missing here because its entries
    // depend on the signal kind, so loadComment fills it.
    buildDialog();
    applyLanguage();
    fillOptionList(m_autoWrite, ChoiceList::CommentAutoWrite, uiLang());
    fillOptionList(m_signalKind, ChoiceList::CommentSignalKind, uiLang());
    fillOptionList(m_directInput, ChoiceList::DirectInput, uiLang());
    fillPenList();
    loadComment();
    updateCommentLayout();
}

CommentDialog::~CommentDialog() = default;

bool CommentDialog::openOn(EditImage& image, const DeviceText& codec, const LocalCodePage& codePage,
                           QWidget* parent) {
    // The dialog works on the caller's image directly, so a false result does not mean that the
    // image is unchanged: steps taken before Cancel have already been stored.
    CommentDialog dialog(image, codec, codePage, parent);
    return dialog.runModal() == QDialog::Accepted && dialog.okPressed();
}

void CommentDialog::buildDialog() {
    setWindowTitle(QStringLiteral("Comment"));
    setJapaneseTitle(QString::fromUtf8("ｺﾒﾝﾄ設定"));

    auto* top = new QVBoxLayout(this);

    auto* head = new QGridLayout;
    top->addLayout(head);
    m_directInputLabel = makeLabel(IdDirectInputLabel, {"ﾀﾞｲﾚｸﾄﾓｰﾄﾞ", "Direct input"});
    m_directInput = reg(IdDirectInput, new QComboBox(this));
    head->addWidget(m_directInputLabel, 0, 0);
    head->addWidget(m_directInput, 0, 1, 1, 2);

    auto* groupRow = new QHBoxLayout;
    m_prevGroup = makeButton(IdPrevGroup, {"", "<<"});
    m_groupLabel = makeLabel(IdGroupLabel, {});
    m_groupLabel->setAlignment(Qt::AlignCenter);
    m_nextGroup = makeButton(IdNextGroup, {"", ">>"});
    groupRow->addWidget(m_prevGroup);
    groupRow->addWidget(m_groupLabel, 1);
    groupRow->addWidget(m_nextGroup);
    head->addLayout(groupRow, 1, 0, 1, 3);

    m_nameLabel = makeLabel(IdNameLabel, {"ｸﾞﾙｰﾌﾟ名", "Name"});
    m_name = reg(IdName, new QLineEdit(this));
    head->addWidget(m_nameLabel, 2, 0);
    head->addWidget(m_name, 2, 1, 1, 2);

    m_colorLabel = makeLabel(IdColorLabel, {"ｸﾞﾙｰﾌﾟ色", "Color"});
    m_swatch = reg(IdColorSwatch, new ColourSwatch(this));
    m_swatch->setMinimumSize(40, 18);
    m_colorChange = makeButton(IdColorChange, {"変更", "Change"});
    head->addWidget(m_colorLabel, 3, 0);
    head->addWidget(m_swatch, 3, 1);
    head->addWidget(m_colorChange, 3, 2);
    head->setColumnStretch(1, 1);
    m_directInputLabel->setBuddy(m_directInput);
    m_nameLabel->setBuddy(m_name);
    m_colorLabel->setBuddy(m_colorChange);
    nameControl(m_colorChange, {"ｸﾞﾙｰﾌﾟ色", "Color"}, {" 変更", ", change"});
    nameSymbolButton(m_prevGroup, {"前のｸﾞﾙｰﾌﾟ", "Previous group"});
    nameSymbolButton(m_nextGroup, {"次のｸﾞﾙｰﾌﾟ", "Next group"});

    m_commentBox = makeGroup(IdCommentBox, {"ｺﾒﾝﾄ", "Comment"});
    top->addWidget(m_commentBox);
    auto* box = new QGridLayout(m_commentBox);

    auto* commentRow = new QHBoxLayout;
    m_prevComment = makeButton(IdPrevComment, {"", "<"}, m_commentBox);
    m_commentLabel = makeLabel(IdCommentLabel, {}, m_commentBox);
    m_commentLabel->setAlignment(Qt::AlignCenter);
    m_nextComment = makeButton(IdNextComment, {"", ">"}, m_commentBox);
    commentRow->addWidget(m_prevComment);
    commentRow->addWidget(m_commentLabel, 1);
    commentRow->addWidget(m_nextComment);
    box->addLayout(commentRow, 0, 0, 1, 2);

    m_commentEdit = reg(IdComment, new QLineEdit(m_commentBox));
    nameSymbolButton(m_prevComment, {"前のｺﾒﾝﾄ", "Previous comment"});
    nameSymbolButton(m_nextComment, {"次のｺﾒﾝﾄ", "Next comment"});
    box->addWidget(m_commentEdit, 1, 0, 1, 2);

    m_autoWriteLabel = makeLabel(IdAutoWriteLabel, {"自動書き込み", "Auto write in"}, m_commentBox);
    m_autoWrite = reg(IdAutoWrite, new QComboBox(m_commentBox));
    m_signalKindLabel =
        makeLabel(IdSignalKindLabel, {"書き込み信号", "Discrete/Analog"}, m_commentBox);
    m_signalKind = reg(IdSignalKind, new QComboBox(m_commentBox));
    m_thresholdLabel = makeLabel(IdThresholdLabel, {"条件", "Threshold"}, m_commentBox);
    m_threshold = reg(IdThreshold, new QLineEdit(m_commentBox));
    m_conditionLabel = makeLabel(IdConditionLabel, {"比較", "Condition"}, m_commentBox);
    m_condition = reg(IdCondition, new QComboBox(m_commentBox));
    m_penLabel = makeLabel(IdPenLabel, {"対象ﾍﾟﾝ番号", "Pen number"}, m_commentBox);
    m_pen = reg(IdPen, new QComboBox(m_commentBox));
    addRow(box, m_autoWriteLabel, m_autoWrite);
    addRow(box, m_signalKindLabel, m_signalKind);
    addRow(box, m_thresholdLabel, m_threshold);
    addRow(box, m_conditionLabel, m_condition);
    addRow(box, m_penLabel, m_pen);
    box->setColumnStretch(1, 1);
    // rowCount() is the index just past the last row, so this empty row takes the spare height and
    // the rows above stay together when some of them are hidden.
    box->setRowStretch(box->rowCount(), 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = makeButton(IdOk, {"", "OK"});
    // The one button that Enter presses, also while it has the focus.
    m_ok->setAutoDefault(true);
    m_ok->setDefault(true);
    m_cancel = makeButton(IdCancel, {"ｷｬﾝｾﾙ", "Cancel"});
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    top->addLayout(buttons);

    // Both backward buttons start disabled: the dialog opens on group 1, comment 1.
    m_prevGroup->setEnabled(false);
    m_prevComment->setEnabled(false);

    connect(m_prevGroup, &QPushButton::clicked, this, &CommentDialog::onPrevGroup);
    connect(m_nextGroup, &QPushButton::clicked, this, &CommentDialog::onNextGroup);
    connect(m_prevComment, &QPushButton::clicked, this, &CommentDialog::onPrevComment);
    connect(m_nextComment, &QPushButton::clicked, this, &CommentDialog::onNextComment);
    connect(m_colorChange, &QPushButton::clicked, this, &CommentDialog::onColorChange);
    connect(m_ok, &QPushButton::clicked, this, &CommentDialog::onOk);
    // Cancel skips storeComment, so what the controls hold at that moment is dropped. It restores
    // nothing that was stored earlier; that is left to the owner of the image.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // textEdited fires for the user's typing but not for setText, so loadComment can fill the
    // edits without running the limits against the lengths of the previous comment.
    connect(m_name, &QLineEdit::textEdited, this, &CommentDialog::onNameChanged);
    connect(m_commentEdit, &QLineEdit::textEdited, this, &CommentDialog::onCommentChanged);
    connect(m_threshold, &QLineEdit::textEdited, this, &CommentDialog::onThresholdChanged);
    // A pick of the entry shown changes nothing: it would store and reload the comment.
    onNewChoice(m_autoWrite, this, [this] { onAutoWriteChanged(); });
    onNewChoice(m_signalKind, this, [this] { onSignalKindChanged(); });
    onNewChoice(m_pen, this, [this] { onPenChanged(); });
}

void CommentDialog::fillPenList() {
    m_pen->clear();
    for (const OfferedPen& pen :
         offeredPens(m_image, m_image.sysInputChannels, m_codec, m_codePage)) {
        // The pen number travels as item data, because a position in the list need not equal the
        // pen number. loadComment finds the entry by this data and onPenChanged reads it back.
        m_pen->addItem(pen.tag, pen.pen);
    }
}

// The two signal kinds have different condition lists, so this has to run before a stored
// condition is selected.
void CommentDialog::fillConditionList(bool discrete) {
    fillOptionList(m_condition,
                   discrete ? ChoiceList::CommentDiscreteCondition
                            : ChoiceList::CommentAnalogCondition,
                   uiLang());
}

// --- Role operations --------------------------------------------------------------------------

std::string CommentDialog::localText(const QLineEdit* edit) const {
    return m_codePage.fromUi(edit->text());
}

// loadComment shows this text and storeComment compares against it. Both must use the same
// conversion, or an untouched name would look edited and be rewritten.
QString CommentDialog::shownName(const CommentGroup& grp) const {
    return m_codec.toUi(grp.name, kCommentGroupNameChars);
}

void CommentDialog::loadComment() {
    const CommentGroup& grp = group();
    const int j = commentIndex();

    m_directInput->setCurrentIndex(m_image.commentDirectInput);

    m_groupLabel->setText(text({"ｸﾞﾙｰﾌﾟ", "Group"}) + QString::number(m_group));
    m_commentLabel->setText(text({"ｺﾒﾝﾄ", "Comment"}) + QString::number(m_comment));
    // The edit reads as the comment it holds.
    nameControl(m_commentEdit, m_commentLabel, {});
    m_name->setText(shownName(grp));
    m_color = grp.color;
    m_swatch->setColour(m_color);
    const QString comment = m_codec.uiField(grp.comment[j]);
    m_commentEdit->setText(comment);

    // An empty comment shows as disabled whatever is stored, and the next store then writes that 0
    // to the image.
    m_autoWrite->setCurrentIndex(comment.isEmpty() ? kDisable : grp.autoWrite[j]);

    const bool discrete = grp.signalKind[j] == kDiscrete;
    m_signalKind->setCurrentIndex(grp.signalKind[j]);
    fillConditionList(discrete);
    if (discrete) {
        // A condition past the list shows its first entry.
        const int condition = grp.discreteCondition[j];
        // storeComment files the shown position under the newly chosen kind, so after a switch
        // from analog to discrete this field can hold a position of the analog list. A 2, for
        // example, shows as entry 0 here, and the next store writes the 0.
        m_condition->setCurrentIndex(condition > kDown ? kUp : condition);
    } else {
        m_condition->setCurrentIndex(grp.analogCondition[j]);
    }

    // A pen that is no longer offered shows no entry but stays the trigger pen.
    m_triggerPen = grp.penIndex[j];
    m_pen->setCurrentIndex(m_pen->findData(m_triggerPen));

    m_threshold->setText(m_codePage.toUi(numberText(grp.thresholdText[j])));

    // setText does not trigger the edit handlers, so the lengths are taken here by hand.
    // limitTyped measures the next edit against them; a stale length would make it miscount the
    // characters just added.
    m_nameLength = static_cast<int>(m_name->text().size());
    m_commentLength = static_cast<int>(m_commentEdit->text().size());
    m_thresholdLength = static_cast<int>(m_threshold->text().size());
}

// Writes the controls to the current group and comment. Everything that can refuse comes before
// the first write, so a false result leaves the image as it was. skipChecks serves the list
// changes, which must go through while the threshold is still empty.
bool CommentDialog::storeComment(bool skipChecks) {
    CommentGroup& grp = group();
    const int j = commentIndex();
    const std::string threshold = localText(m_threshold);
    const int autoWrite = positionOr(m_autoWrite, grp.autoWrite[j]);
    const int signalKind = positionOr(m_signalKind, grp.signalKind[j]);
    const bool analog = signalKind != kDiscrete;

    // Only an enabled analog comment needs a threshold; a discrete or disabled one may leave it
    // empty.
    if (!skipChecks && autoWrite == kEnable && analog && threshold.empty()) {
        Prompter::instance().message(this, text(kThresholdNotSet), MessageButtons::Ok,
                                     MessageIcon::None);
        m_threshold->setFocus(Qt::OtherFocusReason);
        return false;
    }

    m_image.commentDirectInput = positionOr(m_directInput, m_image.commentDirectInput);

    // A text that still shows what the field holds keeps its units: what it shows need not
    // convert back to them (Japanese device text in another code page, for one).
    if (m_name->text() != shownName(grp)) {
        // Clearing the whole field first keeps the tail of a longer old name from surviving behind
        // a shorter new one.
        std::fill(std::begin(grp.name), std::end(grp.name), u'\0');
        m_codec.writeUiUnits(grp.name, kCommentGroupNameChars, m_name->text());
    }
    // Name and colour belong to the group, not to the comment, so storing any comment of the group
    // updates them for all its comments.
    grp.color = m_color;
    if (m_commentEdit->text() != m_codec.uiField(grp.comment[j])) {
        m_codec.writeUiField(grp.comment[j], m_commentEdit->text());
    }

    grp.autoWrite[j] = static_cast<std::uint8_t>(autoWrite & 0xFF);
    grp.signalKind[j] = signalKind;
    // The threshold is kept both as text and as a value. Both are set from the same string here so
    // that they agree.
    setNumberText(grp.thresholdText[j], threshold);
    grp.threshold[j] = decimalValue(threshold);
    // Only the condition of the chosen kind is written; the other kind keeps its own for a later
    // switch back.
    if (analog) {
        grp.analogCondition[j] = positionOr(m_condition, grp.analogCondition[j]);
    } else {
        grp.discreteCondition[j] = positionOr(m_condition, grp.discreteCondition[j]);
    }
    // Taken from m_triggerPen and not from the list, which shows no entry when the stored pen is
    // not among those offered.
    grp.penIndex[j] = m_triggerPen;
    return true;
}

void CommentDialog::updateCommentLayout() {
    m_prevComment->setEnabled(m_comment > 1);
    m_nextComment->setEnabled(m_comment < kCommentsPerGroup);

    // Write-in can only be chosen for a comment with text, so label and list are greyed while the
    // edit is empty.
    const bool hasText = !m_commentEdit->text().isEmpty();
    m_autoWriteLabel->setEnabled(hasText);
    m_autoWrite->setEnabled(hasText);

    // Hiding the rows does not clear them: storeComment still reads the hidden controls, so the
    // settings survive while write-in is disabled.
    const bool rules = m_autoWrite->currentIndex() == kEnable;
    // The threshold row follows the stored kind: a list change stores before it re-lays out.
    const bool analog = group().signalKind[commentIndex()] != kDiscrete;
    for (QWidget* w :
         {static_cast<QWidget*>(m_signalKindLabel), static_cast<QWidget*>(m_signalKind),
          static_cast<QWidget*>(m_conditionLabel), static_cast<QWidget*>(m_condition),
          static_cast<QWidget*>(m_penLabel), static_cast<QWidget*>(m_pen)}) {
        w->setVisible(rules);
    }
    m_thresholdLabel->setVisible(rules && analog);
    m_threshold->setVisible(rules && analog);
}

// --- Steps ------------------------------------------------------------------------------------

void CommentDialog::stepTo(int groupNumber, int comment) {
    // The store has to come before m_group and m_comment change, since they decide where it
    // writes. If it is refused, the dialog stays on the comment that needs the threshold.
    if (!storeComment(false)) {
        return;
    }
    m_group = groupNumber;
    m_comment = comment;
    loadComment();
    updateCommentLayout();
    m_prevGroup->setEnabled(m_group > 1);
    m_nextGroup->setEnabled(m_group < kCommentGroups);
    update();
}

void CommentDialog::onPrevGroup() {
    if (m_group > 1) {
        // A group step lands on comment 1 of the neighbouring group, whichever comment was shown
        // before.
        stepTo(m_group - 1, 1);
    }
}

void CommentDialog::onNextGroup() {
    if (m_group < kCommentGroups) {
        stepTo(m_group + 1, 1);
    }
}

void CommentDialog::onPrevComment() {
    if (m_comment > 1) {
        // Comment steps stay inside the group; at comment 1 there is no step back into the
        // previous group.
        stepTo(m_group, m_comment - 1);
    }
}

void CommentDialog::onNextComment() {
    if (m_comment < kCommentsPerGroup) {
        stepTo(m_group, m_comment + 1);
    }
}

// --- Edits ------------------------------------------------------------------------------------

void CommentDialog::limitTyped(QLineEdit* edit, int& lastLength, int maxBytes) {
    // Enforces a byte limit by taking back what was just typed, not the end of the text. With a
    // limit of 10, typing three one-byte characters into a 9-byte text gives 12 bytes; the two
    // characters before the cursor go and the first typed one stays. The size is measured after
    // conversion to the local code page, where one character may take several bytes.
    QString text = edit->text();
    int cursor = edit->cursorPosition();
    int added = static_cast<int>(text.size()) - lastLength;
    // An edit that did not lengthen the text removes nothing, and the count in added keeps the
    // loop from eating into characters that were there before.
    while (added > 0 && cursor > 0 &&
           m_codePage.fromUi(text).size() > static_cast<std::size_t>(maxBytes)) {
        text.remove(cursor - 1, 1);
        --cursor;
        --added;
    }
    rewrite(edit, text, cursor);
}

void CommentDialog::cutToDevice(QLineEdit* edit, std::size_t n) {
    const auto cut = [this, n](const QString& text) { return m_codec.cutUiToDeviceChars(text, n); };
    const QString text = edit->text();
    const QString kept = cut(text);
    if (kept == text) {
        return;
    }
    // The new cursor position is the length of the text left of the cursor after the same cut, so
    // it cannot end up beyond the kept text.
    rewrite(edit, kept, static_cast<int>(cut(text.left(edit->cursorPosition())).size()));
}

void CommentDialog::onNameChanged() {
    // The byte limit goes first because it gives up the newly typed characters; the device cut
    // then works on the whole text. The length is taken last, as both may have shortened the text.
    limitTyped(m_name, m_nameLength, kNameBytes);
    cutToDevice(m_name, kCommentGroupNameChars);
    m_nameLength = static_cast<int>(m_name->text().size());
}

void CommentDialog::onCommentChanged() {
    limitTyped(m_commentEdit, m_commentLength, kCommentBytes);
    cutToDevice(m_commentEdit, kCommentChars);
    m_commentLength = static_cast<int>(m_commentEdit->text().size());
    if (m_commentEdit->text().isEmpty()) {
        // Setting the index from code does not fire activated(), so no store happens here. The
        // layout update below sees the disabled list and hides the rule rows.
        m_autoWrite->setCurrentIndex(kDisable);
    }
    // Also when text appears: the write-in list becomes usable for a new comment at once.
    updateCommentLayout();
}

void CommentDialog::onThresholdChanged() {
    // Characters are filtered before the length is compared. Pasting "a5" after "12" leaves "125",
    // which counts as one added character and not two.
    EditFilters::keepChars(m_threshold, &EditFilters::isNumberChar);
    limitTyped(m_threshold, m_thresholdLength, kThresholdBytes);
    m_thresholdLength = static_cast<int>(m_threshold->text().size());
}

// --- Lists, colour, OK ------------------------------------------------------------------------

void CommentDialog::storeReloadLayout() {
    // Storing first keeps typed text that the reload would otherwise overwrite with the old
    // values. The reload then rebuilds the condition list for the chosen kind. The check is
    // skipped because the threshold row appears only after write-in is enabled, so it could not
    // have been filled in yet.
    storeComment(true);
    loadComment();
    updateCommentLayout();
    update();
}

void CommentDialog::onAutoWriteChanged() {
    storeReloadLayout();
}

void CommentDialog::onSignalKindChanged() {
    storeReloadLayout();
}

void CommentDialog::onPenChanged() {
    const int position = m_pen->currentIndex();
    if (position >= 0) {
        // Only the working value changes; it reaches the image with the next store.
        m_triggerPen = m_pen->itemData(position).toInt();
    }
}

void CommentDialog::onColorChange() {
    // An empty result means no colour was chosen and leaves m_color alone. A chosen one goes to
    // the swatch now and to the group with the next store.
    const std::optional<std::uint32_t> chosen = Prompter::instance().colour(this, m_color);
    if (chosen) {
        m_color = *chosen;
        m_swatch->setColour(m_color);
        update();
    }
}

void CommentDialog::onOk() {
    if (!storeComment(false)) {
        return;
    }
    m_okPressed = true;
    // The base version is named explicitly: a plain accept() would call the override below, which
    // calls onOk again without end.
    QDialog::accept();
}

void CommentDialog::accept() {
    // Sends every accept() of the dialog through the same check and store as the OK button, so it
    // cannot close as accepted with unstored edits.
    onOk();
}
