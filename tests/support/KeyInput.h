#pragma once

// Keystrokes as a user types them, and the mouse wheel, delivered to a widget without a window
// system.

#include <QString>

class QWidget;

namespace testsupport {

// Each character as a key press and release (so textEdited and key filters run).
void typeText(QWidget* widget, const QString& text);
void pressKey(QWidget* widget, int key, const QString& text = QString());
// Notches of the mouse wheel over the middle of the widget (up when positive), as the window
// system sends them to the widget under the mouse.
void turnWheel(QWidget* widget, int notches);

} // namespace testsupport
