#include "core/platform/Locale.h"

#include <cstdlib>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#endif

Locale localeFromLanguageId(int languageId) {
    Locale locale;
    locale.uiLang = languageId == kLangJapanese ? Japanese : English;
    locale.korean = languageId == kLangKorean;
    locale.chineseSimplified = languageId == kLangChineseSimplified;
    locale.chineseTraditional = languageId == kLangChineseTraditional;
    return locale;
}

namespace {

bool startsWith(std::string_view name, std::string_view prefix) {
    return name.substr(0, prefix.size()) == prefix;
}

// The id of a language the program tells apart, or 0 for any other.
int knownLanguageId(std::string_view name) {
    if (startsWith(name, "ja")) {
        return kLangJapanese;
    }
    if (startsWith(name, "ko")) {
        return kLangKorean;
    }
    if (startsWith(name, "zh_CN") || startsWith(name, "zh_SG")) {
        return kLangChineseSimplified;
    }
    if (startsWith(name, "zh_TW") || startsWith(name, "zh_HK")) {
        return kLangChineseTraditional;
    }
    if (startsWith(name, "en")) {
        return kLangEnglishUs;
    }
    return 0;
}

const char* nonEmpty(const char* value) {
    return value != nullptr && *value != '\0' ? value : nullptr;
}

} // namespace

int languageIdFromLocaleName(const char* name) {
    if (name == nullptr) {
        return kLangEnglishUs;
    }
    const int id = knownLanguageId(name);
    return id != 0 ? id : kLangEnglishUs;
}

int languageIdFromEnvironment(const char* language, const char* lcAll, const char* lcMessages,
                              const char* lang) {
    const char* locale = nonEmpty(lcAll);
    for (const char* next : {lcMessages, lang}) {
        locale = locale != nullptr ? locale : nonEmpty(next);
    }
    const std::string_view localeName = locale != nullptr ? locale : "C";
    // gettext ignores LANGUAGE in the C locale, whose output must not depend on it.
    if (localeName == "C" || localeName == "POSIX" || nonEmpty(language) == nullptr) {
        return languageIdFromLocaleName(locale);
    }
    // The first entry of the list in a language the program tells apart; the others are passed
    // over as gettext passes over languages it has no texts for. None: the built-in English.
    std::string_view list(language);
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const int id = knownLanguageId(list.substr(0, colon));
        if (id != 0) {
            return id;
        }
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    return kLangEnglishUs;
}

int systemDefaultLanguageId() {
#ifdef _WIN32
    return static_cast<int>(GetSystemDefaultLangID());
#else
    return languageIdFromEnvironment(std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                                     std::getenv("LC_MESSAGES"), std::getenv("LANG"));
#endif
}
