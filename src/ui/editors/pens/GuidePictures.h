#pragma once

// The guide pictures below the pen editor's detail area, drawn in code: picture 0 is a neutral
// banner, pictures 1..16 show what calculation type 0..15 computes (its inputs, the formula or
// gate in a box, the output Y), in Japanese or English.

#include "core/record/SettingImage.h"

#include <QImage>

namespace GuidePictures {

constexpr int kWidth = 550;
constexpr int kHeight = 75;
constexpr int kBanner = 0;
// The picture of calculation type 0..15.
constexpr int calculationPicture(int calcType) {
    return calcType + 1;
}
constexpr int kPictureCount = calculationPicture(kCalcTypeCount);

// The picture of number 0..16 for the UI language (0 Japanese); another number gives the banner.
// Pictures are drawn once per number and language and then kept.
QImage picture(int number, int uiLang);

} // namespace GuidePictures
