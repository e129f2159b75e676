#include "core/platform/LocalCodePage.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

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

// The code page the conversions use: on Windows the system's ANSI code page whatever the
// language, elsewhere the one the language implies.
int convertingCodePage(const LocalCodePage& cp) {
#ifdef _WIN32
    (void)cp;
    return static_cast<int>(GetACP());
#else
    return cp.codePage();
#endif
}

struct Sample {
    int codePage;
    const char* ui; // UTF-8
    std::string local;
    bool roundTrips; // false: some character has no code and became '?'
};

const Sample kSamples[] = {
    {932, "入力ﾀ°", "\x93\xfc\x97\xcd\xc0\x81\x8b", true},
    {932, "aéb", "a?b", false},
    {1252, "25°C é",
     "25\xb0"
     "C \xe9",
     true},
    {1252, "a入b", "a?b", false},
    {949, "℃", "\xa1\xc9", true},
};

TEST(LocalCodePage, TextConvertsInTheCodePageInEffect) {
    for (const int id : {1041, 1033, 1042}) {
        const LocalCodePage cp(localeFromLanguageId(id));
        const int codePage = convertingCodePage(cp);
        int tried = 0;
        for (const Sample& s : kSamples) {
            if (s.codePage != codePage) {
                continue;
            }
            ++tried;
            const QString ui = QString::fromUtf8(s.ui);
            EXPECT_EQ(cp.fromUi(ui), s.local) << id << ' ' << s.ui;
            if (s.roundTrips) {
                EXPECT_EQ(cp.toUi(s.local), ui) << id << ' ' << s.ui;
            }
        }
        // A Windows system whose ANSI code page has no samples here proves nothing.
        if (tried == 0) {
            GTEST_SKIP() << "no samples for code page " << codePage;
        }
    }
}

} // namespace
