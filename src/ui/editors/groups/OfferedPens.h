#pragma once

// The pens that the display group and comment lists offer (isOfferedPen), in pen order, each named
// by its tag.

#include "core/platform/LocalCodePage.h"
#include "core/record/DeviceText.h"
#include "core/record/PenRules.h"
#include "core/record/SettingImage.h"

#include <QString>

#include <cstdint>
#include <vector>

struct OfferedPen {
    int pen; // pen index p
    QString tag;
};

std::vector<OfferedPen> offeredPens(const SettingImage& image, std::int32_t inputChannels,
                                    const DeviceText& codec, const LocalCodePage& codePage);
