/*
 * Feeds tables of texts to decimalValue and leadingInt and compares each result exactly with the
 * number expected. Both readers skip leading blanks, take the longest prefix that forms a number
 * and give 0 when there is none, so a bad text is a value and not an error. fixed2 is checked on
 * three numbers for its two decimals.
 */
#include "core/record/NumberText.h"

#include <gtest/gtest.h>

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
    // An exponent mark without digits is left out, so "1e" reads as 1.0. An exponent that is too
    // large gives infinity with the sign kept; one that is too small gives 0.0.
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
    // Numbers beyond 32 bits stop at the nearest limit and do not wrap. The lowest value is
    // written as a subtraction because 2147483648 does not fit an int literal.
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
    // A fraction is cut at the point and not rounded: "1.9" gives 1.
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

} // namespace
