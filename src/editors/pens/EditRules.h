#pragma once

// The small rules the pen and alarm editors share: reading number texts as the C runtime does,
// the keystroke filters and length limits of their edits (each rewrites the edit and keeps the
// cursor after the same characters), the pen navigation and the calculation type names.

#include "image/DeviceText.h"
#include "image/NumberText.h"
#include "platform/LocalCodePage.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class QLineEdit;
struct SettingImage;

namespace editrules {

using ::decimalValue;
using ::fixed2;
using ::leadingInt;

// Keystroke filters: keep digits (and "-" when allowed), or the characters of a decimal number.
bool isIntegerChar(QChar c, bool allowMinus);
bool isNumberChar(QChar c);
void keepChars(QLineEdit* edit, bool (*keep)(QChar));
void keepIntegerChars(QLineEdit* edit, bool allowMinus);

// Length limits for typing: the characters just typed (before the cursor) that do not fit are
// taken out again, so a full edit ignores the keystroke. Texts set by the program are not cut.
void limitChars(QLineEdit* edit, int maxChars);
void limitLocalBytes(QLineEdit* edit, const platform::LocalCodePage& codePage,
                     std::size_t maxBytes);

// Converts the edit's text to device text, cuts it after n device characters and puts the local
// text of what remains back into the edit.
void limitDeviceChars(QLineEdit* edit, const DeviceText& codec,
                      const platform::LocalCodePage& codePage, std::size_t n);

// Puts a text into an edit and keeps the cursor at `cursor` (bounded by the new length); nothing
// happens when the text is unchanged.
void rewrite(QLineEdit* edit, const QString& text, int cursor);

// Pen navigation inside one kind: p = 0..N input pens (N the discrete input), 24..35 function
// pens. Each answers the pen to show, or -1 when the button does nothing.
// The channel count of a record as the editors use it: a damaged count still names an input slot.
int usableChannels(const SettingImage& image);
// The pen an editor opens on: firstPen when it is a pen in use, else input pen 1.
int startingPen(int firstPen, int inputChannels);

int previousPen(int p);
int nextPen(int p, int inputChannels);
int switchedPen(int p, int inputChannels);

} // namespace editrules

namespace editrules {

// The name of a calculation type 0..15 in the UI language (0 Japanese); empty for another value.
QString calcTypeName(int type, int uiLang);

} // namespace editrules
