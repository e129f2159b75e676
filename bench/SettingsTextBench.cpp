// The settings as text beside the CSV report of the same record, and many files in one call of
// queldctl against one call per file.

#include "Commands.h"

#include "core/platform/Locale.h"
#include "core/record/FactoryDefaults.h"
#include "core/report/CsvReport.h"
#include "core/text/SettingsText.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

namespace {

// The batch and the import loops both count to this, so the names site0 to site199 agree between
// them. The 200 in the benchmark names is plain text and does not follow a change here.
constexpr int kFiles = 200;

// Each call builds a new record from factory settings under the English locale, so the benchmarks
// start from equal content; the caller owns it.
std::unique_ptr<SettingImage> record() {
    auto image = std::make_unique<SettingImage>();
    factoryReset(*image, DeviceText(localeFromLanguageId(kLangEnglishUs)));
    return image;
}

// Record and locale are made before the loop, so a pass costs only the rows.
void BM_CsvRows(benchmark::State& state) {
    const auto image = record();
    const Locale locale = localeFromLanguageId(kLangEnglishUs);
    for (auto _ : state) {
        benchmark::DoNotOptimize(csvRows(*image, kAllCsvSections, locale));
    }
}
BENCHMARK(BM_CsvRows);

void BM_ExportText(benchmark::State& state) {
    const auto image = record();
    for (auto _ : state) {
        benchmark::DoNotOptimize(exportSettingsText(*image, "1"));
    }
}
BENCHMARK(BM_ExportText);

// The text is exported once, untimed. All passes share one image and one problem list, so from the
// second pass on the import writes into an image that an earlier pass has already been given.
void BM_ImportText(benchmark::State& state) {
    const std::string text = exportSettingsText(*record(), "1");
    auto image = std::make_unique<SettingImage>();
    std::vector<TextProblem> problems;
    for (auto _ : state) {
        benchmark::DoNotOptimize(importSettingsText(text, *image, English, problems));
    }
}
BENCHMARK(BM_ImportText);

// The folder the files of a batch go in: the system's temporary folder (state.range(0) 0), or a
// tmpfs (1), where the programs' own work shows without the disk's: setting files are synced to
// the disk as they are written, and a sync costs a few milliseconds whoever asks for it.
QString batchRoot(const benchmark::State& state) {
    // Where /dev/shm does not exist, argument 1 falls through to the temporary folder, and both
    // arguments then measure the same place.
    if (state.range(0) == 1 && QDir(QStringLiteral("/dev/shm")).exists()) {
        return QStringLiteral("/dev/shm/queld-text-bench-XXXXXX");
    }
    return QDir::temp().filePath(QStringLiteral("queld-text-bench-XXXXXX"));
}

// kFiles setting files in a folder, and folders for the outputs.
struct Batch {
    // Deletes the folder with everything in it when the batch goes, so a batch must outlive all
    // runs that use its paths.
    QTemporaryDir dir;
    std::vector<std::string> inputs;

    explicit Batch(const benchmark::State& state) : dir(batchRoot(state)) {
        const auto image = record();
        QDir(dir.path()).mkpath(QStringLiteral("out"));
        for (int i = 0; i < kFiles; ++i) {
            // Index 7 gives site7.QDP70; the import benchmarks rebuild the stem site7 to find the
            // exported text.
            const QString name = dir.filePath(QStringLiteral("site%1.QDP70").arg(i));
            QFile f(name);
            f.open(QIODevice::WriteOnly);
            // A setting file here is the record's bytes as they lie in memory. The file closes at
            // the end of each turn, before any command reads it.
            f.write(reinterpret_cast<const char*>(image.get()), sizeof *image);
            inputs.push_back(name.toStdString());
        }
    }
    std::string out() const { return dir.filePath(QStringLiteral("out")).toStdString(); }
};

// Runs the command inside this process on string streams, with empty input, so neither process
// start nor console output is timed.
int run(const std::vector<std::string>& args) {
    std::istringstream in;
    std::ostringstream out, err;
    queldctl::Io io{in, out, err};
    return queldctl::run(args, io, kLangEnglishUs);
}

void BM_Export200InOneCall(benchmark::State& state) {
    const Batch batch(state);
    std::vector<std::string> args = {"export"};
    // One command word, 200 inputs and the two output arguments make 203 entries.
    args.insert(args.end(), batch.inputs.begin(), batch.inputs.end());
    args.insert(args.end(), {"-o", batch.out()});
    for (auto _ : state) {
        benchmark::DoNotOptimize(run(args));
    }
}
BENCHMARK(BM_Export200InOneCall)->Unit(benchmark::kMillisecond)->ArgName("tmpfs")->Arg(0)->Arg(1);

// One process per file, as a script calling queldctl for each file would run.
void BM_Export200Processes(benchmark::State& state) {
    const Batch batch(state);
    for (auto _ : state) {
        for (const std::string& in : batch.inputs) {
            QProcess p;
            p.start(QStringLiteral(QUELDCTL_EXE),
                    {QStringLiteral("export"), QString::fromStdString(in), QStringLiteral("-o"),
                     QString::fromStdString(batch.out())});
            // Waiting here keeps the processes one after another, as in a script.
            p.waitForFinished();
        }
    }
}
// The pass count is fixed because the library would otherwise choose it by this process's own CPU
// time, which hardly grows while it waits for children. Two passes start 400 processes per
// argument; wall time is the figure to compare.
BENCHMARK(BM_Export200Processes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->ArgName("tmpfs")
    ->Arg(0)
    ->Arg(1);

void BM_Import200InOneCall(benchmark::State& state) {
    const Batch batch(state);
    std::vector<std::string> args = {"export"};
    args.insert(args.end(), batch.inputs.begin(), batch.inputs.end());
    args.insert(args.end(), {"-o", batch.out()});
    // This untimed export writes the YAML files that the timed import reads.
    run(args);
    std::vector<std::string> import = {"import"};
    for (int i = 0; i < kFiles; ++i) {
        import.push_back(batch.out() + "/site" + std::to_string(i) + ".yaml");
    }
    import.insert(import.end(), {"-o", batch.dir.path().toStdString()});
    // Results go to the batch folder itself, apart from the YAML inputs in its out folder.
    for (auto _ : state) {
        benchmark::DoNotOptimize(run(import));
    }
}
BENCHMARK(BM_Import200InOneCall)->Unit(benchmark::kMillisecond)->ArgName("tmpfs")->Arg(0)->Arg(1);

void BM_Import200Processes(benchmark::State& state) {
    const Batch batch(state);
    std::vector<std::string> args = {"export"};
    args.insert(args.end(), batch.inputs.begin(), batch.inputs.end());
    args.insert(args.end(), {"-o", batch.out()});
    // Exporting in one call keeps the preparation short; only the imports below run as separate
    // processes.
    run(args);
    for (auto _ : state) {
        for (int i = 0; i < kFiles; ++i) {
            QProcess p;
            p.start(QStringLiteral(QUELDCTL_EXE),
                    {QStringLiteral("import"),
                     QString::fromStdString(batch.out() + "/site" + std::to_string(i) + ".yaml"),
                     QStringLiteral("-o"), batch.dir.path()});
            p.waitForFinished();
        }
    }
}
BENCHMARK(BM_Import200Processes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->ArgName("tmpfs")
    ->Arg(0)
    ->Arg(1);

} // namespace
