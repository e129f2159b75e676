/*
 * Reads numbers from typed text and stores them in narrow text fields of the settings record, next
 * to a double. Reading takes the leading part that forms a number and gives 0 if there is none.
 * Storing writes two decimals where they fit, and otherwise keeps the typed text. Two rules hold
 * throughout: text and value are the same number, and storing a stored text again changes nothing.
 */
#include "core/record/NumberText.h"

#include "core/platform/Locale.h"
#include "core/record/DeviceText.h"
#include "core/record/FactoryDefaults.h"
#include "support/NumberFields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

TEST(NumberText, ReadAsTheCRuntimeReadsThem) {
    struct Case {
        const char* text;
        double value;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // An unfinished exponent is left out, so "1e" reads as 1, while two signs make no number at
    // all. Too large a number becomes an infinity with its sign, too small a one 0.
    for (const Case& c :
         {Case{"", 0.0}, Case{"1.5", 1.5}, Case{"+3", 3.0}, Case{"-2.5e1", -25.0}, Case{"1e", 1.0},
          Case{".", 0.0}, Case{"-.5", -0.5}, Case{"12a", 12.0}, Case{"--1", 0.0}, Case{"+-1", 0.0},
          Case{"1e999", inf}, Case{"-9e999", -inf}, Case{"1e-999", 0.0}, Case{"0.0001e-400", 0.0},
          Case{"  7", 7.0}}) {
        EXPECT_EQ(decimalValue(c.text), c.value) << c.text;
    }
    struct IntCase {
        const char* text;
        int value;
    };
    // Integers stop at the 32-bit limits instead of wrapping. The lowest is written as -2147483647
    // - 1 because 2147483648 itself does not fit an int.
    for (const IntCase& c :
         {IntCase{"", 0}, IntCase{"-5", -5}, IntCase{"12a", 12}, IntCase{"+7", 7}, IntCase{"-", 0},
          IntCase{"1-2", 1}, IntCase{"99999999999", 2147483647},
          IntCase{"-99999999999", -2147483647 - 1}}) {
        EXPECT_EQ(leadingInt(c.text), c.value) << c.text;
    }
    EXPECT_EQ(fixed2(100.004), "100.00");
    EXPECT_EQ(fixed2(1.0), "1.00");
    EXPECT_EQ(fixed2(-99999.0), "-99999.00");
}

// The readings the grid editors rely on.
TEST(NumberText, GridEditorCases) {
    struct IntCase {
        const char* text;
        std::int32_t value;
    };
    const IntCase ints[] = {{"", 0},
                            {"12", 12},
                            {"-7x", -7},
                            {"+3", 3},
                            {"  42", 42},
                            {"abc", 0},
                            {"1.9", 1},
                            {"99999999999", INT32_MAX},
                            {"-99999999999", INT32_MIN}};
    for (const IntCase& c : ints) {
        EXPECT_EQ(leadingInt(c.text), c.value) << c.text;
    }
    struct DoubleCase {
        const char* text;
        double value;
    };
    const DoubleCase doubles[] = {
        {"", 0.0},       {"1.5", 1.5},    {"-2.5e1", -25.0},   {"+.5", 0.5},
        {"12abc", 12.0}, {" 3", 3.0},     {"--1", 0.0},        {"-", 0.0},
        {"1e", 1.0},     {"1e-999", 0.0}, {"1e999", HUGE_VAL}, {"-1e999", -HUGE_VAL},
    };
    for (const DoubleCase& c : doubles) {
        EXPECT_EQ(decimalValue(c.text), c.value) << c.text;
    }
}

// --- Texts that fit their fields -------------------------------------------------------------

bool endsInField(const char (&field)[kNumberTextSize]) {
    // The search is bounded by the field size; strlen would run on past a field without a zero.
    return std::memchr(field, 0, kNumberTextSize) != nullptr;
}

TEST(NumberText, TimeConstantsKeepAZeroInTheirFieldAndTheirValueOverASecondStore) {
    struct Case {
        const char* typed;
        const char* text;
        double value;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // A field holds eight characters with its zero. "9999.99" has seven and just fits; 1e4 would
    // print as "10000.00", eight, so "1e4" stays. The value follows the stored text: 100.004
    // becomes 100.0.
    const Case cases[] = {
        {"", "0.00", 0.0},
        {"1.5", "1.50", 1.5},
        {"100.004", "100.00", 100.0},
        {"9999.99", "9999.99", 9999.99},
        {"-999.99", "-999.99", -999.99},
        // "%.2f" would need eight characters or more: the typed text stays.
        {"1e4", "1e4", 1e4},
        {"-1000", "-1000", -1000.0},
        {"1e9", "1e9", 1e9},
        {"-99999", "-99999", -99999.0},
        {"1e999", "1e999", inf}, // "inf" is no text a user could type
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        char text[kNumberTextSize];
        // Filled with x, and value set to -1, so a missing terminator or an unwritten value shows.
        std::memset(text, 'x', sizeof text);
        double value = -1.0;
        storeTimeConstant(text, value, c.typed);
        EXPECT_EQ(numberText(text), c.text);
        EXPECT_TRUE(endsInField(text));
        EXPECT_EQ(value, c.value);
    }
}

TEST(NumberText, AnyTypedTimeConstantStoresAsATextThatStoresAgainUnchanged) {
    // Every text the editors let be typed (six characters of a number) as the pen editor stores
    // it on one OK and then on the next, from what the first left.
    const std::string alphabet = "0123456789.-+eE";
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int n = 0; n < 20000; ++n) {
        // Lengths run from 0 to 6, so the empty text is tried too.
        std::string typed(random() % 7, ' ');
        for (char& c : typed) {
            c = alphabet[random() % alphabet.size()];
        }
        SCOPED_TRACE(typed);
        char text[kNumberTextSize] = {};
        double value = 0.0;
        storeTimeConstant(text, value, typed);
        ASSERT_TRUE(endsInField(text));
        ASSERT_EQ(value, decimalValue(numberText(text))) << "the text and its value are one number";
        char again[kNumberTextSize] = {};
        double valueAgain = 0.0;
        // Fed with the stored text, not the typed one, as on a second OK.
        storeTimeConstant(again, valueAgain, numberText(text));
        // Compares the whole field, bytes behind the zero included; both arrays start zeroed for
        // that.
        ASSERT_EQ(std::memcmp(text, again, sizeof text), 0);
        ASSERT_EQ(value, valueAgain);
    }
}

TEST(NumberText, TheTimeConstantRangeIsWhatFits) {
    EXPECT_TRUE(timeConstFits(kTimeConstFieldLow));
    EXPECT_TRUE(timeConstFits(kTimeConstFieldHigh));
    EXPECT_TRUE(timeConstFits(0.0));
    // One hundredth is the smallest step two decimals can show.
    EXPECT_FALSE(timeConstFits(kTimeConstFieldHigh + 0.01));
    EXPECT_FALSE(timeConstFits(kTimeConstFieldLow - 0.01));
    EXPECT_FALSE(timeConstFits(9999.996)) << "rounds up to 10000.00";
    EXPECT_FALSE(timeConstFits(std::numeric_limits<double>::infinity()));
    // A NaN compares false with both limits, so a test for "below or above" alone would let it
    // through.
    EXPECT_FALSE(timeConstFits(std::numeric_limits<double>::quiet_NaN()));
}

TEST(NumberText, EveryNumberTextOfAFactoryRecordEndsInItsField) {
    SettingImage image{};
    factoryReset(image, DeviceText(localeFromLanguageId(kLangEnglishUs)));
    EXPECT_EQ(testsupport::unterminatedNumberTexts(image), std::vector<std::string>{});
    // A text cut at the field's end is found, by its name.
    std::memcpy(image.fnTimeConstText[2], "10000000", kNumberTextSize);
    // Index 2 of the function pens is pen 26, as 24 input pens come before them.
    EXPECT_EQ(testsupport::unterminatedNumberTexts(image),
              std::vector<std::string>{"pen 26.time_constant[0]"});
}

} // namespace
