#pragma once

// The rules of the system settings that change only the record: what a channel count and a
// storing interval leave of the pen settings. The main window applies them with the values its
// lists show, before it stores those lists, so each rule takes them as arguments.

#include <cstdint>

struct SettingImage;

// The fastest storing interval. At it the recorder measures voltages only and computes no F
// value.
constexpr std::int32_t kFastestSamplingMs = 100;

// The input pen slots beyond the ON/OFF input (p > channels) are not in use and get disabled; the
// ON/OFF input (p == channels) and the analog inputs keep their setting.
void disableUnusedInputPens(SettingImage& image, int channels);

// At the fastest storing interval, every analog input (p < channels) whose type row is no voltage
// (8 or above, compared unsigned) becomes row 0 with row 0's default range for the temperature
// unit (both texts and values of the input and the engineering range), and every F value function
// pen becomes Add/Subtract. At any other interval nothing changes.
void applySamplingLimits(SettingImage& image, int channels, std::int32_t samplingMs, int tempUnit);
