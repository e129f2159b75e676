/*
 * Works out which characters of a line edit may stay and writes the result back through rewrite,
 * which also places the cursor. The character filters judge one UTF-16 unit at a time, the typing
 * limits take characters out just before the cursor until the text fits, and the device limit lets
 * the codec cut the text.
 */
#include "ui/editors/common/EditFilters.h"

#include <QLineEdit>

#include <algorithm>
#include <string>

namespace EditFilters {

bool isIntegerChar(QChar c, bool allowMinus) {
    return (c >= u'0' && c <= u'9') || (allowMinus && c == u'-');
}

bool isNumberChar(QChar c) {
    return (c >= u'0' && c <= u'9') || c == u'e' || c == u'E' || c == u'.' || c == u'-' ||
           c == u'+';
}

namespace {

template <class Keep> void keepWith(QLineEdit* edit, Keep keep) {
    const QString text = edit->text();
    const int cursor = edit->cursorPosition();
    QString kept;
    int keptBeforeCursor = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (keep(text.at(i))) {
            kept.append(text.at(i));
            if (i < cursor) {
                // The new cursor is the number of kept characters before the old one: "12a3" with
                // the cursor at 3 becomes "123" with the cursor at 2.
                ++keptBeforeCursor;
            }
        }
    }
    rewrite(edit, kept, keptBeforeCursor);
}

// Takes characters out before the cursor (where the typed ones are) until the text fits.
template <class Fits> void cutBeforeCursor(QLineEdit* edit, Fits fits) {
    QString text = edit->text();
    int cursor = edit->cursorPosition();
    if (fits(text)) {
        return;
    }
    while (!text.isEmpty() && !fits(text)) {
        // With nothing before the cursor the last character goes instead. "abcd" with the cursor
        // at 3 and a limit of 3 loses "c", and the cursor ends at 2.
        int at = cursor > 0 ? cursor - 1 : text.size() - 1;
        int len = 1;
        // A surrogate pair goes as a whole, as half of one is no character.
        if (at > 0 && text.at(at).isLowSurrogate() && text.at(at - 1).isHighSurrogate()) {
            --at;
            len = 2;
        }
        text.remove(at, len);
        if (cursor > at) {
            cursor = at;
        }
    }
    rewrite(edit, text, cursor);
}

} // namespace

void keepChars(QLineEdit* edit, bool (*keep)(QChar)) {
    keepWith(edit, keep);
}

void keepIntegerChars(QLineEdit* edit, bool allowMinus) {
    keepWith(edit, [allowMinus](QChar c) { return isIntegerChar(c, allowMinus); });
}

void limitChars(QLineEdit* edit, int maxChars) {
    cutBeforeCursor(edit, [maxChars](const QString& t) { return t.size() <= maxChars; });
}

void limitLocalBytes(QLineEdit* edit, const LocalCodePage& codePage, std::size_t maxBytes) {
    cutBeforeCursor(edit, [&](const QString& t) { return codePage.fromUi(t).size() <= maxBytes; });
}

void limitDeviceChars(QLineEdit* edit, const DeviceText& codec, const LocalCodePage& codePage,
                      std::size_t n) {
    (void)codePage; // the codec keeps its own
    const QString text = edit->text();
    // A refused character before the cursor takes the cursor back with it.
    const int cursor = int(codec.keepRepresentable(text.left(edit->cursorPosition())).size());
    rewrite(edit, codec.cutUiToDeviceChars(text, n), cursor);
}

void rewrite(QLineEdit* edit, const QString& text, int cursor) {
    // setText drops the undo history and the selection, so an unchanged text is left alone.
    if (edit->text() == text) {
        return;
    }
    edit->setText(text);
    edit->setCursorPosition(std::clamp(cursor, 0, static_cast<int>(text.size())));
}

} // namespace EditFilters
