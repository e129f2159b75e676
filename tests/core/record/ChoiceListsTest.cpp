/*
 * Looks up choice texts by list number, value and language, and pins where the answer must be
 * empty. Two calls are held against each other: entries gives a whole list, text gives one slot of
 * it, and the last sweep requires them to agree for every list and slot. Lists are addressed by
 * plain numbers, so numbers outside the range can be tried too. Languages other than 0 and 1 must
 * give nothing, with no fallback to one of the two.
 */
#include "core/record/ChoiceLists.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

constexpr int kJapanese = 0;
constexpr int kEnglish = 1;

// The lists by number, as the stored values refer to them.
ChoiceList listNumbered(int number) {
    // Unchecked on purpose of the callers below: -1 and kListCount must reach the lookup as they
    // are.
    return static_cast<ChoiceList>(number);
}

TEST(ChoiceListsTest, SamplingListInEnglishFillsEightEntries) {
    const std::vector<std::string_view> entries = ChoiceLists::entries(listNumbered(2), kEnglish);
    // ASSERT, because front(), [1] and back() on an empty or shorter vector would be undefined.
    ASSERT_EQ(entries.size(), 8U);
    EXPECT_EQ(entries.front(), "100msec.");
    EXPECT_EQ(entries[1], "500msec");
    EXPECT_EQ(entries.back(), "10min.");
}

TEST(ChoiceListsTest, EmptyListsFillNothingInEitherLanguage) {
    // Gaps in the numbering, not its end: list 57 has texts, so an empty answer for 56 must not be
    // taken as the last list.
    for (const int list : {0, 16, 20, 27, 56}) {
        for (const int lang : {kJapanese, kEnglish}) {
            EXPECT_TRUE(ChoiceLists::entries(listNumbered(list), lang).empty()) << "list " << list;
            EXPECT_TRUE(ChoiceLists::text(listNumbered(list), 0, lang).empty()) << "list " << list;
        }
    }
}

TEST(ChoiceListsTest, OutsideValuesListsAndLanguagesGiveEmptyText) {
    struct Case {
        int list;
        int value;
        int lang;
    };
    // Each row puts one argument out of range and keeps the other two valid, so a missing bounds
    // check on one cannot hide behind another. List 7 has values 0 and 1, which makes 2 its first
    // unused slot.
    const Case cases[] = {
        {7, 2, kEnglish},                        // just past "Horizontal"
        {7, 9, kJapanese},                       // last slot, unused
        {7, ChoiceLists::kMaxEntries, kEnglish}, // beyond the slots
        {7, -1, kEnglish},
        {-1, 0, kEnglish},
        {ChoiceLists::kListCount, 0, kJapanese},
        {1, 0, 2},
        {1, 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(ChoiceLists::text(listNumbered(c.list), c.value, c.lang).empty())
            << "list " << c.list << " value " << c.value << " lang " << c.lang;
    }
    EXPECT_TRUE(ChoiceLists::entries(listNumbered(-1), kEnglish).empty());
    EXPECT_TRUE(ChoiceLists::entries(listNumbered(ChoiceLists::kListCount), kEnglish).empty());
    EXPECT_TRUE(ChoiceLists::entries(listNumbered(1), 2).empty());
}

// The source holds these as literals; checking bytes catches a half-width or wrongly spaced copy.
TEST(ChoiceListsTest, JapaneseTextsAreExactUtf8) {
    struct Case {
        int list;
        int value;
        std::string_view bytes;
    };
    const Case cases[] = {
        // 測定値　＞　条件値 with ideographic spaces
        {12, 0,
         "\xe6\xb8\xac\xe5\xae\x9a\xe5\x80\xa4\xe3\x80\x80\xef\xbc\x9e\xe3\x80\x80\xe6\x9d\xa1"
         "\xe4\xbb\xb6\xe5\x80\xa4"},
        // 測定値　≦　条件値
        {50, 2,
         "\xe6\xb8\xac\xe5\xae\x9a\xe5\x80\xa4\xe3\x80\x80\xe2\x89\xa6\xe3\x80\x80\xe6\x9d\xa1"
         "\xe4\xbb\xb6\xe5\x80\xa4"},
        {21, 0, "\xe3\x82\xa8\xe3\x83\xaa\xe3\x82\xa2\xef\xbc\x90"},             // エリア０
        {46, 2, "\xe7\x84\xa1\xe3\x81\x97\xef\xbc\x88\xe6\x98\x8e\xef\xbc\x89"}, // 無し（明）
        {47, 0, "\xe3\x82\xaa\xe3\x83\xb3\xef\xbc\x8f\xe3\x82\xaa\xe3\x83\x95"}, // オン／オフ
        {30, 0, "2 \xe7\x82\xb9"},                                               // 2 点
        {2, 0, "100\xe3\x83\x9f\xe3\x83\xaa\xe7\xa7\x92"},                       // 100ミリ秒
    };
    for (const Case& c : cases) {
        // Comparing string views covers the length too, so a missing or extra trailing byte fails
        // as well.
        EXPECT_EQ(ChoiceLists::text(listNumbered(c.list), c.value, kJapanese), c.bytes)
            << "list " << c.list << " value " << c.value;
    }
}

TEST(ChoiceListsTest, EnglishTextsKeepTheirOwnSpelling) {
    struct Case {
        int list;
        int value;
        std::string_view text;
    };
    // Pinned letter for letter, spacing and capitals included: list 50 has no spaces around its
    // sign.
    const Case cases[] = {
        {3, 1, "Fahreheit"},     {32, 2, "DownScale"},        {39, 8, "24 hours"},
        {50, 2, "Value<=Limit"}, {53, 3, "Value<=Threshold"}, {57, 0, "Eng"},
        {57, 1, "Jpn"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChoiceLists::text(listNumbered(c.list), c.value, kEnglish), c.text)
            << "list " << c.list << " value " << c.value;
    }
}

// A combo box position must equal the stored value, and both languages must offer the same
// values, or a setting would read differently in the two languages.
TEST(ChoiceListsTest, EveryListIsContiguousAndAlikeInBothLanguages) {
    for (int list = 0; list < ChoiceLists::kListCount; ++list) {
        const auto japanese = ChoiceLists::entries(listNumbered(list), kJapanese);
        const auto english = ChoiceLists::entries(listNumbered(list), kEnglish);
        EXPECT_EQ(japanese.size(), english.size()) << "list " << list;
        for (const int lang : {kJapanese, kEnglish}) {
            const auto entries = ChoiceLists::entries(listNumbered(list), lang);
            // Walks all slots, not just the filled ones. For list 7, values 0 and 1 must equal the
            // entries at those positions and 2 upwards must be empty; a text placed after a gap
            // would fail here.
            for (int value = 0; value < ChoiceLists::kMaxEntries; ++value) {
                const std::string_view text = ChoiceLists::text(listNumbered(list), value, lang);
                if (value < static_cast<int>(entries.size())) {
                    EXPECT_EQ(text, entries[static_cast<std::size_t>(value)]);
                } else {
                    EXPECT_TRUE(text.empty()) << "list " << list << " value " << value;
                }
            }
        }
    }
}

} // namespace

namespace {

TEST(ChoiceLists, CalculationNames) {
    // Calculation numbers run from 0 to 15; 16 and -1 lie just outside and must give an empty
    // name.
    EXPECT_EQ(ChoiceLists::calcTypeName(0, 1), "Add / Subtract");
    EXPECT_EQ(ChoiceLists::calcTypeName(10, 0), "Ｆ値演算");
    EXPECT_EQ(ChoiceLists::calcTypeName(15, 1), "Anemoscope");
    EXPECT_EQ(ChoiceLists::calcTypeName(16, 1), "");
    EXPECT_EQ(ChoiceLists::calcTypeName(-1, 0), "");
}

} // namespace
