/*
 * Sends key events directly to a widget, each handled before the call returns.
 */
#include "support/KeyInput.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace testsupport {

void pressKey(QWidget* widget, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
}

// "a" goes out as key 0x41 with text "a"; "A" differs only in its text, as no Shift is set.
void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        // Qt's key codes of printable ASCII are the upper-case characters.
        const int key = c.unicode() < 0x80 ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
        pressKey(widget, key, QString(c));
    }
}

} // namespace testsupport
