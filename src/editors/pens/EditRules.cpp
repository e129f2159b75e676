/*
 * Filters and shortens the text of line edits, and works out which pen an editor shows next. The
 * filters and limits compute a new text and cursor, then hand both to rewrite(), which touches the
 * edit only if the text differs. The pen functions are plain arithmetic on one number that holds
 * both the kind of pen and its position within that kind.
 */
#include "editors/pens/EditRules.h"

#include "app/OptionLists.h"

#include "image/SettingImage.h"

#include <QLineEdit>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <system_error>

namespace editrules {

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
    // The cursor moves back by the number of characters dropped before it: "1a2b" with the cursor
    // at 2 becomes "12" with the cursor at 1.
    int keptBeforeCursor = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (keep(text.at(i))) {
            kept.append(text.at(i));
            if (i < cursor) {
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
        // With a limit of 3, "12x3" and the cursor after the x becomes "123" with the cursor at 2.
        // With the cursor at the start, the end of the text is cut instead.
        int at = cursor > 0 ? cursor - 1 : text.size() - 1;
        int len = 1;
        // A surrogate pair goes as a whole; half of one is not a valid character.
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

void limitLocalBytes(QLineEdit* edit, const platform::LocalCodePage& codePage,
                     std::size_t maxBytes) {
    cutBeforeCursor(edit, [&](const QString& t) { return codePage.fromUi(t).size() <= maxBytes; });
}

void limitDeviceChars(QLineEdit* edit, const DeviceText& codec,
                      const platform::LocalCodePage& codePage, std::size_t n) {
    // Unlike the limits above, this cut does not depend on the cursor.
    const std::string cut = codec.cutToDeviceChars(codePage.fromUi(edit->text()), n);
    rewrite(edit, codePage.toUi(cut), edit->cursorPosition());
}

void rewrite(QLineEdit* edit, const QString& text, int cursor) {
    // setText() emits textChanged and clears the undo history, so an unchanged text must not reach
    // it. This also ends the recursion when a filter runs from that signal.
    if (edit->text() == text) {
        return;
    }
    edit->setText(text);
    edit->setCursorPosition(std::clamp(cursor, 0, static_cast<int>(text.size())));
}

int usableChannels(const SettingImage& image) {
    // The discrete input sits at the index equal to the count, so the count itself must stay a
    // valid slot.
    return std::clamp<int>(image.sysInputChannels, 0, kInputPenSlots - 1);
}

int startingPen(int firstPen, int inputChannels) {
    const bool inUse = firstPen >= 0 && firstPen < kInputPenSlots + kFunctionPensInUse &&
                       (firstPen >= kInputPenSlots || firstPen <= inputChannels);
    return inUse ? firstPen : 0;
}

int previousPen(int p) {
    // The remainder is the position within the kind, so pen 24, the first function pen, answers -1
    // and does not step into the input pens.
    const int k = p % kInputPenSlots;
    return k == 0 ? -1 : p - 1;
}

int nextPen(int p, int inputChannels) {
    const int k = p % kInputPenSlots;
    const int last = p < kInputPenSlots ? inputChannels : kFunctionPensInUse - 1;
    return k >= last ? -1 : p + 1;
}

// Keeps the position where the other kind has it, else takes that kind's last pen. With 6
// channels, pen 3 goes to 27 and back, but 35 goes to 6.
int switchedPen(int p, int inputChannels) {
    const int k = p % kInputPenSlots;
    if (p < kInputPenSlots) {
        return kInputPenSlots + std::min(k, kFunctionPensInUse - 1);
    }
    return k < inputChannels ? k : inputChannels;
}

} // namespace editrules

namespace editrules {

QString calcTypeName(int type, int uiLang) {
    const std::string_view name = OptionLists::calcTypeName(type, uiLang == 0 ? 0 : 1);
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

} // namespace editrules
