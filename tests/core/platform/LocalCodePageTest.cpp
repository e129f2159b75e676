/*
 * Checks the conversion between the program's QString text and bytes in the local code page. A
 * language id gives a Locale, the Locale gives a LocalCodePage, and its fromUi() and toUi()
 * convert in the two directions. Since Windows may put another code page in effect than the
 * language implies, the tests choose their samples by codePage() and skip when none fits. The
 * later tests check that a conversion leaves nothing behind in the object and that one object can
 * serve several threads.
 */
#include "core/platform/LocalCodePage.h"

#include "support/CodePage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// The code page reported is the one the conversions use: on Windows the system's ANSI code page
// whatever the language, elsewhere the one the language implies.
TEST(LocalCodePage, CodePageFollowsTheLanguageOrOnWindowsTheSystem) {
    const struct {
        int id;
        int codePage;
    } cases[] = {{1041, 932}, {1042, 949}, {2052, 936}, {1028, 950}, {1033, 1252}};
    for (const auto& c : cases) {
        const Locale locale = localeFromLanguageId(c.id);
        // codePageFor() goes by the language on every system; only the LocalCodePage below follows
        // Windows.
        EXPECT_EQ(codePageFor(locale), c.codePage) << c.id;
#ifdef _WIN32
        EXPECT_EQ(LocalCodePage(locale).codePage(), static_cast<int>(GetACP())) << c.id;
#else
        EXPECT_EQ(LocalCodePage(locale).codePage(), c.codePage) << c.id;
#endif
    }
}

struct Sample {
    int codePage;
    const char* ui; // UTF-8
    std::string local;
    bool roundTrips; // false: some character has no code and became '?'
};

// The first sample turns four characters into seven bytes: the half-width kana takes one byte, the
// others two each. The 1252 bytes are split into two literals because a hex escape takes in every
// hex digit after it, and the C would become part of \xb0.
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
        const int codePage = cp.codePage();
        int tried = 0;
        for (const Sample& s : kSamples) {
            // On Windows every id gives the same code page, so the same samples are then tried
            // three times.
            if (s.codePage != codePage) {
                continue;
            }
            ++tried;
            const QString ui = QString::fromUtf8(s.ui);
            EXPECT_EQ(cp.fromUi(ui), s.local) << id << ' ' << s.ui;
            // Bytes with a '?' put in for a lost character can't give the original text back, so
            // only the way out is checked for them.
            if (s.roundTrips) {
                EXPECT_EQ(cp.toUi(s.local), ui) << id << ' ' << s.ui;
            }
        }
        // A Windows system whose ANSI code page has no samples here proves nothing.
        if (tried == 0) {
            // This leaves the whole test, not just this id. Off Windows each of the three ids has
            // samples, so it isn't reached there.
            GTEST_SKIP() << "no samples for code page " << codePage;
        }
    }
}

constexpr int kLanguageIds[] = {1041, 1042, 2052, 1028, 1033};

TEST(LocalCodePage, PrintableAsciiIsItselfInEveryCodePage) {
    std::string bytes;
    QString text;
    // The 95 characters from 0x20 to 0x7e. Backslash and tilde are among them, which some
    // Shift-JIS tables read as a yen sign and an overline.
    for (char c = ' '; c <= '~'; ++c) {
        bytes += c;
        text += QLatin1Char(c);
    }
    for (const int id : kLanguageIds) {
        const LocalCodePage cp(localeFromLanguageId(id));
        EXPECT_EQ(cp.fromUi(text), bytes) << id;
        EXPECT_EQ(cp.toUi(bytes), text) << id;
    }
}

TEST(LocalCodePage, ControlCodesComeBackAsThemselves) {
    std::string bytes;
    QString text;
    // Starts at zero, so a conversion that stopped at a NUL would fail here.
    for (char c = 0; c < ' '; ++c) {
        bytes += c;
        text += QLatin1Char(c);
    }
    bytes += '\x7f';
    text += QChar(0x7f);
    for (const int id : kLanguageIds) {
        const LocalCodePage cp(localeFromLanguageId(id));
        // Only the round trips are compared, in both directions, since a single conversion may
        // change a control code, as the check for 932 below shows.
        EXPECT_EQ(cp.toUi(cp.fromUi(text)), text) << id;
        EXPECT_EQ(cp.fromUi(cp.toUi(bytes)), bytes) << id;
    }
#ifndef _WIN32
    // Here 932 is IBM's table, which swaps three control codes.
    const LocalCodePage cp(localeFromLanguageId(1041));
    // Text 1A goes out as byte 7F while byte 1A comes in as text 1C, so the codes move round in a
    // ring and are not exchanged in pairs.
    EXPECT_EQ(cp.fromUi(QString(QChar(0x1a))), "\x7f");
    EXPECT_EQ(cp.toUi("\x1a"), QString(QChar(0x1c)));
#endif
}

// The emoji is two QChars, a surrogate pair, and must still give one question mark and not two.
TEST(LocalCodePage, CharactersACodePageLacksBecomeOneQuestionMarkEach) {
    const struct {
        int codePage;
        const char* text;
        const char* local;
    } cases[] = {
        {932, "A한B", "A?B"},      {932, "°😀ﾀ", "\x81\x8b?\xc0"}, {949, "℃ｱ", "\xa1\xc9?"},
        {936, "中ｱ", "\xd6\xd0?"}, {950, "中ｱ", "\xa4\xa4?"},     {1252, "é😀€", "\xe9?\x80"},
    };
    int tried = 0;
    for (const int id : kLanguageIds) {
        const LocalCodePage cp(localeFromLanguageId(id));
        for (const auto& c : cases) {
            if (c.codePage != cp.codePage()) {
                continue;
            }
            ++tried;
            EXPECT_EQ(cp.fromUi(QString::fromUtf8(c.text)), c.local) << id << " " << c.text;
        }
        // The first half of the emoji's pair on its own. This check needs no sample, so it runs
        // for every id and isn't counted in tried.
        EXPECT_EQ(cp.fromUi(QString(QChar(0xd83d))), "?") << "a lone surrogate, " << id;
    }
    if (tried == 0) {
        GTEST_SKIP() << "no samples for code page "
                     << LocalCodePage(localeFromLanguageId(1033)).codePage();
    }
}

TEST(LocalCodePage, NoConversionCarriesIntoTheNext) {
    const Locale japanese = localeFromLanguageId(1041);
    QUELD_SKIP_UNLESS_CODE_PAGE(japanese, 932);
    const LocalCodePage cp(japanese);
    // Never sees the dangling halves, so it shows what the second piece gives by itself without
    // this test having to fix that result.
    const LocalCodePage fresh(japanese);
    // A lead byte at the end is not joined to the next text's first byte.
    cp.toUi("A\x93");
    // Joined to the 93 before it, FC would complete the character 入.
    EXPECT_EQ(cp.toUi("\xfc"), fresh.toUi("\xfc"));
    // Nor is the first half of a surrogate pair joined to the next text.
    cp.fromUi(QString(QChar(0xd83d)));
    // D83D followed by DE00 would be one emoji.
    EXPECT_EQ(cp.fromUi(QString(QChar(0xde00))), fresh.fromUi(QString(QChar(0xde00))));
    EXPECT_EQ(cp.fromUi(QString::fromUtf8("入")), "\x93\xfc");
}

TEST(LocalCodePage, ConvertsOnSeveralThreadsAtOnce) {
    QUELD_SKIP_UNLESS_CODE_PAGE(localeFromLanguageId(1041), 932);
    // All the threads share this one object; a converter state kept in it without protection could
    // mix up their texts.
    const LocalCodePage cp(localeFromLanguageId(1041));
    const QString text = QString::fromUtf8("入力ﾀ°한 tag");
    const std::string local = "\x93\xfc\x97\xcd\xc0\x81\x8b? tag";
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                // The Korean character isn't in 932, so the text that comes back has a '?' in its
                // place and differs from the one sent.
                if (cp.fromUi(text) != local ||
                    cp.toUi(local) != QString::fromUtf8("入力ﾀ°? tag")) {
                    // Counted here and checked once after the join, so a failure gives one message
                    // and not up to 2000.
                    ++wrong;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        // Every thread has to end before wrong is read and before the locals they refer to go;
        // destroying a thread that is not joined would also end the program.
        thread.join();
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace
