/*
 * Times the device text codec on one fixed text in three ways: local bytes to device units, the
 * units back to local bytes, and a write straight into a fixed-size field. The benchmarks share a
 * single codec instance, and the two conversions count 30 items per pass, so their rates read as
 * characters per second.
 */
#include "core/record/DeviceText.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// 30 characters of a Japanese comment: kanji, kana, half-width katakana, ASCII and the degree
// Celsius character.
const std::string kLocal = "\x83\x7b\x83\x43\x83\x89\x81\x5b\x31\x20\x8f\xf6\x8b\x43\x89\xb7"
                           "\x93\x78\x20\x54\x45\x4d\x50\x2d\x30\x31\x20\xc0\xb8\xde\x93\xfc"
                           "\x97\xcd\x92\x6c\x81\x8e\x20\x8f\xe3\x8c\xc0\x21";

const DeviceText& codec() {
    // Built on the first call and then reused.
    static const DeviceText instance(Locale{.uiLang = Japanese});
    return instance;
}

void BM_ToDeviceText(benchmark::State& state) {
    for (auto _ : state) {
        auto units = codec().toDeviceText(kLocal);
        benchmark::DoNotOptimize(units);
    }
    state.SetItemsProcessed(state.iterations() * 30);
}
BENCHMARK(BM_ToDeviceText);

void BM_ToLocalText(benchmark::State& state) {
    const std::u16string units = codec().toDeviceText(kLocal);
    // toLocalText below is told to read 30 units, so a shorter text would be overrun; after
    // SkipWithError the timed loop runs no pass.
    if (units.size() != 30)
        state.SkipWithError("the sample text is not 30 device characters");
    for (auto _ : state) {
        auto local = codec().toLocalText(units.c_str(), 30);
        benchmark::DoNotOptimize(local);
    }
    state.SetItemsProcessed(state.iterations() * 30);
}
BENCHMARK(BM_ToLocalText);

void BM_WriteCommentField(benchmark::State& state) {
    // 30 characters and the closing zero unit.
    char16_t comment[31];
    for (auto _ : state) {
        codec().writeField(comment, kLocal);
        benchmark::DoNotOptimize(comment);
    }
}
BENCHMARK(BM_WriteCommentField);

} // namespace
