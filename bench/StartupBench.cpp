// How fast the main window appears: building it (lists, factory values, loading, layout) until it
// is shown and painted, one reload as every change handler runs it, and the whole program from
// process start to its painted window. Runs offscreen.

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
        dlg.LoadSettings();
        dlg.UpdateLayout();
    }
}
BENCHMARK(BM_LoadSettingsUpdateLayout)
    ->ArgName("uiLang")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond);

#ifdef QUELDBLD_EXE
// The program itself, from process start until `--measure-startup` has seen its window painted.
void BM_ProgramStartToPaintedWindow(benchmark::State& state) {
    const QStringList arguments = {QStringLiteral("--measure-startup"),
                                   QStringLiteral("--language-id"),
                                   QString::number(languageIdOf(state))};
    for (auto _ : state) {
        QProcess program;
        program.start(QStringLiteral(QUELDBLD_EXE), arguments);
        if (!program.waitForFinished(10000) || program.exitCode() != 0) {
            state.SkipWithError("queldbld did not start and end");
            break;
        }
    }
}
BENCHMARK(BM_ProgramStartToPaintedWindow)
    ->ArgName("uiLang")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

} // namespace
