#pragma once

// The parts that SettingsGrid builds on the table: shared by its source files, each of which
// defines the members of its own concern.

#include "ui/widgets/SettingsGrid.h"

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <optional>

namespace settingsgrid {

// Set on a cell whose background is its content (a colour).
inline constexpr int kSwatchRole = Qt::UserRole + 2;

} // namespace settingsgrid

// A pen cell. It reads as its row label and column name with what it shows ("Input pen 3, Tag:
// INPUT03"), as a person reading the grid would say it. A list cell keeps its key here, beside
// the text it shows: a member, not an item role, so that writing a list cell is one change of
// the item rather than two.
class SettingsGrid::Cell : public QTableWidgetItem {
public:
    static constexpr int kType = UserType;

    Cell() : QTableWidgetItem(kType) {}

    QTableWidgetItem* clone() const override { return new Cell(*this); }
    QVariant data(int role) const override;

    // The cell's item, or nullptr for an item of another kind.
    static Cell* of(QTableWidgetItem* item) {
        return item != nullptr && item->type() == kType ? static_cast<Cell*>(item) : nullptr;
    }
    static const Cell* of(const QTableWidgetItem* item) {
        return item != nullptr && item->type() == kType ? static_cast<const Cell*>(item) : nullptr;
    }

    // The key of a list cell; empty in any other cell.
    std::optional<QString> key;
};

class SettingsGrid::Table : public QTableWidget {
public:
    explicit Table(SettingsGrid* grid) : QTableWidget(grid), m_grid(grid) {}

    using QTableWidget::edit;
    using QTableWidget::updateGeometries;

    bool editing() const { return state() == EditingState; }
    // Opens the cell's editor as F2 does.
    void editByKey(const QModelIndex& index) { edit(index, EditKeyPressed, nullptr); }
    // Takes the editor's text and closes it, as its losing the focus does.
    void finishEditor(QWidget* editor) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

protected:
    // The current cell and the selection.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

    // Cell input.
    void keyPressEvent(QKeyEvent* event) override;
    // Typing into a read-only cell must not move the cursor to a matching cell.
    void keyboardSearch(const QString&) override {}
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    SettingsGrid* m_grid;
};

class SettingsGrid::Heading : public QHeaderView {
public:
    Heading(SettingsGrid* grid, QWidget* parent);

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    SettingsGrid* m_grid;
};

class SettingsGrid::EditorFilter : public QObject {
public:
    explicit EditorFilter(SettingsGrid* grid) : QObject(grid), m_grid(grid) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SettingsGrid* m_grid;
};

class SettingsGrid::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(SettingsGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    SettingsGrid* m_grid;
};
