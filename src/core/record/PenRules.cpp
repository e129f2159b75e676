#include "core/record/PenRules.h"

#include "core/record/SettingImage.h"

#include <algorithm>

int usableChannels(const SettingImage& image) {
    return std::clamp<int>(image.sysInputChannels, 0, kInputPenSlots - 1);
}

int startingPen(int firstPen, int inputChannels) {
    const bool inUse = firstPen >= 0 && firstPen < kInputPenSlots + kFunctionPensInUse &&
                       (firstPen >= kInputPenSlots || firstPen <= inputChannels);
    return inUse ? firstPen : 0;
}

int previousPen(int p) {
    const int k = p % kInputPenSlots;
    return k == 0 ? -1 : p - 1;
}

int nextPen(int p, int inputChannels) {
    const int k = p % kInputPenSlots;
    const int last = p < kInputPenSlots ? inputChannels : kFunctionPensInUse - 1;
    return k >= last ? -1 : p + 1;
}

int switchedPen(int p, int inputChannels) {
    const int k = p % kInputPenSlots;
    if (p < kInputPenSlots) {
        return kInputPenSlots + std::min(k, kFunctionPensInUse - 1);
    }
    return k < inputChannels ? k : inputChannels;
}

bool isOfferedPen(const SettingImage& image, std::int32_t inputChannels, int p) {
    if (p < 0 || p >= kPenCount) {
        return false;
    }
    const bool shown =
        p < kInputPenSlots ? p <= inputChannels : p - kInputPenSlots < kFunctionPensInUse;
    return shown && image.penEnable[p] == 1;
}
