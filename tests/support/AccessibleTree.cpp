/*
 * Turns the accessible objects of a window into indented text that a test can compare, and offers
 * the walk and the names for checks of their own. The text is built by recursion from the root's
 * interface: a hidden child ends its branch, while an object judged redundant loses its own line
 * but keeps its children. Each line is put together from the object's role, texts and states.
 * Nothing is cached, so the result reflects the widgets at the moment of the call.
 */
#include "support/AccessibleTree.h"

#include <QMetaEnum>
#include <QStringList>
#include <QWidget>

namespace testsupport {

namespace {

// The null test comes first because callers pass on what child() or a relation returns. Only the
// invisible state hides an object; one that is merely marked offscreen still counts as shown.
bool shown(const QAccessibleInterface* iface) {
    return iface != nullptr && iface->isValid() && !iface->state().invisible;
}

// A pane that only holds others: its children read as if they were its parent's.
bool passThrough(const QAccessibleInterface* iface) {
    switch (iface->role()) {
    case QAccessible::Client:
    case QAccessible::Pane:
    case QAccessible::Grouping:
    case QAccessible::Border:
        // With a name the container keeps a line of its own, so a titled group still appears as a
        // level in the tree.
        return iface->text(QAccessible::Name).isEmpty();
    default:
        return false;
    }
}

bool labelsAShownControl(QAccessibleInterface* iface) {
    if (iface->role() != QAccessible::StaticText) {
        return false;
    }
    const auto related = iface->relations(QAccessible::Labelled);
    // One shown target is enough. A label whose controls are all hidden keeps its line, as its
    // text would otherwise be missing from the output.
    for (const auto& [other, relation] : related) {
        if (shown(other)) {
            return true;
        }
    }
    return false;
}

QString states(const QAccessibleInterface* iface) {
    const QAccessible::State s = iface->state();
    QStringList words;
    if (s.disabled) {
        words << QStringLiteral("unavailable");
    }
    // The unchecked state is spelled out, which tells it apart from a control that cannot be
    // checked. A disabled, ticked box gives "unavailable, checked".
    if (s.checkable) {
        words << (s.checked ? QStringLiteral("checked") : QStringLiteral("not checked"));
    }
    if (s.readOnly && iface->role() == QAccessible::EditableText) {
        words << QStringLiteral("read only");
    }
    return words.join(QStringLiteral(", "));
}

// A disabled, ticked box named Filter, without value or description, gives: check box "Filter"
// (unavailable, checked). Each part is formatted before it is appended, so a name that contains %1
// is not taken for a placeholder by a later part.
QString line(const QAccessibleInterface* iface) {
    QString text = roleName(iface->role());
    const QString name = iface->text(QAccessible::Name);
    const QString value = iface->text(QAccessible::Value);
    const QString description = iface->text(QAccessible::Description);
    if (!name.isEmpty()) {
        text += QStringLiteral(" \"%1\"").arg(name);
    }
    // A label's value repeats its text.
    if (!value.isEmpty() && value != name) {
        text += QStringLiteral(" = %1").arg(value);
    }
    if (!description.isEmpty() && description != name) {
        text += QStringLiteral(" [%1]").arg(description);
    }
    if (const QString s = states(iface); !s.isEmpty()) {
        text += QStringLiteral(" (%1)").arg(s);
    }
    return text;
}

// iface must not be null, and its own visibility is not tested here: children are tested before
// the recursion, but a hidden root still gets its line.
void print(QAccessibleInterface* iface, int depth, QStringList& lines) {
    const bool own = !passThrough(iface) && !labelsAShownControl(iface);
    if (own) {
        lines << QString(depth * 2, QLatin1Char(' ')) + line(iface);
    }
    // Without a line of its own the object gives its place to its children: below an unnamed pane
    // at depth 1 they are indented two spaces, not four.
    const int childDepth = own ? depth + 1 : depth;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        if (shown(child)) {
            print(child, childDepth, lines);
        }
    }
}

} // namespace

QString roleName(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Dialog:
        return QStringLiteral("dialog");
    case QAccessible::Window:
        return QStringLiteral("window");
    case QAccessible::AlertMessage:
        return QStringLiteral("alert");
    case QAccessible::Grouping:
        return QStringLiteral("group");
    case QAccessible::Client:
    case QAccessible::Pane:
        return QStringLiteral("pane");
    case QAccessible::StaticText:
        return QStringLiteral("label");
    case QAccessible::EditableText:
        return QStringLiteral("text");
    case QAccessible::ComboBox:
        return QStringLiteral("combo box");
    case QAccessible::CheckBox:
        return QStringLiteral("check box");
    case QAccessible::RadioButton:
        return QStringLiteral("radio button");
    case QAccessible::PushButton:
        return QStringLiteral("button");
    case QAccessible::SpinBox:
        return QStringLiteral("spin box");
    case QAccessible::Graphic:
        return QStringLiteral("picture");
    case QAccessible::Table:
        return QStringLiteral("table");
    case QAccessible::Cell:
        return QStringLiteral("cell");
    case QAccessible::ColumnHeader:
        return QStringLiteral("column header");
    case QAccessible::RowHeader:
        return QStringLiteral("row header");
    case QAccessible::List:
        return QStringLiteral("list");
    case QAccessible::ScrollBar:
        return QStringLiteral("scroll bar");
    case QAccessible::ListItem:
        return QStringLiteral("list item");
    default:
        // A role without a wording above appears under its enum key, such as Slider. A value that
        // the enum does not know has no key and gives an empty string.
        return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role));
    }
}

QString accessibleName(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface != nullptr ? iface->text(QAccessible::Name) : QString();
}

// root must not be null and is not itself visited. Unlike the text tree, this walk hands unnamed
// panes and labels of shown controls to visit as well; a hidden child is skipped together with
// what lies below it.
void forEachShown(QAccessibleInterface* root,
                  const std::function<void(QAccessibleInterface*)>& visit) {
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        if (shown(child)) {
            visit(child);
            forEachShown(child, visit);
        }
    }
}

QString accessibleTree(QWidget* root) {
    QStringList lines;
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(root)) {
        print(iface, 0, lines);
    }
    // The text ends with a newline even when root has no accessible object; it is then just that
    // newline.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace testsupport
