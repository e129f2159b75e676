/*
 * These tests drive the function pen settings grid and its source picker through scripted user
 * actions, then check both the cells and the edit image behind them. A test normally prepares the
 * image, opens the dialog on it, types or chooses in cells, and reads the image back. Typed
 * numbers reach the image as text at once, while the matching doubles mostly follow when OK passes
 * its checks. Modal pickers and messages go through the shared prompter, so a picker's script has
 * to be in place before the click that opens it.
 */
#include "ui/editors/pens/FunctionPenGrid.h"

#include "support/CodePage.h"
#include "ui/editors/pens/TagPicker.h"

#include "support/GridTestSupport.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace gridtest;
using testsupport::defaultPrompter;

namespace {

QString q(const char* utf8) {
    // Decodes explicitly as UTF-8, which the table entries with byte escapes and the Japanese
    // captions depend on.
    return QString::fromUtf8(utf8);
}

using Fn = FunctionPenGrid;

// The pen arrays hold the input pens first, so function pen n sits at kFn1 + n - 1 there, but at n
// - 1 in the fn arrays. Function pen 12 is therefore penEnable[kFn1 + 11] and fnCalcType[11].
constexpr int kFn1 = kInputPenSlots; // pen index of function pen 1

// Holds one environment and the dialog opened on it. Tests change the image through im() before
// open(), and the same image shows the effect of edits afterwards.
class FunctionPenGridTest : public ::testing::Test {
protected:
    // May be called again within a test: the new dialog is built from the current image before the
    // assignment destroys the old one.
    void open() { dialog = openDialog<FunctionPenGrid>(env); }
    SettingsGrid& grid() { return dialog->grid(); }
    EditImage& im() { return *env.image; }

    // Enables function pen j (0-based) with a calculation type.
    void functionPen(int j, int type) {
        im().penEnable[kFn1 + j] = 1;
        im().fnCalcType[j] = type;
    }

    // A scripted TagPicker run: records what it offers, optionally chooses an entry by its text
    // and presses OK.
    void scriptPicker(const char* choose = nullptr) {
        // The lambda keeps the raw choose pointer until the modal runs, so the text must live that
        // long; the callers pass string literals.
        defaultPrompter().modal([this, choose](QDialog& d) {
            // The cast is unchecked, so this script fits only a click that opens a TagPicker.
            auto* list = static_cast<TagPicker&>(d).control<QComboBox>(TagPicker::IdList);
            offered.clear();
            for (int i = 0; i < list->count(); ++i) {
                offered << list->itemText(i);
            }
            // Read before any choice is made, so it records what the picker preselected for the
            // stored source.
            selected = list->currentText();
            if (choose != nullptr) {
                // A text that is not in the list gives index -1 and clears the selection, so a
                // misspelt choice shows up as an unchanged source.
                list->setCurrentIndex(list->findText(q(choose)));
            }
            static_cast<TagPicker&>(d).control<QPushButton>(TagPicker::IdOk)->click();
            return d.result();
        });
    }

    // Declared before dialog because members are destroyed in reverse order: the dialog goes
    // first, the environment it was opened on after it.
    Environment env;
    std::unique_ptr<MenuScripted<FunctionPenGrid>> dialog;
    QStringList offered;
    QString selected;
};

TEST_F(FunctionPenGridTest, TwelveFunctionPenRows) {
    open();
    // Row 0 is the heading, so function pen n is in row n and 12 pens make 13 rows.
    EXPECT_EQ(grid().rows(), 13);
    EXPECT_EQ(grid().cols(), Fn::kColumnCount);
    EXPECT_EQ(grid().textAt(1, Fn::ColLabel), QStringLiteral("Function pen 1"));
    EXPECT_EQ(grid().textAt(12, Fn::ColLabel), QStringLiteral("Function pen 12"));
    EXPECT_EQ(grid().textAt(12, Fn::ColTag), QStringLiteral("FUNC12"));
    EXPECT_EQ(grid().textAt(1, Fn::ColRefTemp), QStringLiteral("121.1"));
    // textAt gives the cell's own value, shownTextAt what the user sees. For a list column these
    // differ: a key in the first, the entry's caption in the second.
    EXPECT_EQ(grid().shownTextAt(1, Fn::ColSumScale), QStringLiteral("Hour"));
}

TEST_F(FunctionPenGridTest, TheFunctionListOffersFValueOnlyAbove100Milliseconds) {
    im().fnCalcType[0] = CalcFValue;
    // 100 ms is the boundary itself and still leaves the type out.
    im().storeSamplingMs = 100;
    open();
    // The list is read from pen 2, while pen 1 is the one that holds the F value type.
    QStringList types = listItems(grid(), 2, Fn::ColCalcType);
    EXPECT_EQ(types.size(), 15);
    EXPECT_FALSE(types.contains(QStringLiteral("F value calculation")));
    EXPECT_EQ(types.last(), QStringLiteral("AnemoScope"));
    // A pen that has the type keeps it; its cell shows the key that the list lacks.
    EXPECT_EQ(grid().textAt(1, Fn::ColCalcType), QStringLiteral("10"));
    EXPECT_EQ(grid().shownTextAt(1, Fn::ColCalcType), QStringLiteral("10"));

    // The dialog is reopened so that its function list is built for the new sampling time.
    im().storeSamplingMs = 500;
    open();
    types = listItems(grid(), 2, Fn::ColCalcType);
    EXPECT_EQ(types.size(), 16);
    // The entry returns at position 10, not at the end, so the types after it move down by one.
    EXPECT_EQ(types[10], QStringLiteral("F value calculation"));
    EXPECT_EQ(grid().shownTextAt(1, Fn::ColCalcType), QStringLiteral("F value calculation"));
}

TEST_F(FunctionPenGridTest, TheLanguageColumnIsTheA3ConstantOfAnAnemoScopePen) {
    functionPen(0, CalcAnemoscope);
    im().fnCalcType[1] = CalcAddSubtract;
    // 2.5 is neither of the two constants the column writes (0.0 and 1.0), so any overwrite of the
    // text or the double would be visible.
    setNumberText(im().fnA3Text[1], "2.5");
    im().fnA3[1] = 2.5;
    functionPen(2, CalcAnemoscope);
    setNumberText(im().fnA3Text[2], "2.5");
    im().fnA3[2] = 2.5;
    open();
    EXPECT_EQ(listItems(grid(), 1, Fn::ColLanguage),
              (QStringList{QStringLiteral("Eng"), QStringLiteral("Jpn")}));

    ASSERT_TRUE(chooseInCell(grid(), 1, Fn::ColLanguage, QStringLiteral("Jpn")));
    // Unlike a typed number, a language choice sets the text and the double together, without
    // waiting for OK.
    EXPECT_EQ(numberText(im().fnA3Text[0]), "1.0");
    EXPECT_EQ(im().fnA3[0], 1.0);
    ASSERT_TRUE(chooseInCell(grid(), 1, Fn::ColLanguage, QStringLiteral("Eng")));
    EXPECT_EQ(numberText(im().fnA3Text[0]), "0.0");
    EXPECT_EQ(im().fnA3[0], 0.0);

    // Another type shows 0 or 1 by its A3 value and ignores the edit, still showing its value.
    EXPECT_EQ(grid().textAt(2, Fn::ColLanguage), QStringLiteral("1"));
    ASSERT_TRUE(chooseInCell(grid(), 2, Fn::ColLanguage, QStringLiteral("Eng")));
    EXPECT_EQ(numberText(im().fnA3Text[1]), "2.5");
    EXPECT_EQ(im().fnA3[1], 2.5);
    EXPECT_EQ(grid().shownTextAt(2, Fn::ColLanguage), QStringLiteral("Jpn"));

    // Choosing the language already shown keeps the constant behind it.
    ASSERT_TRUE(chooseInCell(grid(), 3, Fn::ColLanguage, QStringLiteral("Jpn")));
    EXPECT_EQ(numberText(im().fnA3Text[2]), "2.5");
    EXPECT_EQ(im().fnA3[2], 2.5);
}

TEST_F(FunctionPenGridTest, EachColumnKeepsOnlyTheCharactersOfItsClass) {
    struct Case {
        int col;
        const char* typed;
        const char* kept;
    };
    // The escaped bytes \xc3\xa9 are one accented letter in UTF-8. Plus separates two of the
    // classes: K1 keeps it, so "+x2" becomes "+2", while the scale shift drops it, so "+-x5"
    // becomes "-5".
    const Case cases[] = {
        {Fn::ColTimeConst, "a1\xc3\xa9", "a1"},    // any ASCII, nothing with the top bit
        {Fn::ColResetHour, "x5", "5"},             // digits
        {Fn::ColInitial, "1a.e5\xc3\xa9", "1.e5"}, // number characters
        {Fn::ColK1, "+x2", "+2"},                  // number characters
        {Fn::ColScaleShift, "+-x5", "-5"},         // digits and minus
        {Fn::ColLogPlotExp, "a-3", "-3"},          // digits and minus
        {Fn::ColUnit, "a.x", "a.x"},               // every character
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col);
        ASSERT_TRUE(typeInCell(grid(), 1, c.col, q(c.typed)));
        EXPECT_EQ(grid().textAt(1, c.col), q(c.kept));
    }
    // The filtered text, not the typed one, is what reaches the image. Integer columns are stored
    // as numbers straight away.
    EXPECT_EQ(numberText(im().fnTimeConstText[0]), "a1");
    EXPECT_EQ(im().fnResetHour[0], 5);
    EXPECT_EQ(im().penScaleShift[kFn1], -5);
}

TEST_F(FunctionPenGridTest, RangeChecksOfA1AndA3ApplyOnlyToEnabledPensOfTheirType) {
    functionPen(0, CalcAddSubtract); // A1 is not limited for Add / Subtract
    im().fnCalcType[1] = CalcPower;  // a disabled power pen
    // This pen is enabled and of the limited type, so its 99.99 shows a value that the check
    // accepts; the other three edits go to pens the check must leave alone.
    functionPen(2, CalcPower);
    im().fnCalcType[3] = CalcAnalogSum; // a disabled analog accumulation
    open();
    ASSERT_TRUE(typeInCell(grid(), 1, Fn::ColA1, QStringLiteral("100")));
    ASSERT_TRUE(typeInCell(grid(), 2, Fn::ColA1, QStringLiteral("-100")));
    ASSERT_TRUE(typeInCell(grid(), 3, Fn::ColA1, QStringLiteral("99.99")));
    ASSERT_TRUE(typeInCell(grid(), 4, Fn::ColA3, QStringLiteral("-1")));
    EXPECT_TRUE(defaultPrompter().messages.empty());
    EXPECT_EQ(numberText(im().fnA1Text[0]), "100");
    EXPECT_EQ(numberText(im().fnA1Text[1]), "-100");
    EXPECT_EQ(numberText(im().fnA1Text[2]), "99.99");
    EXPECT_EQ(numberText(im().fnA3Text[3]), "-1");
}

TEST_F(FunctionPenGridTest, TheInputPickerShowsAndStoresTheSource) {
    functionPen(0, CalcAddSubtract);
    im().fnInput1Pen[0] = 1;
    im().fnInput1Prev[0] = 1;
    open();
    // The leading asterisk marks a previous value. The stored pen number counts from 0, so 1 is
    // shown as INPUT02.
    EXPECT_EQ(grid().textAt(1, Fn::ColInput1), QStringLiteral("*INPUT02"));

    // OK without a change keeps the previous-value flag.
    scriptPicker();
    clickCell(grid(), 1, Fn::ColInput1);
    EXPECT_EQ(selected, QStringLiteral("*INPUT02"));
    EXPECT_EQ(im().fnInput1Pen[0], 1);
    EXPECT_EQ(im().fnInput1Prev[0], 1);

    // An entry without the asterisk must clear the flag as well as change the pen, otherwise the
    // cell would read *INPUT03.
    scriptPicker("INPUT03");
    clickCell(grid(), 1, Fn::ColInput1);
    EXPECT_EQ(im().fnInput1Pen[0], 2);
    EXPECT_EQ(im().fnInput1Prev[0], 0);
    EXPECT_EQ(grid().textAt(1, Fn::ColInput1), QStringLiteral("INPUT03"));
    EXPECT_EQ(grid().col(), Fn::ColInput1);

    // Function pen 1 may take its own previous value as a source; it is in the list because
    // functionPen() enabled it above.
    scriptPicker("*FUNC01");
    clickCell(grid(), 1, Fn::ColInput2);
    EXPECT_EQ(im().fnInput2Pen[0], kFn1);
    EXPECT_EQ(im().fnInput2Prev[0], 1);
    EXPECT_EQ(grid().textAt(1, Fn::ColInput2), QStringLiteral("*FUNC01"));
    EXPECT_EQ(defaultPrompter().modalCalls.size(), 3u);
    EXPECT_EQ(defaultPrompter().modalCalls[2].className, QStringLiteral("TagPicker"));
}

TEST_F(FunctionPenGridTest, ThePickersOkOnTheStoredSourceChangesNothing) {
    // A pen number no editor writes (a damaged file): the picker selects nothing and its OK
    // hands the source back.
    im().fnInput1Pen[0] = 60;
    im().fnInput1Prev[0] = 0;
    open();
    // With no choice given, the script only presses OK, leaving the picker without a selection.
    scriptPicker();
    clickCell(grid(), 1, Fn::ColInput1);
    ASSERT_EQ(defaultPrompter().modalCalls.size(), 1u);
    EXPECT_EQ(im().fnInput1Pen[0], 60);
    EXPECT_EQ(im().fnInput1Prev[0], 0);
}

TEST_F(FunctionPenGridTest, OkRefusesTheFirstFailingPenWithEachOfItsMessages) {
    struct Case {
        const char* name;
        // The setups capture nothing and work only on the image passed in, so each can run right
        // after the reset in the loop.
        std::function<void(EditImage&)> setup;
        QStringList messages;
    };
    const QString highLow = QStringLiteral("Incorrect setting. Set high > low.");
    const QString present = QStringLiteral("Can not select present data!");
    const QString cutout =
        QStringLiteral("Low-end cutout is is available to use from 0 to 999999.");
    // Each message names its pen on a second line.
    const auto pen = [](int n) { return QStringLiteral("\nFunction pen %1").arg(n); };
    // pen() counts from 1 while the arrays count from 0: pen(3) belongs to fnCalcType[2]. Messages
    // are compared in order, and for one pen the high/low message comes before the cutout message.
    const Case cases[] = {
        {"moving average on a previous value",
         [](EditImage& im) {
             im.penEnable[kFn1] = 1;
             im.fnCalcType[0] = CalcMovingAverage;
             im.fnInput1Prev[0] = 1;
         },
         {present + pen(1)}},
        {"first order lag on a previous value",
         [](EditImage& im) {
             im.penEnable[kFn1 + 1] = 1;
             im.fnCalcType[1] = CalcFirstOrderLag;
             im.fnInput1Prev[1] = 1;
         },
         {present + pen(2)}},
        {"negative low-end cutout",
         [](EditImage& im) {
             im.penEnable[kFn1] = 1;
             im.fnCalcType[0] = CalcAnalogSum;
             setNumberText(im.fnA3Text[0], "-0.5");
         },
         {cutout + pen(1)}},
        {"every test of the first failing pen, none of the next",
         [](EditImage& im) {
             im.penEnable[kFn1 + 2] = 1;
             im.fnCalcType[2] = CalcAnalogSum;
             setNumberText(im.fnA3Text[2], "-1");
             setNumberText(im.penPlotHighText[kFn1 + 2], "0.0");
             im.penEnable[kFn1 + 3] = 1;
             im.fnCalcType[3] = CalcMovingAverage;
             im.fnInput1Prev[3] = 1;
         },
         {highLow + pen(3), cutout + pen(3)}},
        {"disabled pens are not checked",
         [](EditImage& im) {
             im.fnCalcType[0] = CalcMovingAverage;
             im.fnInput1Prev[0] = 1;
             setNumberText(im.penPlotHighText[kFn1], "-5");
         },
         {}},
        {"a previous value is fine for another type",
         [](EditImage& im) {
             im.penEnable[kFn1] = 1;
             im.fnInput1Prev[0] = 1;
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one image, so without this reset the pens enabled by one case would
        // still fail in the next.
        factoryReset(im(), env.codec);
        c.setup(im());
        const double before = im().fnA3[0];
        open();
        // Clears the prompter after opening, so that the comparison sees only the messages raised
        // by OK.
        defaultPrompter().reset();
        dialog->onOk();
        EXPECT_EQ(defaultPrompter().messageTexts(), c.messages);
        EXPECT_EQ(dialog->result() == QDialog::Accepted, c.messages.isEmpty());
        if (!c.messages.isEmpty()) {
            // The negative cutout case makes this telling: its A3 text is "-0.5", which would
            // appear in fnA3[0] if the doubles were computed before the checks.
            EXPECT_EQ(im().fnA3[0], before) << "no double is computed";
        }
    }
}

TEST_F(FunctionPenGridTest, OkComputesTheDoublesOfEveryPen) {
    open();
    ASSERT_TRUE(typeInCell(grid(), 1, Fn::ColInitial, QStringLiteral("7")));
    ASSERT_TRUE(typeInCell(grid(), 2, Fn::ColK1, QStringLiteral("2.5e1")));
    ASSERT_TRUE(typeInCell(grid(), 12, Fn::ColPlotHigh, QStringLiteral("50")));
    // Empties the limit. At OK an empty limit becomes 0.0, whereas an empty initial value becomes
    // the large not-set number.
    ASSERT_TRUE(typeInCell(grid(), 3, Fn::ColLimit, QString()));
    EXPECT_EQ(im().fnInitial[0], kNotSetValue) << "nothing is computed before OK";
    EXPECT_EQ(im().fnK1[1], 1.0);
    dialog->onOk();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(im().fnInitial[0], 7.0);
    EXPECT_EQ(im().fnInitial[1], 10000000000.0) << "an empty initial value is not set";
    // The exponent form is understood: "2.5e1" becomes 25.
    EXPECT_EQ(im().fnK1[1], 25.0);
    EXPECT_EQ(im().penPlotHigh[kFn1 + 11], 50.0);
    EXPECT_EQ(im().fnLimit[2], 0.0);
    EXPECT_EQ(im().fnRefTemp[5], 121.1);
}

TEST_F(FunctionPenGridTest, PasteCopiesTheFunctionSettings) {
    functionPen(0, CalcPeakMax);
    im().fnResetHour[0] = 5;
    im().fnInput2Pen[0] = 3;
    im().fnInput2Prev[0] = 1;
    setNumberText(im().fnK2Text[0], "-0.25");
    im().fnK2[0] = -0.25;
    // Pen texts are stored in the codec's encoding, so they are written and read through it.
    env.codec.writeField(im().penOnText[kFn1], "Run");
    open();
    // Copy and Paste work on the rows selected by their labels, so each menu choice follows a drag
    // over the label of its row.
    dragLabels(grid(), 1, 1);
    menuChoice(*dialog, 1, Fn::ColUnit, "Copy");
    dragLabels(grid(), 12, 12);
    EXPECT_EQ(menuChoice(*dialog, 12, Fn::ColUnit, "Paste"),
              (QStringList{QStringLiteral("Copy"), QStringLiteral("Paste")}));
    EXPECT_EQ(im().penEnable[kFn1 + 11], 1);
    EXPECT_EQ(im().fnCalcType[11], CalcPeakMax);
    EXPECT_EQ(im().fnResetHour[11], 5);
    EXPECT_EQ(im().fnInput2Pen[11], 3);
    EXPECT_EQ(im().fnInput2Prev[11], 1);
    EXPECT_EQ(numberText(im().fnK2Text[11]), "-0.25");
    // Paste carries the text "-0.25" across but leaves the target's double at its former 1.0.
    EXPECT_EQ(im().fnK2[11], 1.0) << "the doubles follow at OK";
    EXPECT_EQ(env.codec.readField(im().penOnText[kFn1 + 11]), "Run");
    EXPECT_EQ(grid().textAt(12, Fn::ColInput2), QStringLiteral("*INPUT04"));
}

// --- TagPicker -----------------------------------------------------------------------------------

TEST(TagPickerTest, OffersTheEnabledPensAndTheirPreviousValues) {
    struct Case {
        const char* name;
        const char* which;
        int calcType;
        int source;
        std::vector<int> sources;
        int selected;
    };
    // Input pens 1, 2 and the ON/OFF input pen 3 (2 channels), function pens 1 and 12 enabled.
    const std::vector<int> pens{0, 1, 2, 24, 35};
    // A source is one number: the pen index, plus this offset when the previous value is meant.
    constexpr int prev = kPreviousValueSource;
    const std::vector<int> withPrevious{0,        1,        2,        24,        35,
                                        prev + 0, prev + 1, prev + 2, prev + 24, prev + 35};
    // The last value is the expected list position. With five pens offered, prev + 1 is entry 5 +
    // 1 = 6. For F value, X1 still offers pen 24, the pen being edited, but X2 leaves it out, so
    // four entries remain.
    const Case cases[] = {
        {"add: pens, then their previous values", "X1", CalcAddSubtract, prev + 1, withPrevious, 6},
        {"moving average: no previous values", "X1", CalcMovingAverage, 1, pens, 1},
        {"first order lag on a previous value: nothing selected", "X1", CalcFirstOrderLag, prev + 1,
         pens, -1},
        {"F value X1: the pen itself", "X1", CalcFValue, 24, pens, 3},
        {"F value X2: not the pen itself", "X2", CalcFValue, 0, {0, 1, 2, 35}, 0},
        {"a disabled source: nothing selected", "X2", CalcAddSubtract, 5, withPrevious, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Environment env;
        EditImage& im = *env.image;
        im.sysInputChannels = 2;
        // Starts from no enabled pens, so that the expected lists do not depend on the factory
        // settings.
        for (int p = 0; p < kPenCount; ++p) {
            im.penEnable[p] = 0;
        }
        for (const int p : pens) {
            im.penEnable[p] = 1;
        }
        // Being enabled is not enough to be offered. This is also the source of the last case,
        // which therefore matches no entry.
        im.penEnable[5] = 1;  // beyond the input pens in use
        im.penEnable[36] = 1; // function pen 13 is not offered
        TagPicker picker(im, env.codec, env.codePage, QString::fromUtf8(c.which), c.calcType, kFn1,
                         c.source);
        EXPECT_EQ(picker.entrySources(), c.sources);
        auto* list = picker.control<QComboBox>(TagPicker::IdList);
        EXPECT_EQ(list->currentIndex(), c.selected);
        picker.control<QPushButton>(TagPicker::IdOk)->click();
        // With a selection, OK returns the source at that position; with -1 the picker must hand
        // back what it was given.
        EXPECT_EQ(picker.source(), c.selected >= 0 ? c.sources[std::size_t(c.selected)] : c.source)
            << "OK without a selection keeps the source";
    }
}

TEST(TagPickerTest, ListsTagsAndSpeaksTheUiLanguage) {
    Environment env(Japanese);
    // The Japanese texts need code page 932, so the test is skipped where the locale lacks it.
    QUELD_SKIP_UNLESS_CODE_PAGE(env.locale, 932);
    TagPicker picker(*env.image, env.codec, env.codePage, QStringLiteral("X1"), CalcAddSubtract,
                     kFn1, kPreviousValueSource);
    picker.show();
    EXPECT_EQ(picker.windowTitle(), q("ﾀｸﾞ選択"));
    EXPECT_EQ(picker.control<QPushButton>(TagPicker::IdCancel)->text(), q("ｷｬﾝｾﾙ"));
    auto* list = picker.control<QComboBox>(TagPicker::IdList);
    EXPECT_EQ(list->itemText(0), q("入力ペン：０１"));
    // The source passed in is the previous value of pen 0, so the entry with the asterisk is
    // preselected.
    EXPECT_EQ(list->currentText(), q("*入力ペン：０１"));
    // Moves the selection first, so that Cancel has a change to discard.
    list->setCurrentIndex(3);
    picker.control<QPushButton>(TagPicker::IdCancel)->click();
    EXPECT_EQ(picker.source(), kPreviousValueSource);
}

} // namespace
