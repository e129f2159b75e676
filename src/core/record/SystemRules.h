#pragma once

// The rules of the system settings that change only the record: what a channel count and a
// storing interval leave of the pen settings. The main window applies them with the values its
// lists show, before it stores those lists, so each rule takes them as arguments.

#include "core/record/RuleFailure.h"

#include <cstdint>
#include <vector>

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

// The storing methods and trigger signals (positions in their lists).
enum StoreModeValue : std::int32_t {
    NoStoring = 0,
    NormalStoring = 1,
    RemoteTrigger = 2,
    EventRecording = 3,
    TimeSpecified = 4,
};
enum TrigSignalValue : std::int32_t { AnalogSignal = 0, DiscreteSignal = 1 };

// Pretrigger and posttrigger counts, the storing duration's hours and minutes.
constexpr int kMaxTriggerCount = 1200;
constexpr int kMaxDurationHour = 23;
constexpr int kMaxDurationMinute = 59;

// The main window's checks before the settings leave the program, in its order: the screen
// saver, the threshold of an analog trigger, the pretrigger and posttrigger of event recording
// (the pretrigger even while its edit is greyed) and the storing duration of a timed start.
// `empty` names the edits left empty that the record keeps as whole numbers.
std::vector<RuleFailure> checkSystemSettings(const SettingImage& image,
                                             const EmptyEntries& empty = {});
