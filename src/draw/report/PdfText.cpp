#include "draw/report/PdfText.h"

#include <array>
#include <optional>

void DrawnCharacters::add(const QString& text) {
    for (const QChar c : text) {
        m_drawn.set(c.unicode());
    }
}

namespace {

// Characters that the CJK faces draw with one glyph and that neither the radicals' compatibility
// forms nor a canonical singleton tell: the radicals' supplement forms and their ideographs (as the
// Unicode character database pairs them), and look-alike punctuation. The first of each pair has
// the lower code point, which Qt then names the glyph by.
struct LookAlike {
    char16_t named;
    char16_t drawn;
};
constexpr LookAlike kLookAlikes[] = {
    {0x02BB, 0x2018}, {0x2027, 0x30FB}, {0x2035, 0xFF40}, {0x2215, 0xFF0F}, {0x2E8E, 0x5140},
    {0x2E90, 0x5C22}, {0x2E92, 0x5DF3}, {0x2E93, 0x5E7A}, {0x2E94, 0x5F51}, {0x2E99, 0x6535},
    {0x2E9B, 0x65E1}, {0x2EA0, 0x6C11}, {0x2EC4, 0x897F}, {0x2ED1, 0x9577}, {0x2ED8, 0x9752},
    {0x2EE8, 0x9EA6}, {0x2EE9, 0x9EC4}, {0x2EEB, 0x6589}, {0x2EED, 0x6B6F}, {0x2EEF, 0x7ADC},
    {0x2EF2, 0x4E80}, {0x2F3E, 0x6238},
};

// The character that shares a glyph with c and that the document drew instead of it.
std::optional<char16_t> drawnInstead(char16_t c, const DrawnCharacters& drawn) {
    if (drawn.contains(c)) {
        return std::nullopt;
    }
    std::array<char16_t, 3> candidates{};
    std::size_t n = 0;
    const auto add = [&](char16_t candidate) {
        if (n < candidates.size()) {
            candidates[n++] = candidate;
        }
    };
    const auto fold = [c](QString::NormalizationForm form) -> char16_t {
        const QString folded = QString(QChar(c)).normalized(form);
        return folded.size() == 1 && folded.front() != QChar(c) ? folded.front().unicode() : 0;
    };
    if (c == u'\t' || c == u'\n' || c == u'\r') {
        add(u' ');
    } else if (c >= 0x2000 && c <= 0x200A) {
        add(0x3000);
        add(u' ');
    } else {
        if (c >= 0x2E80 && c <= 0x2FDF) {
            // The radicals' compatibility forms are the ideographs.
            add(fold(QString::NormalizationForm_KC));
        }
        // A canonical singleton (the angle brackets 〈〉 of U+2329 and U+232A).
        add(fold(QString::NormalizationForm_C));
        for (const LookAlike& pair : kLookAlikes) {
            if (pair.named == c) {
                add(pair.drawn);
            }
        }
    }
    for (const char16_t candidate : candidates) {
        if (candidate != 0 && drawn.contains(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// A code point written as "<XXXX>" at `at`.
std::optional<char16_t> codeAt(const QByteArray& pdf, qsizetype at) {
    // Six bytes hold one UTF-16 unit. A longer code such as a surrogate pair has no '>' at offset
    // 5, so it is left alone.
    if (at + 6 > pdf.size() || pdf[at] != '<' || pdf[at + 5] != '>') {
        return std::nullopt;
    }
    int value = 0;
    for (qsizetype i = at + 1; i < at + 5; ++i) {
        const int d = hexDigit(pdf[i]);
        if (d < 0) {
            return std::nullopt;
        }
        value = value * 16 + d;
    }
    return char16_t(value);
}

void rewrite(QByteArray& pdf, qsizetype at, const DrawnCharacters& drawn) {
    const std::optional<char16_t> code = codeAt(pdf, at);
    if (!code) {
        return;
    }
    if (const std::optional<char16_t> better = drawnInstead(*code, drawn)) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        for (int i = 0; i < 4; ++i) {
            // Takes the hex digits from the highest down: 0x4E00 shifted by 12, 8, 4 and 0 gives
            // 4, E, 0, 0.
            pdf[at + 1 + i] = kHex[(*better >> (12 - 4 * i)) & 0xF];
        }
    }
}

} // namespace

void fixTextMaps(QByteArray& pdf, const DrawnCharacters& drawn) {
    static const QByteArray kBegin = QByteArrayLiteral("beginbfrange\n");
    static const QByteArray kEnd = QByteArrayLiteral("endbfrange");
    for (qsizetype from = pdf.indexOf(kBegin); from >= 0; from = pdf.indexOf(kBegin, from)) {
        const qsizetype end = pdf.indexOf(kEnd, from);
        if (end < 0) {
            return;
        }
        // Lines "<first> <last> <code>" or "<first> <last> [<code> ...]"; a range of several
        // glyphs with one code counts up from it and is left as it is.
        for (qsizetype line = from + kBegin.size(); line < end;) {
            const qsizetype next = std::min(pdf.indexOf('\n', line), end);
            const qsizetype open = pdf.indexOf('[', line);
            if (open >= 0 && open < next) {
                for (qsizetype at = pdf.indexOf('<', open); at >= 0 && at < next;
                     at = pdf.indexOf('<', at + 1)) {
                    rewrite(pdf, at, drawn);
                }
            } else if (next - line >= 20) {
                const std::optional<char16_t> first = codeAt(pdf, line);
                const std::optional<char16_t> last = codeAt(pdf, line + 7);
                if (first && last && *first == *last) {
                    rewrite(pdf, line + 14, drawn);
                }
            }
            line = next + 1;
        }
        // Resuming at the end marker moves the search past this block, so the loop advances.
        from = end;
    }
}
