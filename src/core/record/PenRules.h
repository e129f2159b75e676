#pragma once

// The pen rules the editors share: which input slots a record uses and how the pen buttons move
// between pens of one kind.

#include <cstdint>

struct SettingImage;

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
