/*
 * Patches the glyph-to-character maps inside finished PDF bytes, so that text copied from the
 * document gives the characters really drawn. The characters are collected first through add;
 * fixTextMaps then finds each bfrange block by plain byte search, which needs the maps
 * uncompressed, and passes its codes to rewrite. A code changes only when it was not drawn itself
 * and a look-alike was. Replacements keep the byte count, so offsets stored elsewhere in the PDF
 * stay valid.
 */
#include "draw/report/PdfText.h"

#include <array>
#include <optional>

void DrawnCharacters::add(const QString& text) {
    for (const QChar c : text) {
        m_drawn.set(c.unicode());
    }
}

namespace {

// The character that shares a glyph with c and that the document drew instead of it.
std::optional<char16_t> drawnInstead(char16_t c, const DrawnCharacters& drawn) {
    if (drawn.contains(c)) {
        return std::nullopt;
    }
    // Tried in order, first drawn one wins; 0 marks an empty slot. With U+2F00 not drawn but
    // U+4E00 drawn, folding yields U+4E00.
    std::array<char16_t, 2> candidates{};
    if (c == u'\t' || c == u'\n' || c == u'\r') {
        candidates = {u' ', 0};
    } else if (c >= 0x2000 && c <= 0x200A) {
        candidates = {0x3000, u' '};
    } else if (c >= 0x2E80 && c <= 0x2FDF) {
        // The radicals' compatibility forms are the ideographs.
        const QString folded = QString(QChar(c)).normalized(QString::NormalizationForm_KC);
        if (folded.size() == 1) {
            candidates = {folded.front().unicode(), 0};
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
