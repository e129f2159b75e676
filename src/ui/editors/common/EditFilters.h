#pragma once

// The keystroke filters and length limits of the editors' edits: each rewrites the edit and keeps
// the cursor after the same characters.

#include "core/platform/LocalCodePage.h"
#include "core/record/DeviceText.h"

#include <QString>

#include <cstddef>

class QLineEdit;

namespace EditFilters {

// Keystroke filters: keep digits (and "-" when allowed), or the characters of a decimal number.
bool isIntegerChar(QChar c, bool allowMinus);
bool isNumberChar(QChar c);
void keepChars(QLineEdit* edit, bool (*keep)(QChar));
void keepIntegerChars(QLineEdit* edit, bool allowMinus);

// Length limits for typing: the characters just typed (before the cursor) that do not fit are
// taken out again, so a full edit ignores the keystroke. Texts set by the program are not cut.
void limitChars(QLineEdit* edit, int maxChars);
void limitLocalBytes(QLineEdit* edit, const LocalCodePage& codePage, std::size_t maxBytes);

// Converts the edit's text to device text, cuts it after n device characters and puts the local
// text of what remains back into the edit.
void limitDeviceChars(QLineEdit* edit, const DeviceText& codec, const LocalCodePage& codePage,
                      std::size_t n);

// Puts a text into an edit and keeps the cursor at `cursor` (bounded by the new length); nothing
// happens when the text is unchanged.
void rewrite(QLineEdit* edit, const QString& text, int cursor);

} // namespace EditFilters
