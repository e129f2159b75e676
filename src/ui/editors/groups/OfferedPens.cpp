/*
 * Scans the pen indices upwards and keeps those that isOfferedPen accepts, so the result is in
 * rising order without duplicates.
 */
#include "ui/editors/groups/OfferedPens.h"

std::vector<OfferedPen> offeredPens(const SettingImage& image, std::int32_t inputChannels,
                                    const DeviceText& codec, const LocalCodePage& /*codePage*/) {
    std::vector<OfferedPen> pens;
    for (int p = 0; p < kPenCount; ++p) {
        if (isOfferedPen(image, inputChannels, p)) {
            pens.push_back({p, codec.uiField(image.penTag[p])});
        }
    }
    return pens;
}
