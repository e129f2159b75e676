#include "ui/editors/pens/FunctionPenGrid.h"

#include "ui/editors/pens/TagPicker.h"

#include "support/GridTestSupport.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace gridtest;
using testsupport::defaultPrompter;

namespace {

QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

constexpr int kFn1 = 24; // pen index of function pen 1

class FunctionPenGridTest : public ::testing::Test {
protected:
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
        defaultPrompter().modal([this, choose](QDialog& d) {
            auto* list = static_cast<TagPicker&>(d).control<QComboBox>(TagPicker::IdList);
            offered.clear();
            for (int i = 0; i < list->count(); ++i) {
                offered << list->itemText(i);
            }
            selected = list->currentText();
            if (choose != nullptr) {
                list->setCurrentIndex(list->findText(q(choose)));
            }
            static_cast<TagPicker&>(d).control<QPushButton>(TagPicker::IdOk)->click();
            return d.result();
        });
    }

    Environment env;
    std::unique_ptr<MenuScripted<FunctionPenGrid>> dialog;
    QStringList offered;
    QString selected;
};

TEST_F(FunctionPenGridTest, TwelveFunctionPenRows) {
    open();
    EXPECT_EQ(grid().rows(), 13);
    EXPECT_EQ(grid().cols(), 38);
    EXPECT_EQ(grid().textAt(1, 0), QStringLiteral("Function pen 1"));
    EXPECT_EQ(grid().textAt(12, 0), QStringLiteral("Function pen 12"));
    EXPECT_EQ(grid().textAt(12, 1), QStringLiteral("FUNC12"));
    EXPECT_EQ(grid().textAt(1, 19), QStringLiteral("121.1"));
    EXPECT_EQ(grid().shownTextAt(1, 13), QStringLiteral("Hour"));
}

TEST_F(FunctionPenGridTest, TheFunctionListOffersFValueOnlyAbove100Milliseconds) {
    im().fnCalcType[0] = 10;
    im().storeSamplingMs = 100;
    open();
    QStringList types = listItems(grid(), 2, 7);
    EXPECT_EQ(types.size(), 15);
    EXPECT_FALSE(types.contains(QStringLiteral("F value calculation")));
    EXPECT_EQ(types.last(), QStringLiteral("AnemoScope"));
    // A pen that has the type keeps it; its cell shows the key that the list lacks.
    EXPECT_EQ(grid().textAt(1, 7), QStringLiteral("10"));
    EXPECT_EQ(grid().shownTextAt(1, 7), QStringLiteral("10"));

    im().storeSamplingMs = 500;
    open();
    types = listItems(grid(), 2, 7);
    EXPECT_EQ(types.size(), 16);
    EXPECT_EQ(types[10], QStringLiteral("F value calculation"));
    EXPECT_EQ(grid().shownTextAt(1, 7), QStringLiteral("F value calculation"));
}

TEST_F(FunctionPenGridTest, TheLanguageColumnIsTheA3ConstantOfAnAnemoScopePen) {
    functionPen(0, 15);
    im().fnCalcType[1] = 0;
    setNumberText(im().fnA3Text[1], "2.5");
    im().fnA3[1] = 2.5;
    open();
    EXPECT_EQ(listItems(grid(), 1, 21),
              (QStringList{QStringLiteral("Eng"), QStringLiteral("Jpn")}));

    ASSERT_TRUE(chooseInCell(grid(), 1, 21, QStringLiteral("Jpn")));
    EXPECT_EQ(numberText(im().fnA3Text[0]), "1.0");
    EXPECT_EQ(im().fnA3[0], 1.0);
    ASSERT_TRUE(chooseInCell(grid(), 1, 21, QStringLiteral("Eng")));
    EXPECT_EQ(numberText(im().fnA3Text[0]), "0.0");
    EXPECT_EQ(im().fnA3[0], 0.0);

    // Another type shows 0 or 1 by its A3 value and ignores the edit.
    EXPECT_EQ(grid().textAt(2, 21), QStringLiteral("1"));
    ASSERT_TRUE(chooseInCell(grid(), 2, 21, QStringLiteral("Eng")));
    EXPECT_EQ(numberText(im().fnA3Text[1]), "2.5");
    EXPECT_EQ(im().fnA3[1], 2.5);
}

TEST_F(FunctionPenGridTest, EachColumnKeepsOnlyTheCharactersOfItsClass) {
    struct Case {
        int col;
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {
        {9, "a1\xc3\xa9", "a1"},       // any ASCII, nothing with the top bit
        {12, "x5", "5"},               // digits
        {14, "1a.e5\xc3\xa9", "1.e5"}, // number characters
        {24, "+x2", "+2"},             // number characters
        {31, "+-x5", "-5"},            // digits and minus
        {34, "a-3", "-3"},             // digits and minus
        {2, "a.x", "a.x"},             // every character
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col);
        ASSERT_TRUE(typeInCell(grid(), 1, c.col, q(c.typed)));
        EXPECT_EQ(grid().textAt(1, c.col), q(c.kept));
    }
    EXPECT_EQ(numberText(im().fnTimeConstText[0]), "a1");
    EXPECT_EQ(im().fnResetHour[0], 5);
    EXPECT_EQ(im().penScaleShift[kFn1], -5);
}

TEST_F(FunctionPenGridTest, RangeChecksOfA1AndA3ApplyOnlyToEnabledPensOfTheirType) {
    functionPen(0, 0);      // A1 is not limited for Add / Subtract
    im().fnCalcType[1] = 8; // a disabled power pen
    functionPen(2, 8);
    im().fnCalcType[3] = 9; // a disabled analog accumulation
    open();
    ASSERT_TRUE(typeInCell(grid(), 1, 26, QStringLiteral("100")));
    ASSERT_TRUE(typeInCell(grid(), 2, 26, QStringLiteral("-100")));
    ASSERT_TRUE(typeInCell(grid(), 3, 26, QStringLiteral("99.99")));
    ASSERT_TRUE(typeInCell(grid(), 4, 28, QStringLiteral("-1")));
    EXPECT_TRUE(defaultPrompter().messages.empty());
    EXPECT_EQ(numberText(im().fnA1Text[0]), "100");
    EXPECT_EQ(numberText(im().fnA1Text[1]), "-100");
    EXPECT_EQ(numberText(im().fnA1Text[2]), "99.99");
    EXPECT_EQ(numberText(im().fnA3Text[3]), "-1");
}

TEST_F(FunctionPenGridTest, TheInputPickerShowsAndStoresTheSource) {
    functionPen(0, 0);
    im().fnInput1Pen[0] = 1;
    im().fnInput1Prev[0] = 1;
    open();
    EXPECT_EQ(grid().textAt(1, 22), QStringLiteral("*INPUT02"));

    // OK without a change keeps the previous-value flag.
    scriptPicker();
    clickCell(grid(), 1, 22);
    EXPECT_EQ(selected, QStringLiteral("*INPUT02"));
    EXPECT_EQ(im().fnInput1Pen[0], 1);
    EXPECT_EQ(im().fnInput1Prev[0], 1);

    scriptPicker("INPUT03");
    clickCell(grid(), 1, 22);
    EXPECT_EQ(im().fnInput1Pen[0], 2);
    EXPECT_EQ(im().fnInput1Prev[0], 0);
    EXPECT_EQ(grid().textAt(1, 22), QStringLiteral("INPUT03"));
    EXPECT_EQ(grid().col(), 22);

    scriptPicker("*FUNC01");
    clickCell(grid(), 1, 23);
    EXPECT_EQ(im().fnInput2Pen[0], kFn1);
    EXPECT_EQ(im().fnInput2Prev[0], 1);
    EXPECT_EQ(grid().textAt(1, 23), QStringLiteral("*FUNC01"));
    EXPECT_EQ(defaultPrompter().modalCalls.size(), 3u);
    EXPECT_EQ(defaultPrompter().modalCalls[2].className, QStringLiteral("TagPicker"));
}

TEST_F(FunctionPenGridTest, OkRefusesTheFirstFailingPenWithEachOfItsMessages) {
    struct Case {
        const char* name;
        std::function<void(EditImage&)> setup;
        QStringList messages;
    };
    const QString highLow = QStringLiteral("Incorrect setting. Set high > low.");
    const QString present = QStringLiteral("Can not select present data!");
    const QString cutout =
        QStringLiteral("Low-end cutout is is available to use from 0 to 999999.");
    const Case cases[] = {
        {"moving average on a previous value",
         [](EditImage& im) {
             im.penEnable[kFn1] = 1;
             im.fnCalcType[0] = 3;
             im.fnInput1Prev[0] = 1;
         },
         {present}},
        {"first order lag on a previous value",
         [](EditImage& im) {
             im.penEnable[kFn1 + 1] = 1;
             im.fnCalcType[1] = 4;
             im.fnInput1Prev[1] = 1;
         },
         {present}},
        {"negative low-end cutout",
         [](EditImage& im) {
             im.penEnable[kFn1] = 1;
             im.fnCalcType[0] = 9;
             setNumberText(im.fnA3Text[0], "-0.5");
         },
         {cutout}},
        {"every test of the first failing pen, none of the next",
         [](EditImage& im) {
             im.penEnable[kFn1 + 2] = 1;
             im.fnCalcType[2] = 9;
             setNumberText(im.fnA3Text[2], "-1");
             setNumberText(im.penPlotHighText[kFn1 + 2], "0.0");
             im.penEnable[kFn1 + 3] = 1;
             im.fnCalcType[3] = 3;
             im.fnInput1Prev[3] = 1;
         },
         {highLow, cutout}},
        {"disabled pens are not checked",
         [](EditImage& im) {
             im.fnCalcType[0] = 3;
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
        factoryReset(im(), env.codec);
        c.setup(im());
        const double before = im().fnA3[0];
        open();
        defaultPrompter().reset();
        dialog->OnOK();
        EXPECT_EQ(defaultPrompter().messageTexts(), c.messages);
        EXPECT_EQ(dialog->result() == QDialog::Accepted, c.messages.isEmpty());
        if (!c.messages.isEmpty()) {
            EXPECT_EQ(im().fnA3[0], before) << "no double is computed";
        }
    }
}

TEST_F(FunctionPenGridTest, OkComputesTheDoublesOfEveryPen) {
    open();
    ASSERT_TRUE(typeInCell(grid(), 1, 14, QStringLiteral("7")));
    ASSERT_TRUE(typeInCell(grid(), 2, 24, QStringLiteral("2.5e1")));
    ASSERT_TRUE(typeInCell(grid(), 12, 30, QStringLiteral("50")));
    ASSERT_TRUE(typeInCell(grid(), 3, 17, QString()));
    EXPECT_EQ(im().fnInitial[0], kNotSetValue) << "nothing is computed before OK";
    EXPECT_EQ(im().fnK1[1], 1.0);
    dialog->OnOK();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(im().fnInitial[0], 7.0);
    EXPECT_EQ(im().fnInitial[1], 10000000000.0) << "an empty initial value is not set";
    EXPECT_EQ(im().fnK1[1], 25.0);
    EXPECT_EQ(im().penPlotHigh[kFn1 + 11], 50.0);
    EXPECT_EQ(im().fnLimit[2], 0.0);
    EXPECT_EQ(im().fnRefTemp[5], 121.1);
}

TEST_F(FunctionPenGridTest, PasteCopiesTheFunctionSettings) {
    functionPen(0, 6);
    im().fnResetHour[0] = 5;
    im().fnInput2Pen[0] = 3;
    im().fnInput2Prev[0] = 1;
    setNumberText(im().fnK2Text[0], "-0.25");
    im().fnK2[0] = -0.25;
    env.codec.writeField(im().penOnText[kFn1], "Run");
    open();
    dragLabels(grid(), 1, 1);
    menuChoice(*dialog, 1, 2, "Copy");
    dragLabels(grid(), 12, 12);
    EXPECT_EQ(menuChoice(*dialog, 12, 2, "Paste"),
              (QStringList{QStringLiteral("Copy"), QStringLiteral("Paste")}));
    EXPECT_EQ(im().penEnable[kFn1 + 11], 1);
    EXPECT_EQ(im().fnCalcType[11], 6);
    EXPECT_EQ(im().fnResetHour[11], 5);
    EXPECT_EQ(im().fnInput2Pen[11], 3);
    EXPECT_EQ(im().fnInput2Prev[11], 1);
    EXPECT_EQ(numberText(im().fnK2Text[11]), "-0.25");
    EXPECT_EQ(im().fnK2[11], 1.0) << "the doubles follow at OK";
    EXPECT_EQ(env.codec.readField(im().penOnText[kFn1 + 11]), "Run");
    EXPECT_EQ(grid().textAt(12, 23), QStringLiteral("*INPUT04"));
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
    const std::vector<int> withPrevious{0, 1, 2, 24, 35, 48, 49, 50, 72, 83};
    const Case cases[] = {
        {"add: pens, then their previous values", "X1", 0, 49, withPrevious, 6},
        {"moving average: no previous values", "X1", 3, 1, pens, 1},
        {"first order lag on a previous value: nothing selected", "X1", 4, 49, pens, -1},
        {"F value X1: the pen itself", "X1", 10, 24, pens, 3},
        {"F value X2: not the pen itself", "X2", 10, 0, {0, 1, 2, 35}, 0},
        {"a disabled source: nothing selected", "X2", 0, 5, withPrevious, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Environment env;
        EditImage& im = *env.image;
        im.sysInputChannels = 2;
        for (int p = 0; p < kPenCount; ++p) {
            im.penEnable[p] = 0;
        }
        for (const int p : pens) {
            im.penEnable[p] = 1;
        }
        im.penEnable[5] = 1;  // beyond the input pens in use
        im.penEnable[36] = 1; // function pen 13 is not offered
        TagPicker picker(im, env.codec, env.codePage, QString::fromUtf8(c.which), c.calcType, kFn1,
                         c.source);
        EXPECT_EQ(picker.entrySources(), c.sources);
        auto* list = picker.control<QComboBox>(TagPicker::IdList);
        EXPECT_EQ(list->currentIndex(), c.selected);
        picker.control<QPushButton>(TagPicker::IdOk)->click();
        EXPECT_EQ(picker.source(), c.selected >= 0 ? c.sources[std::size_t(c.selected)] : c.source)
            << "OK without a selection keeps the source";
    }
}

TEST(TagPickerTest, ListsTagsAndSpeaksTheUiLanguage) {
    Environment env(Japanese);
    TagPicker picker(*env.image, env.codec, env.codePage, QStringLiteral("X1"), 0, kFn1, 48);
    picker.show();
    EXPECT_EQ(picker.windowTitle(), q("ﾀｸﾞ選択"));
    EXPECT_EQ(picker.control<QPushButton>(TagPicker::IdCancel)->text(), q("ｷｬﾝｾﾙ"));
    auto* list = picker.control<QComboBox>(TagPicker::IdList);
    EXPECT_EQ(list->itemText(0), q("入力ペン：０１"));
    EXPECT_EQ(list->currentText(), q("*入力ペン：０１"));
    list->setCurrentIndex(3);
    picker.control<QPushButton>(TagPicker::IdCancel)->click();
    EXPECT_EQ(picker.source(), 48);
}

} // namespace
