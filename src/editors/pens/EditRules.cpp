#include "editors/pens/EditRules.h"

#include "image/SettingImage.h"

#include <QLineEdit>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <system_error>

namespace editrules {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view skipBlanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) {
        ++i;
    }
    return text.substr(i);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether an out-of-range decimal text is too large (true) or too small: the power of ten of its
// leading significant digit decides.
bool overflows(std::string_view number) {
    std::size_t i = 0;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) {
        ++i;
    }
    long long magnitude = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    for (; i < number.size(); ++i) {
        const char c = number[i];
        if (c == '.') {
            if (seenPoint) {
                break;
            }
            seenPoint = true;
        } else if (isDigit(c)) {
            if (!seenDigit && c == '0') {
                if (seenPoint) {
                    --magnitude;
                }
                continue;
            }
            if (!seenDigit) {
                seenDigit = true;
                magnitude += seenPoint ? -1 : 0;
            } else if (!seenPoint) {
                ++magnitude;
            }
        } else {
            break;
        }
    }
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        magnitude += leadingInt(number.substr(i + 1));
    }
    return magnitude > 0;
}

} // namespace

std::int32_t leadingInt(std::string_view text) {
    text = skipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::int64_t value = 0;
    for (const char c : text) {
        if (!isDigit(c)) {
            break;
        }
        value = std::min<std::int64_t>(value * 10 + (c - '0'), std::int64_t(INT_MAX) + 1);
    }
    value = negative ? -value : value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

double decimalValue(std::string_view text) {
    text = skipBlanks(text);
    bool negative = false;
    std::string_view number = text;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars takes no sign of its own; a second sign is no number for strtod either.
    if (text.empty() || text.front() == '+' || text.front() == '-') {
        return 0.0;
    }
    double value = 0.0;
    const auto result =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        value = overflows(number) ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

std::string fixed2(double value) {
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    if (result.ec != std::errc()) {
        return std::string();
    }
    return std::string(buffer, result.ptr);
}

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
        int at = cursor > 0 ? cursor - 1 : text.size() - 1;
        int len = 1;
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
    const std::string cut = codec.cutToDeviceChars(codePage.fromUi(edit->text()), n);
    rewrite(edit, codePage.toUi(cut), edit->cursorPosition());
}

void rewrite(QLineEdit* edit, const QString& text, int cursor) {
    if (edit->text() == text) {
        return;
    }
    edit->setText(text);
    edit->setCursorPosition(std::clamp(cursor, 0, static_cast<int>(text.size())));
}

int previousPen(int p) {
    const int k = p % kInputPenSlots;
    return k == 0 ? -1 : p - 1;
}

int nextPen(int p, int inputChannels) {
    const int k = p % kInputPenSlots;
    const int last = p < kInputPenSlots ? inputChannels : kFunctionPensInUse - 1;
    return k >= last ? -1 : p + 1;
}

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
    static constexpr const char* names[16][2] = {
        {"加減算", "Add / Subtract"},
        {"乗算", "Multiplication"},
        {"除算", "Division"},
        {"移動平均", "Moving average"},
        {"一次遅れ", "First order lag"},
        {"開平", "Square root"},
        {"ピークホールド（最大）", "Peak hold (MAX)"},
        {"ピークホールド（最小）", "Peak hold (MIN)"},
        {"累乗", "Power"},
        {"アナログ積算", "Analog accumulation"},
        {"Ｆ値演算", "F value calculation"},
        {"論理積", "AND"},
        {"論理和", "OR"},
        {"否定", "NOT"},
        {"排他的論理和", "XOR"},
        {"風向表示", "Anemoscope"},
    };
    if (type < 0 || type > 15) {
        return QString();
    }
    return QString::fromUtf8(names[type][uiLang == 0 ? 0 : 1]);
}

} // namespace editrules
