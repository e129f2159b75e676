#pragma once

// Records whose every byte says where it came from, so that a byte moved, lost or taken from the
// wrong record shows.

#include "core/record/SettingImage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

namespace testsupport {

inline SettingImage patterned(unsigned seed) {
    SettingImage image;
    auto bytes = imageBytes(image);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = std::byte((i * seed + seed / 2) & 0xFF);
    }
    return image;
}

inline void setAddress(std::int32_t (&field)[4], std::array<std::int32_t, 4> octets) {
    std::copy(octets.begin(), octets.end(), std::begin(field));
}

inline bool sameBytes(const SettingImage& a, const SettingImage& b, std::size_t from,
                      std::size_t to) {
    return std::memcmp(imageBytes(a).data() + from, imageBytes(b).data() + from, to - from) == 0;
}

} // namespace testsupport
