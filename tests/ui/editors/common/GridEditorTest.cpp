// What the three grid editors share: opening, the context menu and row copy, the editing cycle
// (spaces, range messages, device lengths, colours) and OK / Cancel.

#include "ui/editors/alarms/AlarmGrid.h"

#include "support/CodePage.h"
#include "ui/editors/pens/FunctionPenGrid.h"
#include "ui/editors/pens/InputPenGrid.h"

#include "support/GridTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>

using namespace gridtest;
using testsupport::defaultPrompter;

namespace {

using Open = std::function<std::unique_ptr<GridEditor>(Environment&)>;
using In = InputPenGrid;
using Fn = FunctionPenGrid;

// Defers the opening until a case runs, so the image can be prepared first, and hands back the
// dialog as a GridEditor so that one table of cases can mix the three editors. The dialog works on
// the image of env, so env must outlive it; the tests declare env before the dialog for that
// reason.
template <class Dialog> Open opener() {
    return [](Environment& env) -> std::unique_ptr<GridEditor> { return openDialog<Dialog>(env); };
}

// The literals passed in hold kanji and half-width kana as UTF-8, so they are decoded explicitly
// before they are compared with texts from Qt.
QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A comparison of raw bytes, so a change behind a text's terminating zero counts too, although no
// cell would show it. The tests pass EditImage objects; just their SettingImage part is compared.
bool sameImage(const SettingImage& a, const SettingImage& b) {
    return std::memcmp(&a, &b, sizeof(SettingImage)) == 0;
}

// --- Number texts ------------------------------------------------------------------------------

TEST(GridEditorTest, ATypedNumberFillsSevenBytes) {
    // The field starts without a zero in it, so the zeros found later come from writeTypedNumber.
    // The 'x' in the eighth byte is a guard: it must survive, as the number field ends after seven
    // bytes.
    char field[8] = {'9', '9', '9', '9', '9', '9', '9', 'x'};
    writeTypedNumber(field, "1234567");
    // Of the seven typed characters the last is dropped: "123456" takes bytes 0 to 5, byte 6 is
    // the terminator and byte 7 still holds 'x'. Both strings are built with a length of 8,
    // because the zero inside would otherwise end them early.
    EXPECT_EQ(std::string(field, 8), std::string("123456\0x", 8))
        << "six characters over seven zeroed bytes";
}

// --- Opening -----------------------------------------------------------------------------------

TEST(GridEditorTest, DialogsOpenInTheUiLanguage) {
    // One dialog in one language, with a few places to probe: a column heading, a row label in
    // column 0 and the text that a list cell displays.
    struct Case {
        const char* name;
        Open open;
        int uiLang;
        const char* title;
        const char* cancel;
        int headingRow, headingCol;
        const char* heading;
        int labelRow;
        const char* label;
        int listRow, listCol;
        const char* shown;
    };
    // Rows count from the top heading. The input and function pen grids have one heading row, so
    // pen n is on row n. The alarm grid has two: its 13 input pens take rows 2 to 14, which puts
    // function pen 1 on row 15.
    const Case cases[] = {
        {"input pens, English", opener<InputPenGrid>(), English, "Input pen setting(Bundle)",
         "Cancel", 0, In::ColTag, "Tag", 13, "Input pen 13", 1, In::ColEnable, "Enable"},
        {"input pens, Japanese", opener<InputPenGrid>(), Japanese, "入力ﾍﾟﾝ設定（一括）", "ｷｬﾝｾﾙ",
         0, In::ColTag, "ﾀｸﾞ名", 13, "入力ﾍﾟﾝ 13", 1, In::ColEnable, "有効"},
        {"function pens, English", opener<FunctionPenGrid>(), English,
         "Function pen setting(Bundle)", "Cancel", 0, Fn::ColCalcType, "Function", 12,
         "Function pen 12", 1, Fn::ColCalcType, "Add / Subtract"},
        {"function pens, Japanese", opener<FunctionPenGrid>(), Japanese, "演算ﾍﾟﾝ設定（一括）",
         "ｷｬﾝｾﾙ", 0, Fn::ColCalcType, "演算種別", 12, "演算ﾍﾟﾝ 12", 1, Fn::ColCalcType, "加減算"},
        {"alarms, English", opener<AlarmGrid>(), English, "Alarm setting(Bundle)", "Cancel", 1, 2,
         "Setpoint1", 15, "Function pen 1", 2, 16, "Disable"},
        {"alarms, Japanese", opener<AlarmGrid>(), Japanese, "ｱﾗｰﾑ設定（一括）", "ｷｬﾝｾﾙ", 0, 40,
         "ｵﾌｱﾗｰﾑ", 15, "演算ﾍﾟﾝ 1", 2, 16, "無し"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Environment env(c.uiLang);
        const auto dialog = c.open(env);
        const SettingsGrid& grid = dialog->grid();
        EXPECT_EQ(dialog->windowTitle(), q(c.title));
        EXPECT_EQ(dialog->control<QPushButton>(GridEditor::IdCancel)->text(), q(c.cancel));
        EXPECT_EQ(dialog->control<QPushButton>(GridEditor::IdOk)->text(), q("OK"));
        // Compares addresses: the control found through its id must be the very object that grid()
        // returns.
        EXPECT_EQ(dialog->control(GridEditor::IdGrid), &grid);
        EXPECT_EQ(grid.textAt(c.headingRow, c.headingCol), q(c.heading));
        EXPECT_EQ(grid.textAt(c.labelRow, 0), q(c.label));
        // A list cell has two texts: textAt gives the stored key as a number, shownTextAt the
        // item's words in the UI language. The words are wanted here.
        EXPECT_EQ(grid.shownTextAt(c.listRow, c.listCol), q(c.shown));
        EXPECT_TRUE(grid.editable()) << "editable after opening";
        // -1 stands for "nothing copied yet"; as long as it holds, the context menu offers no
        // Paste.
        EXPECT_EQ(dialog->copyFirstRow(), -1);
    }
}

TEST(GridEditorTest, PenCellsShowTheirColumnGroupOrTheirStoredColour) {
    struct Case {
        const char* name;
        Open open;
        int row, col;
        // No value means that the cell has no background colour of its own.
        std::optional<Colour> colour;
    };
    Environment env;
    EditImage& im = *env.image;
    // Four different values, stored before the dialogs open, so a cell that took its colour from
    // one of the other fields would be noticed. Index 24 of the pen arrays belongs to function pen
    // 1, because the input pens' slots come first.
    im.penColor[0] = 0x00010203;
    im.penOverviewColor[24] = 0x00040506;
    im.penAlarm[0].zoneColor[0] = 0x00070809;
    im.penAlarm[0].discColor[0] = 0x000A0B0C;
    const Case cases[] = {
        {"input type", opener<InputPenGrid>(), 1, In::ColAnalogType, GridCells::kLightBlue},
        {"input sensor range", opener<InputPenGrid>(), 1, In::ColUsableLow, GridCells::kPaleBlue},
        {"input OFF description", opener<InputPenGrid>(), 1, In::ColOffText,
         GridCells::kLightYellow},
        {"input tag", opener<InputPenGrid>(), 1, In::ColTag, std::nullopt},
        {"input colour", opener<InputPenGrid>(), 1, In::ColColor, 0x00010203},
        {"function samples", opener<FunctionPenGrid>(), 1, Fn::ColSamples, GridCells::kLightBlue},
        {"function X1", opener<FunctionPenGrid>(), 1, Fn::ColInput1, std::nullopt},
        {"function ON description", opener<FunctionPenGrid>(), 1, Fn::ColOnText,
         GridCells::kLightYellow},
        {"function overview colour", opener<FunctionPenGrid>(), 1, Fn::ColOverviewColor,
         0x00040506},
        {"alarm tag", opener<AlarmGrid>(), 2, 1, GridCells::kPaleBlue},
        {"alarm message", opener<AlarmGrid>(), 2, 32, GridCells::kLightBlue},
        {"alarm normal state", opener<AlarmGrid>(), 2, 38, GridCells::kLightYellow},
        {"alarm zone colour", opener<AlarmGrid>(), 2, 33, 0x00070809},
        {"alarm OFF colour", opener<AlarmGrid>(), 2, 41, 0x000A0B0C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dialog = c.open(env);
        EXPECT_EQ(dialog->grid().backColorAt(c.row, c.col), c.colour);
    }
}

// --- Context menu, copy and paste --------------------------------------------------------------

class GridEditorCopyPasteTest : public ::testing::Test {
protected:
    // Tags run from "P1" to "P13" and the scale shift equals the pen index, so after a paste both
    // tell which row the data came from. Index p is on grid row p + 1: "P5" is env.tag(4) on row
    // 5. All of this is stored before the dialog opens and fills its cells.
    void SetUp() override {
        for (int p = 0; p < 13; ++p) {
            std::string tag = "P";
            tag += std::to_string(p + 1);
            env.setTag(p, tag);
            env.image->penScaleShift[p] = p;
        }
        dialog = openDialog<InputPenGrid>(env);
    }

    // Selects grid rows by their labels and chooses a menu item.
    std::optional<QStringList> onRows(int first, int last, const char* item) {
        // The direction of the drag matters: with first greater than last the rows are selected
        // from bottom to top. The result lists the items the menu offered, or has no value when no
        // menu came up; an empty item closes the menu without a choice.
        dragLabels(grid(), first, last);
        return menuChoice(*dialog, first, In::ColUnit, item);
    }
    SettingsGrid& grid() { return dialog->grid(); }

    // Declared before dialog and so destroyed after it: the dialog still refers to this image
    // while it is being closed.
    Environment env;
    std::unique_ptr<MenuScripted<InputPenGrid>> dialog;
};

TEST_F(GridEditorCopyPasteTest, MenuNeedsWholePenRowsAndPasteNeedsACopy) {
    const QStringList copyOnly{q("Copy")};
    const QStringList copyAndPaste{q("Copy"), q("Paste")};

    // A selection counts as whole rows when it starts in the first setting column and ends in the
    // last one. The row labels in column 0 are not part of it.
    constexpr int first = GridEditor::kFirstSettingCol;
    constexpr int last = In::kColumnCount - 1;

    // Some cells of rows: from the first column, not to the last.
    dragCells(grid(), 2, first, 3, In::ColLineThickness);
    EXPECT_FALSE(menuChoice(*dialog, 2, first, "").has_value());
    // From the last column back to the first.
    clickCell(grid(), 2, last);
    // These two rows are covered completely, yet the selection runs from right to left, so its
    // start is the last column and it does not pass as whole rows.
    shiftClickCell(grid(), 3, first);
    EXPECT_FALSE(menuChoice(*dialog, 3, first, "").has_value());

    // The menu is opened and closed first, then opened again with a choice, which separates merely
    // showing Copy from taking it.
    EXPECT_EQ(onRows(2, 3, ""), copyOnly);
    EXPECT_EQ(dialog->copyFirstRow(), -1) << "closing the menu copies nothing";
    EXPECT_EQ(onRows(2, 3, "Copy"), copyOnly);
    // The copy is kept as a zero-based row below the headings and a count, not as data: grid rows
    // 2 and 3 become first row 1 and count 2.
    EXPECT_EQ(dialog->copyFirstRow(), 1);
    EXPECT_EQ(dialog->copyRowCount(), 2);

    // Whole rows selected over the cells, from the first setting column to the last, count too.
    clickCell(grid(), 5, first);
    shiftClickCell(grid(), 6, last);
    EXPECT_EQ(menuChoice(*dialog, 6, last, ""), copyAndPaste);

    // A dialog opened afresh offers no Paste.
    auto again = openDialog<InputPenGrid>(env);
    // What was copied is remembered by the dialog object, not by the image: a second dialog on the
    // same env starts without it.
    dragLabels(again->grid(), 2, 2);
    EXPECT_EQ(menuChoice(*again, 2, 2, ""), copyOnly);
}

// The source rows overlap the target, which makes the order visible. Pens 0 to 2 go onto pens 1 to
// 3: pen 1 receives "P1", then pen 2 receives what pen 1 holds by now, again "P1", and pen 3 the
// same from pen 2. Data saved at Copy time would have given "P1", "P2", "P3" instead.
TEST_F(GridEditorCopyPasteTest, PasteReadsTheSourceRowsAtPasteTimeInAscendingOrder) {
    // Two different states, so that pen 1 taking over the 1 of pen 0 shows as a change.
    env.image->penEnable[0] = 1;
    env.image->penEnable[1] = 0;
    onRows(1, 3, "Copy");
    // One selected row is enough as a target: it marks where the paste begins, and the number of
    // copied rows decides where it ends.
    onRows(2, 2, "Paste");
    for (int p = 1; p <= 3; ++p) {
        EXPECT_EQ(env.tag(p), "P1") << "pen " << p;
        EXPECT_EQ(env.image->penScaleShift[p], 0) << "pen " << p;
        EXPECT_EQ(env.image->penEnable[p], 1) << "pen " << p;
        EXPECT_EQ(grid().textAt(p + 1, 1), q("P1")) << "the grid is refilled";
    }
    EXPECT_EQ(env.tag(0), "P1");
    // Three rows were copied, so pen 4 on row 5 is the first one behind the pasted block.
    EXPECT_EQ(env.tag(4), "P5");
}

TEST_F(GridEditorCopyPasteTest, RowsSelectedBottomToTopPasteNothing) {
    // Dragged upwards from row 3 to row 1. The count keeps its sign: 1 - 3 + 1 is the -1 expected
    // below, which leaves a paste no row to go through.
    onRows(3, 1, "Copy");
    EXPECT_EQ(dialog->copyRowCount(), -1);
    const EditImage before = *env.image;
    // Paste is offered all the same, because a copy has been recorded. Choosing it must leave
    // every byte of the image as it was.
    EXPECT_EQ(onRows(5, 5, "Paste"), (QStringList{q("Copy"), q("Paste")}));
    EXPECT_TRUE(sameImage(before, *env.image));
}

TEST_F(GridEditorCopyPasteTest, PasteOntoTheCopiedRowDoesNothingAndPasteCanBeRepeated) {
    onRows(2, 2, "Copy");
    const EditImage before = *env.image;
    // Source and target are the same row, so the whole image has to stay identical, not just the
    // tag.
    onRows(2, 2, "Paste");
    EXPECT_TRUE(sameImage(before, *env.image));

    // A paste does not use up the copy: row 2 goes to row 4 and then to row 6, while row 5 between
    // them keeps "P5".
    onRows(4, 4, "Paste");
    onRows(6, 6, "Paste");
    EXPECT_EQ(env.tag(3), "P2");
    EXPECT_EQ(env.tag(5), "P2");
    EXPECT_EQ(env.tag(4), "P5");
}

TEST_F(GridEditorCopyPasteTest, PasteStopsAtTheLastPenRow) {
    const EditImage before = *env.image;
    onRows(1, 3, "Copy");
    // Three rows copied to row 12: "P1" lands on row 12 and "P2" on row 13, the last pen row. The
    // third would go to index 13, which exists in the image's arrays but has no row in this grid,
    // and must be dropped.
    onRows(12, 12, "Paste");
    EXPECT_EQ(env.tag(11), "P1");
    EXPECT_EQ(env.tag(12), "P2");
    EXPECT_EQ(std::memcmp(&before.penTag[13], &env.image->penTag[13], sizeof before.penTag[13]), 0)
        << "pen 14 is no pen row";
}

TEST_F(GridEditorCopyPasteTest, PasteCopiesTheTextsButNotTheirDoubles) {
    EditImage& im = *env.image;
    setNumberText(im.inInputLowText[0], "-5.5");
    im.inInputLow[0] = -5.5;
    // The target's double differs from the source's -5.5, so a paste that carried the double along
    // would show. Until OK, the pasted text "-5.5" and the old 7.0 stand side by side.
    im.inInputLow[1] = 7.0;
    im.inAnalogType[0] = 3;
    onRows(1, 1, "Copy");
    onRows(2, 2, "Paste");
    EXPECT_EQ(numberText(im.inInputLowText[1]), "-5.5");
    EXPECT_EQ(im.inAnalogType[1], 3);
    EXPECT_EQ(im.inInputLow[1], 7.0) << "the doubles follow at OK";
}

// --- The editing cycle -------------------------------------------------------------------------

TEST(GridEditorTest, TypedTextsAreStoredAndShownWithoutSpaces) {
    // The value shown serves twice: the cell must display it, and the field that stored reads back
    // from the image must hold the same text.
    struct Case {
        const char* name;
        Open open;
        int row, col;
        const char* typed;
        const char* shown;
        std::function<std::string(const Environment&)> stored;
    };
    // Two numberings meet in these rows. Function pen 2 is on row 2 but has index 25 in the pen
    // arrays, as its group starts at 24. Alarm row 3 is penAlarm[1], because two heading rows come
    // first.
    const Case cases[] = {
        {"input tag", opener<InputPenGrid>(), 1, In::ColTag, "A B C", "ABC",
         [](const Environment& e) { return e.tag(0); }},
        {"input plot low (no space can be typed)", opener<InputPenGrid>(), 1, In::ColPlotLow,
         "1 2.5", "12.5",
         [](const Environment& e) { return numberText(e.image->penPlotLowText[0]); }},
        {"function unit", opener<FunctionPenGrid>(), 2, Fn::ColUnit, "k W", "kW",
         [](const Environment& e) { return e.codec.readField(e.image->penUnit[25]); }},
        {"alarm message", opener<AlarmGrid>(), 2, 20, " Hi gh ", "High",
         [](const Environment& e) {
             return e.codec.readField(e.image->penAlarm[0].transitionMessage[1]);
         }},
        {"alarm setpoint", opener<AlarmGrid>(), 3, 2, "1 0", "10",
         [](const Environment& e) { return numberText(e.image->penAlarm[1].setpointText[0]); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Environment env;
        const auto dialog = c.open(env);
        ASSERT_TRUE(typeInCell(dialog->grid(), c.row, c.col, q(c.typed)));
        EXPECT_EQ(dialog->grid().textAt(c.row, c.col), q(c.shown));
        EXPECT_EQ(c.stored(env), c.shown);
        EXPECT_TRUE(defaultPrompter().messages.empty());
    }
}

TEST(GridEditorTest, AListCellStoresTheKeyOfTheChosenItem) {
    // The item is chosen by its displayed words, but what reaches the image is its key, for
    // example "Day" as 4 in fnSumScale. stored turns the differently typed fields into an int for
    // one common comparison.
    struct Case {
        const char* name;
        Open open;
        int row, col;
        const char* item;
        std::function<int(const EditImage&)> stored;
        int expected;
    };
    const Case cases[] = {
        {"enable", opener<InputPenGrid>(), 13, In::ColEnable, "Enable",
         [](const EditImage& im) { return im.penEnable[12]; }, 1},
        {"line thickness", opener<InputPenGrid>(), 1, In::ColLineThickness, "Thick",
         [](const EditImage& im) { return int(im.penLineThickness[0]); }, 1},
        {"log mode", opener<InputPenGrid>(), 1, In::ColScaleMode, "Log2",
         [](const EditImage& im) { return im.penScaleMode[0]; }, 2},
        {"calculation", opener<FunctionPenGrid>(), 3, Fn::ColCalcType, "XOR",
         [](const EditImage& im) { return im.fnCalcType[2]; }, CalcXor},
        {"sum scale", opener<FunctionPenGrid>(), 1, Fn::ColSumScale, "Day",
         [](const EditImage& im) { return im.fnSumScale[0]; }, 4},
        {"normal state", opener<AlarmGrid>(), 2, 38, "Off",
         [](const EditImage& im) { return im.penAlarm[0].discNormalState; }, 2},
        {"transition output", opener<AlarmGrid>(), 2, 31, "Enable",
         [](const EditImage& im) { return int(im.penAlarm[0].transitionOutput[7]); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Environment env;
        const auto dialog = c.open(env);
        ASSERT_TRUE(chooseInCell(dialog->grid(), c.row, c.col, q(c.item)));
        EXPECT_EQ(c.stored(*env.image), c.expected);
        // The same cell read both ways: textAt must give the key as a decimal number and
        // shownTextAt the words that were picked.
        EXPECT_EQ(dialog->grid().textAt(c.row, c.col), QString::number(c.expected));
        EXPECT_EQ(dialog->grid().shownTextAt(c.row, c.col), q(c.item));
    }
}

TEST(GridEditorTest, AnOutOfRangeValueIsRefusedAndItsCellBecomesCurrentAgain) {
    // One refused and one accepted value for a cell. setup brings the pen into the state in which
    // the range applies, message is the expected refusal, and field reads the stored value as text
    // so that numbers and number texts share one check.
    struct Case {
        const char* name;
        Open open;
        std::function<void(EditImage&)> setup;
        int row, col;
        const char* bad;
        const char* good;
        const char* message;
        std::function<std::string(const EditImage&)> field;
    };
    const auto noSetup = [](EditImage&) {};
    // Several values sit right at a limit. For the scale shift, 101 and -101 are refused while
    // -100 and 100 are taken; the reset hour refuses 24 and takes 23; the alarm delay refuses 61
    // and takes 60.
    const Case cases[] = {
        {"input scale shift", opener<InputPenGrid>(), noSetup, 1, In::ColScaleShift, "101", "-100",
         "Scale shift is -100-100!",
         [](const EditImage& im) { return std::to_string(im.penScaleShift[0]); }},
        {"input log plot position", opener<InputPenGrid>(), noSetup, 2, In::ColLogPlotExp, "9",
         "-9", "Log Start Number is -9-8!",
         [](const EditImage& im) { return std::to_string(im.penLogPlotExp[1]); }},
        {"function scale shift", opener<FunctionPenGrid>(), noSetup, 1, Fn::ColScaleShift, "-101",
         "100", "Scale shift is -100-100!",
         [](const EditImage& im) { return std::to_string(im.penScaleShift[24]); }},
        {"function log plot position", opener<FunctionPenGrid>(), noSetup, 1, Fn::ColLogPlotExp,
         "99", "8", "Log Start Number is -9-8!",
         [](const EditImage& im) { return std::to_string(im.penLogPlotExp[24]); }},
        {"reset hour", opener<FunctionPenGrid>(), noSetup, 2, Fn::ColResetHour, "24", "23",
         "Time is 0-23!", [](const EditImage& im) { return std::to_string(im.fnResetHour[1]); }},
        {"A1 of a power pen", opener<FunctionPenGrid>(),
         [](EditImage& im) {
             // The range of A1 goes with the calculation, so pen 1 is made an enabled power pen
             // before the dialog opens. Two indexes name this one pen: kInputPenSlots in arrays
             // that cover both groups, 0 in the arrays of function pens alone.
             im.penEnable[kInputPenSlots] = 1;
             im.fnCalcType[0] = CalcPower;
         },
         1, Fn::ColA1, "100", "-99.99", "A1 is available to use from -99.99 to 99.99.",
         [](const EditImage& im) { return numberText(im.fnA1Text[0]); }},
        {"low-end cutout", opener<FunctionPenGrid>(),
         [](EditImage& im) {
             // For an analog sum, A3 is the low-end cutout and may not be negative. -1 is
             // therefore refused, and 0, the lowest value allowed, is taken.
             im.penEnable[kInputPenSlots] = 1;
             im.fnCalcType[0] = CalcAnalogSum;
         },
         1, Fn::ColA3, "-1", "0", "Low-end cutout is is available to use from 0 to 999999.",
         [](const EditImage& im) { return numberText(im.fnA3Text[0]); }},
        // Kept as its "%.2f" text by the pen editor, which must fit the field: "1000000000.00"
        // would be cut to 10000000.
        {"time constant that would not fit", opener<FunctionPenGrid>(), noSetup, 3,
         Fn::ColTimeConst, "1e9", "9999.9",
         "Time constant is available to use from -999.99 to 9999.99.",
         [](const EditImage& im) { return numberText(im.fnTimeConstText[2]); }},
        {"negative time constant that would not fit", opener<FunctionPenGrid>(), noSetup, 1,
         Fn::ColTimeConst, "-1000", "-999.9",
         "Time constant is available to use from -999.99 to 9999.99.",
         [](const EditImage& im) { return numberText(im.fnTimeConstText[0]); }},
        {"alarm delay", opener<AlarmGrid>(), noSetup, 2, 40, "61", "60",
         "Deadband are available to use from 0 to 60.",
         [](const EditImage& im) { return std::to_string(im.penAlarm[0].discDelaySec[0]); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Environment env;
        c.setup(*env.image);
        const auto dialog = c.open(env);
        SettingsGrid& grid = dialog->grid();
        // Read after the dialog has opened and before anything is typed: the refused value must
        // leave exactly this in the image.
        const std::string before = c.field(*env.image);
        // Drops what the prompter has recorded so far, so the list checked below holds nothing but
        // the refusal.
        defaultPrompter().reset();

        // The edit ends with a click on another cell; the grid goes back to the refused one.
        ASSERT_TRUE(
            typeInCell(grid, c.row, c.col, q(c.bad), {EndEdit::ClickElsewhere, c.row + 1, 3}));
        EXPECT_EQ(defaultPrompter().messageTexts(), QStringList{q(c.message)});
        EXPECT_EQ(c.field(*env.image), before);
        EXPECT_EQ(grid.row(), c.row);
        EXPECT_EQ(grid.col(), c.col);
        // Between the refusal and the next edit, cell and image disagree on purpose: the cell
        // shows the bad text so that it can be corrected, and the image still has the old value.
        EXPECT_EQ(grid.textAt(c.row, c.col), q(c.bad)) << "the cell keeps what was typed";

        defaultPrompter().reset();
        // The good value is typed into the cell that was just refused, which also shows that a
        // refusal leaves the cell ready for another edit.
        ASSERT_TRUE(typeInCell(grid, c.row, c.col, q(c.good)));
        EXPECT_TRUE(defaultPrompter().messages.empty());
        EXPECT_EQ(c.field(*env.image), c.good);
    }
}

TEST(GridEditorTest, TextsAreCutToTheirDeviceFields) {
    // Unlike a value out of range, a text that is too long is stored, cut to what its field holds.
    // kept is what reaches the image and cell what stays on display; the two differ where a
    // message tells the user about the cut.
    struct Case {
        const char* name;
        Open open;
        int row, col;
        const char* typed;
        const char* kept;
        const char* message; // empty: cut without a message
        const char* cell;    // what the cell shows afterwards
        std::function<std::string(const Environment&)> stored;
    };
    // Makes a reader for the tag of one pen index, so that rows for input pens (0) and function
    // pens (24) can share it.
    const auto tag = [](int p) { return [p](const Environment& e) { return e.tag(p); }; };
    // Two ways of cutting. "ABCDEFGHIJ" as a tag is stored as "ABCDEFGH" with a message, and the
    // cell still shows all ten characters. An alarm message of 15 characters ends at 12 in both
    // the cell and the image, without a message.
    const Case cases[] = {
        {"tag", opener<InputPenGrid>(), 1, In::ColTag, "ABCDEFGHIJ", "ABCDEFGH",
         "Tag is limited to 8 characters.", "ABCDEFGHIJ", tag(0)},
        {"tag that fits", opener<InputPenGrid>(), 1, In::ColTag, "ABCDEFGH", "ABCDEFGH", "",
         "ABCDEFGH", tag(0)},
        {"unit", opener<InputPenGrid>(), 2, In::ColUnit, "ABCDEF", "ABCD",
         "Unit is limited to 4 characters.", "ABCDEF",
         [](const Environment& e) { return e.codec.readField(e.image->penUnit[1]); }},
        {"OFF description", opener<InputPenGrid>(), 1, In::ColOffText, "ABCDEFG", "ABCDE",
         "OFF Description is limited to 5 characters.", "ABCDEFG",
         [](const Environment& e) { return e.codec.readField(e.image->penOffText[0]); }},
        {"function tag", opener<FunctionPenGrid>(), 1, Fn::ColTag, "FUNCTION1", "FUNCTION",
         "Tag is limited to 8 characters.", "FUNCTION1", tag(24)},
        {"function ON description", opener<FunctionPenGrid>(), 1, Fn::ColOnText, "ABCDEFG", "ABCDE",
         "ON Description is limited to 5 characters.", "ABCDEFG",
         [](const Environment& e) { return e.codec.readField(e.image->penOnText[24]); }},
        {"alarm message", opener<AlarmGrid>(), 2, 18, "ABCDEFGHIJKLMNO", "ABCDEFGHIJKL", "",
         "ABCDEFGHIJKL",
         [](const Environment& e) {
             return e.codec.readField(e.image->penAlarm[0].transitionMessage[0]);
         }},
        {"alarm message at ON", opener<AlarmGrid>(), 2, 48, "ABCDEFGHIJKLM", "ABCDEFGHIJKL", "",
         "ABCDEFGHIJKL",
         [](const Environment& e) {
             return e.codec.readField(e.image->penAlarm[0].discMessage[1]);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Environment env;
        const auto dialog = c.open(env);
        SettingsGrid& grid = dialog->grid();
        defaultPrompter().reset();
        ASSERT_TRUE(
            typeInCell(grid, c.row, c.col, q(c.typed), {EndEdit::ClickElsewhere, c.row + 1, 3}));
        EXPECT_EQ(c.stored(env), c.kept);
        EXPECT_EQ(grid.textAt(c.row, c.col), q(c.cell));
        // With a message, the cursor must come back to the cut cell although the edit ended with a
        // click one row further down. Without one, nothing calls for the cursor to return, so its
        // place is not checked.
        if (*c.message != '\0') {
            EXPECT_EQ(defaultPrompter().messageTexts(), QStringList{q(c.message)});
            EXPECT_EQ(grid.row(), c.row);
            EXPECT_EQ(grid.col(), c.col);
        } else {
            EXPECT_TRUE(defaultPrompter().messages.empty());
        }
    }
}

TEST(GridEditorTest, ATagCountsDeviceCharactersNotBytes) {
    Environment env(Japanese);
    // The texts below must convert to code page 932 and back, so the test is skipped where that
    // conversion is not available.
    QUELD_SKIP_UNLESS_CODE_PAGE(env.locale, 932);
    const auto dialog = openDialog<InputPenGrid>(env);
    // Eight kanji take 16 bytes in code page 932. They still fit a tag of eight characters, so
    // there must be no message.
    ASSERT_TRUE(typeInCell(dialog->grid(), 1, In::ColTag, q("入力入力入力入力")));
    EXPECT_TRUE(defaultPrompter().messages.empty());
    EXPECT_EQ(env.codePage.toUi(env.tag(0)), q("入力入力入力入力"));

    // Nine characters: the last one is dropped whole, and the message gives the limit in
    // characters.
    ASSERT_TRUE(typeInCell(dialog->grid(), 1, In::ColTag, q("温度計測温度計測温")));
    EXPECT_EQ(env.codePage.toUi(env.tag(0)), q("温度計測温度計測"));
    EXPECT_EQ(defaultPrompter().messageTexts(),
              QStringList{q("ﾀｸﾞ名は、8文字以内で入力して下さい。")});
}

TEST(GridEditorTest, ColourCellsOpenTheColourDialog) {
    struct Case {
        const char* name;
        Open open;
        int row, col;
        // Returns a reference, so the same function sets the colour before the dialog opens and
        // reads it back afterwards.
        std::function<Colour&(EditImage&)> field;
    };
    const Case cases[] = {
        {"pen colour", opener<InputPenGrid>(), 2, In::ColColor,
         [](EditImage& im) -> Colour& { return im.penColor[1]; }},
        {"overview colour", opener<InputPenGrid>(), 1, In::ColOverviewColor,
         [](EditImage& im) -> Colour& { return im.penOverviewColor[0]; }},
        {"function pen colour", opener<FunctionPenGrid>(), 1, Fn::ColColor,
         [](EditImage& im) -> Colour& { return im.penColor[24]; }},
        {"function overview colour", opener<FunctionPenGrid>(), 12, Fn::ColOverviewColor,
         [](EditImage& im) -> Colour& { return im.penOverviewColor[35]; }},
        {"zone colour", opener<AlarmGrid>(), 3, 37,
         [](EditImage& im) -> Colour& { return im.penAlarm[1].zoneColor[4]; }},
        {"colour at ON", opener<AlarmGrid>(), 2, 46,
         [](EditImage& im) -> Colour& { return im.penAlarm[0].discColor[1]; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Environment env;
        c.field(*env.image) = 0x00112233;
        const auto dialog = c.open(env);
        auto& prompter = defaultPrompter();
        prompter.reset();
        // The answer is queued before the click, because the colour dialog is asked for while the
        // click is being handled.
        prompter.colourAnswer(0x00445566);
        clickCell(dialog->grid(), c.row, c.col);
        // One call, and it was given the stored colour to start from. A click that opened the
        // colour dialog twice would add a second entry here.
        EXPECT_EQ(prompter.colourCalls, std::vector<std::uint32_t>{0x00112233});
        EXPECT_EQ(c.field(*env.image), 0x00445566u);
        EXPECT_EQ(dialog->grid().backColorAt(c.row, c.col),
                  std::optional<std::uint32_t>(0x00445566));

        // No value plays the user cancelling. The colour chosen a moment ago must stay, not the
        // one the image had at the start.
        prompter.colourAnswer(std::nullopt);
        clickCell(dialog->grid(), c.row, c.col);
        EXPECT_EQ(c.field(*env.image), 0x00445566u) << "a cancelled colour dialog changes nothing";
    }
}

// --- OK and Cancel -----------------------------------------------------------------------------

TEST(GridEditorTest, OpenersReportOkAndCancel) {
    using OpenOn = std::function<bool(Environment&)>;
    const OpenOn openers[] = {
        [](Environment& e) { return InputPenGrid::openOn(*e.image, e.codec, e.codePage); },
        [](Environment& e) { return FunctionPenGrid::openOn(*e.image, e.codec, e.codePage); },
        [](Environment& e) { return AlarmGrid::openOn(*e.image, e.codec, e.codePage); },
    };
    // Plays the user inside a modal dialog: clicks the button with this id, then returns the
    // result the click left behind. The cast relies on the dialog being one of the editors, whose
    // buttons are found by id.
    const auto press = [](int id) {
        return [id](QDialog& d) {
            static_cast<Dialog&>(d).control<QPushButton>(id)->click();
            return d.result();
        };
    };
    for (const OpenOn& open : openers) {
        Environment env;
        // Factory function pens have valid plot ranges, so every check passes.
        defaultPrompter().modal(press(GridEditor::IdOk));
        // openOn returns true for OK and false for Cancel, which is how a caller learns whether
        // the settings were accepted.
        EXPECT_TRUE(open(env));
        defaultPrompter().modal(press(GridEditor::IdCancel));
        EXPECT_FALSE(open(env));
        EXPECT_TRUE(defaultPrompter().messages.empty());
    }
    // Three editors with two runs each. The calls are recorded in order, so 0 and 1 belong to the
    // input pens, 2 and 3 to the function pens, and 4 and 5 to the alarms.
    EXPECT_EQ(defaultPrompter().modalCalls.size(), 6u);
    EXPECT_EQ(defaultPrompter().modalCalls[0].className, q("InputPenGrid"));
    EXPECT_EQ(defaultPrompter().modalCalls[4].className, q("AlarmGrid"));
}

} // namespace

namespace {

// --- Texts the user did not edit --------------------------------------------------------------

// Writes device units as the recorder holds them, zero-filled, within the field's capacity.
void putUnits(char16_t* field, std::size_t size, std::u16string_view units) {
    // Clearing the whole field first removes the rest of a longer old text. At most size - 1 units
    // are then copied, so the last one stays zero as the terminator. size must be at least 1, or
    // size - 1 would wrap around.
    std::fill(field, field + size, u'\0');
    std::copy_n(units.data(), std::min(units.size(), size - 1), field);
}

// Kanji: an English UI shows them as code page bytes, which would not convert back to them.
constexpr std::u16string_view kKanji = u"一二三四五六七八九十百千";

// Writing a shown text back would damage it where the UI cannot represent it. An edit that ends
// with the text it began with must therefore leave the stored units alone, whether nothing was
// typed or a character was typed and removed again.
TEST(GridEditorTest, AnUntouchedTextKeepsItsStoredUnits) {
    struct Case {
        const char* name;
        Open open;
        int row, col;
        std::function<std::span<char16_t>(EditImage&)> field;
        std::size_t typable; // kanji whose code page bytes leave room to type one more
    };
    const auto units = [](auto member) {
        return [member](EditImage& im) -> std::span<char16_t> { return member(im); };
    };
    const Case cases[] = {
        {"input tag", opener<InputPenGrid>(), 1, In::ColTag,
         units([](EditImage& im) { return std::span<char16_t>(im.penTag[0]); }), 7},
        {"input unit", opener<InputPenGrid>(), 2, In::ColUnit,
         units([](EditImage& im) { return std::span<char16_t>(im.penUnit[1]); }), 3},
        {"input OFF description", opener<InputPenGrid>(), 13, In::ColOffText,
         units([](EditImage& im) { return std::span<char16_t>(im.penOffText[12]); }), 4},
        {"function pen 7 tag", opener<FunctionPenGrid>(), 7, Fn::ColTag,
         units([](EditImage& im) { return std::span<char16_t>(im.penTag[30]); }), 7},
        {"function ON description", opener<FunctionPenGrid>(), 1, Fn::ColOnText,
         units([](EditImage& im) { return std::span<char16_t>(im.penOnText[24]); }), 4},
        {"alarm transition message", opener<AlarmGrid>(), 2, AlarmGrid::ColTransitionMessage,
         units([](EditImage& im) {
             return std::span<char16_t>(im.penAlarm[0].transitionMessage[0]);
         }),
         9},
        {"alarm message at OFF", opener<AlarmGrid>(), 15, AlarmGrid::ColOffMessage,
         units([](EditImage& im) { return std::span<char16_t>(im.penAlarm[24].discMessage[0]); }),
         9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // As many kanji as the field holds; then fewer, so that a character can be typed.
        for (const bool full : {true, false}) {
            Environment env(English);
            const std::span<char16_t> field = c.field(*env.image);
            // In the full round more kanji are asked for than fit, and putUnits cuts them so that
            // the terminator remains. The other round uses the case's own smaller number.
            putUnits(field.data(), field.size(), kKanji.substr(0, full ? field.size() : c.typable));
            // Taken after the kanji are stored but before the dialog opens, so a change made by
            // merely opening it would be caught as well.
            const EditImage before = *env.image;
            const auto dialog = c.open(env);
            SettingsGrid& grid = dialog->grid();
            clickCell(grid, c.row, c.col);
            pressKey(grid, Qt::Key_F2);
            if (!full) {
                // Typed into, then taken back to the text as it was loaded.
                pressKey(grid, Qt::Key_End);
                // The editor has now been modified, but after Backspace its text equals the loaded
                // one. The text has to decide, not the fact that keys were pressed.
                typeKeys(grid, QStringLiteral("x"));
                pressKey(grid, Qt::Key_Backspace);
            }
            pressKey(grid, Qt::Key_Return);
            EXPECT_TRUE(sameImage(before, *env.image)) << (full ? "untouched" : "taken back");
            EXPECT_TRUE(defaultPrompter().messages.empty());
        }
    }

    // A number text longer than can be typed, opened and closed untouched.
    Environment env(English);
    // "-1000.0" has seven characters, and a typed number is cut to six. Storing the untouched
    // editor text again would turn it into "-1000.", so F2 and Enter must not write at all.
    setNumberText(env.image->penPlotLowText[0], "-1000.0");
    const auto dialog = openDialog<InputPenGrid>(env);
    clickCell(dialog->grid(), 1, In::ColPlotLow);
    pressKey(dialog->grid(), Qt::Key_F2);
    pressKey(dialog->grid(), Qt::Key_Return);
    EXPECT_EQ(numberText(env.image->penPlotLowText[0]), "-1000.0");
}

TEST(GridEditorTest, AnEditedTextIsStoredAsTyped) {
    // The other side of keeping untouched texts: an edit of one still goes through.
    Environment env(English);
    // Function pen 7 is on row 7 and has index 24 + 6 = 30 in the pen arrays.
    putUnits(env.image->penTag[30], std::size(env.image->penTag[30]), kKanji);
    const auto dialog = openDialog<FunctionPenGrid>(env);
    SettingsGrid& grid = dialog->grid();
    clickCell(grid, 7, Fn::ColTag);
    pressKey(grid, Qt::Key_F2);
    // Selects the loaded text, so the typed one replaces it instead of being added to it.
    pressKey(grid, Qt::Key_A, Qt::ControlModifier);
    typeKeys(grid, QStringLiteral("TAG7"));
    pressKey(grid, Qt::Key_Return);
    EXPECT_EQ(env.tag(30), "TAG7");
}

// --- Where the cursor goes ---------------------------------------------------------------------

TEST(GridEditorTest, TheCursorStartsOnTheFirstTypedCellOfTheFirstRow) {
    struct Case {
        const char* name;
        Open open;
        int row, col;
        std::function<std::string(const Environment&)> typedInto;
    };
    const Case cases[] = {
        {"input pens", opener<InputPenGrid>(), 1, In::ColTag,
         [](const Environment& e) { return e.tag(0); }},
        {"function pens", opener<FunctionPenGrid>(), 1, Fn::ColTag,
         [](const Environment& e) { return e.tag(24); }},
        {"alarms: the tag takes no typing", opener<AlarmGrid>(), 2, AlarmGrid::ColSetpoint,
         [](const Environment& e) { return numberText(e.image->penAlarm[0].setpointText[0]); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Environment env;
        const EditImage before = *env.image;
        const auto dialog = c.open(env);
        SettingsGrid& grid = dialog->grid();
        // The cursor and the far end of the selection are the same cell, so the dialog opens with
        // a single cell selected and not a whole row.
        EXPECT_EQ((std::vector<int>{grid.row(), grid.col(), grid.rowSel(), grid.colSel()}),
                  (std::vector<int>{c.row, c.col, c.row, c.col}));
        // The table's model counts neither heading rows nor the label column. Grid row 2 of the
        // alarms, below two headings, is model row 0, and a grid column c is model column c - 1.
        EXPECT_EQ(grid.table()->currentIndex(),
                  grid.table()->model()->index(c.row - grid.fixedRows(), c.col - 1));
        EXPECT_TRUE(grid.editable());
        // Typing at once goes into that cell, and nowhere else.
        typeKeys(grid, QStringLiteral("7"));
        pressKey(grid, Qt::Key_Return);
        EXPECT_EQ(c.typedInto(env), "7");
        // Compares the ON descriptions of all pens, a group of text cells away from the start
        // cell, to show that the typing did not land there.
        EXPECT_EQ(std::memcmp(before.penOnText, env.image->penOnText, sizeof before.penOnText), 0);
    }
}

// --- Escape ------------------------------------------------------------------------------------

TEST(GridEditorTest, EscapeEndsACellEditButNeverTheDialog) {
    const Open openers[] = {opener<InputPenGrid>(), opener<FunctionPenGrid>(), opener<AlarmGrid>()};
    for (const Open& open : openers) {
        Environment env;
        const auto dialog = open(env);
        SettingsGrid& grid = dialog->grid();
        const int row = grid.row();
        const int col = grid.col();
        // A first edit is completed so that the cell holds a known "5". Escape then has to bring
        // back exactly that in place of the "6" typed next.
        typeKeys(grid, QStringLiteral("5"));
        pressKey(grid, Qt::Key_Return);
        const EditImage edited = *env.image;
        clickCell(grid, row, col);
        typeKeys(grid, QStringLiteral("6"));
        pressKey(grid, Qt::Key_Escape);
        EXPECT_EQ(grid.activeEditor(), nullptr) << "the edit is dropped";
        EXPECT_EQ(grid.textAt(row, col), QStringLiteral("5"));
        pressKey(grid, Qt::Key_Escape);
        // Sent to the dialog itself, past the grid. A plain QDialog would reject and close on this
        // key.
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        settle();
        EXPECT_TRUE(dialog->isVisible()) << "Escape without an editor does nothing";
        EXPECT_TRUE(sameImage(edited, *env.image));

        // Cancel and the close box still cancel.
        dialog->control<QPushButton>(GridEditor::IdCancel)->click();
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        // The first dialog was ended by Cancel, so the close box needs a newly opened one.
        const auto again = open(env);
        again->close();
        EXPECT_FALSE(again->isVisible());
        // Rejected is 0, the value a new QDialog already has, so this line alone would prove
        // little; the check that the dialog is no longer visible goes with it.
        EXPECT_EQ(again->result(), QDialog::Rejected);
    }
}

// --- Cells that store nothing ------------------------------------------------------------------

TEST(GridEditorTest, CellsThatStoreNothingTakeNoTypingWhereverTheCursorCameFrom) {
    // The cursor is put on fromCol, a neighbouring cell, and key moves it one step onto col, the
    // cell that stores nothing. A grid that carried over the neighbour's readiness for typing
    // would open an editor there.
    struct Case {
        const char* name;
        Open open;
        int row, fromCol;
        Qt::Key key;
        int col;
    };
    const Case cases[] = {
        {"input colour", opener<InputPenGrid>(), 1, In::ColEnable, Qt::Key_Right, In::ColColor},
        {"analog type", opener<InputPenGrid>(), 2, In::ColDecimalPlace, Qt::Key_Right,
         In::ColAnalogType},
        {"sensor range", opener<InputPenGrid>(), 2, In::ColInputLow, Qt::Key_Left,
         In::ColUsableHigh},
        {"overview colour", opener<InputPenGrid>(), 3, In::ColCjcSw, Qt::Key_Left,
         In::ColOverviewColor},
        {"function X1", opener<FunctionPenGrid>(), 1, Fn::ColLanguage, Qt::Key_Right,
         Fn::ColInput1},
        {"function colour", opener<FunctionPenGrid>(), 2, Fn::ColLineThickness, Qt::Key_Left,
         Fn::ColColor},
        {"alarm tag", opener<AlarmGrid>(), 3, AlarmGrid::ColSetpoint, Qt::Key_Left,
         AlarmGrid::ColTag},
        {"alarm zone colour", opener<AlarmGrid>(), 2, AlarmGrid::ColZoneColour - 1, Qt::Key_Right,
         AlarmGrid::ColZoneColour},
        {"alarm colour at OFF", opener<AlarmGrid>(), 2, AlarmGrid::ColOffDelay, Qt::Key_Right,
         AlarmGrid::ColOffColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Environment env;
        const auto dialog = c.open(env);
        SettingsGrid& grid = dialog->grid();
        clickCell(grid, c.row, c.fromCol);
        pressKey(grid, Qt::Key_Escape); // a list cell opens its list at the click
        pressKey(grid, c.key);
        // Stops here if the arrow key did not arrive, since the checks below would otherwise be
        // about some other cell.
        ASSERT_EQ(grid.col(), c.col);
        const QString shown = grid.textAt(c.row, c.col);
        typeKeys(grid, QStringLiteral("7"));
        EXPECT_EQ(grid.activeEditor(), nullptr);
        // Enter can open a picker or a colour dialog on such a cell. No answer is scripted for
        // one, so the text shown must stay the same.
        pressKey(grid, Qt::Key_Return);
        EXPECT_EQ(grid.textAt(c.row, c.col), shown);
    }
}

// --- Keyboard ----------------------------------------------------------------------------------

TEST(GridEditorTest, EnterF2OrSpaceOpenAPickerOrAColourDialog) {
    struct Case {
        const char* name;
        Open open;
        int row, col;
        Qt::Key key;
        bool colour; // else a picker
    };
    const Case cases[] = {
        {"pen colour, Enter", opener<InputPenGrid>(), 1, In::ColColor, Qt::Key_Return, true},
        {"overview colour, F2", opener<InputPenGrid>(), 2, In::ColOverviewColor, Qt::Key_F2, true},
        {"analog type, Space", opener<InputPenGrid>(), 3, In::ColAnalogType, Qt::Key_Space, false},
        {"X2, Enter", opener<FunctionPenGrid>(), 4, Fn::ColInput2, Qt::Key_Return, false},
        {"zone colour, Space", opener<AlarmGrid>(), 5, AlarmGrid::ColZoneColour + 1, Qt::Key_Space,
         true},
        {"colour at ON, F2", opener<AlarmGrid>(), 2, AlarmGrid::ColOnColour, Qt::Key_F2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Environment env;
        const auto dialog = c.open(env);
        SettingsGrid& grid = dialog->grid();
        // The cell is reached with the keys only.
        grid.table()->setFocus();
        // Starts from the cell selected at opening and takes one step per key. The loops end only
        // because each arrow key moves the cursor, so a grid that ignored one would keep the test
        // running.
        while (grid.row() < c.row) {
            pressKey(grid, Qt::Key_Down);
        }
        while (grid.col() != c.col) {
            pressKey(grid, grid.col() < c.col ? Qt::Key_Right : Qt::Key_Left);
        }
        auto& prompter = defaultPrompter();
        // Done after the walk to the cell, so the counts below are for the one key that is pressed
        // next.
        prompter.reset();
        if (c.colour) {
            prompter.colourAnswer(0x00ABCDEF);
        }
        pressKey(grid, c.key);
        // Exactly one kind of dialog may open: a colour cell makes one colour call and no modal
        // one, a picker cell the reverse. What the picker would return is not looked at.
        EXPECT_EQ(prompter.colourCalls.size(), c.colour ? 1u : 0u);
        EXPECT_EQ(prompter.modalCalls.size(), c.colour ? 0u : 1u);
        if (c.colour) {
            EXPECT_EQ(grid.backColorAt(c.row, c.col), std::optional<std::uint32_t>(0x00ABCDEF));
        }
        EXPECT_EQ(grid.activeEditor(), nullptr);
    }
}

TEST_F(GridEditorCopyPasteTest, RowsAreCopiedAndPastedWithTheKeyboardAlone) {
    clickCell(grid(), 2, In::ColUnit);
    // Shift+Space widens the single cell to its whole row and Shift+Down adds row 3, which gives
    // the left-to-right selection of whole rows that the menu asks for.
    pressKey(grid(), Qt::Key_Space, Qt::ShiftModifier);
    pressKey(grid(), Qt::Key_Down, Qt::ShiftModifier);
    dialog->choose = q("Copy");
    pressKey(grid(), Qt::Key_Menu);
    ASSERT_EQ(dialog->menus.size(), 1u);
    EXPECT_EQ(dialog->menus.back(), QStringList{q("Copy")});
    EXPECT_EQ(dialog->copyFirstRow(), 1);
    EXPECT_EQ(dialog->copyRowCount(), 2);

    // The four steps count from row 2, where the selection began, not from row 3, where it ended:
    // 2 + 4 = 6, so the paste starts at pen index 5.
    pressKey(grid(), Qt::Key_Down, Qt::NoModifier, 4);
    pressKey(grid(), Qt::Key_Space, Qt::ShiftModifier);
    dialog->choose = q("Paste");
    pressKey(grid(), Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(dialog->menus.back(), (QStringList{q("Copy"), q("Paste")}));
    EXPECT_EQ(env.tag(5), "P2");
    EXPECT_EQ(env.tag(6), "P3");
    // Two rows were copied, so index 7 is the first pen behind the paste and keeps its own tag.
    EXPECT_EQ(env.tag(7), "P8");

    // Only whole rows: the keys open no menu over a single cell.
    clickCell(grid(), 3, In::ColUnit);
    pressKey(grid(), Qt::Key_Menu);
    // The count is still two, from the Copy and the Paste above: this key press added no menu.
    EXPECT_EQ(dialog->menus.size(), 2u);
}

TEST_F(GridEditorCopyPasteTest, APasteLeavesThePastedRowsSelectedFromTheirFirstCell) {
    onRows(1, 2, "Copy");
    onRows(5, 5, "Paste");
    // One row was selected as the target but two were pasted, so the selection grows to rows 5 and
    // 6. It runs from the tag column to the last one and would itself count as whole rows.
    EXPECT_EQ((std::vector<int>{grid().row(), grid().col(), grid().rowSel(), grid().colSel()}),
              (std::vector<int>{5, In::ColTag, 6, In::kColumnCount - 1}));
    settle();
    // With one heading row and the label column left out, grid row 5 and the tag column are model
    // row 4 and column 0.
    EXPECT_EQ(grid().table()->currentIndex(), grid().table()->model()->index(4, 0));
    // Typing goes into the first pasted row, not into a cell out of view.
    const EditImage before = *env.image;
    typeKeys(grid(), QStringLiteral("Q"));
    pressKey(grid(), Qt::Key_Return);
    EXPECT_EQ(env.tag(4), "Q");
    EXPECT_EQ(std::memcmp(before.penOnText, env.image->penOnText, sizeof before.penOnText), 0);
}

TEST_F(GridEditorCopyPasteTest, APasteCarriesTheStoredUnitsOfItsTexts) {
    putUnits(env.image->penTag[0], std::size(env.image->penTag[0]), kKanji);
    putUnits(env.image->penOnText[0], std::size(env.image->penOnText[0]), kKanji);
    onRows(1, 1, "Copy");
    onRows(3, 3, "Paste");
    // Compares the raw units. A paste that went through the displayed text would have to convert
    // the kanji to code page bytes and back, and would not give the same units.
    EXPECT_EQ(std::memcmp(env.image->penTag[2], env.image->penTag[0], sizeof env.image->penTag[0]),
              0);
    EXPECT_EQ(std::memcmp(env.image->penOnText[2], env.image->penOnText[0],
                          sizeof env.image->penOnText[0]),
              0);
}

// --- A refused edit with a real message box ----------------------------------------------------

TEST(GridEditorTest, ARefusedEditGoesBackToItsCellHoweverItEnded) {
    // end is the action that finishes the edit, and in doing so tries to move the cursor away.
    // Down, Tab, Enter and a click reach the grid by different routes, and each must lead back to
    // the refused cell.
    struct Case {
        const char* name;
        Open open;
        int row, col;
        const char* bad;
        std::function<void(SettingsGrid&)> end;
        const char* message;
        std::function<int(const EditImage&)> field;
    };
    const auto hour = [](const EditImage& im) { return im.fnResetHour[0]; };
    const Case cases[] = {
        {"Time, Down", opener<FunctionPenGrid>(), 1, Fn::ColResetHour, "88",
         [](SettingsGrid& g) { pressKey(g, Qt::Key_Down); }, "Time is 0-23!", hour},
        {"Time, Tab", opener<FunctionPenGrid>(), 1, Fn::ColResetHour, "88",
         [](SettingsGrid& g) { pressKey(g, Qt::Key_Tab); }, "Time is 0-23!", hour},
        {"Time, Enter", opener<FunctionPenGrid>(), 1, Fn::ColResetHour, "88",
         [](SettingsGrid& g) { pressKey(g, Qt::Key_Return); }, "Time is 0-23!", hour},
        {"scale shift, a click on another pen's analog type", opener<InputPenGrid>(), 1,
         In::ColScaleShift, "150", [](SettingsGrid& g) { mouseClickCell(g, 3, In::ColAnalogType); },
         "Scale shift is -100-100!", [](const EditImage& im) { return im.penScaleShift[0]; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Environment env;
        const auto dialog = c.open(env);
        SettingsGrid& grid = dialog->grid();
        activate(*dialog);
        // From here on message boxes really open, so focus leaves the grid and returns as it does
        // for a user. The texts are recorded, and other dialogs that appear are listed apart.
        RealMessageBoxes boxes;
        mouseClickCell(grid, c.row, c.col);
        typeKeys(grid, q(c.bad));
        c.end(grid);
        settle();
        // A single entry: neither the focus lost to the box nor the cursor's way back may check
        // the same bad value a second time.
        EXPECT_EQ(boxes.texts, QStringList{q(c.message)});
        EXPECT_TRUE(boxes.otherDialogs.isEmpty()) << "no picker opened behind the message";
        EXPECT_EQ(grid.row(), c.row);
        EXPECT_EQ(grid.col(), c.col);
        EXPECT_EQ(grid.table()->currentIndex(), grid.table()->model()->index(c.row - 1, c.col - 1));
        // What the user types next goes into the refused cell.
        typeKeys(grid, QStringLiteral("7"));
        pressKey(grid, Qt::Key_Return);
        // 7 and not 887: what is typed after the refusal starts a new entry and replaces the "88"
        // still shown in the cell.
        EXPECT_EQ(c.field(*env.image), 7);
        EXPECT_EQ(boxes.texts.size(), 1u);
    }
}

TEST(GridEditorTest, ARefusedEditEndedByOkOrCancelKeepsTheDialogOpenAtTheCell) {
    // Cancel is held back as well: the click first ends the edit, and a refused edit keeps the
    // dialog open whichever button caused it.
    for (const int button : {GridEditor::IdOk, GridEditor::IdCancel}) {
        SCOPED_TRACE(button == GridEditor::IdOk ? "OK" : "Cancel");
        Environment env;
        const auto dialog = opener<FunctionPenGrid>()(env);
        SettingsGrid& grid = dialog->grid();
        activate(*dialog);
        RealMessageBoxes boxes;
        mouseClickCell(grid, 1, Fn::ColResetHour);
        typeKeys(grid, QStringLiteral("88"));
        // The editor must still be open here, so that the click on the button is what ends the
        // edit.
        ASSERT_NE(grid.activeEditor(), nullptr);
        QTest::mouseClick(dialog->control<QPushButton>(button), Qt::LeftButton);
        settle();
        EXPECT_EQ(boxes.texts, QStringList{q("Time is 0-23!")});
        EXPECT_TRUE(dialog->isVisible());
        // 0 is also the value of Rejected, so the result alone cannot tell a cancelled dialog from
        // one still running; the visibility check before it can.
        EXPECT_EQ(dialog->result(), 0) << "neither accepted nor rejected";
        EXPECT_EQ(grid.row(), 1);
        EXPECT_EQ(grid.col(), Fn::ColResetHour);
        // The focus the window gives back as it is active again.
        EXPECT_EQ(dialog->focusWidget(), grid.table());
        activate(*dialog);
        EXPECT_EQ(QApplication::focusWidget(), grid.table());
        EXPECT_EQ(env.image->fnResetHour[0], 0);

        // Enter now goes to the cell, not to OK; what is typed there is taken.
        typeKeys(grid, QStringLiteral("7"));
        pressKey(grid, Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(env.image->fnResetHour[0], 7);
        // The same button again, now with a valid value in the cell: this time it has to close the
        // dialog, with the result that belongs to it.
        QTest::mouseClick(dialog->control<QPushButton>(button), Qt::LeftButton);
        settle();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(),
                  button == GridEditor::IdOk ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(boxes.texts.size(), 1);
    }
}

TEST(GridEditorTest, ARefusedOkNamesThePenAndGoesToItsCell) {
    // setup stores a combination that no single cell edit is checked for here, so the mistake is
    // found when OK is pressed. row and col are the cell the user must be taken to, and messages
    // are all the boxes in their order.
    struct Case {
        const char* name;
        Open open;
        int uiLang;
        std::function<void(EditImage&)> setup;
        int row, col;
        QStringList messages;
    };
    // Function pen n has index kFn + n - 1 in arrays that cover both groups and n - 1 in the fn
    // arrays. Pen 7, for example, is kFn + 6 and 6.
    constexpr int kFn = kInputPenSlots;
    const auto highLow = [](const char* pen) {
        return q("Incorrect setting. Set high > low.\n") + q(pen);
    };
    const auto cutout = [](const char* pen) {
        return q("Low-end cutout is is available to use from 0 to 999999.\n") + q(pen);
    };
    // For a range, the high end's cell is the one gone to, even if the low end is what was
    // changed: a low text of "99999" for input pen 12 leads to ColInputHigh on row 12.
    const Case cases[] = {
        {"function pen plot range",
         opener<FunctionPenGrid>(),
         English,
         [](EditImage& im) {
             im.penEnable[kFn + 6] = 1;
             setNumberText(im.penPlotHighText[kFn + 6], "-1");
         },
         7,
         Fn::ColPlotHigh,
         {highLow("Function pen 7")}},
        {"previous value, Japanese",
         opener<FunctionPenGrid>(),
         Japanese,
         [](EditImage& im) {
             im.penEnable[kFn + 10] = 1;
             im.fnCalcType[10] = CalcFirstOrderLag;
             im.fnInput1Prev[10] = 1;
         },
         11,
         Fn::ColInput1,
         {q("前回値は選択できません！\n演算ﾍﾟﾝ 11")}},
        {"two failures of one pen, the cursor at the first",
         opener<FunctionPenGrid>(),
         English,
         [](EditImage& im) {
             // Two mistakes in one pen: a low plot end of 500 that its high end does not exceed,
             // and a negative cutout. Both are reported, the range first, and the cursor goes to
             // the cell of the first message, not the last.
             im.penEnable[kFn + 11] = 1;
             im.fnCalcType[11] = CalcAnalogSum;
             setNumberText(im.fnA3Text[11], "-1");
             setNumberText(im.penPlotLowText[kFn + 11], "500");
         },
         12,
         Fn::ColPlotHigh,
         {highLow("Function pen 12"), cutout("Function pen 12")}},
        {"low-end cutout alone",
         opener<FunctionPenGrid>(),
         English,
         [](EditImage& im) {
             im.penEnable[kFn + 9] = 1;
             im.fnCalcType[9] = CalcAnalogSum;
             setNumberText(im.fnA3Text[9], "-1");
         },
         10,
         Fn::ColA3,
         {cutout("Function pen 10")}},
        {"input pen engineering range",
         opener<InputPenGrid>(),
         English,
         [](EditImage& im) { setNumberText(im.inEngHighText[8], "-200"); },
         9,
         In::ColEngHigh,
         {highLow("Input pen 9")}},
        {"input pen, Japanese",
         opener<InputPenGrid>(),
         Japanese,
         [](EditImage& im) { setNumberText(im.inInputLowText[11], "99999"); },
         12,
         In::ColInputHigh,
         {q("下限値が上限値を越えています！\n入力ﾍﾟﾝ 12")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Environment env(c.uiLang);
        c.setup(*env.image);
        const auto dialog = c.open(env);
        SettingsGrid& grid = dialog->grid();
        activate(*dialog);
        RealMessageBoxes boxes;
        QTest::mouseClick(dialog->control<QPushButton>(GridEditor::IdOk), Qt::LeftButton);
        settle();
        EXPECT_EQ(boxes.texts, c.messages);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), 0);
        EXPECT_EQ(grid.row(), c.row);
        EXPECT_EQ(grid.col(), c.col);
        // Row and column of the selection's far end match the cursor, so the cell alone is
        // selected.
        EXPECT_EQ(grid.rowSel(), c.row);
        EXPECT_EQ(grid.colSel(), c.col);
        EXPECT_EQ(grid.table()->currentIndex(), grid.table()->model()->index(c.row - 1, c.col - 1));
        // The whole cell has to lie inside the viewport. Cells far to the right such as A3 may
        // start outside it, so making one current is not enough.
        EXPECT_TRUE(grid.cellViewport()->rect().contains(grid.cellRect(c.row, c.col)))
            << "the cell is scrolled into view";
        EXPECT_EQ(dialog->focusWidget(), grid.table());
        // The row labels are how the grid names its pens: the message's second line is one.
        const QString label = grid.textAt(c.row, 0);
        for (const QString& message : boxes.texts) {
            EXPECT_TRUE(message.endsWith(u'\n' + label)) << message.toStdString();
        }
    }
}

// --- Layout ------------------------------------------------------------------------------------

TEST(GridEditorTest, HeadingsAndRowLabelsFitTheirTextsInBothLanguages) {
    struct Case {
        const char* name;
        Open open;
    };
    const Case cases[] = {
        {"input pens", opener<InputPenGrid>()},
        {"function pens", opener<FunctionPenGrid>()},
        {"alarms", opener<AlarmGrid>()},
    };
    for (const Case& c : cases) {
        for (const int uiLang : {English, Japanese}) {
            SCOPED_TRACE(std::string(c.name) + (uiLang == English ? ", English" : ", Japanese"));
            Environment env(uiLang);
            const auto dialog = c.open(env);
            const SettingsGrid& grid = dialog->grid();
            // Widths as the table shows them.
            auto* table = static_cast<QTableView*>(grid.table());
            // Column 0 of the grid is the table's vertical header; the other columns are one lower
            // in the table, so grid column 1 is table column 0.
            const auto widthOf = [table](int col) {
                return col == 0 ? table->verticalHeader()->width() : table->columnWidth(col - 1);
            };
            const QFontMetrics metrics(grid.table()->font());
            QFont boldFont = grid.table()->font();
            boldFont.setBold(true);
            const QFontMetrics bold(boldFont);
            // The style's header margin lies on both sides of the text, hence twice.
            const int margin = 2 * dialog->style()->pixelMetric(QStyle::PM_HeaderMargin);
            // A current row's label is bold.
            for (int r = grid.fixedRows(); r < grid.rows(); ++r) {
                const QString label = grid.textAt(r, 0);
                EXPECT_GE(widthOf(0), bold.horizontalAdvance(label) + margin)
                    << label.toStdString();
            }
            for (int h = 0; h < grid.fixedRows(); ++h) {
                for (int col = 1; col < grid.cols(); ++col) {
                    // A heading may stretch over several rows and columns. It is measured once, at
                    // its top left cell; the other cells it covers, and cells without a heading,
                    // are passed over.
                    const auto span = grid.headingSpan(h, col);
                    if (!span || span->firstRow != h || span->firstCol != col) {
                        continue;
                    }
                    int width = 0;
                    // A heading that spans columns has their widths together, so one narrow column
                    // under a long group heading is no failure.
                    for (int k = span->firstCol; k <= span->lastCol; ++k) {
                        width += widthOf(k);
                    }
                    const QString text = grid.textAt(h, col);
                    EXPECT_GE(width, metrics.horizontalAdvance(text) + margin)
                        << text.toStdString();
                }
            }
            // The columns' own widths stay the least widths.
            EXPECT_GE(widthOf(GridEditor::kFirstSettingCol),
                      qRound(3000 * grid.logicalDpiX() / 1440.0));
            EXPECT_GE(table->rowHeight(0), metrics.height());
            // Limits the row height from above: with a font 16 pixels high a row must stay below
            // 16 * 3 / 2 = 24 pixels.
            EXPECT_LT(table->rowHeight(0), metrics.height() * 3 / 2) << "rows follow the font";
        }
    }
}

TEST(GridEditorTest, AtTheDefaultSizeMostInputPensShow) {
    Environment env;
    const auto dialog = openDialog<InputPenGrid>(env);
    const SettingsGrid& grid = dialog->grid();
    auto* table = static_cast<QTableView*>(grid.table());
    // Integer division, so a row that is partly visible does not count: at least 8 of the 13 input
    // pens must show in full.
    EXPECT_GE(table->viewport()->height() / table->rowHeight(0), 8);
}

TEST(GridEditorTest, ASelectedColourCellStillShowsItsColour) {
    Environment env;
    env.image->penColor[1] = 0x0000FF00; // green
    const auto dialog = openDialog<InputPenGrid>(env);
    SettingsGrid& grid = dialog->grid();
    clickCell(grid, 2, 0); // the whole row
    // Makes sure the click on the label selected the row up to its last column, since the colour
    // cell must be inside the selection for the picture to mean anything.
    ASSERT_EQ(grid.colSel(), In::kColumnCount - 1);
    const QImage view = grid.cellViewport()->grab().toImage();
    // cellRect is in logical pixels and the grabbed image in device pixels. At a ratio of 2, a
    // centre at (50, 10) is found at (100, 20).
    const QPoint centre = grid.cellRect(2, In::ColColor).center() * view.devicePixelRatio();
    // An exact match: a selection colour painted or blended over the cell would change the pixel
    // in its middle.
    EXPECT_EQ(view.pixelColor(centre), QColor(0, 255, 0));
}

} // namespace

// --- Screenshots -------------------------------------------------------------------------------

namespace {

// Not a check: with QUELD_SCREENSHOT_DIR set, saves the input pen and alarm grids as they open in
// both languages (run again with QT_SCALE_FACTOR=2 for the "-x2" pictures).
TEST(GridScreenshots, InputPenAndAlarmGrids) {
    const QString folder = qEnvironmentVariable("QUELD_SCREENSHOT_DIR");
    if (folder.isEmpty()) {
        GTEST_SKIP() << "QUELD_SCREENSHOT_DIR is not set";
    }
    // Qt reads this variable when the application starts, so the test cannot switch the scale
    // itself and just picks the matching file name, for example "alarm-grid-en-x2.png".
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR") == QStringLiteral("2")
                              ? QStringLiteral("-x2")
                              : QString();
    for (const int uiLang : {English, Japanese}) {
        const QString lang = uiLang == English ? QStringLiteral("en") : QStringLiteral("ja");
        Environment env(uiLang);
        // Activates the window and lets pending events finish before the grab, so the picture
        // shows the dialog in its active state. The name gets the language and scale added, which
        // keeps the runs from overwriting each other.
        const auto save = [&](QWidget& dialog, const char* name) {
            dialog.activateWindow();
            settle();
            const QString file =
                QStringLiteral("%1/%2-%3%4.png").arg(folder, QString::fromUtf8(name), lang, scale);
            EXPECT_TRUE(dialog.grab().save(file)) << file.toStdString();
        };
        {
            const auto dialog = openDialog<InputPenGrid>(env);
            // A selected row shows how selected colour cells look.
            clickCell(dialog->grid(), 2, 0);
            save(*dialog, "input-pen-grid");
        }
        {
            // In a block of its own, like the dialog before it, so that one dialog is destroyed
            // before the next opens on the same env.
            const auto dialog = openDialog<AlarmGrid>(env);
            save(*dialog, "alarm-grid");
        }
        // The dark picture is taken at normal scale only, so no "-x2" file of it is written.
        if (scale.isEmpty()) {
            // A dark theme: cells with a colour of their own keep readable text.
            QPalette dark;
            dark.setColor(QPalette::Window, QColor(45, 45, 48));
            dark.setColor(QPalette::WindowText, Qt::white);
            dark.setColor(QPalette::Base, QColor(30, 30, 30));
            dark.setColor(QPalette::AlternateBase, QColor(45, 45, 48));
            dark.setColor(QPalette::Text, Qt::white);
            dark.setColor(QPalette::Button, QColor(45, 45, 48));
            dark.setColor(QPalette::ButtonText, Qt::white);
            const auto dialog = openDialog<InputPenGrid>(env);
            // Set after opening, so cells that are already filled have to follow a change of
            // palette.
            dialog->setPalette(dark);
            save(*dialog, "input-pen-grid-dark");
        }
    }
}

} // namespace
