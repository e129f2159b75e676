#pragma once

// Tests whose texts are bytes of one code page say which: on Windows the local code page is the
// system's ANSI code page whatever the UI language, so a test of Japanese local text has nothing
// to show on an English system there (and the reverse). Elsewhere the language decides, and
// these tests always run.

#include "core/platform/LocalCodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// Empty when local text of `locale` is in `codePage`; otherwise why a test of it cannot run here.
inline std::string codePageMismatch(const Locale& locale, int codePage) {
    const int actual = LocalCodePage(locale).codePage();
    if (actual == codePage) {
        return {};
    }
    return "needs local text in code page " + std::to_string(codePage) + ", and here it is " +
           std::to_string(actual) + " (the system's ANSI code page)";
}

// For a table of cases in several code pages: says which cases this system can show, and keeps
// why the others could not run, for a skip when the test ends.
class CodePageCases {
public:
    bool runs(const Locale& locale, int codePage) {
        const std::string why = codePageMismatch(locale, codePage);
        if (!why.empty() && m_skipped.empty()) {
            m_skipped = "cases left out: " + why;
        }
        return why.empty();
    }
    const std::string& skipped() const { return m_skipped; }

private:
    std::string m_skipped;
};

} // namespace testsupport

// Skips the rest of the test unless local text of `locale` is in code page `codePage`.
#define QUELD_SKIP_UNLESS_CODE_PAGE(locale, codePage)                                              \
    if (const std::string queldMismatch = ::testsupport::codePageMismatch((locale), (codePage));   \
        !queldMismatch.empty())                                                                    \
    GTEST_SKIP() << queldMismatch

// Marks the test skipped when some of its cases could not run here.
#define QUELD_SKIP_IF_CASES_LEFT_OUT(cases)                                                        \
    if (!(cases).skipped().empty())                                                                \
    GTEST_SKIP() << (cases).skipped()
