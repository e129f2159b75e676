#pragma once

#include "core/record/DeviceText.h"
#include "core/record/SettingImage.h"

// Fills the whole image with the values a new recorder configuration starts from. A pure function
// of the UI language and the codec's locale: the same language always gives the same bytes.
void factoryReset(SettingImage& image, const DeviceText& codec);
