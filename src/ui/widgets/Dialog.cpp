#include "ui/widgets/Dialog.h"

#include "ui/widgets/ColourSwatch.h"
#include "ui/widgets/Prompter.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <QtDebug>

#include <algorithm>
#include <functional>
#include <mutex>
#include <utility>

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

Dialog::~Dialog() {
    // The focus moves and the layout settles again while the base class takes the controls down.
    disconnect(m_followFocus);
    delete m_layoutWatcher;
}

// --- The mouse wheel ----------------------------------------------------------------------------

namespace {

// A list, spin box, date or time edit that the wheel merely passes over keeps its value: the
// window's handlers would otherwise rewrite other settings behind the user's back. Such a
// control takes the wheel only while it has the keyboard focus; otherwise the wheel scrolls the
// window around it, if it scrolls.
class WheelGuard : public QObject {
public:
    using QObject::QObject;

    static bool guards(const QWidget* widget) {
        return qobject_cast<const QComboBox*>(widget) != nullptr ||
               qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
    }

    void guard(QWidget* control) {
        // The wheel must not give the focus either (the toolkit's default for these controls).
        for (QWidget* w : control->findChildren<QWidget*>()) {
            if (w->focusPolicy() == Qt::WheelFocus) {
                w->setFocusPolicy(Qt::StrongFocus);
            }
        }
        if (control->focusPolicy() == Qt::WheelFocus) {
            control->setFocusPolicy(Qt::StrongFocus);
        }
        // Installing again only moves the filter to the front.
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel) {
            return QObject::eventFilter(watched, event);
        }
        auto* control = static_cast<QWidget*>(watched);
        if (control->hasFocus()) {
            return false;
        }
        // Handed to the nearest scrolling view around the control, and taken here either way,
        // so that no other part of the window acts on it.
        for (QWidget* up = control->parentWidget(); up != nullptr; up = up->parentWidget()) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) {
                auto* wheel = static_cast<QWheelEvent*>(event);
                QWheelEvent passed(area->viewport()->mapFromGlobal(wheel->globalPosition()),
                                   wheel->globalPosition(), wheel->pixelDelta(),
                                   wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                                   wheel->phase(), wheel->inverted(), wheel->source());
                QCoreApplication::sendEvent(area->viewport(), &passed);
                break;
            }
            if (up->isWindow()) {
                break;
            }
        }
        event->accept();
        return true;
    }
};

} // namespace

void Dialog::guardWheel() {
    if (m_wheelGuard == nullptr) {
        m_wheelGuard = new WheelGuard(this);
    }
    auto* guard = static_cast<WheelGuard*>(m_wheelGuard);
    for (QWidget* w : findChildren<QWidget*>()) {
        if (WheelGuard::guards(w)) {
            guard->guard(w);
        }
    }
}

void Dialog::showEvent(QShowEvent* event) {
    applyLanguage();
    // Controls are built by the derived dialogs after this base: they are all there by now.
    guardWheel();
    // Before the dialog places itself, so that it places the size it will have.
    fitToScreen(openingScreen());
    m_opening = true;
    QDialog::showEvent(event);
}

// --- Screen size --------------------------------------------------------------------------------

namespace {

// Runs `refit` once the layout of the watched widget has settled after a change.
class LayoutWatcher : public QObject {
public:
    LayoutWatcher(QWidget* watched, std::function<void()> refit)
        : QObject(watched), m_refit(std::move(refit)) {
        watched->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest && !m_pending) {
            m_pending = true;
            QTimer::singleShot(0, this, [this] {
                m_pending = false;
                m_refit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_refit;
    bool m_pending = false;
};

bool fits(QSize size, QSize room) {
    return size.width() <= room.width() && size.height() <= room.height();
}

} // namespace

QScreen* Dialog::openingScreen() const {
    // The screen QDialog places the window on as it opens.
    if (testAttribute(Qt::WA_Moved)) {
        QScreen* at = QGuiApplication::screenAt(geometry().center());
        return at != nullptr ? at : screen();
    }
    if (parentWidget() != nullptr) {
        return parentWidget()->window()->screen();
    }
    if (windowHandle() != nullptr && windowHandle()->transientParent() != nullptr) {
        return windowHandle()->transientParent()->screen();
    }
    if (QGuiApplication::primaryScreen()->virtualSiblings().size() > 1) {
        if (QScreen* under = QGuiApplication::screenAt(QCursor::pos())) {
            return under;
        }
    }
    return screen();
}

QSize Dialog::roomOnScreen(const QScreen* target) const {
    // The window manager's frame is known only once the window is up; until then a title bar.
    QMargins frame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
    if (frame.isNull()) {
        frame.setTop(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    }
    return target->availableGeometry().size().shrunkBy(frame);
}

void Dialog::fitToScreen(const QScreen* target) {
    if (target == nullptr) {
        return;
    }
    const QSize room = roomOnScreen(target);
    if (m_scroll == nullptr) {
        QLayout* top = layout();
        if (top != nullptr) {
            // The texts of the language are in place: the window takes its final limits now.
            top->activate();
        }
        if (fits(size(), room)) {
            return;
        }
        if (top == nullptr || fits(minimumSize(), room)) {
            resize(size().boundedTo(room));
            return;
        }
        scrollContent();
    }
    fitScrolledContent(room);
}

void Dialog::refit() {
    if (!isVisible()) {
        return;
    }
    fitToScreen(screen());
    // Grown at the edge of the screen: back onto it.
    const QRect available = screen()->availableGeometry();
    const QRect frame = frameGeometry();
    QPoint at = frame.topLeft();
    at.setX(std::max(available.left(), std::min(at.x(), available.right() + 1 - frame.width())));
    at.setY(std::max(available.top(), std::min(at.y(), available.bottom() + 1 - frame.height())));
    if (at != frame.topLeft()) {
        move(at);
    }
}

bool Dialog::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    // The layout has settled after a change: a window that grew may no longer fit.
    if (event->type() == QEvent::LayoutRequest && m_scroll == nullptr) {
        refit();
    }
    return handled;
}

void Dialog::scrollContent() {
    QLayout* top = layout();
    // A window's layout has wider default margins than a child's: keep the window's.
    top->setContentsMargins(top->contentsMargins());
    // A child of this window, so that moving the controls keeps their tab order.
    auto* content = new QWidget(this);
    content->setLayout(top);
    // The window's limits came from the layout that has moved.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(content);
    nameControl(m_scroll->verticalScrollBar(), {"縦スクロール", "Vertical scrolling"});
    nameControl(m_scroll->horizontalScrollBar(), {"横スクロール", "Horizontal scrolling"});
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);
    m_scroll->show();

    // The control that takes the focus comes into view, whether by Tab, a mnemonic or a check
    // that puts the focus on its field.
    m_followFocus =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            QWidget* content = m_scroll->widget();
            if (now == nullptr || !content->isAncestorOf(now)) {
                return;
            }
            // A window opens at its top, which says what it edits, wherever its first focus is.
            if (std::exchange(m_opening, false)) {
                m_scroll->ensureVisible(0, 0, 0, 0);
                return;
            }
            // The whole control, not only its text cursor as ensureWidgetVisible would: its far
            // corner, then its near one, which wins for a control larger than the view.
            const QRect place(now->mapTo(content, QPoint(0, 0)), now->size());
            m_scroll->ensureVisible(place.right() + 1, place.bottom() + 1, 0, 0);
            m_scroll->ensureVisible(place.left(), place.top(), 0, 0);
        });
    m_layoutWatcher = new LayoutWatcher(content, [this] { refit(); });
}

void Dialog::fitScrolledContent(QSize room) {
    QWidget* content = m_scroll->widget();
    content->layout()->activate();
    const QSize natural = content->sizeHint();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
    // A scroll bar in one direction takes room from the other.
    QSize size = natural;
    for (int pass = 0; pass < 2; ++pass) {
        size = natural + QSize(size.height() > room.height() ? bar : 0,
                               size.width() > room.width() ? bar : 0);
    }
    size = size.boundedTo(room);
    if (content->layout()->sizeConstraint() == QLayout::SetFixedSize) {
        // A window of fixed size stays fixed, at the size the screen allows.
        setFixedSize(size);
    } else {
        setMinimumSize(content->minimumSizeHint().boundedTo(room));
        resize(size);
    }
}
