// The device text codec in both directions, in every locale, on any bytes and any units: it never
// reads or writes past a field, always ends a field with a zero unit, and drops what it cannot
// represent instead of failing.
//
// Input: byte 0 picks the locale, byte 1 a capacity; the rest is taken both as local text and as
// device units (little-endian pairs).

#include "FuzzSupport.h"

#include "core/record/DeviceText.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Writes a field of N units and reads it back: the field always ends with a zero unit, and what
// is read is what the text gives when cut to the field's capacity.
template <std::size_t N> void roundTripField(const DeviceText& codec, std::string_view local) {
    struct Field {
        char16_t units[N];
    };
    const auto field = std::make_unique<Field>(); // exactly N units, so an overrun is caught
    auto& array = field->units;
    std::fill_n(array, N, char16_t(0xBEEF));
    codec.writeField(array, local);
    fuzz::check(array[N - 1] == 0, "a field ends with a zero unit");
    const std::u16string units = codec.toDeviceText(local);
    const std::size_t kept = std::min(units.size(), N - 1);
    fuzz::check(std::equal(units.begin(), units.begin() + std::ptrdiff_t(kept), array),
                "a field holds the converted text");
    fuzz::check(std::all_of(array + kept, array + N, [](char16_t u) { return u == 0; }),
                "the rest of a field is zero");
    const std::string back = codec.readField(array);
    fuzz::check(back == codec.toLocalText(units.c_str(), kept), "a field reads back its text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const DeviceText codec(fuzz::localeAt(input.byte()));
    const std::size_t capacity = input.byte() % 40;
    const auto rest = input.rest();
    const std::string local(reinterpret_cast<const char*>(rest.data()), rest.size());

    // Local text to device text: at most one unit per byte, never a zero unit.
    const std::u16string units = codec.toDeviceText(local);
    fuzz::check(units.size() <= local.size(), "at most one unit per byte");
    fuzz::check(units.find(char16_t(0)) == std::u16string::npos, "no zero unit is produced");

    // Device units to local text, from a buffer of exactly that many units without a terminator.
    const std::size_t count = rest.size() / 2;
    auto raw = std::make_unique<char16_t[]>(count + 1);
    for (std::size_t i = 0; i < count; ++i) {
        raw[i] = char16_t(rest[2 * i] | (rest[2 * i + 1] << 8));
    }
    const std::unique_ptr<char16_t[]> exact(count ? new char16_t[count] : nullptr);
    std::copy_n(raw.get(), count, exact.get());
    const std::string text = codec.toLocalText(exact.get(), count);
    fuzz::check(text.size() <= 2 * count, "at most two bytes per unit");
    const std::string limited = codec.toLocalText(exact.get(), std::min(count, capacity));
    fuzz::check(limited.size() <= 2 * capacity, "the character limit holds");

    // Any capacity: zero-filled, converted text cut to it, nothing written past it.
    auto field = std::make_unique<char16_t[]>(capacity + 1);
    std::fill_n(field.get(), capacity + 1, char16_t(0xBEEF));
    codec.writeUnits(field.get(), capacity, local);
    fuzz::check(field[capacity] == 0, "writeUnits ends with a zero unit");

    // The fields of the record.
    roundTripField<9>(codec, local);  // tag
    roundTripField<5>(codec, local);  // unit
    roundTripField<6>(codec, local);  // OFF/ON text
    roundTripField<13>(codec, local); // alarm message
    roundTripField<31>(codec, local); // comment

    // Cutting gives a text of no more device characters than asked for.
    const std::string cut = codec.cutToDeviceChars(local, capacity);
    fuzz::check(codec.toDeviceText(cut).size() <= capacity, "a cut text fits");
    fuzz::check(codec.cutToDeviceChars(cut, capacity) == cut, "cutting twice changes nothing");

    // On a Japanese system the lead bytes are those of the table's double-byte codes, so what the
    // codec gives as local text converts back to the same text. Elsewhere the table's double-byte
    // codes are read as two single bytes by design, so there is no such rule.
    const Locale& locale = codec.locale();
    if (locale.japanese() && !locale.korean && !locale.chineseSimplified &&
        !locale.chineseTraditional) {
        const std::u16string again = codec.toDeviceText(text);
        fuzz::check(codec.toLocalText(again.c_str(), again.size()) == text,
                    "local text read from the device is stable");
    }
    return 0;
}
