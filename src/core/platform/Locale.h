#pragma once

// The UI language and the locale flags of the device text codec, fixed once at start-up from the
// system default language id (not the user's language).

enum UiLang : int { Japanese = 0, English = 1 };

struct Locale {
    int uiLang = English;
    bool korean = false;
    bool chineseSimplified = false;
    bool chineseTraditional = false;

    bool japanese() const { return uiLang == Japanese; }
    friend bool operator==(const Locale&, const Locale&) = default;
};

constexpr int kLangJapanese = 1041;
constexpr int kLangKorean = 1042;
constexpr int kLangChineseSimplified = 2052;
constexpr int kLangChineseTraditional = 1028;
constexpr int kLangEnglishUs = 1033;

Locale localeFromLanguageId(int languageId);

// On Windows the system's own id; elsewhere the language the environment asks for, as gettext
// reads it (languageIdFromEnvironment).
int systemDefaultLanguageId();

// LANGUAGE first, a list such as "ja:en" whose first entry in a language the program tells apart
// wins (English when none does), then the first set of LC_ALL, LC_MESSAGES, LANG. As in gettext,
// LANGUAGE counts only while that locale is neither C nor POSIX (nor unset). Null or empty values
// count as unset.
int languageIdFromEnvironment(const char* language, const char* lcAll, const char* lcMessages,
                              const char* lang);

// The id that a POSIX locale name such as "ja_JP.UTF-8" implies.
int languageIdFromLocaleName(const char* name);
