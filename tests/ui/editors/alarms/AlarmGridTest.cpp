/*
 * Drives the alarm dialog the way a user would and checks three views of the same data: cell
 * texts, the PenAlarm records in the image, and the prompts shown. Tests fill records through the
 * environment first, then open the dialog, which shows them in its cells; typing, list choices and
 * pastes go back into the records at once, while setpoint numbers wait for OK. Grid rows 0 and 1
 * are headings, so pen row n is grid row n + 2.
 */
#include "ui/editors/alarms/AlarmGrid.h"

#include "support/GridTestSupport.h"

#include <QAbstractItemView>
#include <QPixmap>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstring>

using namespace gridtest;
using testsupport::defaultPrompter;
using A = AlarmGrid;

namespace {

// The expected texts include Japanese, so literals are decoded as UTF-8 explicitly rather than
// through a default conversion.
QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Transitions 0..7 each have an output and a message column.
int outputCol(int transition) {
    // The columns of the transitions interleave, hence the step of two: transition 5 has its
    // output ten columns after that of transition 0.
    return A::ColTransitionOutput + 2 * transition;
}
int messageCol(int transition) {
    return A::ColTransitionMessage + 2 * transition;
}

// Compares the whole record byte for byte, so a paste that misses one field shows up without the
// fields being listed here. Doubles are compared by their bits: 0.0 and -0.0 would differ.
bool sameRecord(const PenAlarm& a, const PenAlarm& b) {
    return std::memcmp(&a, &b, sizeof(PenAlarm)) == 0;
}

// Each test gets a fresh environment and opens the dialog itself, so it can prepare the image
// first. Until open() has run, dialog is null and grid() must not be called; im() and alarm() work
// before and after.
class AlarmGridTest : public ::testing::Test {
protected:
    void open() { dialog = openDialog<AlarmGrid>(env); }
    SettingsGrid& grid() { return dialog->grid(); }
    EditImage& im() { return *env.image; }
    // Refers to the record inside the image, not to a copy, so a test sees what the dialog stores.
    // The index is the pen number, which differs from the pen row once the function pens begin.
    PenAlarm& alarm(int p) { return env.image->penAlarm[p]; }

    // Declared before dialog so that it is destroyed after it: the dialog is opened on this
    // environment.
    Environment env;
    std::unique_ptr<MenuScripted<AlarmGrid>> dialog;
};

// With 6 channels, pens 0 to 6 fill pen rows 0 to 6, the seventh being the ON/OFF pen. The 12
// function pens follow, giving 19 pen rows and, with the two headings, 21 grid rows. Function pens
// start at pen 24 whatever the channel count, so pen row 7 jumps from pen 6 to pen 24.
TEST_F(AlarmGridTest, InputPensThenTwelveFunctionPens) {
    im().sysInputChannels = 6;
    open();
    EXPECT_EQ(dialog->penRowCount(), 19);
    EXPECT_EQ(grid().rows(), 21);
    EXPECT_EQ(grid().cols(), A::kColumnCount);
    EXPECT_EQ(grid().textAt(2, A::ColLabels), q("Input pen 1"));
    EXPECT_EQ(grid().textAt(8, A::ColLabels), q("Input pen 7")) << "the ON/OFF input pen";
    EXPECT_EQ(grid().textAt(9, A::ColLabels), q("Function pen 1"));
    EXPECT_EQ(grid().textAt(20, A::ColLabels), q("Function pen 12"));
    EXPECT_EQ(dialog->penOfPenRow(7), 24);
    EXPECT_EQ(grid().textAt(9, A::ColTag), q("FUNC01"));
}

// Each case asks about one cell and expects the span of the whole merged heading around it, given
// as first and last row, then first and last column. Cells in the middle or at the end of a span
// are used too, since these must give the same answer as its first cell.
TEST_F(AlarmGridTest, EqualHeadingsShowAsOne) {
    open();
    struct Case {
        int row, col;
        const char* text;
        SettingsGrid::Span span;
    };
    const Case cases[] = {
        {0, A::ColTag, "Tag", {0, 1, A::ColTag, A::ColTag}},
        {1, A::ColNormalZone, "Normal zone", {0, 1, A::ColNormalZone, A::ColNormalZone}},
        {0, A::ColRelay + 2, "Relay", {0, 0, A::ColRelay, A::ColAlarmOutput}},
        {1, A::ColAlarmOutput, "Alarm output", {1, 1, A::ColAlarmOutput, A::ColAlarmOutput}},
        {0, messageCol(0), "Up(0to1)", {0, 0, outputCol(0), messageCol(0)}},
        {0, outputCol(7), "Down(3from4)", {0, 0, outputCol(7), messageCol(7)}},
        {0, A::ColZoneColour + 2, "Zone color", {0, 0, A::ColZoneColour, A::ColZoneColour + 4}},
        {1,
         A::ColZoneColour + 2,
         "Zone2 color",
         {1, 1, A::ColZoneColour + 2, A::ColZoneColour + 2}},
        {1, A::ColNormalState, "Normal state", {0, 1, A::ColNormalState, A::ColNormalState}},
        {0, A::ColOffColour, "OFF alarm", {0, 0, A::ColOffOutput, A::ColOffMessage}},
        {0, A::ColOnOutput, "ON alarm", {0, 0, A::ColOnOutput, A::ColOnMessage}},
        {1, A::ColOnColour, "color", {1, 1, A::ColOnColour, A::ColOnColour}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(grid().textAt(c.row, c.col), q(c.text));
        const auto span = grid().headingSpan(c.row, c.col);
        // Has to stop the test, because the lines below dereference the optional.
        ASSERT_TRUE(span.has_value());
        EXPECT_EQ(span->firstRow, c.span.firstRow);
        EXPECT_EQ(span->lastRow, c.span.lastRow);
        EXPECT_EQ(span->firstCol, c.span.firstCol);
        EXPECT_EQ(span->lastCol, c.span.lastCol);
    }
    // Grabbing renders the widget, so the painting of the merged headings runs as well.
    EXPECT_FALSE(grid().grab().isNull());
}

TEST_F(AlarmGridTest, CellsShowTheAlarmRecord) {
    PenAlarm& a = alarm(1);
    setNumberText(a.setpointText[2], "75.5");
    setNumberText(a.deadbandText[3], "0.5");
    // Bits 0 and 4 are set, so zones 0 and 4 read ON and the three between them OFF.
    a.zoneRelayMask = 0x11;
    a.transitionOutput[5] = 1;
    env.codec.writeField(a.transitionMessage[5], "Falling");
    // Index 0 of the disc arrays belongs to the OFF state and index 1 to ON, so this value appears
    // in the ON delay column.
    a.discDelaySec[1] = 9;
    open();
    EXPECT_EQ(grid().textAt(3, A::ColSetpoint + 2), q("75.5"));
    EXPECT_EQ(grid().textAt(3, A::ColDeadband + 3), q("0.5"));
    EXPECT_EQ(grid().shownTextAt(3, A::ColNormalZone), q("2"));
    const char* relays[] = {"ON", "OFF", "OFF", "OFF", "ON"};
    for (int z = 0; z < 5; ++z) {
        EXPECT_EQ(grid().shownTextAt(3, A::ColRelay + z), q(relays[z])) << "zone " << z;
    }
    EXPECT_EQ(grid().shownTextAt(3, outputCol(5)), q("Enable"));
    EXPECT_EQ(grid().textAt(3, messageCol(5)), q("Falling"));
    EXPECT_EQ(grid().textAt(3, A::ColOnDelay), q("9"));
    EXPECT_EQ(grid().textAt(3, A::ColTag), q("INPUT02"));
}

// Bit z of the mask belongs to zone z: ON for zones 2 and 4 gives 0x04 + 0x10 = 0x14, and OFF for
// zone 2 leaves 0x10. Choosing OFF on a clear bit comes first because code that toggled the bit
// would set it there.
TEST_F(AlarmGridTest, RelayCellsSetAndClearTheirZoneBit) {
    alarm(0).zoneRelayMask = 0x00;
    open();
    ASSERT_TRUE(chooseInCell(grid(), 2, A::ColRelay + 0, q("OFF")));
    EXPECT_EQ(alarm(0).zoneRelayMask, 0x00) << "a clear bit stays clear";
    ASSERT_TRUE(chooseInCell(grid(), 2, A::ColRelay + 2, q("ON")));
    ASSERT_TRUE(chooseInCell(grid(), 2, A::ColRelay + 4, q("ON")));
    EXPECT_EQ(alarm(0).zoneRelayMask, 0x14);
    ASSERT_TRUE(chooseInCell(grid(), 2, A::ColRelay + 2, q("OFF")));
    EXPECT_EQ(alarm(0).zoneRelayMask, 0x10);
}

TEST_F(AlarmGridTest, OneDelaySetsBothStatesAndBothCells) {
    // The two states start out unequal, so the checks below show that typing in the OFF column
    // overwrites the ON delay too.
    alarm(0).discDelaySec[1] = 30;
    open();
    ASSERT_TRUE(typeInCell(grid(), 2, A::ColOffDelay, q("5")));
    EXPECT_EQ(alarm(0).discDelaySec[0], 5);
    EXPECT_EQ(alarm(0).discDelaySec[1], 5);
    EXPECT_EQ(grid().textAt(2, A::ColOffDelay), q("5"));
    EXPECT_EQ(grid().textAt(2, A::ColOnDelay), q("5"));

    // Digits only; a delay out of range is refused, and both cells show what was typed.
    ASSERT_TRUE(typeInCell(grid(), 2, A::ColOnDelay, q("-7x1")));
    // The minus sign and the x are dropped, which leaves 71, above the limit of 60. The records
    // keep the earlier 5 while the cells show 71, so cells and records disagree after a refusal.
    EXPECT_EQ(defaultPrompter().messageTexts(),
              QStringList{q("Deadband are available to use from 0 to 60.")});
    EXPECT_EQ(alarm(0).discDelaySec[0], 5);
    EXPECT_EQ(alarm(0).discDelaySec[1], 5);
    EXPECT_EQ(grid().textAt(2, A::ColOffDelay), q("71"));
    EXPECT_EQ(grid().textAt(2, A::ColOnDelay), q("71"));
    EXPECT_EQ(grid().col(), A::ColOnDelay);
}

// Storing a delay also writes the cell in the other delay column, which must not drag the cursor
// along. An accepted entry moves down from row 2 to 3; a refused one stays on row 4.
TEST_F(AlarmGridTest, WritingBothDelayCellsLeavesTheCursorWhereTheUserTyped) {
    open();
    clickCell(grid(), 2, A::ColOffDelay);
    typeKeys(grid(), q("5"));
    pressKey(grid(), Qt::Key_Return);
    EXPECT_EQ(alarm(0).discDelaySec[1], 5);
    EXPECT_EQ(grid().col(), A::ColOffDelay) << "Enter goes down the column typed in";
    EXPECT_EQ(grid().row(), 3);
    pressKey(grid(), Qt::Key_Down);
    typeKeys(grid(), q("70"));
    // Makes sure 70 is still being typed, so that the Return below is what commits it.
    ASSERT_NE(grid().activeEditor(), nullptr);
    pressKey(grid(), Qt::Key_Return);
    EXPECT_EQ(defaultPrompter().messageTexts(),
              QStringList{q("Deadband are available to use from 0 to 60.")});
    EXPECT_EQ(grid().row(), 4);
    EXPECT_EQ(grid().col(), A::ColOffDelay);
    EXPECT_EQ(grid().textAt(4, A::ColOnDelay), q("70"));
    // The inner table has neither the two heading rows nor the label column, so grid row 4 is its
    // row 2 and columns shift by one.
    EXPECT_EQ(grid().table()->currentIndex(),
              grid().table()->model()->index(2, A::ColOffDelay - 1));
}

TEST_F(AlarmGridTest, TheTagCannotBeEdited) {
    open();
    EXPECT_FALSE(typeInCell(grid(), 2, A::ColTag, q("NEW")));
    EXPECT_EQ(env.tag(0), "INPUT01");
    // A click on a colour column allows no typing either.
    defaultPrompter().colourAnswer(std::nullopt);
    EXPECT_FALSE(typeInCell(grid(), 2, A::ColZoneColour + 2, q("1")));
}

TEST_F(AlarmGridTest, MessagesAreCutSilentlyAndShownAsKept) {
    open();
    // Spaces go first; of the 15 characters left, 12 fit the field.
    ASSERT_TRUE(typeInCell(grid(), 3, messageCol(1), q("Over limit alarm!")));
    EXPECT_EQ(env.codec.readField(alarm(1).transitionMessage[1]), "Overlimitala");
    EXPECT_EQ(grid().textAt(3, messageCol(1)), q("Overlimitala"));
    ASSERT_TRUE(typeInCell(grid(), 3, A::ColOnMessage, q("Door  open")));
    EXPECT_EQ(env.codec.readField(alarm(1).discMessage[1]), "Dooropen");
    EXPECT_EQ(grid().textAt(3, A::ColOnMessage), q("Dooropen"));
    EXPECT_TRUE(defaultPrompter().messages.empty());
}

// The stored colour appears as the cell's background, not as text, so refused typing must leave
// the record, the background and the empty text as they were.
TEST_F(AlarmGridTest, AnOnOffColourCellTakesNoTyping) {
    alarm(0).discColor[0] = 0x00123456;
    open();
    defaultPrompter().colourAnswer(std::nullopt);
    EXPECT_FALSE(typeInCell(grid(), 2, A::ColOffColour, q("12")));
    EXPECT_EQ(grid().textAt(2, A::ColOffColour), QString()) << "it stores nothing, so shows none";
    EXPECT_EQ(alarm(0).discColor[0], 0x00123456u);
    EXPECT_EQ(grid().backColorAt(2, A::ColOffColour), 0x00123456u);
}

// Builds its own environment because the fixture's is not Japanese. With 2 channels the input pens
// take rows 2 to 4, the third being the ON/OFF pen, and function pen 1 follows on row 5. In the
// headings setpoints are numbered from 1 but zones from 0, so offset 3 reads 4 for a setpoint and
// 3 for a zone colour.
TEST(AlarmGridJapanese, TextsOfTheJapaneseUi) {
    Environment env(Japanese);
    env.image->sysInputChannels = 2;
    auto dialog = openDialog<AlarmGrid>(env);
    SettingsGrid& grid = dialog->grid();
    EXPECT_EQ(dialog->windowTitle(), q("ｱﾗｰﾑ設定（一括）"));
    EXPECT_EQ(dialog->control<QPushButton>(GridEditor::IdCancel)->text(), q("ｷｬﾝｾﾙ"));
    EXPECT_EQ(grid.textAt(4, A::ColLabels), q("入力ﾍﾟﾝ 3"));
    EXPECT_EQ(grid.textAt(5, A::ColLabels), q("演算ﾍﾟﾝ 1"));
    const struct {
        int row, col;
        const char* text;
    } headings[] = {
        {0, A::ColTag, "ﾀｸﾞ名"},
        {1, A::ColSetpoint + 3, "ﾘﾐｯﾄ値4"},
        {0, A::ColRelay, "ﾘﾚｰ"},
        {1, A::ColRelay + 4, "ｴﾘｱ4"},
        {0, outputCol(0), "上り(0→1)"},
        {0, messageCol(7), "下り(3←4)"},
        {1, messageCol(7), "ﾒｯｾｰｼﾞ"},
        {0, A::ColZoneColour + 3, "領域色"},
        {1, A::ColZoneColour + 3, "ｴﾘｱ3色"},
        {0, A::ColNormalState, "正常状態"},
        {0, A::ColOffDelay, "ｵﾌｱﾗｰﾑ"},
        {0, A::ColOnDelay, "ｵﾝｱﾗｰﾑ"},
        {1, A::ColOnDelay, "遅延時間"},
        {1, A::ColOnColour, "表示色"},
        {1, A::ColOnMessageOutput, "ﾒｯｾｰｼﾞ出力"},
        {1, A::ColOnMessage, "ｱﾗｰﾑﾒｯｾｰｼﾞ"},
    };
    for (const auto& h : headings) {
        EXPECT_EQ(grid.textAt(h.row, h.col), q(h.text)) << h.row << "," << h.col;
    }
    EXPECT_EQ(listItems(grid, 2, A::ColRelay), (QStringList{q("ｵﾌ"), q("ｵﾝ")}));
    EXPECT_EQ(listItems(grid, 2, A::ColAlarmOutput), (QStringList{q("無し"), q("出力")}));
    EXPECT_EQ(listItems(grid, 2, A::ColNormalState), (QStringList{q("ｵﾝ/ｵﾌ"), q("ｵﾝ"), q("ｵﾌ")}));
    // 61 is the first value past the upper limit.
    ASSERT_TRUE(typeInCell(grid, 2, A::ColOffDelay, q("61")));
    EXPECT_EQ(defaultPrompter().messageTexts(),
              QStringList{q("不感帯時間は、0～60の範囲で入力して下さい。")});
}

TEST_F(AlarmGridTest, PasteSkipsTheOnOffInputPen) {
    im().sysInputChannels = 6;
    // Gives every pen its own values, so a record found after the paste tells which pen it came
    // from.
    for (int p = 0; p < kPenCount; ++p) {
        alarm(p).normalZone = p;
        alarm(p).discDelaySec[0] = 100 + p;
    }
    // A copy, not a reference: it has to keep the state from before the paste.
    const PenAlarm onOff = alarm(6);
    open();
    // Pen rows 0..2 (pens 0, 1, 2) onto pen rows 5..7 (pens 5, 6 the ON/OFF pen, 24).
    dragLabels(grid(), 2, 4);
    menuChoice(*dialog, 2, A::ColTag, "Copy");
    dragLabels(grid(), 7, 7);
    menuChoice(*dialog, 7, A::ColTag, "Paste");
    EXPECT_EQ(alarm(5).normalZone, 0);
    EXPECT_TRUE(sameRecord(alarm(6), onOff));
    EXPECT_EQ(alarm(24).normalZone, 2) << "the next destination still follows";
    // The delay 102 arrives unchanged although typing it would be refused: pasting applies no
    // range check.
    EXPECT_EQ(alarm(24).discDelaySec[0], 102);
    EXPECT_EQ(grid().textAt(9, A::ColNormalZone), q("2"));
    // Three rows were copied, so the paste ends at pen 24 even though one of its destinations was
    // skipped.
    EXPECT_EQ(alarm(25).normalZone, 25);
}

// The ON/OFF pen is passed over as a destination but can be copied from. With 2 channels it is pen
// 2 on row 4, and it is pasted onto pen 1 on row 3. The message keeps its space, which typing
// would have removed.
TEST_F(AlarmGridTest, TheOnOffInputPenCanBeTheSource) {
    im().sysInputChannels = 2;
    PenAlarm& source = alarm(2);
    source.discNormalState = 1;
    source.discAlarmOutput[1] = 1;
    env.codec.writeField(source.discMessage[1], "Door open");
    open();
    dragLabels(grid(), 4, 4);
    menuChoice(*dialog, 4, A::ColTag, "Copy");
    dragLabels(grid(), 3, 3);
    menuChoice(*dialog, 3, A::ColTag, "Paste");
    EXPECT_TRUE(sameRecord(alarm(1), alarm(2)));
    EXPECT_EQ(grid().textAt(3, A::ColOnMessage), q("Door open"));
}

// Typing changes the text, and OK turns the texts of the listed pens into numbers, with 0 for a
// text never set. Row 14 is pen 12. Pen 35 is function pen 12, the last row, so pen 36 keeps its
// not-set value.
TEST_F(AlarmGridTest, OkComputesSetpointsAndDeadbandsFromTheirTexts) {
    open();
    ASSERT_TRUE(typeInCell(grid(), 2, A::ColSetpoint, q("12.5")));
    ASSERT_TRUE(typeInCell(grid(), 14, A::ColDeadband + 2, q("-3")));
    EXPECT_EQ(alarm(0).setpoint[0], kNotSetValue) << "nothing is computed before OK";
    dialog->onOk();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(alarm(0).setpoint[0], 12.5);
    EXPECT_EQ(alarm(0).setpoint[1], 0.0) << "a never-set setpoint";
    EXPECT_EQ(alarm(12).deadband[2], -3.0);
    EXPECT_EQ(alarm(35).deadband[3], 0.0);
    EXPECT_EQ(alarm(36).setpoint[0], kNotSetValue) << "function pen 13 is no row";
    EXPECT_TRUE(defaultPrompter().messages.empty());
}

} // namespace
