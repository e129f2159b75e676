#include "ui/widgets/IpAddressEdit.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace {

// Keeps the field a number of 0..255; the cursor stays where the user typed.
void clampField(QLineEdit* field) {
    const QString text = field->text();
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok && value > 255) {
        const int cursor = field->cursorPosition();
        field->setText(QStringLiteral("255"));
        field->setCursorPosition(std::min(cursor, 3));
    }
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

    auto* validator =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this);
    for (int i = 0; i < 4; ++i) {
        auto* field = new QLineEdit(frame);
        field->setObjectName(QStringLiteral("octet%1").arg(i));
        field->setFrame(false);
        field->setMaxLength(3);
        field->setValidator(validator);
        field->setAlignment(Qt::AlignCenter);
        field->setMinimumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("0000")));
        field->installEventFilter(this);
        connect(field, &QLineEdit::textEdited, this, [this, i, field] {
            clampField(field);
            // A full field moves on to the next one, as the system's control does.
            if (field->text().size() == 3 && field->cursorPosition() == 3 && i < 3) {
                m_fields[i + 1]->setFocus();
                m_fields[i + 1]->selectAll();
            }
            emit edited();
        });
        m_fields[i] = field;
        row->addWidget(field, 1);
        if (i < 3) {
            auto* dot = new QLabel(QStringLiteral("."), frame);
            dot->setAlignment(Qt::AlignCenter);
            row->addWidget(dot);
        }
    }
    setFocusProxy(m_fields[0]);
}

void IpAddressEdit::setAddress(const std::array<int, 4>& octets) {
    for (int i = 0; i < 4; ++i) {
        m_fields[i]->setText(QString::number(std::clamp(octets[i], 0, 255)));
    }
}

std::array<int, 4> IpAddressEdit::address() const {
    std::array<int, 4> octets{};
    for (int i = 0; i < 4; ++i) {
        octets[i] = std::clamp(m_fields[i]->text().toInt(), 0, 255);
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
    return index >= 0 && index < 4 ? m_fields[index] : nullptr;
}

bool IpAddressEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto it = std::find(m_fields.begin(), m_fields.end(), watched);
        const int i = it == m_fields.end() ? -1 : static_cast<int>(it - m_fields.begin());
        // A dot (or space) moves to the next field.
        if (i >= 0 && (key->key() == Qt::Key_Period || key->key() == Qt::Key_Space)) {
            if (i < 3 && !m_fields[i]->text().isEmpty()) {
                m_fields[i + 1]->setFocus();
                m_fields[i + 1]->selectAll();
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
