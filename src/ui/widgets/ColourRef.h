#pragma once

// Colour references keep red in the low byte: 0x00BBGGRR.

#include <QColor>

#include <cstdint>

inline QColor colourFromRef(std::uint32_t ref) {
    return QColor(static_cast<int>(ref & 0xFFu), static_cast<int>((ref >> 8) & 0xFFu),
                  static_cast<int>((ref >> 16) & 0xFFu));
}

inline std::uint32_t colourRef(const QColor& colour) {
    return static_cast<std::uint32_t>(colour.red()) |
           (static_cast<std::uint32_t>(colour.green()) << 8) |
           (static_cast<std::uint32_t>(colour.blue()) << 16);
}

// Black or white, whichever reads on the background: a cell with a colour of its own must stay
// readable whatever text colour the palette gives (light text on lavender in a dark theme).
inline QColor textColourOn(const QColor& background) {
    const int luma =
        (299 * background.red() + 587 * background.green() + 114 * background.blue()) / 1000;
    return luma >= 128 ? QColor(Qt::black) : QColor(Qt::white);
}
