/*
 * A settings record is hashed as raw bytes with SHA-256, and the first eight bytes are shown as
 * upper-case groups.
 */
#include "core/record/Fingerprint.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(Fingerprint, FirstSixteenHexDigitsOfTheSha256InFourGroups) {
    // sha256("abc") = ba7816bf 8f01cfea ...
    EXPECT_EQ(settingsFingerprint(QByteArrayView("abc", 3)), QStringLiteral("BA78-16BF-8F01-CFEA"));
    // The zero record: sha256 of 40760 zero bytes = 19b88368 8c4afa76 ...
    const auto zero = std::make_unique<SettingImage>();
    EXPECT_EQ(settingsFingerprint(*zero), QStringLiteral("19B8-8368-8C4A-FA76"));
}

TEST(Fingerprint, EveryByteOfTheRecordCounts) {
    const auto image = std::make_unique<SettingImage>();
    const QString before = settingsFingerprint(*image);
    // The last byte is the one a hash over too short a length would miss.
    imageBytes(*image)[kSettingImageSize - 1] = std::byte{1};
    EXPECT_NE(settingsFingerprint(*image), before);
}

} // namespace
