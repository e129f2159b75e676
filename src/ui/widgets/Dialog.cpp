#include "ui/widgets/Dialog.h"

#include "ui/widgets/Prompter.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtDebug>

namespace {

// The columns of a label/control row.
constexpr int kLabelColumn = 0;
constexpr int kControlColumn = 1;

void setWidgetText(QWidget* widget, const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(text);
    } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        box->setTitle(text);
    } else {
        qWarning("Dialog: no text to set on %s", widget->metaObject()->className());
    }
}

} // namespace

Dialog::Dialog(int uiLang, QWidget* parent) : QDialog(parent), m_uiLang(uiLang) {}

QWidget* Dialog::control(int id) const {
    return m_controls.value(id).data();
}

QString Dialog::tr2(const char* japanese, const char* english) const {
    return QString::fromUtf8(this->japanese() ? japanese : english);
}

int Dialog::runModal() {
    return Prompter::instance().runModal(*this);
}

void Dialog::registerControl(int id, QWidget* widget) {
    if (m_controls.contains(id) && m_controls.value(id) != widget) {
        qWarning("Dialog: control id %d registered twice", id);
    }
    m_controls.insert(id, widget);
    widget->setObjectName(QStringLiteral("id%1").arg(id));
}

template <class W> W* Dialog::makeControl(int id, Label text, QWidget* parent) {
    auto* widget = reg(id, new W(parent != nullptr ? parent : this));
    setWidgetText(widget, utf8(text.en));
    if (!text.ja.empty()) {
        setJapaneseText(widget, utf8(text.ja));
    }
    return widget;
}

QLabel* Dialog::makeLabel(int id, Label text, QWidget* parent) {
    return makeControl<QLabel>(id, text, parent);
}

QPushButton* Dialog::makeButton(int id, Label text, QWidget* parent) {
    auto* button = makeControl<QPushButton>(id, text, parent);
    button->setAutoDefault(false);
    return button;
}

QGroupBox* Dialog::makeGroup(int id, Label text, QWidget* parent) {
    return makeControl<QGroupBox>(id, text, parent);
}

QCheckBox* Dialog::makeCheckBox(int id, Label text, QWidget* parent) {
    return makeControl<QCheckBox>(id, text, parent);
}

void Dialog::addRow(QGridLayout* grid, QWidget* label, QWidget* control) {
    // An empty grid still counts one row.
    const int row = grid->count() == 0 ? 0 : grid->rowCount();
    grid->addWidget(label, row, kLabelColumn);
    grid->addWidget(control, row, kControlColumn);
}

void Dialog::setJapaneseTitle(const QString& title) {
    m_japaneseTitle = title;
    if (m_languageApplied && japanese()) {
        setWindowTitle(title);
    }
}

void Dialog::setJapaneseText(QWidget* widget, const QString& text) {
    if (widget == nullptr) {
        return;
    }
    m_japaneseTexts.emplace_back(widget, text);
    // Texts registered after the dialog opened take effect at once.
    if (m_languageApplied && japanese()) {
        setWidgetText(widget, text);
    }
}

void Dialog::applyLanguage() {
    // Once only: texts the dialog changes later must not be put back.
    if (m_languageApplied) {
        return;
    }
    m_languageApplied = true;
    if (!japanese()) {
        return;
    }
    if (!m_japaneseTitle.isEmpty()) {
        setWindowTitle(m_japaneseTitle);
    }
    for (const auto& [widget, text] : m_japaneseTexts) {
        if (widget) {
            setWidgetText(widget, text);
        }
    }
}

void Dialog::showEvent(QShowEvent* event) {
    applyLanguage();
    QDialog::showEvent(event);
}
