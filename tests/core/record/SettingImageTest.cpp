/*
 * Checks the setting record as a block of bytes, and the rules that are derived from its fields.
 * The record tests write through fields and read the same values back at fixed byte offsets, or
 * move a whole record to the edit side and back. The number text tests work on an eight-byte field
 * that may have no closing zero. The rule tests begin with a zeroed record, set a calculation,
 * channel or reset field and compare the answer with a table, including values outside the known
 * range.
 */
#include "core/record/SettingImage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Clears padding as well as fields, so a test sets just the values its rule reads and the rest is
// known to be 0.
SettingImage zeroImage() {
    SettingImage image;
    std::memset(&image, 0, sizeof image);
    return image;
}

TEST(SettingImage, FieldsLandAtTheirRecordOffsets) {
    // A few values written through fields must appear at the byte offsets of the record.
    SettingImage image = zeroImage();
    image.penAlarm[1].discMessage[1][0] = u'Z';
    image.commentGroup[6].threshold[7] = 1.5;
    image.fnA3[23] = -2.0;
    image.dispGroupPen[3][7] = 48;
    const auto bytes = imageBytes(image);

    const auto at = [&](std::size_t offset, auto value) {
        decltype(value) read;
        std::memcpy(&read, bytes.data() + offset, sizeof read);
        return read == value;
    };
    // The sums run from the outside in: 0x0A30 + 464 skips one alarm record, 0x19C reaches its
    // messages and 26 skips one message of 13 two-byte units. A field resized or inserted ahead of
    // such a position shifts it and fails the check.
    EXPECT_TRUE(at(0x0A30 + 464 + 0x19C + 26, char16_t{u'Z'}));
    EXPECT_TRUE(at(0x6138 + 792 * 6 + 0x2D8 + 8 * 7, 1.5));
    EXPECT_TRUE(at(0x9E78 + 8 * 23, -2.0));
    EXPECT_TRUE(at(0x0050 + 32 * 3 + 4 * 7, std::int32_t{48}));
}

TEST(SettingImage, EditCopyIsAWholeRecordCopy) {
    ImageSet images;
    images.setting.penColor[5] = 0x123456;
    images.beginEdit();
    images.edit.penColor[5] = 0x654321;
    EXPECT_EQ(images.setting.penColor[5], 0x123456u);
    images.commitEdit();
    EXPECT_EQ(images.setting.penColor[5], 0x654321u);
}

TEST(NumberText, ZeroFillsAndNeverRunsPastTheField) {
    char field[8];
    // The filler makes leftovers visible: a write that stopped after "12.5" would leave x in the
    // last four bytes.
    std::memset(field, 'x', sizeof field);
    setNumberText(field, "12.5");
    EXPECT_EQ(std::string(field, 8), std::string("12.5\0\0\0\0", 8));
    EXPECT_EQ(numberText(field), "12.5");

    // A loaded text of all eight bytes goes back whole; a longer one is cut at the field's end.
    setNumberText(field, "-1.5e+03");
    EXPECT_EQ(numberText(field), "-1.5e+03");
    setNumberText(field, "123456789");
    EXPECT_EQ(numberText(field), "12345678");

    setNumberText(field, "");
    EXPECT_EQ(numberText(field), "");
}

TEST(NumberText, ReadsAFullFieldWithoutTerminator) {
    char field[8];
    std::memcpy(field, "12345678", 8);
    EXPECT_EQ(numberText(field), "12345678");
}

TEST(DerivedRules, OnOffPens) {
    SettingImage image = zeroImage();
    image.sysInputChannels = 6;
    image.inAnalogType[6] = 10;
    EXPECT_TRUE(isOnOffPen(image, 6)); // the discrete input, whatever its type says
    EXPECT_FALSE(isOnOffPen(image, 5));
    EXPECT_FALSE(isOnOffPen(image, 7));

    const struct {
        int calc;
        bool onOff;
    } cases[] = {{0, false}, {10, false}, {11, true}, {12, true},
                 {13, true}, {14, true},  {15, false}};
    for (const auto& c : cases) {
        // Function pens follow the 24 input slots, so function index 3 is pen 27, and pen 48 below
        // is one past the last.
        image.fnCalcType[3] = c.calc;
        EXPECT_EQ(isOnOffPen(image, 24 + 3), c.onOff) << "calc " << c.calc;
    }
    EXPECT_FALSE(isOnOffPen(image, 48));
    EXPECT_FALSE(isOnOffPen(image, -1));
}

TEST(DerivedRules, OperandsPerCalculation) {
    const struct {
        int calc;
        const char* used; // operands that apply, the rest do not
    } cases[] = {
        {0, "X1X2K1K2A1"},
        {1, "X1X2K1K2A1A2A3"},
        {2, "X1X2K1K2A1A2A3"},
        {3, "X1"},
        {4, "X1"},
        {5, "X1K1"},
        {6, "X1"},
        {7, "X1"},
        {8, "X1A1"},
        {9, "X1A3"},
        {10, "X1"},
        {11, "X1X2"},
        {12, "X1X2"},
        {13, "X1"},
        {14, "X1X2"},
        {15, "X1"},
        {16, ""},
    };
    // Zeroing leaves fnResetAnalog[2] at 0, which is why row 10 lists no X2; the next test covers
    // the other reset values.
    SettingImage image = zeroImage();
    for (const auto& c : cases) {
        image.fnCalcType[2] = c.calc;
        for (const char* op : {"X1", "X2", "K1", "K2", "A1", "A2", "A3"}) {
            // A substring search is enough here: the names are a letter and a digit, so no match
            // can straddle two neighbours.
            const bool expected = std::string_view(c.used).find(op) != std::string_view::npos;
            EXPECT_EQ(usesOperand(image, 2, op), expected) << "calc " << c.calc << " " << op;
        }
    }
    EXPECT_FALSE(usesOperand(image, 2, "Y1"));
}

TEST(DerivedRules, FValueUsesX2OnlyWithAnalogReset) {
    SettingImage image = zeroImage();
    image.fnCalcType[0] = 10;
    for (int reset : {0, 1, 2}) {
        image.fnResetAnalog[0] = reset;
        EXPECT_EQ(usesOperand(image, 0, "X2"), reset != 0);
    }
}

TEST(DerivedRules, InitialValue) {
    for (int calc = 0; calc <= 15; ++calc) {
        EXPECT_EQ(hasInitialValue(calc), calc != 3 && calc != 4 && calc != 10) << calc;
    }
}

TEST(DerivedRules, ChannelAndSamplingIndexTables) {
    EXPECT_EQ(channelIndex(2), 0);
    EXPECT_EQ(channelIndex(6), 1);
    EXPECT_EQ(channelIndex(12), 2);
    EXPECT_EQ(channelIndex(7), 0);
    EXPECT_EQ(channelsForIndex(2), 12);

    const std::int32_t ms[] = {100, 500, 1000, 2000, 5000, 10000, 60000, 600000};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(samplingIndex(ms[i]), i);
        EXPECT_EQ(samplingMsForIndex(i), ms[i]);
    }
    // An interval missing from the table gives index 0, as channel count 7 does above.
    EXPECT_EQ(samplingIndex(250), 0);
    EXPECT_EQ(samplingIndex(-1), 0);
}

} // namespace
