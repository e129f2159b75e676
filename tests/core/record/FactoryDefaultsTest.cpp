/*
 * Checks the settings image that factoryReset produces, by single fields and by whole images.
 * Every image comes from factory, which fills the memory with a pattern before the reset, so a
 * field that was skipped shows up as a wrong value. The language reaches the reset only through
 * the DeviceText passed in, and two tests compare images of different languages byte by byte to
 * limit what it may change. The rest pin names, colours, numbers with their texts, and system
 * values.
 */
#include "core/record/FactoryDefaults.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Takes a Windows language identifier: 1033 is US English, 1041 Japanese and 1042 Korean. The
// DeviceText is a temporary that lives just for the factoryReset call.
SettingImage factory(int languageId) {
    SettingImage image;
    std::memset(&image, 0xA5, sizeof image); // stale content must not survive the reset
    factoryReset(image, DeviceText(localeFromLanguageId(languageId)));
    return image;
}

// Red goes into the lowest byte, then green, then blue: rgb(0, 255, 104) is 0x68FF00. Each part
// must be 0 to 255, or it runs into the next one.
constexpr Colour rgb(unsigned r, unsigned g, unsigned b) {
    return r | (g << 8) | (b << 16);
}

TEST(FactoryDefaults, PaddingAndReservedFields) {
    const SettingImage image = factory(1033);
    // Takes the field by reference, so an array keeps its full size in sizeof instead of decaying
    // to a pointer.
    const auto zero = [](const auto& field) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&field);
        for (std::size_t i = 0; i < sizeof field; ++i) {
            if (bytes[i] != 0) {
                return false;
            }
        }
        return true;
    };
    for (const PenAlarm& alarm : image.penAlarm) {
        EXPECT_TRUE(zero(alarm.pad0A5));
        EXPECT_TRUE(zero(alarm.pad176));
    }
    for (const CommentGroup& group : image.commentGroup) {
        EXPECT_TRUE(zero(group.pad2D4));
    }
    EXPECT_TRUE(zero(image.pad6134));
    EXPECT_TRUE(zero(image.pad76E6));
    EXPECT_TRUE(zero(image.pad7719));
    EXPECT_TRUE(zero(image.pad7723));
    EXPECT_EQ(image.reserved7724, 0);
    EXPECT_EQ(image.reserved7728, 0);
    // Reserved does not mean zero for this field, so it cannot join the checks above.
    EXPECT_EQ(image.reserved48, 1);
    EXPECT_EQ(image.reserved4C, 0);
    EXPECT_EQ(std::memcmp(image.fileId, kFileIdV3, 32), 0);
    EXPECT_EQ(image.fileId[15], 0);
    // 30 bytes are the 15 characters in front of the zero unit: 11 visible ones and four spaces.
    EXPECT_EQ(std::memcmp(image.fileId, u"58QK2100PV3    ", 30), 0);
}

TEST(FactoryDefaults, SameLanguageGivesTheSameBytes) {
    const SettingImage a = factory(1033);
    const SettingImage b = factory(1042); // locale flags alone change nothing here
    // Both images start from the same fill pattern, so a byte the reset skipped would match here
    // too. This comparison shows only differences that come from the language.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

TEST(FactoryDefaults, JapaneseAndEnglishDifferOnlyInTagsAndTheFreeGroupName) {
    SettingImage ja = factory(1041);
    SettingImage en = factory(1033);
    EXPECT_NE(std::memcmp(ja.penTag, en.penTag, sizeof ja.penTag), 0);
    EXPECT_NE(std::memcmp(ja.commentGroup[6].name, en.commentGroup[6].name, 24), 0);
    // Looks at every pen separately, because the comparison of the whole array above passes as
    // soon as one tag differs.
    for (int p = 0; p < kPenCount; ++p) {
        EXPECT_NE(std::memcmp(ja.penTag[p], en.penTag[p], sizeof ja.penTag[p]), 0) << p;
    }
    // With the two known differences copied over, any byte that still depends on the language
    // fails the last comparison. The 24 is in bytes, which makes 12 units of the name.
    std::memcpy(ja.penTag, en.penTag, sizeof ja.penTag);
    std::memcpy(ja.commentGroup[6].name, en.commentGroup[6].name, 24);
    EXPECT_EQ(std::memcmp(&ja, &en, sizeof ja), 0);
}

TEST(FactoryDefaults, TagsAndGroupNames) {
    const SettingImage en = factory(1033);
    // The string is built up to the first zero unit, so these checks need terminated fields.
    // Numbering starts again at the function pens: index 24 is FUNC01, and index 35 is number 35 -
    // 24 + 1 = 12.
    EXPECT_EQ(std::u16string(en.penTag[0]), u"INPUT01");
    EXPECT_EQ(std::u16string(en.penTag[23]), u"INPUT24");
    EXPECT_EQ(std::u16string(en.penTag[24]), u"FUNC01");
    EXPECT_EQ(std::u16string(en.penTag[47]), u"FUNC24");
    EXPECT_EQ(std::u16string(en.commentGroup[0].name), u"Gr1");
    EXPECT_EQ(std::u16string(en.commentGroup[6].name), u"Gr7 Free");

    const SettingImage ja = factory(1041);
    EXPECT_EQ(std::u16string(ja.penTag[0]), u"入力ペン：０１");
    EXPECT_EQ(std::u16string(ja.penTag[35]), u"演算ペン：１２");
    EXPECT_EQ(std::u16string(ja.commentGroup[6].name), u"Gr7 フリー");
    EXPECT_EQ(std::u16string(ja.penUnit[3]), u"%");
    EXPECT_EQ(std::u16string(ja.penOffText[40]), u"OFF");
    EXPECT_EQ(std::u16string(ja.penOnText[40]), u"ON");
}

TEST(FactoryDefaults, PensInUseAndColours) {
    const SettingImage image = factory(1033);
    // The 12 enabled pens match the 12 input channels expected in SystemSection.
    for (int p = 0; p < kPenCount; ++p) {
        EXPECT_EQ(image.penEnable[p], p < 12 ? 1 : 0) << p; // pen 12 is the discrete input
    }
    EXPECT_EQ(image.penColor[0], rgb(255, 0, 0));
    EXPECT_EQ(image.penColor[3], rgb(0, 255, 104));
    EXPECT_EQ(image.penColor[12], rgb(0, 48, 160));
    EXPECT_EQ(image.penColor[13], rgb(255, 255, 255));
    EXPECT_EQ(image.penColor[24], rgb(255, 128, 128));
    EXPECT_EQ(image.penColor[35], rgb(0, 48, 48));
    EXPECT_EQ(image.penColor[36], rgb(255, 255, 255));
    EXPECT_EQ(image.penOverviewColor[47], rgb(0, 255, 0));
    EXPECT_EQ(image.penAlarm[7].zoneColor[4], rgb(255, 255, 255));
    EXPECT_EQ(image.commentGroup[3].color, rgb(255, 255, 0));
}

TEST(FactoryDefaults, NumbersAndTheirTexts) {
    const SettingImage image = factory(1033);
    // Such values are stored twice, as text and as a double, and the two must agree: "100.0" goes
    // with 100.0. The empty setpoint text goes with 1.0e10.
    EXPECT_EQ(numberText(image.penPlotHighText[40]), "100.0");
    EXPECT_EQ(image.penPlotHigh[40], 100.0);
    EXPECT_EQ(numberText(image.penAlarm[0].setpointText[3]), "");
    EXPECT_EQ(image.penAlarm[0].setpoint[3], 1.0e10);
    EXPECT_EQ(image.penAlarm[0].deadband[0], 1.0e10);
    EXPECT_EQ(image.penAlarm[0].normalZone, 2);
    EXPECT_EQ(image.penLogPlotExp[9], -1);
    // Compares all 8 bytes, so the zeros after 1.00 count too. Without the length, both strings
    // would end at the first zero.
    EXPECT_EQ(std::string(image.fnTimeConstText[0], 8), std::string("1.00\0\0\0\0", 8));
    EXPECT_EQ(image.fnInitial[5], 1.0e10);
    EXPECT_EQ(image.fnRefTemp[23], 121.1);
    EXPECT_EQ(numberText(image.inInputHighText[23]), "12.0");
    EXPECT_EQ(image.inCjcSw[0], 1);
    EXPECT_EQ(image.fnSumScale[0], 3);
    EXPECT_EQ(numberText(image.commentGroup[6].thresholdText[7]), "100.0");
    EXPECT_EQ(image.commentDirectInput, 1);

    std::uint64_t bits;
    // Copies the double into an integer to compare its exact bits; the pattern below is 1.0e10 in
    // IEEE 754 form.
    std::memcpy(&bits, &image.fnDeadband[0], 8);
    EXPECT_EQ(bits, 0x4202A05F20000000u);
}

TEST(FactoryDefaults, SystemSection) {
    const SettingImage image = factory(1033);
    EXPECT_EQ(image.sysInputChannels, 12);
    // Each part of the address has a 32-bit integer of its own, so the comparison covers 16 bytes
    // and the element type must match that of the field.
    const std::int32_t ip[4] = {192, 168, 0, 1};
    const std::int32_t mask[4] = {255, 255, 255, 0};
    EXPECT_EQ(std::memcmp(image.netIpAddress, ip, sizeof ip), 0);
    EXPECT_EQ(std::memcmp(image.netSubnetMask, mask, sizeof mask), 0);
    EXPECT_EQ(image.storeSamplingMs, 500);
    EXPECT_EQ(image.storeOverwrite, 1);
    EXPECT_EQ(image.trigSignalKind, 1);
    EXPECT_EQ(image.timedYear, 2006);
    EXPECT_EQ(image.timedDurationMinutes, 1);
    EXPECT_EQ(image.trigPretrigger, 1200);
    EXPECT_EQ(image.hwAdcSpeed, 1);
    EXPECT_EQ(image.dispTouchBeep, 1);
    EXPECT_EQ(image.dispPenCount, 1);
    // The first group holds the numbers 1 to 8 in order, while the second must start with 0.
    const std::int32_t group1[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(std::memcmp(image.dispGroupPen[0], group1, sizeof group1), 0);
    EXPECT_EQ(image.dispGroupPen[1][0], 0);
}

} // namespace
