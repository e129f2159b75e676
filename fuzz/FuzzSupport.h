#pragma once

// Helpers shared by the fuzz targets and the seed writer.

#include "core/platform/Locale.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace fuzz {

// The five locales the program can run with, by the system language ids that give them.
constexpr std::array<int, 5> kLanguageIds = {kLangEnglishUs, kLangJapanese, kLangKorean,
                                             kLangChineseSimplified, kLangChineseTraditional};
constexpr std::array<std::string_view, 5> kLocaleNames = {
    "english", "japanese", "korean", "chinese-simplified", "chinese-traditional"};

// Locale number n (taken modulo the number of locales).
Locale localeAt(unsigned n);

// A fuzz target's own check: prints what failed and aborts, which the fuzzer reports as a crash.
[[noreturn]] void fail(const char* what);
inline void check(bool condition, const char* what) {
    if (!condition) {
        fail(what);
    }
}

// Takes bytes from the front of a fuzz input; past its end every read gives zeros / nothing.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool empty() const { return m_pos >= m_size; }
    std::size_t remaining() const { return empty() ? 0 : m_size - m_pos; }

    std::uint8_t byte() { return empty() ? 0 : m_data[m_pos++]; }
    std::uint16_t word() {
        const std::uint16_t low = byte();
        return static_cast<std::uint16_t>(low | (byte() << 8));
    }
    // Up to n bytes (fewer at the end of the input).
    std::span<const std::uint8_t> bytes(std::size_t n) {
        const std::size_t take = n < remaining() ? n : remaining();
        const std::span<const std::uint8_t> out(m_data + m_pos, take);
        m_pos += take;
        return out;
    }
    std::span<const std::uint8_t> rest() { return bytes(remaining()); }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

} // namespace fuzz
