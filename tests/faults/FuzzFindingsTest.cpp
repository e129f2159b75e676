// Defects the fuzz targets found, each kept as the smallest input that showed it. The same inputs
// are in the fuzz corpus (fuzz/corpus/<target>/regress-*).

#include "core/record/FactoryDefaults.h"
#include "core/report/CsvReport.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

// The tag of a display group slot was looked up as pen number - 1, which overflowed for the
// lowest number a damaged record can hold (undefined behaviour, caught by the sanitizer).
TEST(FuzzFindings, CsvDisplayGroupSlotOfTheLowestNumberHasNoTag) {
    const Locale english = localeFromLanguageId(kLangEnglishUs);
    auto image = std::make_unique<SettingImage>();
    factoryReset(*image, DeviceText(english));
    image->dispPenCount = 0; // two slots per group
    image->dispGroupPen[0][0] = std::numeric_limits<std::int32_t>::min();
    image->dispGroupPen[0][1] = -1;
    const std::string report = buildCsvReport(*image, CsvDisplayPenGroups, english);

    EXPECT_NE(report.find("Group 1\n01:[-2147483648]\n02:[-01]\n"), std::string::npos) << report;
}

} // namespace
