/*
 * Joins four line edits into one address control by filtering their events and watching their
 * textEdited signals. Key presses reach eventFilter before the field does; what it lets through is
 * edited by the field itself, and textEdited then clamps the number, may move the focus on and
 * emits edited(). Pastes from the keyboard, the context menu and a middle click go through
 * pasteInto, as does a dropped whole address. m_movedOnTo links the two routes: the textEdited
 * handler sets it after an automatic move, and the next key press reads and resets it.
 */
#include "ui/widgets/IpAddressEdit.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace {

constexpr int kOctetMax = 255;
constexpr int kOctetDigits = 3;
constexpr int kLastOctet = IpAddressEdit::kOctetCount - 1;

// Keeps the field a number of 0..255; the cursor stays where the user typed.
void clampField(QLineEdit* field) {
    // An empty field fails toInt and is left alone, so clamping never turns a blank into 0.
    // setText puts the cursor at the end and emits no textEdited, so the cursor is restored by
    // hand and the handler is not entered again. Typing 6 after "25" gives 256, which becomes 255
    // with the cursor at 3.
    const QString text = field->text();
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok && value > kOctetMax) {
        const int cursor = field->cursorPosition();
        field->setText(QString::number(kOctetMax));
        field->setCursorPosition(std::min(cursor, kOctetDigits));
    }
}

// The text a field would hold with `text` put in place of its selection (or at its cursor).
QString withInserted(const QLineEdit* field, const QString& text) {
    // Nothing is changed in the field; the result is only for testing a paste beforehand. With
    // "12" and the 2 selected, "34" gives "134".
    QString result = field->text();
    if (field->hasSelectedText()) {
        result.replace(field->selectionStart(), field->selectedText().size(), text);
    } else {
        result.insert(field->cursorPosition(), text);
    }
    return result;
}

bool isOctetText(const QString& text) {
    // The digits are checked before the value because toInt alone would also accept a sign, as in
    // "+5".
    static const QRegularExpression digits(QStringLiteral("^[0-9]{0,3}$"));
    return digits.match(text).hasMatch() && (text.isEmpty() || text.toInt() <= kOctetMax);
}

} // namespace

IpAddressEdit::IpAddressEdit(QWidget* parent) : QWidget(parent) {
    // One framed box with the four fields and their dots, like the system's own control.
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setBackgroundRole(QPalette::Base);
    frame->setAutoFillBackground(true);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(0);

    // The pattern limits digits, not the value: 256 to 999 get past it and are brought down to 255
    // by clampField.
    auto* validator = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(kOctetDigits)), this);
    for (int i = 0; i < kOctetCount; ++i) {
        auto* field = new QLineEdit(frame);
        field->setObjectName(QStringLiteral("octet%1").arg(i));
        field->setFrame(false);
        field->setMaxLength(kOctetDigits);
        field->setValidator(validator);
        field->setAlignment(Qt::AlignCenter);
        field->setMinimumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("0000")));
        field->installEventFilter(this);
        connect(field, &QLineEdit::textEdited, this, [this, i, field] {
            clampField(field);
            // A full field moves on to the next one, as the system's control does.
            if (field->text().size() == kOctetDigits && field->cursorPosition() == kOctetDigits &&
                i < kLastOctet) {
                // Moving the focus sends this field a FocusOut, which resets m_movedOnTo, so the
                // marker has to be set after setFocus. The contents are selected so that the next
                // digit replaces them. A third digit typed in the middle of a field leaves the
                // cursor short of 3 and does not move on.
                m_fields[i + 1]->setFocus();
                m_fields[i + 1]->selectAll();
                m_movedOnTo = i + 1;
            }
            emit edited();
        });
        m_fields[i] = field;
        row->addWidget(field, 1);
        if (i < kLastOctet) {
            auto* dot = new QLabel(QStringLiteral("."), frame);
            dot->setAlignment(Qt::AlignCenter);
            row->addWidget(dot);
        }
    }
    // Focus given to the control as a whole lands in the first octet.
    setFocusProxy(m_fields[0]);
}

void IpAddressEdit::setAddress(const std::array<int, kOctetCount>& octets) {
    for (int i = 0; i < kOctetCount; ++i) {
        // Out-of-range values are clamped, 300 to 255 and -1 to 0. setText emits no textEdited, so
        // edited() stays silent here.
        m_fields[i]->setText(QString::number(std::clamp(octets[i], 0, kOctetMax)));
    }
}

std::array<int, IpAddressEdit::kOctetCount> IpAddressEdit::address() const {
    std::array<int, kOctetCount> octets{};
    for (int i = 0; i < kOctetCount; ++i) {
        octets[i] = std::clamp(m_fields[i]->text().toInt(), 0, kOctetMax);
    }
    return octets;
}

bool IpAddressEdit::isBlank() const {
    return std::all_of(m_fields.begin(), m_fields.end(),
                       [](const QLineEdit* f) { return f->text().isEmpty(); });
}

void IpAddressEdit::clear() {
    for (QLineEdit* field : m_fields) {
        field->clear();
    }
}

QLineEdit* IpAddressEdit::field(int index) const {
    return index >= 0 && index < kOctetCount ? m_fields[index] : nullptr;
}

std::optional<std::array<int, IpAddressEdit::kOctetCount>>
IpAddressEdit::parseAddress(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    std::array<int, kOctetCount> octets{};
    for (int i = 0; i < kOctetCount; ++i) {
        octets[i] = match.captured(i + 1).toInt();
        if (octets[i] > kOctetMax) {
            return std::nullopt;
        }
    }
    return octets;
}

int IpAddressEdit::indexOf(const QObject* watched) const {
    // Gives -1 for an object that is not one of the fields, which eventFilter passes to the base
    // class.
    const auto it = std::find(m_fields.begin(), m_fields.end(), watched);
    return it == m_fields.end() ? -1 : static_cast<int>(it - m_fields.begin());
}

void IpAddressEdit::moveTo(int i, int cursor) {
    QLineEdit* field = m_fields[i];
    // Drops any selection, so that typing after an arrow or Backspace move adds to the octet
    // instead of replacing it.
    field->setFocus();
    field->deselect();
    field->setCursorPosition(cursor);
}

void IpAddressEdit::pasteInto(int i, const QString& text) {
    if (const auto octets = parseAddress(text)) {
        // The whole address replaces all four fields whichever one received it. setAddress emits
        // nothing, so edited() is emitted here, once for the four changes.
        setAddress(*octets);
        moveTo(kLastOctet, static_cast<int>(m_fields[kLastOctet]->text().size()));
        emit edited();
        return;
    }
    // Anything else only when the field stays an octet: a partial paste would be a guess.
    QLineEdit* field = m_fields[i];
    // With "10" and the cursor at its end, "0" is accepted as 100, while "00" would make "1000"
    // and is refused with the field untouched.
    if (!text.isEmpty() && isOctetText(withInserted(field, text))) {
        field->insert(text); // an edit of the user's: textEdited follows
    }
}

// Returns true when the key is used up and must not reach the field. Returning for a lone modifier
// before the marker is touched keeps it alive until a real key arrives.
bool IpAddressEdit::handleKey(int i, const QKeyEvent& key) {
    // A modifier pressed on its own is no keystroke yet.
    switch (key.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        return false;
    default:
        break;
    }
    // The marker counts for one keystroke, so it is copied and reset before anything else. A digit
    // that fills a field sets it again later, when the field handles the key and emits textEdited.
    const int movedOnTo = m_movedOnTo;
    m_movedOnTo = -1;
    QLineEdit* field = m_fields[i];
    // Shift or Control with an arrow selects or jumps by words inside the field.
    const bool plainKey = (key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                              Qt::AltModifier | Qt::MetaModifier)) == 0;
    if (key.matches(QKeySequence::Paste)) {
        pasteInto(i, QGuiApplication::clipboard()->text());
        return true;
    }
    // A selection rules out both ends, so Backspace deletes the selected text and an arrow acts on
    // the selection instead of leaving the field.
    const bool atStart = field->cursorPosition() == 0 && !field->hasSelectedText();
    const bool atEnd = field->cursorPosition() == field->text().size() && !field->hasSelectedText();
    switch (key.key()) {
    case Qt::Key_Period:
    case Qt::Key_Space:
        // The "." after a full field ends that field: the move has been made already.
        if (movedOnTo != i && i < kLastOctet && !field->text().isEmpty()) {
            m_fields[i + 1]->setFocus();
            m_fields[i + 1]->selectAll();
        }
        return true;
    case Qt::Key_Backspace:
    case Qt::Key_Left:
        // Backspace only moves here; it deletes nothing in the previous field until it is pressed
        // again.
        if (atStart && i > 0 && plainKey) {
            moveTo(i - 1, static_cast<int>(m_fields[i - 1]->text().size()));
            return true;
        }
        return false;
    case Qt::Key_Right:
        if (atEnd && i < kLastOctet && plainKey) {
            moveTo(i + 1, 0);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void IpAddressEdit::showContextMenu(int i, const QContextMenuEvent& event) {
    QMenu* menu = m_fields[i]->createStandardContextMenu();
    // The toolkit's Paste (known by its own translated text), routed through the address rules.
    const QString pasteText = QLineEdit::tr("&Paste");
    for (QAction* action : menu->actions()) {
        // A menu text may carry its shortcut after a tab, so only the part before it is compared.
        if (action->text().section(u'\t', 0, 0) == pasteText) {
            // The field's own paste must be disconnected before the new connection is made, or one
            // click would paste twice.
            action->disconnect();
            connect(action, &QAction::triggered, this,
                    [this, i] { pasteInto(i, QGuiApplication::clipboard()->text()); });
        }
    }
    // popup returns at once while the menu is still open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event.globalPos());
}

bool IpAddressEdit::eventFilter(QObject* watched, QEvent* event) {
    const int i = indexOf(watched);
    if (i < 0) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::KeyPress:
        return handleKey(i, *static_cast<QKeyEvent*>(event));
    // A click inside the field that already has the focus causes no FocusOut, so the press resets
    // the marker too. Neither event is consumed; the field still handles both.
    case QEvent::MouseButtonPress:
    case QEvent::FocusOut:
        m_movedOnTo = -1;
        break;
    case QEvent::MouseButtonRelease: {
        // The selection clipboard's paste of a middle click.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        QClipboard* clipboard = QGuiApplication::clipboard();
        // Without a selection clipboard on the platform, the release goes on to the field as
        // usual.
        if (mouse->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
            pasteInto(i, clipboard->text(QClipboard::Selection));
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        // A whole address dropped fills all four; the field takes any other drop itself.
        auto* drop = static_cast<QDropEvent*>(event);
        // The text is parsed first because pasteInto would otherwise try it as a single octet, and
        // that kind of drop is left to the field.
        if (drop->mimeData()->hasText() && parseAddress(drop->mimeData()->text())) {
            pasteInto(i, drop->mimeData()->text());
            drop->acceptProposedAction();
            return true;
        }
        break;
    }
    case QEvent::ContextMenu:
        showContextMenu(i, *static_cast<QContextMenuEvent*>(event));
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
