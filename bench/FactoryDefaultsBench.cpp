/*
 * Times a factory reset of one reused setting image, with the codec built before timing starts,
 * for language ids 1033 and 1041.
 */
#include "core/record/FactoryDefaults.h"

#include <benchmark/benchmark.h>

namespace {

void BM_FactoryReset(benchmark::State& state) {
    const DeviceText codec(localeFromLanguageId(static_cast<int>(state.range(0))));
    SettingImage image;
    for (auto _ : state) {
        factoryReset(image, codec);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_FactoryReset)->Arg(1033)->Arg(1041);

} // namespace
