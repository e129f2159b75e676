// Cells written in a burst (a grid editor's fill) reach the table as one change when the
// outermost burst ends, and the window then shows exactly what a cell-by-cell fill shows.

#include "ui/widgets/SettingsGrid.h"

#include "support/GridTestSupport.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using gridtest::settle;

namespace {

// One heading row and a label column over 4 pen rows: a list in column 1, plain texts in column
// 2, a swatch in column 3 and a coloured cell in column 4.
std::unique_ptr<SettingsGrid> makeGrid() {
    auto grid = std::make_unique<SettingsGrid>();
    grid->resize(480, 200);
    grid->setCols(5);
    grid->setFixedCols(1);
    grid->setRows(5);
    grid->setFixedRows(1);
    for (int c = 0; c < 5; ++c) {
        grid->setColWidth(c, 1200);
    }
    grid->setColComboList(1, QStringLiteral("#0;Disable|#1;Enable"));
    return grid;
}

// The headings and row labels, with texts of the same width in each variant, so that refilling
// them changes no column's width (which would repaint the whole table anyway).
void writeLabels(SettingsGrid& grid, int variant) {
    grid.setRow(0);
    for (int c = 1; c < 5; ++c) {
        grid.setCol(c);
        grid.setText(QStringLiteral("Head %1.%2").arg(c).arg(variant));
    }
    grid.setCol(0);
    for (int r = 1; r < 5; ++r) {
        grid.setRow(r);
        grid.setText(QStringLiteral("Pen %1.%2").arg(r).arg(variant));
    }
}

// Every pen cell, with contents that differ between the variants.
void writeCells(SettingsGrid& grid, int variant) {
    for (int r = 1; r < 5; ++r) {
        grid.setRow(r);
        grid.setCol(1);
        grid.setText(QString::number((r + variant) % 2));
        grid.setCol(2);
        grid.setText(QStringLiteral("%1-%2").arg(r * 11).arg(variant));
        grid.setCol(3);
        grid.setCellSwatch(variant == 0 ? 0x0000FFu : 0xFF0000u);
        grid.setCol(4);
        grid.setCellBackColor(variant == 0 ? 0x00FFFFu : 0x00FF00u);
        grid.setCellAlignment(variant == 0 ? SettingsGrid::LeftCentre : SettingsGrid::RightCentre);
        grid.setText(QStringLiteral("c%1").arg(variant));
    }
}

// What the window shows: its backing store, where a cell the table was never told of still
// shows as it was, and what the grid's cells hold now, rendered afresh.
QImage shown(SettingsGrid& grid) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(grid.winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage rendered(SettingsGrid& grid) {
    return grid.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(SettingsGridBurstTest, ChangesInABurstReachTheTableOnceWhenTheOutermostEnds) {
    const std::unique_ptr<SettingsGrid> grid = makeGrid();
    grid->show();
    settle();
    QAbstractItemModel* model = grid->table()->model();
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy headers(model, &QAbstractItemModel::headerDataChanged);
    {
        const SettingsGrid::Burst outer(*grid);
        {
            const SettingsGrid::Burst inner(*grid);
            grid->setRow(2);
            grid->setCol(2);
            grid->setText(QStringLiteral("a"));
        }
        EXPECT_EQ(changed.count(), 0) << "an inner burst tells nothing";
        grid->setRow(3);
        grid->setCol(3);
        grid->setCellSwatch(0x0000FFu);
        grid->setCol(1);
        grid->setText(QStringLiteral("1"));
        grid->setCol(0);
        grid->setText(QStringLiteral("Label"));
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(headers.count(), 0);
        // What the cells hold is there at once.
        EXPECT_EQ(grid->textAt(2, 2), QStringLiteral("a"));
        EXPECT_EQ(grid->textAt(3, 1), QStringLiteral("1"));
        EXPECT_EQ(grid->shownTextAt(3, 1), QStringLiteral("Enable"));
        EXPECT_EQ(grid->textAt(3, 0), QStringLiteral("Label"));
    }
    // One change over the cells written (rows 2 and 3, columns 1 to 3: table rows 1 and 2,
    // columns 0 to 2), and the labels.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>(), model->index(1, 0));
    EXPECT_EQ(changed[0][1].value<QModelIndex>(), model->index(2, 2));
    EXPECT_GE(headers.count(), 1);

    // Outside a burst each change is told at once.
    grid->setRow(2);
    grid->setCol(2);
    grid->setText(QStringLiteral("b"));
    EXPECT_EQ(changed.count(), 2);
}

// The pen cells as a grid editor's fill writes them, then the labels.
TEST(SettingsGridBurstTest, ARefillInABurstIsWhatTheWindowShows) {
    const std::unique_ptr<SettingsGrid> grid = makeGrid();
    writeLabels(*grid, 0);
    writeCells(*grid, 0);
    grid->show();
    settle();
    QImage before = shown(*grid);
    ASSERT_EQ(before, rendered(*grid));

    for (const auto& refill : {writeCells, writeLabels}) {
        {
            const SettingsGrid::Burst writing(*grid);
            refill(*grid, 1);
        }
        settle();
        const QImage after = rendered(*grid);
        EXPECT_NE(after, before) << "the refill changes what the grid shows";
        EXPECT_EQ(shown(*grid), after);
        before = after;
    }
}

} // namespace
