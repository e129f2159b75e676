/*
 * Drives the input pen grid and its analog type picker with simulated clicks and keys, then checks
 * the cell texts and the record behind them. A grid test prepares the record and then calls
 * open(), because the dialog is built over that same record. Row r of the grid belongs to array
 * index r - 1, and row 0 belongs to no pen. Typed texts reach the record at once, while their
 * numeric values wait for OK. The picker runs as a scripted modal dialog, so its script has to be
 * queued before the click that opens it.
 */
#include "ui/editors/pens/InputPenGrid.h"

#include "core/record/AnalogTypes.h"
#include "ui/editors/pens/AnalogTypePicker.h"

#include "support/GridTestSupport.h"
#include "support/KeyInput.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace gridtest;
using testsupport::defaultPrompter;

namespace {

QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

using In = InputPenGrid;

// The value is this type's row in the full type list. At a 100 ms storing interval the list ends
// after 8 entries, rows 0 to 7, so a stored 9 has no entry there.
constexpr int kTypeK = 9; // "K(CA)"

class InputPenGridTest : public ::testing::Test {
protected:
    // Each call builds a new dialog over the same record and then drops the previous one, so a
    // test can change the record and call it again to see the grid load the new state.
    void open() { dialog = openDialog<InputPenGrid>(env); }
    SettingsGrid& grid() { return dialog->grid(); }
    EditImage& im() { return *env.image; }

    // A scripted AnalogTypePicker run: chooses the list entry `row` (or none: -1) and presses a
    // button.
    void scriptPicker(int row, int button = AnalogTypePicker::IdOk) {
        // The handler runs later, when a click makes the grid open the picker. Row and button are
        // therefore captured by value, and the findings go to fixture members that outlive this
        // call.
        defaultPrompter().modal([this, row, button](QDialog& d) {
            auto& picker = static_cast<AnalogTypePicker&>(d);
            // Both readings are taken before the scripted choice, so they describe the list as it
            // opened and not the row the script selects.
            offered = picker.control<QComboBox>(AnalogTypePicker::IdList)->count();
            selectedOnOpening = picker.control<QComboBox>(AnalogTypePicker::IdList)->currentIndex();
            // With -1 the selection stays as it opened, which lets a test press OK without having
            // chosen anything.
            if (row >= 0) {
                picker.control<QComboBox>(AnalogTypePicker::IdList)->setCurrentIndex(row);
            }
            picker.control<QPushButton>(button)->click();
            return d.result();
        });
    }

    // Declared before the dialog: members are destroyed in reverse order, so the dialog goes first
    // and the record it edits is still there while it closes.
    Environment env;
    std::unique_ptr<MenuScripted<InputPenGrid>> dialog;
    int offered = -1;
    // Starts at -2 because -1 is a real answer of a combo box, meaning nothing is selected. A
    // picker that never ran can so be told from one that opened without a selection.
    int selectedOnOpening = -2;
};

TEST_F(InputPenGridTest, OneRowPerInputPenIncludingTheOnOffPen) {
    for (const int channels : {2, 6, 12}) {
        im().sysInputChannels = channels;
        open();
        // Row 0, the analog channels and the ON/OFF pen add up to channels + 2. With 2 channels
        // that is 4 rows, and the last one, row 3, reads "Input pen 3".
        EXPECT_EQ(grid().rows(), channels + 2);
        EXPECT_EQ(grid().cols(), In::kColumnCount);
        EXPECT_EQ(grid().textAt(channels + 1, In::ColLabel),
                  QStringLiteral("Input pen %1").arg(channels + 1));
    }
}

TEST_F(InputPenGridTest, CellsShowTheSettingsOfTheirPen) {
    // Index 1 in these arrays is the pen in row 2, where the expectations below look.
    im().penScaleShift[1] = -7;
    im().penLogPlotExp[1] = 3;
    im().inBurnout[1] = 2;
    // Sets the text form alone. The cell is expected to show "250.5", so it reads the text and not
    // the numeric value kept beside it.
    setNumberText(im().penPlotHighText[1], "250.5");
    env.codec.writeField(im().penOffText[1], "Shut");
    open();
    EXPECT_EQ(grid().textAt(2, In::ColTag), QStringLiteral("INPUT02"));
    EXPECT_EQ(grid().textAt(2, In::ColUnit), QStringLiteral("%"));
    EXPECT_EQ(grid().shownTextAt(2, In::ColAnalogType), QStringLiteral("-12 to 12 V"));
    EXPECT_EQ(grid().textAt(2, In::ColUsableLow), QStringLiteral("-12.0"));
    EXPECT_EQ(grid().textAt(2, In::ColUsableHigh), QStringLiteral("12.0"));
    EXPECT_EQ(grid().textAt(2, In::ColInputHigh), QStringLiteral("12.0"));
    EXPECT_EQ(grid().textAt(2, In::ColPlotHigh), QStringLiteral("250.5"));
    EXPECT_EQ(grid().textAt(2, In::ColScaleShift), QStringLiteral("-7"));
    EXPECT_EQ(grid().textAt(2, In::ColLogPlotExp), QStringLiteral("3"));
    EXPECT_EQ(grid().shownTextAt(2, In::ColBurnout), QStringLiteral("DownScale"));
    EXPECT_EQ(grid().textAt(2, In::ColOffText), QStringLiteral("Shut"));
}

TEST_F(InputPenGridTest, TemperatureTypeRangesAreEmptyAndFollowTheType) {
    im().inAnalogType[0] = kTypeK;
    open();
    // Counts through the column ids, so it relies on input low, input high, eng low and eng high
    // being consecutive.
    for (int c = In::ColInputLow; c <= In::ColEngHigh; ++c) {
        EXPECT_EQ(grid().textAt(1, c), QString()) << "column " << c;
    }
    EXPECT_EQ(grid().textAt(1, In::ColUsableLow), QStringLiteral("-270"));
    EXPECT_EQ(grid().textAt(1, In::ColUsableHigh), QStringLiteral("1370"));
    // A click does not let the user type into them...
    EXPECT_FALSE(typeInCell(grid(), 1, In::ColInputHigh, QStringLiteral("5")));
    EXPECT_EQ(numberText(im().inInputHighText[0]), "12.0");

    // ...but an edit reached without a click stores the type's default range.
    clickCell(grid(), 1, In::ColPlotLow);
    // Plot low lies directly right of the four range columns, so four Left presses end on input
    // low. Keys are used because a click on a range cell of a temperature type does not open it
    // for typing.
    for (int i = 0; i < 4; ++i) {
        testsupport::pressKey(grid().table(), Qt::Key_Left);
    }
    ASSERT_EQ(grid().col(), In::ColInputLow);
    ASSERT_TRUE(typeInCurrentCell(grid(), QStringLiteral("5")));
    // The typed 5 acts as a trigger here: the type's default low end, 0, is stored in its place.
    // The cell stays empty because a temperature type shows no ranges.
    EXPECT_EQ(numberText(im().inInputLowText[0]), "0");
    EXPECT_EQ(grid().textAt(1, In::ColInputLow), QString()) << "the typed 5 was not stored";
    ASSERT_EQ(grid().row(), 2) << "Enter goes down";
    // Enter has moved the cursor to row 2, so Up returns to row 1 and three Rights lead from input
    // low to eng high.
    testsupport::pressKey(grid().table(), Qt::Key_Up);
    testsupport::pressKey(grid().table(), Qt::Key_Right);
    testsupport::pressKey(grid().table(), Qt::Key_Right);
    testsupport::pressKey(grid().table(), Qt::Key_Right);
    ASSERT_TRUE(typeInCurrentCell(grid(), QStringLiteral("7")));
    EXPECT_EQ(numberText(im().inEngHighText[0]), "1000");
    EXPECT_TRUE(defaultPrompter().messages.empty());
}

TEST_F(InputPenGridTest, PickingATypePutsItsDefaultRangesInTheCurrentUnit) {
    // Unit 1 converts the defaults by x 1.8 + 32: the range 0 to 1000 of this type becomes 32 to
    // 1832.
    im().sysTempUnit = 1;
    open();
    scriptPicker(kTypeK);
    clickCell(grid(), 1, In::ColAnalogType);
    ASSERT_EQ(defaultPrompter().modalCalls.size(), 1u);
    EXPECT_EQ(defaultPrompter().modalCalls[0].className, QStringLiteral("AnalogTypePicker"));
    EXPECT_EQ(selectedOnOpening, 0);
    EXPECT_EQ(im().inAnalogType[0], kTypeK);
    EXPECT_EQ(numberText(im().inInputLowText[0]), "32");
    EXPECT_EQ(numberText(im().inEngLowText[0]), "32");
    EXPECT_EQ(numberText(im().inInputHighText[0]), "1832");
    EXPECT_EQ(numberText(im().inEngHighText[0]), "1832");
    // A picked type writes the numeric values together with the texts. Typed ranges differ: their
    // numeric values stay as they were until OK.
    EXPECT_EQ(im().inInputLow[0], 32.0);
    EXPECT_EQ(im().inEngHigh[0], 1832.0);
    // The row's type and range cells are refilled; the type's cell stays current.
    EXPECT_EQ(grid().shownTextAt(1, In::ColAnalogType), QStringLiteral("K(CA)"));
    EXPECT_EQ(grid().textAt(1, In::ColUsableLow), QStringLiteral("-454"));
    EXPECT_EQ(grid().textAt(1, In::ColUsableHigh), QStringLiteral("2498"));
    EXPECT_EQ(grid().textAt(1, In::ColInputLow), QString());
    EXPECT_EQ(grid().row(), 1);
    EXPECT_EQ(grid().col(), In::ColAnalogType);
}

TEST_F(InputPenGridTest, PickingTheStoredTypeOrCancellingKeepsTheRanges) {
    // A range that is nobody's default, set as text and as value, so that a refill by the picker
    // would show in either form.
    setNumberText(im().inInputLowText[0], "1.5");
    im().inInputLow[0] = 1.5;
    open();
    // The first run confirms row 0, which is the type already stored. The second selects row 3 but
    // leaves with Cancel. Neither may count as a change of type.
    scriptPicker(0);
    clickCell(grid(), 1, In::ColAnalogType);
    scriptPicker(3, AnalogTypePicker::IdCancel);
    clickCell(grid(), 1, In::ColAnalogType);
    EXPECT_EQ(defaultPrompter().modalCalls.size(), 2u);
    EXPECT_EQ(im().inAnalogType[0], 0);
    EXPECT_EQ(numberText(im().inInputLowText[0]), "1.5");
    EXPECT_EQ(im().inInputLow[0], 1.5);
}

TEST_F(InputPenGridTest, AtTheFastestIntervalThePickerOffersVoltageTypesOnly) {
    im().storeSamplingMs = 100;
    im().inAnalogType[1] = kTypeK;
    open();
    // Presses OK with nothing selected. The picker then has no row of its own to return, and the
    // stored type 9 must not turn into -1 or 0.
    scriptPicker(-1);
    clickCell(grid(), 2, In::ColAnalogType);
    EXPECT_EQ(offered, 8);
    EXPECT_EQ(selectedOnOpening, -1) << "the stored row is not offered";
    EXPECT_EQ(im().inAnalogType[1], kTypeK) << "OK without a choice keeps the row";
}

TEST_F(InputPenGridTest, NumberColumnsTakeNumberCharactersOnly) {
    struct Case {
        int col;
        const char* typed;
        const char* kept;
    };
    // The filter works on single characters and does not judge the whole number: "-1+2x" in the
    // scale shift loses "+" and "x" and becomes "-12", while "-1e+2" passes unchanged in a plot
    // range.
    const Case cases[] = {
        {In::ColPlotLow, "1a.5ｱ", "1.5"}, // number characters, nothing with the top bit set
        {In::ColPlotHigh, "-1e+2", "-1e+2"},
        {In::ColScaleShift, "-1+2x", "-12"}, // digits and "-" only
        {In::ColTag, "a-Z+ｱ", "a-Z+ｱ"},      // a tag takes anything
    };
    open();
    for (const Case& c : cases) {
        ASSERT_TRUE(typeInCell(grid(), 3, c.col, q(c.typed)));
        EXPECT_EQ(grid().textAt(3, c.col), q(c.kept)) << "column " << c.col;
    }
}

TEST_F(InputPenGridTest, OkChecksHighAboveLowForEnabledPensOnly) {
    // The ON/OFF pen is disabled at the factory: its ranges are not checked.
    setNumberText(im().inInputHighText[12], "-1.0");
    // Index 12 is the thirteenth pen, the ON/OFF pen of a record with 12 channels. Its high end
    // was spoilt before opening, yet OK accepts while the pen is disabled.
    open();
    defaultPrompter().reset();
    dialog->onOk();
    EXPECT_TRUE(defaultPrompter().messages.empty());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    open();
    // Enabling the pen brings its ranges into the check. The 2.5 typed next belongs to a valid pen
    // and shows that a refusal for pen 13 also holds back the numeric values of the other pens.
    ASSERT_TRUE(chooseInCell(grid(), 13, In::ColEnable, QStringLiteral("Enable")));
    ASSERT_TRUE(typeInCell(grid(), 1, In::ColPlotLow, QStringLiteral("2.5")));
    EXPECT_EQ(im().penPlotLow[0], 0.0) << "doubles wait for OK";
    dialog->onOk();
    EXPECT_EQ(defaultPrompter().messageTexts(),
              QStringList{QStringLiteral("Incorrect setting. Set high > low.\nInput pen 13")});
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(im().penPlotLow[0], 0.0) << "a refused OK computes nothing";

    // Equal ends fail too, for each of the three ranges.
    for (const int col : {In::ColInputHigh, In::ColEngHigh, In::ColPlotHigh}) {
        // Each column starts from a factory record; otherwise the 0.0 typed for the previous
        // column would still be there and add its own complaint to the message count.
        factoryReset(im(), env.codec);
        open();
        defaultPrompter().reset();
        ASSERT_TRUE(typeInCell(grid(), 2, col, QStringLiteral("0.0")));
        dialog->onOk();
        EXPECT_EQ(defaultPrompter().messages.size(), 1u) << "column " << col;
    }

    factoryReset(im(), env.codec);
    open();
    defaultPrompter().reset();
    ASSERT_TRUE(typeInCell(grid(), 1, In::ColPlotLow, QStringLiteral("2.5")));
    ASSERT_TRUE(typeInCell(grid(), 1, In::ColInputLow, QStringLiteral("-3")));
    dialog->onOk();
    EXPECT_TRUE(defaultPrompter().messages.empty());
    // An accepted OK turns the texts into numeric values: "2.5" and "-3" arrive as 2.5 and -3.0,
    // and the untouched eng high still gives 12.0.
    EXPECT_EQ(im().penPlotLow[0], 2.5);
    EXPECT_EQ(im().inInputLow[0], -3.0);
    EXPECT_EQ(im().inEngHigh[0], 12.0);
}

// --- AnalogTypePicker
// -------------------------------------------------------------------------------------

TEST(AnalogTypePickerTest, OffersTheTypesOfTheStoringIntervalAndHandsBackTheChoice) {
    struct Case {
        int samplingMs;
        int given;
        int offered;
        int selected;
        int choose; // -1: no choice
        int handedBack;
    };
    // The limit is exactly 100 ms: at 100 the list has 8 rows, at 101 it has 35. Row 8 is the
    // first one past the short list, so it opens unselected and comes back unchanged, while {100,
    // 30} with choice 5 replaces the given row.
    const Case cases[] = {
        {100, 3, 8, 3, -1, 3},     {100, 8, 8, -1, -1, 8},  {100, 30, 8, -1, 5, 5},
        {101, 30, 35, 30, -1, 30}, {500, 0, 35, 0, 34, 34},
    };
    for (const Case& c : cases) {
        Environment env;
        env.image->storeSamplingMs = c.samplingMs;
        AnalogTypePicker picker(*env.image, c.given, English);
        auto* list = picker.control<QComboBox>(AnalogTypePicker::IdList);
        EXPECT_EQ(list->count(), c.offered);
        EXPECT_EQ(list->currentIndex(), c.selected);
        if (c.choose >= 0) {
            list->setCurrentIndex(c.choose);
        }
        picker.control<QPushButton>(AnalogTypePicker::IdOk)->click();
        EXPECT_EQ(picker.result(), QDialog::Accepted);
        EXPECT_EQ(picker.row(), c.handedBack);
    }
}

TEST(AnalogTypePickerTest, SpeaksTheUiLanguage) {
    Environment env(Japanese);
    AnalogTypePicker picker(*env.image, 21, Japanese);
    picker.show();
    EXPECT_EQ(picker.windowTitle(), q("ｱﾅﾛｸﾞﾀｲﾌﾟ選択"));
    EXPECT_EQ(picker.control<QPushButton>(AnalogTypePicker::IdCancel)->text(), q("ｷｬﾝｾﾙ"));
    EXPECT_EQ(picker.control<QComboBox>(AnalogTypePicker::IdList)->currentText(),
              q("Pt100(JIS'97)"));

    // Built over the record of the Japanese environment but with English passed in: the
    // constructor argument decides the language. The same row 21 then names another standard, so
    // even list entries depend on the UI language.
    AnalogTypePicker english(*env.image, 21, English);
    EXPECT_EQ(english.control<QComboBox>(AnalogTypePicker::IdList)->currentText(),
              q("Pt100(DIN,IEC751)"));
    english.control<QComboBox>(AnalogTypePicker::IdList)->setCurrentIndex(2);
    english.control<QPushButton>(AnalogTypePicker::IdCancel)->click();
    EXPECT_EQ(english.row(), 21) << "Cancel hands back nothing new";
}

} // namespace

namespace {

// An English UI shows Japanese device text as its characters and stores what is typed as them.
TEST_F(InputPenGridTest, AnEnglishGridShowsAndKeepsJapaneseTextAsItsCharacters) {
    env.codec.writeUiField(im().penTag[0], QStringLiteral("温度計測点１２"));
    env.codec.writeUiField(im().penUnit[0], QStringLiteral("°C"));
    const char* more[] = {"圧力ＰＴ３", "液面ＬＴ４", "蒸気温度", "排水ｐＨ", "冷却水流量"};
    // Index p takes more[p - 3], so indexes 3 to 7 get the five texts. Indexes 1 and 2 stay at the
    // factory texts, because rows 2 and 3 are typed into below.
    for (int p = 3; p < 8; ++p) {
        env.codec.writeUiField(im().penTag[p], QString::fromUtf8(more[p - 3]));
    }
    const SettingImage before = im();
    open();
    // Not a check: with QUELD_SCREENSHOT_DIR set, the documentation's picture of it.
    if (const QString dir = qEnvironmentVariable("QUELD_SCREENSHOT_DIR"); !dir.isEmpty()) {
        dialog->activateWindow();
        settle();
        EXPECT_TRUE(
            dialog->grab().save(dir + QStringLiteral("/input-pen-grid-japanese-tags-en.png")));
    }
    EXPECT_EQ(grid().textAt(1, In::ColTag), QStringLiteral("温度計測点１２"));
    EXPECT_EQ(grid().textAt(1, In::ColUnit), QStringLiteral("°C"));

    ASSERT_TRUE(typeInCell(grid(), 2, In::ColTag, QStringLiteral("流量計ＦＴ１")));
    EXPECT_EQ(std::u16string(im().penTag[1]), u"流量計ＦＴ１");
    // A character no unit represents is left out without a word.
    const std::size_t messages = defaultPrompter().messages.size();
    ASSERT_TRUE(typeInCell(grid(), 3, In::ColTag, QStringLiteral("液é面~")));
    // The two characters that cannot be stored are dropped one by one, and the kanji on either
    // side of the first one close up.
    EXPECT_EQ(std::u16string(im().penTag[2]), u"液面");
    EXPECT_EQ(defaultPrompter().messages.size(), messages);
    // The recorder's degree sign from the degree sign typed.
    ASSERT_TRUE(typeInCell(grid(), 3, In::ColUnit, QStringLiteral("°F")));
    // The escape takes exactly four hex digits, so this literal is U+FF9F followed by the letter
    // F, two units in total.
    EXPECT_EQ(std::u16string(im().penUnit[2]), u"\uFF9FF");
    // Untouched texts keep their units.
    EXPECT_EQ(std::memcmp(im().penTag[0], before.penTag[0], sizeof before.penTag[0]), 0);
    EXPECT_EQ(std::memcmp(im().penUnit[0], before.penUnit[0], sizeof before.penUnit[0]), 0);
}

} // namespace
