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

int languageIdFromLocaleName(const char* name) {
    if (name == nullptr) {
        return kLangEnglishUs;
    }
    const std::string_view n(name);
    const auto starts = [&](std::string_view prefix) {
        return n.substr(0, prefix.size()) == prefix;
    };
    if (starts("ja")) {
        return kLangJapanese;
    }
    if (starts("ko")) {
        return kLangKorean;
    }
    if (starts("zh_CN") || starts("zh_SG")) {
        return kLangChineseSimplified;
    }
    if (starts("zh_TW") || starts("zh_HK")) {
        return kLangChineseTraditional;
    }
    return kLangEnglishUs;
}

int systemDefaultLanguageId() {
#ifdef _WIN32
    return static_cast<int>(GetSystemDefaultLangID());
#else
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        if (value != nullptr && *value != '\0') {
            return languageIdFromLocaleName(value);
        }
    }
    return kLangEnglishUs;
#endif
}
