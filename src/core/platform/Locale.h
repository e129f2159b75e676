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

// On Windows the system's own id; elsewhere derived from LC_ALL, LC_MESSAGES, LANG (first set
// wins).
int systemDefaultLanguageId();

// The id that a POSIX locale name such as "ja_JP.UTF-8" implies.
int languageIdFromLocaleName(const char* name);
