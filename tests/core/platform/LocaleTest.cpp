/*
 * Checks how the program settles on a language. A POSIX locale name or a set of environment values
 * is turned into a Windows language id, and the id into a Locale with its language and flags. The
 * rules of precedence are tested on plain arguments, which leaves the process alone and works on
 * every system. Only the last test changes the real environment, behind a guard that restores it.
 */
#include "core/platform/Locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Only 1041 gives Japanese. Korean and the two kinds of Chinese run in English with one flag each,
// and 1031, which has no entry of its own, gives the same as 1033.
TEST(Locale, LanguageIdChoosesLanguageAndFlags) {
    const struct {
        int id;
        Locale expected;
    } cases[] = {
        {1041, {Japanese, false, false, false}}, {1042, {English, true, false, false}},
        {2052, {English, false, true, false}},   {1028, {English, false, false, true}},
        {1033, {English, false, false, false}},  {1031, {English, false, false, false}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(localeFromLanguageId(c.id), c.expected) << c.id;
    }
}

// The encoding after the dot plays no part. Singapore goes with mainland Chinese and Hong Kong
// with Taiwan; an empty or null name gives English.
TEST(Locale, PosixLocaleNames) {
    const struct {
        const char* name;
        int id;
    } cases[] = {
        {"ja_JP.UTF-8", 1041}, {"ko_KR.UTF-8", 1042}, {"zh_CN.GB18030", 2052},
        {"zh_SG", 2052},       {"zh_TW.Big5", 1028},  {"zh_HK.UTF-8", 1028},
        {"en_GB.UTF-8", 1033}, {"C", 1033},           {"", 1033},
        {nullptr, 1033},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(languageIdFromLocaleName(c.name), c.id) << (c.name ? c.name : "null");
    }
}

TEST(Locale, LanguageComesFirstAsInGettext) {
    // A null stands for a variable that is not set. In "zh:zh_TW:en" the bare zh names neither
    // kind of Chinese and is passed over, so zh_TW decides and gives 1028. The case with
    // LC_MESSAGES "C" and a Japanese LANG shows that the C rule looks at the variable that takes
    // effect, not at all of them.
    const struct {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        int id;
    } cases[] = {
        // LANGUAGE wins over the locale variables, in both directions.
        {"ja", nullptr, nullptr, "en_US.UTF-8", 1041},
        {"en_GB:en", nullptr, nullptr, "ja_JP.UTF-8", 1033},
        {"ja_JP:ja", "de_DE.UTF-8", nullptr, nullptr, 1041},
        {"ko:en", nullptr, "en_US.UTF-8", nullptr, 1042},
        // Its first entry in a language the program tells apart; none of them: English.
        {"de:fr:ja", nullptr, nullptr, "en_US.UTF-8", 1041},
        {"zh:zh_TW:en", nullptr, nullptr, "en_US.UTF-8", 1028},
        {"de:fr", nullptr, nullptr, "ja_JP.UTF-8", 1033},
        {"::ja", nullptr, nullptr, "en_US.UTF-8", 1041},
        // Unset or empty: the first set of LC_ALL, LC_MESSAGES, LANG.
        {nullptr, nullptr, nullptr, "ja_JP.UTF-8", 1041},
        {"", "", "ko_KR.UTF-8", "ja_JP.UTF-8", 1042},
        {"", "zh_CN.UTF-8", "ko_KR.UTF-8", "ja_JP.UTF-8", 2052},
        // The C locale (also when nothing is set) ignores LANGUAGE; C.UTF-8 does not.
        {"ja", nullptr, nullptr, nullptr, 1033},
        {"ja", nullptr, nullptr, "C", 1033},
        {"ja", "POSIX", nullptr, "en_US.UTF-8", 1033},
        {"ja", nullptr, "C", "ja_JP.UTF-8", 1033},
        {"ja", nullptr, nullptr, "C.UTF-8", 1041},
    };
    for (const auto& c : cases) {
        // Keeps an unset variable apart from an empty one in the message: null against "".
        const auto show = [](const char* v) { return v ? std::string("\"") + v + '"' : "null"; };
        EXPECT_EQ(languageIdFromEnvironment(c.language, c.lcAll, c.lcMessages, c.lang), c.id)
            << "LANGUAGE=" << show(c.language) << " LC_ALL=" << show(c.lcAll)
            << " LC_MESSAGES=" << show(c.lcMessages) << " LANG=" << show(c.lang);
    }
}

#ifndef _WIN32
// Gives a test an environment without the four language variables and puts the old values back
// when it goes out of scope, also when an assertion ends the test early. The environment belongs
// to the whole process, so no other thread should read it meanwhile.
class EnvGuard {
public:
    EnvGuard() {
        for (const char* v : kVars) {
            const char* value = std::getenv(v);
            // The value is copied before unsetenv, since the pointer from getenv need not stay
            // valid once the environment changes. An empty optional records that the variable was
            // not set.
            m_saved.emplace_back(v, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(v);
        }
    }
    ~EnvGuard() {
        for (const auto& [name, value] : m_saved) {
            if (value) {
                setenv(name, value->c_str(), 1);
            } else {
                // Not the same as setting it to an empty string: a variable that was missing has
                // to be missing again.
                unsetenv(name);
            }
        }
    }

private:
    static constexpr const char* kVars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    // The names point to the string literals in kVars, so they outlive every guard.
    std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

TEST(Locale, SystemLanguageFollowsTheFirstSetVariable) {
    // Has to come first: the check below expects English with nothing set, whatever the user's own
    // settings are.
    EnvGuard guard;
    EXPECT_EQ(systemDefaultLanguageId(), 1033);
    // From here each step sets a variable that ranks above the earlier ones and leaves those in
    // place, so the answer changes only if the rank is respected. It also shows that the
    // environment is read anew on each call.
    setenv("LANG", "ko_KR.UTF-8", 1);
    EXPECT_EQ(systemDefaultLanguageId(), 1042);
    setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
    EXPECT_EQ(systemDefaultLanguageId(), 1041);
    setenv("LC_ALL", "zh_TW.UTF-8", 1);
    EXPECT_EQ(systemDefaultLanguageId(), 1028);
    setenv("LC_ALL", "", 1); // an empty value does not count
    EXPECT_EQ(systemDefaultLanguageId(), 1041);
    // The process's own LANGUAGE comes first.
    setenv("LANGUAGE", "en_US:en", 1);
    // LC_MESSAGES is still Japanese, so English can only have come from LANGUAGE.
    EXPECT_EQ(systemDefaultLanguageId(), 1033);
}
#endif

} // namespace
