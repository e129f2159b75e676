#pragma once

// Setting files of the two earlier versions hold 24 pens (12 input, 12 function pens). Their
// conversion rebuilds a complete current record: factory values first, then every field the old
// layout has, with the pens and pen references moved to the 48-slot numbering.

#include "core/record/DeviceText.h"
#include "core/record/SettingImage.h"

#include <cstddef>
#include <span>

constexpr std::size_t kSettingFileV1Size = 16704;
constexpr std::size_t kSettingFileV2Size = 23336;

// The current index of legacy pen q (0..23): input pens keep theirs, function pens move up by 12.
constexpr int currentPenIndex(int q) {
    return q >= 12 ? q + 12 : q;
}

// Rebuild the whole image from a complete file; the factory reset depends on the codec's locale
// (the tags of the pens an old file lacks), so the same file and language give the same bytes.
void convertVersion1(std::span<const std::byte, kSettingFileV1Size> file, SettingImage& image,
                     const DeviceText& codec);
void convertVersion2(std::span<const std::byte, kSettingFileV2Size> file, SettingImage& image,
                     const DeviceText& codec);
