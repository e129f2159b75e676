/*
 * Maps any number onto one of the locales and ends the process when a check fails.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

Locale localeAt(unsigned n) {
    return localeFromLanguageId(kLanguageIds[n % kLanguageIds.size()]);
}

void fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

} // namespace fuzz
