#pragma once

// The pen rules the editors share: which input slots a record uses, how the pen buttons move
// between pens of one kind, what a calculation offers and what a copied pen takes along.

#include "core/record/RuleFailure.h"
#include "core/record/SettingImage.h"

#include <cstdint>
#include <vector>

// A function pen input's source: a pen index, or a pen index plus this for the pen's previous
// value.
constexpr int kPreviousValueSource = kPenCount;

// penScaleMode: function pens offer no Log2.
enum PenScaleMode : std::int32_t { ScaleNormal = 0, ScaleLog1 = 1, ScaleLog2 = 2 };

// The reset-by-time entry "24 hours": the only one that takes a reset hour.
constexpr std::int32_t kResetTime24Hours = 8;

// The ranges the editors accept.
constexpr int kScaleShiftMin = -100;
constexpr int kScaleShiftMax = 100;
constexpr int kLogPlotExpMin = -9;
constexpr int kLogPlotExpMax = 8;
constexpr int kResetHourMax = 23;
constexpr int kSamplesMin = 2;
constexpr int kSamplesMax = 16;
constexpr double kTimeConstMax = 100.0;
// A1 of a power calculation lies within -kPowerA1Limit..kPowerA1Limit.
constexpr double kPowerA1Limit = 99.99;
constexpr double kLowEndCutoutMax = 999999.0;

// Pen navigation inside one kind: p = 0..N input pens (N the discrete input), 24..35 function
// pens. Each answers the pen to show, or -1 when the button does nothing.
// The channel count of a record as the editors use it: a damaged count still names an input slot.
int usableChannels(const SettingImage& image);
// The pen an editor opens on: firstPen when it is a pen in use, else input pen 1.
int startingPen(int firstPen, int inputChannels);

int previousPen(int p);
int nextPen(int p, int inputChannels);
int switchedPen(int p, int inputChannels);

// The pens that tag, display group and comment lists offer: the pens the editors show (input pens
// 0..N with N the channel count, so the discrete input is included, and function pens 1..12) that
// are enabled.
bool isOfferedPen(const SettingImage& image, std::int32_t inputChannels, int p);

// At the fastest storing interval (100 ms) the F value calculation cannot be chosen.
bool isFValueOffered(const SettingImage& image);

// Moving average, first order lag and F value take no previous value as an input.
bool takesPreviousValues(int calcType);

// What copying one pen onto another takes along in both pen grids: tag, unit, OFF and ON
// descriptions, enable, colour, line thickness, decimal places, the typed plot range, scale
// shift, scale mode, exponent scale, log plot position and overview colour. The plot range's
// doubles stay as they are: they follow when the editor closes with OK.
void copyCommonPenSettings(SettingImage& image, int from, int to);

// --- Checks ------------------------------------------------------------------------------------

// Whether the individual pen editor shows the edit of `field` for pen p, visible and enabled, as
// the record stands. Its layout follows this, and a required setting is checked only then.
bool penEditShown(const SettingImage& image, int p, RuleField field);

// The individual pen editor's checks of input pen p and of function pen p, in the editor's order.
// `empty` names the edits left empty whose settings the record keeps as whole numbers.
std::vector<RuleFailure> checkInputPen(const SettingImage& image, int p,
                                       const EmptyEntries& empty = {});
std::vector<RuleFailure> checkFunctionPen(const SettingImage& image, int p,
                                          const EmptyEntries& empty = {});

// A function pen that does not average keeps no sample count outside 2..16: the count becomes 2
// when the editor checks the pen. True when it changed.
bool resetUnusedSamples(SettingImage& image, int p);

// The checks of the pen grids at OK, over their pen rows: every enabled input pen's ranges, and
// every enabled function pen's plot range, inputs and low-end cutout.
std::vector<RuleFailure> checkInputPenGrid(const SettingImage& image);
std::vector<RuleFailure> checkFunctionPenGrid(const SettingImage& image);
