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
