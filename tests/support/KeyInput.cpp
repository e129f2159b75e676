#include "support/KeyInput.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWheelEvent>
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

void turnWheel(QWidget* widget, int notches) {
    // One notch is 120 eighths of a degree; each comes as an event of its own.
    const QPointF at = QRectF(widget->rect()).center();
    for (int i = 0; i < (notches < 0 ? -notches : notches); ++i) {
        QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(),
                          QPoint(0, notches < 0 ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(widget, &wheel);
    }
}

} // namespace testsupport
