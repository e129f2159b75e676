#include "core/platform/LocalCodePage.h"

#include <gtest/gtest.h>

namespace {

TEST(LocalCodePage, CodePageFollowsTheLanguage) {
    const struct {
        int id;
        int codePage;
    } cases[] = {{1041, 932}, {1042, 949}, {2052, 936}, {1028, 950}, {1033, 1252}};
    for (const auto& c : cases) {
        EXPECT_EQ(LocalCodePage(localeFromLanguageId(c.id)).codePage(), c.codePage) << c.id;
    }
}

TEST(LocalCodePage, JapaneseTextIsShiftJis) {
    const LocalCodePage cp(localeFromLanguageId(1041));
    const QString text = QString::fromUtf8("入力ﾀ°");
    const std::string local = cp.fromUi(text);
    EXPECT_EQ(local, "\x93\xfc\x97\xcd\xc0\x81\x8b");
    EXPECT_EQ(cp.toUi(local), text);
}

TEST(LocalCodePage, WesternTextIs1252AndUnknownCharactersBecomeQuestionMarks) {
    const LocalCodePage cp(localeFromLanguageId(1033));
    EXPECT_EQ(cp.fromUi(QString::fromUtf8("25°C é")), "25\xb0"
                                                      "C \xe9");
    EXPECT_EQ(cp.fromUi(QString::fromUtf8("a入b")), "a?b");
    EXPECT_EQ(cp.toUi("\xb0"), QString::fromUtf8("°"));
}

TEST(LocalCodePage, KoreanDegreeCelsius) {
    const LocalCodePage cp(localeFromLanguageId(1042));
    EXPECT_EQ(cp.fromUi(QString::fromUtf8("℃")), "\xa1\xc9");
}

} // namespace
