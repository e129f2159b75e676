// Converting UI text to and from local text, as every grid cell and edit field does: a plain
// ASCII text, a Japanese one, and one with a character the code page lacks (converted character by
// character).

#include "core/platform/LocalCodePage.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const LocalCodePage& codePage() {
    static const LocalCodePage instance(localeFromLanguageId(kLangJapanese));
    return instance;
}

QString textOf(const benchmark::State& state) {
    switch (state.range(0)) {
    case 0:
        return QStringLiteral("TEMP-01 75.5");
    case 1:
        return QString::fromUtf8("入力ﾍﾟﾝ 温度 25℃");
    default:
        return QString::fromUtf8("入力 한 25℃");
    }
}

void BM_LocalToUi(benchmark::State& state) {
    const std::string local = codePage().fromUi(textOf(state));
    for (auto _ : state) {
        QString text = codePage().toUi(local);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_LocalToUi)->ArgName("text")->Arg(0)->Arg(1)->Arg(2);

void BM_UiToLocal(benchmark::State& state) {
    const QString text = textOf(state);
    for (auto _ : state) {
        std::string local = codePage().fromUi(text);
        benchmark::DoNotOptimize(local);
    }
}
BENCHMARK(BM_UiToLocal)->ArgName("text")->Arg(0)->Arg(1)->Arg(2);

} // namespace
