#include "ui/widgets/Dialog.h"

#include "ui/widgets/ColourSwatch.h"
#include "ui/widgets/Prompter.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QtDebug>

#include <algorithm>
#include <mutex>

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

// On Unix Qt names a combo box by its current item and leaves its label to a relation, so tools
// that find controls by name cannot tell the lists apart. This one takes its name as every other
// control does (accessible name, then buddy label) and keeps the item as its value.
class NamedComboBox : public QAccessibleWidget {
public:
    explicit NamedComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            return box()->currentText();
        }
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return box()->lineEdit() != nullptr ? 2 : 1; }
    QAccessibleInterface* child(int index) const override {
        if (index == 0) {
            return QAccessible::queryAccessibleInterface(box()->view());
        }
        if (index == 1 && box()->lineEdit() != nullptr) {
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        }
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) {
            return -1;
        }
        if (child->object() == box()->view()) {
            return 0;
        }
        if (box()->lineEdit() != nullptr && child->object() == box()->lineEdit()) {
            return 1;
        }
        return -1;
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = box()->view()->isVisible();
        s.editable = box()->isEditable();
        return s;
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) {
            if (box()->view()->isVisible()) {
                box()->hidePopup();
            } else {
                box()->showPopup();
            }
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* namedComboBoxFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QComboBox") && object != nullptr && object->isWidgetType()) {
        return new NamedComboBox(static_cast<QComboBox*>(object));
    }
    return nullptr;
}

} // namespace

Dialog::Dialog(int uiLang, QWidget* parent) : QDialog(parent), m_uiLang(uiLang) {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(namedComboBoxFactory); });
}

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
    // A swatch names its colour in the dialog's language.
    if (auto* swatch = qobject_cast<ColourSwatch*>(widget)) {
        swatch->setUiLang(m_uiLang);
    }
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

namespace {

// An empty grid still counts one row.
int nextRow(const QGridLayout* grid) {
    return grid->count() == 0 ? 0 : grid->rowCount();
}

void setBuddy(QWidget* label, QWidget* control) {
    if (auto* text = qobject_cast<QLabel*>(label)) {
        text->setBuddy(control);
    }
}

} // namespace

void Dialog::addRow(QGridLayout* grid, QWidget* label, QWidget* control) {
    const int row = nextRow(grid);
    grid->addWidget(label, row, kLabelColumn);
    grid->addWidget(control, row, kControlColumn);
    setBuddy(label, control);
}

void Dialog::addRow(QGridLayout* grid, QWidget* label, QLayout* controls, QWidget* buddy) {
    const int row = nextRow(grid);
    grid->addWidget(label, row, kLabelColumn);
    grid->addLayout(controls, row, kControlColumn);
    setBuddy(label, buddy);
}

void Dialog::nameControl(QWidget* control, Label name, Label suffix) {
    const auto pick = [](Label l) { return utf8(l.ja.empty() ? l.en : l.ja); };
    nameControl(control, utf8(name.en) + utf8(suffix.en), pick(name) + pick(suffix));
}

void Dialog::nameControl(QWidget* control, const QString& english, const QString& japanese) {
    setName({control, english, japanese.isEmpty() ? english : japanese, nullptr});
}

void Dialog::nameControl(QWidget* control, const QLabel* label, Label suffix) {
    setName({control, utf8(suffix.en), utf8(suffix.ja.empty() ? suffix.en : suffix.ja), label});
}

void Dialog::setName(ControlName name) {
    if (name.control == nullptr) {
        return;
    }
    const auto same = [&name](const ControlName& n) { return n.control == name.control; };
    const auto it = std::find_if(m_names.begin(), m_names.end(), same);
    const ControlName& stored = it != m_names.end() ? (*it = name) : m_names.emplace_back(name);
    stored.control->setAccessibleName(nameText(stored));
}

QString Dialog::nameText(const ControlName& name) const {
    // An indent that aligns a label is not read.
    const QString base = name.label ? name.label->text() : QString();
    return (base + (m_languageApplied && japanese() ? name.japanese : name.english)).trimmed();
}

void Dialog::nameSymbolButton(QAbstractButton* button, Label action) {
    nameControl(button, action);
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
    for (const ControlName& name : m_names) {
        if (name.control) {
            name.control->setAccessibleName(nameText(name));
        }
    }
}

void Dialog::showEvent(QShowEvent* event) {
    applyLanguage();
    QDialog::showEvent(event);
}
