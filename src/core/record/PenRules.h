#pragma once

// The pen rules the editors share: which input slots a record uses and how the pen buttons move
// between pens of one kind.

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
