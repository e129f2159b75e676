// How fast the main window appears: building it (lists, factory values, loading, layout) until it
// is shown and painted, one reload as every change handler runs it, and the whole program from
// process start to its painted window beside a plain dialog of the same composition. Runs
// offscreen.

#include "ui/main/MainWindow.h"

#include <QApplication>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Context {
    explicit Context(int languageId)
        : locale(localeFromLanguageId(languageId)), codec(locale), codePage(locale),
          images(std::make_unique<ImageSet>()) {}
    Locale locale;
    DeviceText codec;
    LocalCodePage codePage;
    std::unique_ptr<ImageSet> images;
};

int languageIdOf(const benchmark::State& state) {
    return state.range(0) == 0 ? kLangJapanese : kLangEnglishUs;
}

void BM_MainWindowShownAndPainted(benchmark::State& state) {
    Context context(languageIdOf(state));
    for (auto _ : state) {
        MainWindow dlg(*context.images, context.codec, context.codePage);
        dlg.show();
        // Delivers the expose event, which paints the whole window.
        QApplication::processEvents();
        benchmark::DoNotOptimize(dlg.isVisible());
    }
}
BENCHMARK(BM_MainWindowShownAndPainted)
    ->ArgName("uiLang")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

void BM_LoadSettingsUpdateLayout(benchmark::State& state) {
    Context context(languageIdOf(state));
    MainWindow dlg(*context.images, context.codec, context.codePage);
    for (int p = 0; p < kPenCount; ++p) {
        context.images->setting.penEnable[p] = 1; // the longest trigger pen list
    }
    context.images->setting.storeMode = 3;
    for (auto _ : state) {
        dlg.loadSettings();
        dlg.updateLayout();
    }
}
BENCHMARK(BM_LoadSettingsUpdateLayout)
    ->ArgName("uiLang")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond);

#if defined(QUELDBLD_EXE) && defined(QUELD_PLAIN_DIALOG_EXE)
// Runs a program that prints the time from its creation to its first paint and ends: the wall time
// of the whole run is the benchmark's, the mean of what the program saw itself is "toPaintMs".
void runToFirstPaint(benchmark::State& state, const QString& program) {
    const QStringList arguments = {QStringLiteral("--measure-startup"),
                                   QStringLiteral("--language-id"),
                                   QString::number(languageIdOf(state))};
    double paintedMs = 0;
    for (auto _ : state) {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(10000) || process.exitCode() != 0) {
            state.SkipWithError("the program did not start and end");
            break;
        }
        const QByteArray out = process.readAllStandardOutput();
        paintedMs += out.mid(out.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble();
    }
    state.counters["toPaintMs"] = benchmark::Counter(paintedMs, benchmark::Counter::kAvgIterations);
}

// The program itself, from process start until `--measure-startup` has seen its window painted.
void BM_ProgramStartToPaintedWindow(benchmark::State& state) {
    runToFirstPaint(state, QStringLiteral(QUELDBLD_EXE));
}
BENCHMARK(BM_ProgramStartToPaintedWindow)
    ->ArgName("uiLang")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The yardstick: a plain Qt Widgets dialog of the same composition, measured the same way.
void BM_PlainDialogStartToPaintedWindow(benchmark::State& state) {
    runToFirstPaint(state, QStringLiteral(QUELD_PLAIN_DIALOG_EXE));
}
BENCHMARK(BM_PlainDialogStartToPaintedWindow)
    ->ArgName("uiLang")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

} // namespace
