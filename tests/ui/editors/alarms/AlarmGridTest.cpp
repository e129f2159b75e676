#include "ui/editors/alarms/AlarmGrid.h"

#include "support/GridTestSupport.h"

#include <QPixmap>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstring>

using namespace gridtest;
using testsupport::defaultPrompter;

namespace {

QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

bool sameRecord(const PenAlarm& a, const PenAlarm& b) {
    return std::memcmp(&a, &b, sizeof(PenAlarm)) == 0;
}

class AlarmGridTest : public ::testing::Test {
protected:
    void open() { dialog = openDialog<AlarmGrid>(env); }
    SettingsGrid& grid() { return dialog->grid(); }
    EditImage& im() { return *env.image; }
    PenAlarm& alarm(int p) { return env.image->penAlarm[p]; }

    Environment env;
    std::unique_ptr<MenuScripted<AlarmGrid>> dialog;
};

TEST_F(AlarmGridTest, InputPensThenTwelveFunctionPens) {
    im().sysInputChannels = 6;
    open();
    EXPECT_EQ(dialog->penRowCount(), 19);
    EXPECT_EQ(grid().rows(), 21);
    EXPECT_EQ(grid().cols(), 49);
    EXPECT_EQ(grid().textAt(2, 0), q("Input pen 1"));
    EXPECT_EQ(grid().textAt(8, 0), q("Input pen 7")) << "the ON/OFF input pen";
    EXPECT_EQ(grid().textAt(9, 0), q("Function pen 1"));
    EXPECT_EQ(grid().textAt(20, 0), q("Function pen 12"));
    EXPECT_EQ(dialog->penOfPenRow(7), 24);
    EXPECT_EQ(grid().textAt(9, 1), q("FUNC01"));
}

TEST_F(AlarmGridTest, EqualHeadingsShowAsOne) {
    open();
    struct Case {
        int row, col;
        const char* text;
        SettingsGrid::Span span;
    };
    const Case cases[] = {
        {0, 1, "Tag", {0, 1, 1, 1}},
        {1, 6, "Normal zone", {0, 1, 6, 6}},
        {0, 13, "Relay", {0, 0, 11, 16}},
        {1, 16, "Alarm output", {1, 1, 16, 16}},
        {0, 18, "Up(0to1)", {0, 0, 17, 18}},
        {0, 31, "Down(3from4)", {0, 0, 31, 32}},
        {0, 35, "Zone color", {0, 0, 33, 37}},
        {1, 35, "Zone2 color", {1, 1, 35, 35}},
        {1, 38, "Normal state", {0, 1, 38, 38}},
        {0, 41, "OFF alarm", {0, 0, 39, 43}},
        {0, 44, "ON alarm", {0, 0, 44, 48}},
        {1, 46, "color", {1, 1, 46, 46}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(grid().textAt(c.row, c.col), q(c.text));
        const auto span = grid().headingSpan(c.row, c.col);
        ASSERT_TRUE(span.has_value());
        EXPECT_EQ(span->firstRow, c.span.firstRow);
        EXPECT_EQ(span->lastRow, c.span.lastRow);
        EXPECT_EQ(span->firstCol, c.span.firstCol);
        EXPECT_EQ(span->lastCol, c.span.lastCol);
    }
    EXPECT_FALSE(grid().grab().isNull());
}

TEST_F(AlarmGridTest, CellsShowTheAlarmRecord) {
    PenAlarm& a = alarm(1);
    setNumberText(a.setpointText[2], "75.5");
    setNumberText(a.deadbandText[3], "0.5");
    a.zoneRelayMask = 0x11;
    a.transitionOutput[5] = 1;
    env.codec.writeField(a.transitionMessage[5], "Falling");
    a.discDelaySec[1] = 9;
    open();
    EXPECT_EQ(grid().textAt(3, 4), q("75.5"));
    EXPECT_EQ(grid().textAt(3, 10), q("0.5"));
    EXPECT_EQ(grid().shownTextAt(3, 6), q("2"));
    const char* relays[] = {"ON", "OFF", "OFF", "OFF", "ON"};
    for (int z = 0; z < 5; ++z) {
        EXPECT_EQ(grid().shownTextAt(3, 11 + z), q(relays[z])) << "zone " << z;
    }
    EXPECT_EQ(grid().shownTextAt(3, 27), q("Enable"));
    EXPECT_EQ(grid().textAt(3, 28), q("Falling"));
    EXPECT_EQ(grid().textAt(3, 45), q("9"));
    EXPECT_EQ(grid().textAt(3, 1), q("INPUT02"));
}

TEST_F(AlarmGridTest, RelayCellsSetAndClearTheirZoneBit) {
    alarm(0).zoneRelayMask = 0x00;
    open();
    ASSERT_TRUE(chooseInCell(grid(), 2, 11, q("OFF")));
    EXPECT_EQ(alarm(0).zoneRelayMask, 0x00) << "a clear bit stays clear";
    ASSERT_TRUE(chooseInCell(grid(), 2, 13, q("ON")));
    ASSERT_TRUE(chooseInCell(grid(), 2, 15, q("ON")));
    EXPECT_EQ(alarm(0).zoneRelayMask, 0x14);
    ASSERT_TRUE(chooseInCell(grid(), 2, 13, q("OFF")));
    EXPECT_EQ(alarm(0).zoneRelayMask, 0x10);
}

TEST_F(AlarmGridTest, OneDelaySetsBothStatesAndBothCells) {
    alarm(0).discDelaySec[1] = 30;
    open();
    ASSERT_TRUE(typeInCell(grid(), 2, 40, q("5")));
    EXPECT_EQ(alarm(0).discDelaySec[0], 5);
    EXPECT_EQ(alarm(0).discDelaySec[1], 5);
    EXPECT_EQ(grid().textAt(2, 40), q("5"));
    EXPECT_EQ(grid().textAt(2, 45), q("5"));

    // Digits only; a delay out of range is refused, and both cells show what was typed.
    ASSERT_TRUE(typeInCell(grid(), 2, 45, q("-7x1")));
    EXPECT_EQ(defaultPrompter().messageTexts(),
              QStringList{q("Deadband are available to use from 0 to 60.")});
    EXPECT_EQ(alarm(0).discDelaySec[0], 5);
    EXPECT_EQ(alarm(0).discDelaySec[1], 5);
    EXPECT_EQ(grid().textAt(2, 40), q("71"));
    EXPECT_EQ(grid().textAt(2, 45), q("71"));
    EXPECT_EQ(grid().col(), 45);
}

TEST_F(AlarmGridTest, TheTagCannotBeEdited) {
    open();
    EXPECT_FALSE(typeInCell(grid(), 2, 1, q("NEW")));
    EXPECT_EQ(env.tag(0), "INPUT01");
    // A click on a colour column allows no typing either.
    defaultPrompter().colourAnswer(std::nullopt);
    EXPECT_FALSE(typeInCell(grid(), 2, 35, q("1")));
}

TEST_F(AlarmGridTest, MessagesAreCutSilentlyAndShownAsKept) {
    open();
    // Spaces go first; of the 15 characters left, 12 fit the field.
    ASSERT_TRUE(typeInCell(grid(), 3, 20, q("Over limit alarm!")));
    EXPECT_EQ(env.codec.readField(alarm(1).transitionMessage[1]), "Overlimitala");
    EXPECT_EQ(grid().textAt(3, 20), q("Overlimitala"));
    ASSERT_TRUE(typeInCell(grid(), 3, 48, q("Door  open")));
    EXPECT_EQ(env.codec.readField(alarm(1).discMessage[1]), "Dooropen");
    EXPECT_EQ(grid().textAt(3, 48), q("Dooropen"));
    EXPECT_TRUE(defaultPrompter().messages.empty());
}

TEST_F(AlarmGridTest, TypingInAnOnOffColourCellStoresNothing) {
    alarm(0).discColor[0] = 0x00123456;
    open();
    defaultPrompter().colourAnswer(std::nullopt);
    ASSERT_TRUE(typeInCell(grid(), 2, 41, q("1 2")));
    EXPECT_EQ(alarm(0).discColor[0], 0x00123456u);
    EXPECT_EQ(grid().textAt(2, 41), q("12")) << "spaces are taken out as in every typed cell";
    EXPECT_EQ(grid().backColorAt(2, 41), 0x00123456u);
}

TEST(AlarmGridJapanese, TextsOfTheJapaneseUi) {
    Environment env(Japanese);
    env.image->sysInputChannels = 2;
    auto dialog = openDialog<AlarmGrid>(env);
    SettingsGrid& grid = dialog->grid();
    EXPECT_EQ(dialog->windowTitle(), q("ｱﾗｰﾑ設定（一括）"));
    EXPECT_EQ(dialog->control<QPushButton>(GridEditor::IdCancel)->text(), q("ｷｬﾝｾﾙ"));
    EXPECT_EQ(grid.textAt(4, 0), q("入力ﾍﾟﾝ 3"));
    EXPECT_EQ(grid.textAt(5, 0), q("演算ﾍﾟﾝ 1"));
    const struct {
        int row, col;
        const char* text;
    } headings[] = {
        {0, 1, "ﾀｸﾞ名"},      {1, 5, "ﾘﾐｯﾄ値4"},    {0, 11, "ﾘﾚｰ"},        {1, 15, "ｴﾘｱ4"},
        {0, 17, "上り(0→1)"}, {0, 32, "下り(3←4)"}, {1, 32, "ﾒｯｾｰｼﾞ"},     {0, 36, "領域色"},
        {1, 36, "ｴﾘｱ3色"},    {0, 38, "正常状態"},  {0, 40, "ｵﾌｱﾗｰﾑ"},     {0, 45, "ｵﾝｱﾗｰﾑ"},
        {1, 45, "遅延時間"},  {1, 46, "表示色"},    {1, 47, "ﾒｯｾｰｼﾞ出力"}, {1, 48, "ｱﾗｰﾑﾒｯｾｰｼﾞ"},
    };
    for (const auto& h : headings) {
        EXPECT_EQ(grid.textAt(h.row, h.col), q(h.text)) << h.row << "," << h.col;
    }
    EXPECT_EQ(listItems(grid, 2, 11), (QStringList{q("ｵﾌ"), q("ｵﾝ")}));
    EXPECT_EQ(listItems(grid, 2, 16), (QStringList{q("無し"), q("出力")}));
    EXPECT_EQ(listItems(grid, 2, 38), (QStringList{q("ｵﾝ/ｵﾌ"), q("ｵﾝ"), q("ｵﾌ")}));
    ASSERT_TRUE(typeInCell(grid, 2, 40, q("61")));
    EXPECT_EQ(defaultPrompter().messageTexts(),
              QStringList{q("不感帯時間は、0～60の範囲で入力して下さい。")});
}

TEST_F(AlarmGridTest, PasteSkipsTheOnOffInputPen) {
    im().sysInputChannels = 6;
    for (int p = 0; p < kPenCount; ++p) {
        alarm(p).normalZone = p;
        alarm(p).discDelaySec[0] = 100 + p;
    }
    const PenAlarm onOff = alarm(6);
    open();
    // Pen rows 0..2 (pens 0, 1, 2) onto pen rows 5..7 (pens 5, 6 the ON/OFF pen, 24).
    dragLabels(grid(), 2, 4);
    menuChoice(*dialog, 2, 1, "Copy");
    dragLabels(grid(), 7, 7);
    menuChoice(*dialog, 7, 1, "Paste");
    EXPECT_EQ(alarm(5).normalZone, 0);
    EXPECT_TRUE(sameRecord(alarm(6), onOff));
    EXPECT_EQ(alarm(24).normalZone, 2) << "the next destination still follows";
    EXPECT_EQ(alarm(24).discDelaySec[0], 102);
    EXPECT_EQ(grid().textAt(9, 6), q("2"));
    EXPECT_EQ(alarm(25).normalZone, 25);
}

TEST_F(AlarmGridTest, TheOnOffInputPenCanBeTheSource) {
    im().sysInputChannels = 2;
    PenAlarm& source = alarm(2);
    source.discNormalState = 1;
    source.discAlarmOutput[1] = 1;
    env.codec.writeField(source.discMessage[1], "Door open");
    open();
    dragLabels(grid(), 4, 4);
    menuChoice(*dialog, 4, 1, "Copy");
    dragLabels(grid(), 3, 3);
    menuChoice(*dialog, 3, 1, "Paste");
    EXPECT_TRUE(sameRecord(alarm(1), alarm(2)));
    EXPECT_EQ(grid().textAt(3, 48), q("Door open"));
}

TEST_F(AlarmGridTest, OkComputesSetpointsAndDeadbandsFromTheirTexts) {
    open();
    ASSERT_TRUE(typeInCell(grid(), 2, 2, q("12.5")));
    ASSERT_TRUE(typeInCell(grid(), 14, 9, q("-3")));
    EXPECT_EQ(alarm(0).setpoint[0], kNotSetValue) << "nothing is computed before OK";
    dialog->OnOK();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(alarm(0).setpoint[0], 12.5);
    EXPECT_EQ(alarm(0).setpoint[1], 0.0) << "a never-set setpoint";
    EXPECT_EQ(alarm(12).deadband[2], -3.0);
    EXPECT_EQ(alarm(35).deadband[3], 0.0);
    EXPECT_EQ(alarm(36).setpoint[0], kNotSetValue) << "function pen 13 is no row";
    EXPECT_TRUE(defaultPrompter().messages.empty());
}

} // namespace
