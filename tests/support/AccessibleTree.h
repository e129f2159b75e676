#pragma once

// What a screen reader sees of a window, read through QAccessible: the objects with their role,
// name, value, description and the states a person would mention.

#include <QAccessible>
#include <QString>

#include <functional>

class QWidget;

namespace testsupport {

// One line per object, indented two spaces a level: role "name" = value [description] (states).
// Hidden objects are left out, unnamed panes pass their children through, and a label that
// names a shown control is left to that control, whose name it is.
QString accessibleTree(QWidget* root);

// The role as a person would say it ("combo box", "text").
QString roleName(QAccessible::Role role);

// The name of a widget's accessible object (empty without one).
QString accessibleName(QWidget* widget);

// Calls visit for every shown object below root, depth first.
void forEachShown(QAccessibleInterface* root,
                  const std::function<void(QAccessibleInterface*)>& visit);

} // namespace testsupport
