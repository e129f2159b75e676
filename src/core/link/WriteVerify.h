#pragma once

// A write checked by reading the recorder back: the verdict and the texts that tell it, the same
// for the program and the command line.

#include "core/link/LinkExchange.h"
#include "core/platform/Locale.h"
#include "core/report/ReportDiff.h"

#include <QString>

enum class VerifyVerdict {
    Verified,    // the recorder holds what was sent
    Differ,      // it holds something else: see the comparison
    NotReadBack, // the read-back failed: nothing is known
};

struct WriteVerification {
    VerifyVerdict verdict = VerifyVerdict::NotReadBack;
    SettingsComparison comparison; // set for Differ
};

// Judges the read-back of a successful Write (All) or Write(Runtime) of `sent`: the whole record,
// or the runtime part only.
WriteVerification verifyReadBack(const SettingImage& sent, const LinkOutcome& readBack,
                                 LinkOperation operation, const Locale& locale);

// The line that follows the write's success message once the read-back matched.
QString verifiedText(LinkOperation operation, int uiLang);
// The line that follows it when the read-back failed; `reason` is the read-back's own message.
QString notReadBackText(const QString& reason, int uiLang);
