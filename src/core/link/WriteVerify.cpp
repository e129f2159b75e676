/*
 * Judges a write by comparing the sent image with the record read back, and supplies the bilingual
 * lines that report it. verifyReadBack does no communication itself: the caller passes in the
 * finished read's outcome.
 */
#include "core/link/WriteVerify.h"

#include "core/platform/Label.h"

namespace {

QString fromLabel(const Label& label, int uiLang) {
    // The view carries its own length, so no terminating null is needed.
    const std::string_view text = label.pick(uiLang);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

WriteVerification verifyReadBack(const SettingImage& sent, const LinkOutcome& readBack,
                                 LinkOperation operation, const Locale& locale) {
    WriteVerification verification;
    // The verdict starts as NotReadBack, so returning early reports exactly that.
    if (readBack.result != LinkResult::Success || !readBack.received) {
        return verification;
    }
    // A runtime write sends only the leading 30432 bytes (60 blocks of 500 plus 432), so
    // differences beyond them must not count.
    const std::size_t length =
        operation == LinkOperation::WriteRuntime ? kRuntimePartSize : kSettingImageSize;
    verification.comparison =
        compareSettings(sent, *readBack.received, locale, length, shownEncoding(locale));
    verification.verdict =
        verification.comparison.equal() ? VerifyVerdict::Verified : VerifyVerdict::Differ;
    return verification;
}

QString verifiedText(LinkOperation operation, int uiLang) {
    static constexpr Label kAll{"ベリファイ完了：書き込んだ設定を確認しました。",
                                "Verified: the recorder holds what was sent."};
    static constexpr Label kRuntime{
        "ベリファイ完了：書き込んだ実行時設定を確認しました。",
        "Verified: the recorder holds the runtime settings that were sent."};
    return fromLabel(operation == LinkOperation::WriteRuntime ? kRuntime : kAll, uiLang);
}

QString notReadBackText(const QString& reason, int uiLang) {
    static constexpr Label kNotReadBack{
        "書き込みましたが、ベリファイのために読み返せませんでした: %1",
        "Written, but it could not be read back to verify: %1"};
    // Both languages must keep the %1 marker, which the reason replaces.
    return fromLabel(kNotReadBack, uiLang).arg(reason);
}
