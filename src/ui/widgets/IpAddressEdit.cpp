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

constexpr int kOctetMax = 255;
constexpr int kOctetDigits = 3;
constexpr int kLastOctet = IpAddressEdit::kOctetCount - 1;

// Keeps the field a number of 0..255; the cursor stays where the user typed.
void clampField(QLineEdit* field) {
    const QString text = field->text();
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok && value > kOctetMax) {
        const int cursor = field->cursorPosition();
        field->setText(QString::number(kOctetMax));
        field->setCursorPosition(std::min(cursor, kOctetDigits));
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
                m_fields[i + 1]->setFocus();
                m_fields[i + 1]->selectAll();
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
    setFocusProxy(m_fields[0]);
}

void IpAddressEdit::setAddress(const std::array<int, kOctetCount>& octets) {
    for (int i = 0; i < kOctetCount; ++i) {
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

bool IpAddressEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto it = std::find(m_fields.begin(), m_fields.end(), watched);
        const int i = it == m_fields.end() ? -1 : static_cast<int>(it - m_fields.begin());
        // A dot (or space) moves to the next field.
        if (i >= 0 && (key->key() == Qt::Key_Period || key->key() == Qt::Key_Space)) {
            if (i < kLastOctet && !m_fields[i]->text().isEmpty()) {
                m_fields[i + 1]->setFocus();
                m_fields[i + 1]->selectAll();
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
