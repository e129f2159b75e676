#pragma once

// The pens that the display group and comment lists offer: the pens the editors show (input pens
// 0..N with N the channel count, so the discrete input is included, and function pens 1..12) that
// are enabled, in pen order, each named by its tag.

#include "core/platform/LocalCodePage.h"
#include "core/record/DeviceText.h"
#include "core/record/SettingImage.h"

#include <QString>

#include <cstdint>
#include <vector>

struct OfferedPen {
    int pen; // pen index p
    QString tag;
};

bool isOfferedPen(const SettingImage& image, std::int32_t inputChannels, int p);

std::vector<OfferedPen> offeredPens(const SettingImage& image, std::int32_t inputChannels,
                                    const DeviceText& codec, const LocalCodePage& codePage);
