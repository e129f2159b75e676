#pragma once

// The guide pictures of the pen editor and the report, drawn in code: picture 0 is a neutral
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
// It is drawn for the device pixel ratio given (kWidth x kHeight logical pixels, so many times as
// many device pixels), so that it stays sharp on a scaled screen; each is drawn once and kept.
QImage picture(int number, int uiLang, qreal devicePixelRatio = 1.0);

} // namespace GuidePictures
