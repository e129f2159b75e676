#pragma once

// Base of every dialog: controls keep their numeric ids so that code and tests find them by id,
// and with a Japanese UI the dialog replaces its English construction texts as it opens. Controls
// are named for assistive technology by their row labels, in the UI language. A dialog larger
// than its screen opens capped to the screen, and its controls scroll.

#include "core/platform/Label.h"
#include "core/platform/Locale.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QString>

#include <string_view>
#include <vector>

// A UTF-8 constant text (labels, messages, list entries) as UI text.
inline QString utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

class QAbstractButton;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLayout;
class QPushButton;
class QScreen;
class QScrollArea;

class Dialog : public QDialog {
    Q_OBJECT
public:
    explicit Dialog(int uiLang, QWidget* parent = nullptr);
    ~Dialog() override;

    int uiLang() const { return m_uiLang; }
    bool japanese() const { return m_uiLang == Japanese; }

    // The control registered under an id, or nullptr.
    QWidget* control(int id) const;
    template <class T> T* control(int id) const { return qobject_cast<T*>(control(id)); }

    // Picks the text of a Japanese/English pair by the UI language (UTF-8 literals).
    QString tr2(const char* japanese, const char* english) const;
    QString text(Label label) const { return utf8(label.pick(m_uiLang)); }

    // Runs the dialog modally through the application's Prompter (so tests can script it).
    int runModal();

    // Applies the Japanese texts once (called as the dialog opens; harmless to call again).
    void applyLanguage();

    // The scroll area that holds the controls once the dialog has opened on a screen too small
    // for them, or nullptr.
    QScrollArea* contentScroller() const { return m_scroll; }

protected:
    // Registers a control under its id (also sets its object name to "id<id>").
    template <class T> T* reg(int id, T* widget) {
        registerControl(id, widget);
        return widget;
    }
    void registerControl(int id, QWidget* widget);

    // The builders of every dialog's controls: registered under their id, with the English text as
    // the construction text and the Japanese one put in place as the dialog opens (an empty
    // Japanese text keeps the English one). A null parent is the dialog.
    QLabel* makeLabel(int id, Label text, QWidget* parent = nullptr);
    // Buttons never become the default: Enter in an edit must not press one.
    QPushButton* makeButton(int id, Label text, QWidget* parent = nullptr);
    QGroupBox* makeGroup(int id, Label text, QWidget* parent = nullptr);
    QCheckBox* makeCheckBox(int id, Label text, QWidget* parent = nullptr);
    // A label/control row below the rows of a two-column grid. A QLabel becomes the control's
    // buddy, which names the control for assistive technology and follows the label's text.
    static void addRow(QGridLayout* grid, QWidget* label, QWidget* control);
    // A row whose control column holds several widgets (a control and its unit): buddy is the
    // one the label names.
    static void addRow(QGridLayout* grid, QWidget* label, QLayout* controls, QWidget* buddy);

    // Accessible names where no buddy label can name a control (several controls in a row, a
    // control inside a container, a label text that reads badly alone): the English name now, the
    // Japanese one as the dialog opens, like the texts. An empty Japanese text keeps the English
    // one. Naming a control again replaces its name.
    void nameControl(QWidget* control, Label name, Label suffix = {});
    void nameControl(QWidget* control, const QString& english, const QString& japanese);
    // A control that shares a row label whose text the dialog changes: the label's text and a
    // suffix. The name is renewed as the dialog opens; call again after changing the label.
    void nameControl(QWidget* control, const QLabel* label, Label suffix);
    // A button whose text is a symbol ("<", "...") is named for what it does.
    void nameSymbolButton(QAbstractButton* button, Label action);

    // The Japanese title and control texts, put in place of the English ones as the dialog opens.
    void setJapaneseTitle(const QString& title);
    // Labels, buttons (push, check, radio) and group boxes.
    void setJapaneseText(QWidget* widget, const QString& text);

    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

    // Lists, spin boxes, date and time edits take the mouse wheel only while they have the
    // keyboard focus. Done as the dialog opens; a dialog that adds such controls later calls it
    // again.
    void guardWheel();

private:
    template <class W> W* makeControl(int id, Label text, QWidget* parent);

    // On a screen with less room than the dialog needs, a window that can shrink (its lists and
    // tables scroll) is only capped; otherwise the controls move into a scroll area and the window
    // is capped. As the dialog opens, and again when its controls change size.
    void fitToScreen(const QScreen* target);
    void refit();
    void scrollContent();
    void fitScrolledContent(QSize room);
    QScreen* openingScreen() const;
    QSize roomOnScreen(const QScreen* target) const;

    int m_uiLang;
    QHash<int, QPointer<QWidget>> m_controls;
    QString m_japaneseTitle;
    std::vector<std::pair<QPointer<QWidget>, QString>> m_japaneseTexts;
    // An accessible name: fixed in both languages, or a label's text and a suffix.
    struct ControlName {
        QPointer<QWidget> control;
        QString english;
        QString japanese;
        QPointer<const QLabel> label;
    };
    void setName(ControlName name);
    QString nameText(const ControlName& name) const;
    std::vector<ControlName> m_names;
    bool m_languageApplied = false;
    QScrollArea* m_scroll = nullptr;
    QObject* m_wheelGuard = nullptr;
    // The scrolling's ties to this window, cut before its members go.
    QMetaObject::Connection m_followFocus;
    QObject* m_layoutWatcher = nullptr;
    // Until the window's first focus after it opened.
    bool m_opening = false;
};
