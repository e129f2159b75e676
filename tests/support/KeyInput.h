#pragma once

// Keystrokes as a user types them, delivered to a widget without a window system.

#include <QString>

class QWidget;

namespace testsupport {

// Each character as a key press and release (so textEdited and key filters run).
void typeText(QWidget* widget, const QString& text);
void pressKey(QWidget* widget, int key, const QString& text = QString());

} // namespace testsupport
