#include "ui/editors/pens/InputPenGrid.h"

#include "core/record/AnalogTypes.h"
#include "core/record/NumberText.h"
#include "ui/editors/pens/AnalogTypePicker.h"
#include "ui/widgets/SettingsGrid.h"

#include "support/GridTestSupport.h"
#include "support/ScriptedPrompter.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace gridtest;
using testsupport::defaultPrompter;

namespace {

using In = InputPenGrid;

constexpr int kTypeK = 9; // "K(CA)", a temperature type

// Many pens at once in the input pen grid: rows picked with Shift and Ctrl, then one change.
class BulkEditTest : public ::testing::Test {
protected:
    void SetUp() override { defaultPrompter().reset(); }
    void open() {
        dialog = openDialog<InputPenGrid>(env);
        activate(*dialog);
    }
    SettingsGrid& grid() { return dialog->grid(); }
    EditImage& im() { return *env.image; }
    // The grid row of input pen index p.
    static int rowOf(int p) { return p + 1; }
    void ctrlClickCell(int row, int col) {
        showCell(grid(), row, col);
        QTest::mouseClick(grid().cellViewport(), Qt::LeftButton, Qt::ControlModifier,
                          grid().cellRect(row, col).center());
        settle();
    }
    std::string text(const char (&field)[kNumberTextSize]) const { return numberText(field); }

    Environment env;
    std::unique_ptr<MenuScripted<InputPenGrid>> dialog;
};

TEST_F(BulkEditTest, ATypedValueGoesToEverySelectedRowAndTheRowThatRefusesItIsNamed) {
    // Pen 2 measures a temperature: its engineering range is not typed in.
    im().inAnalogType[1] = kTypeK;
    const std::string pen2 = text(im().inEngLowText[1]);
    const std::string pen4 = text(im().inEngLowText[3]);
    open();
    const QString shown2 = grid().textAt(rowOf(1), In::ColEngLow);
    clickCell(grid(), rowOf(0), In::ColEngLow);
    shiftClickCell(grid(), rowOf(2), In::ColEngLow);
    ctrlClickCell(rowOf(5), In::ColEngLow);
    EXPECT_EQ(grid().selectedRows(), (std::vector<int>{rowOf(0), rowOf(1), rowOf(2), rowOf(5)}));

    ASSERT_TRUE(typeInCurrentCell(grid(), QStringLiteral("10")));
    for (const int p : {0, 2, 5}) {
        EXPECT_EQ(text(im().inEngLowText[p]), "10") << p;
        EXPECT_EQ(grid().textAt(rowOf(p), In::ColEngLow), QStringLiteral("10")) << p;
    }
    EXPECT_EQ(text(im().inEngLowText[1]), pen2);
    EXPECT_EQ(grid().textAt(rowOf(1), In::ColEngLow), shown2);
    EXPECT_EQ(text(im().inEngLowText[3]), pen4) << "not selected";
    EXPECT_EQ(defaultPrompter().messageTexts(),
              QStringList{QStringLiteral("These pens kept their value:\n"
                                         "Input pen 2: the setting does not apply")});

    // An edit refused in its own cell goes nowhere else, and shows only its own message.
    defaultPrompter().reset();
    clickCell(grid(), rowOf(0), In::ColScaleShift);
    shiftClickCell(grid(), rowOf(2), In::ColScaleShift);
    const std::int32_t shift2 = im().penScaleShift[2];
    ASSERT_TRUE(typeInCurrentCell(grid(), QStringLiteral("999")));
    EXPECT_EQ(im().penScaleShift[2], shift2);
    EXPECT_EQ(defaultPrompter().messages.size(), 1u);
}

TEST_F(BulkEditTest, AListEntryAColourAndAnAnalogTypeGoToEverySelectedRow) {
    open();
    // A list entry, through the keyboard: Shift+Down grows the selection, F2 opens the list.
    clickCell(grid(), rowOf(0), In::ColLineThickness);
    if (auto* combo = qobject_cast<QComboBox*>(grid().activeEditor())) {
        QTest::keyClick(combo, Qt::Key_Escape);
        settle();
    }
    pressKey(grid(), Qt::Key_Down, Qt::ShiftModifier);
    pressKey(grid(), Qt::Key_F2);
    auto* combo = qobject_cast<QComboBox*>(grid().activeEditor());
    ASSERT_NE(combo, nullptr);
    const int other = im().penLineThickness[0] == 0 ? 1 : 0;
    combo->setCurrentIndex(other);
    QTest::keyClick(combo, Qt::Key_Return);
    settle();
    EXPECT_EQ(im().penLineThickness[0], other);
    EXPECT_EQ(im().penLineThickness[1], other);
    EXPECT_NE(im().penLineThickness[2], other);

    // A colour: Space on the first row's cell asks once and colours each selected row.
    const Colour kept = im().penColor[3];
    clickCell(grid(), rowOf(0), In::ColColor);
    defaultPrompter().reset();
    ctrlClickCell(rowOf(2), In::ColColor);
    ctrlClickCell(rowOf(4), In::ColColor);
    defaultPrompter().colourAnswer(0x00112233);
    pressKey(grid(), Qt::Key_Space);
    EXPECT_EQ(defaultPrompter().colourCalls.size(), 1u);
    for (const int p : {0, 2, 4}) {
        EXPECT_EQ(im().penColor[p], 0x00112233u) << p;
    }
    EXPECT_EQ(im().penColor[3], kept);

    // An analog type with its default ranges.
    clickCell(grid(), rowOf(3), In::ColAnalogType);
    shiftClickCell(grid(), rowOf(5), In::ColAnalogType);
    defaultPrompter().modal([](QDialog& d) {
        auto& picker = static_cast<AnalogTypePicker&>(d);
        picker.control<QComboBox>(AnalogTypePicker::IdList)->setCurrentIndex(kTypeK);
        picker.control<QPushButton>(AnalogTypePicker::IdOk)->click();
        return d.result();
    });
    pressKey(grid(), Qt::Key_Space);
    for (const int p : {3, 4, 5}) {
        EXPECT_EQ(im().inAnalogType[p], kTypeK) << p;
        EXPECT_EQ(grid().textAt(rowOf(p), In::ColUsableLow),
                  grid().textAt(rowOf(3), In::ColUsableLow));
    }
    EXPECT_NE(im().inAnalogType[2], kTypeK);
    EXPECT_TRUE(defaultPrompter().messages.empty());
}

// Not a check: with QUELD_SCREENSHOT_DIR set, saves the input pen grid after a value typed once
// for three selected pens, in both languages.
TEST(BulkEditScreenshots, ThreePensAtOnce) {
    const QString folder = qEnvironmentVariable("QUELD_SCREENSHOT_DIR");
    if (folder.isEmpty()) {
        GTEST_SKIP() << "QUELD_SCREENSHOT_DIR is not set";
    }
    for (const int uiLang : {English, Japanese}) {
        defaultPrompter().reset();
        Environment env(uiLang);
        const auto dialog = openDialog<InputPenGrid>(env);
        activate(*dialog);
        SettingsGrid& grid = dialog->grid();
        const auto select = [&grid] {
            clickCell(grid, 1, In::ColEngHigh);
            shiftClickCell(grid, 2, In::ColEngHigh);
            showCell(grid, 4, In::ColEngHigh);
            QTest::mouseClick(grid.cellViewport(), Qt::LeftButton, Qt::ControlModifier,
                              grid.cellRect(4, In::ColEngHigh).center());
            settle();
        };
        select();
        EXPECT_TRUE(typeInCurrentCell(grid, QStringLiteral("250")));
        // Enter moved on: the same three pens selected again, to show them.
        select();
        const QString file =
            QStringLiteral("%1/bulk-edit-%2.png")
                .arg(folder, uiLang == English ? QStringLiteral("en") : QStringLiteral("ja"));
        EXPECT_TRUE(dialog->grab().save(file)) << file.toStdString();
    }
}

} // namespace
