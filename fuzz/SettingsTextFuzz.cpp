// Any bytes as a settings text, read as a complete document and as a partial one onto the factory
// settings, in Japanese and in English.
//
// Checks: a refused document leaves the record as it was and says why; a document read is written
// and read back to the same 40760 bytes.

#include "FuzzSupport.h"

#include "core/record/FactoryDefaults.h"
#include "core/text/SettingsText.h"

#include <cstring>
#include <memory>
#include <string_view>

namespace {

bool same(const SettingImage& a, const SettingImage& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void readAs(std::string_view text, int uiLang, bool complete) {
    auto image = std::make_unique<SettingImage>(settingsTextBase());
    const auto before = std::make_unique<SettingImage>(*image);
    std::vector<TextProblem> problems;
    const bool ok = complete ? importSettingsText(text, *image, uiLang, problems)
                             : applySettingsText(text, *image, uiLang, problems);
    if (!ok) {
        fuzz::check(!problems.empty(), "a refused document says nothing");
        fuzz::check(same(*image, *before), "a refused document changed the record");
        for (const TextProblem& p : problems) {
            fuzz::check(!p.message.empty(), "a problem without a message");
        }
        return;
    }
    fuzz::check(problems.empty(), "problems told for a document that was read");
    const std::string again = exportSettingsText(*image);
    auto back = std::make_unique<SettingImage>();
    fuzz::check(importSettingsText(again, *back, uiLang, problems), "an export is not read back");
    fuzz::check(same(*image, *back), "the round trip lost bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    readAs(text, English, true);
    readAs(text, Japanese, false);
    return 0;
}
