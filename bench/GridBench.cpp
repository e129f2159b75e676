// Opening and filling the largest grid editor: the alarm grid with 12 channels, 25 pen rows of
// 49 columns. Needs a GUI application; without a display it runs on the offscreen platform.

#include "core/record/FactoryDefaults.h"
#include "ui/editors/alarms/AlarmGrid.h"
#include "ui/widgets/SettingsGrid.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Environment {
    Locale locale = localeFromLanguageId(kLangEnglishUs);
    DeviceText codec{locale};
    LocalCodePage codePage{locale};
    std::unique_ptr<EditImage> image = std::make_unique<EditImage>();

    Environment() {
        factoryReset(*image, codec);
        for (int p = 0; p < kPenCount; ++p) {
            codec.writeField(image->penAlarm[p].transitionMessage[0], "High alarm");
            setNumberText(image->penAlarm[p].setpointText[0], "75.5");
        }
    }
};

void setCounters(benchmark::State& state, const AlarmGrid& dialog) {
    const double cells = static_cast<double>(dialog.grid().rows() * dialog.grid().cols());
    state.counters["cells"] = cells;
    state.counters["cells/s"] = benchmark::Counter(cells * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

// The dialog's opening: grid set-up, labels, headings, masks, lists, colours and the first fill.
void BM_AlarmGridOpen(benchmark::State& state) {
    Environment env;
    for (auto _ : state) {
        AlarmGrid dialog(*env.image, env.codec, env.codePage);
        benchmark::DoNotOptimize(&dialog);
    }
    AlarmGrid dialog(*env.image, env.codec, env.codePage);
    setCounters(state, dialog);
}
BENCHMARK(BM_AlarmGridOpen)->Unit(benchmark::kMillisecond);

// The same, shown on screen and painted once.
void BM_AlarmGridOpenAndShow(benchmark::State& state) {
    Environment env;
    for (auto _ : state) {
        AlarmGrid dialog(*env.image, env.codec, env.codePage);
        dialog.show();
        QCoreApplication::processEvents();
        dialog.repaint();
        benchmark::DoNotOptimize(&dialog);
    }
    AlarmGrid dialog(*env.image, env.codec, env.codePage);
    setCounters(state, dialog);
}
BENCHMARK(BM_AlarmGridOpenAndShow)->Unit(benchmark::kMillisecond);

// A refill of every pen cell, as after a paste.
void BM_AlarmGridFill(benchmark::State& state) {
    Environment env;
    AlarmGrid dialog(*env.image, env.codec, env.codePage);
    dialog.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        dialog.FillCells(-1, -1);
    }
    setCounters(state, dialog);
}
BENCHMARK(BM_AlarmGridFill)->Unit(benchmark::kMillisecond);

} // namespace
