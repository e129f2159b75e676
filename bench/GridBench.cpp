// Opening and filling the largest grid editor: the alarm grid with 12 channels, 25 pen rows of
// 49 columns, and beside it a plain QTableWidget filled with the same texts and colours. Needs a
// GUI application; without a display it runs on the offscreen platform.

#include "core/record/FactoryDefaults.h"
#include "ui/editors/alarms/AlarmGrid.h"
#include "ui/widgets/ColourRef.h"
#include "ui/widgets/SettingsGrid.h"

#include <QApplication>
#include <QTableWidget>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

namespace {

int languageIdOf(const benchmark::State& state) {
    return state.range(0) == 0 ? kLangJapanese : kLangEnglishUs;
}

// Two sets of alarm settings that differ in every cell the grid shows, so that each refill
// changes every item (the table skips an item set to what it already holds).
struct Environment {
    explicit Environment(int languageId)
        : locale(localeFromLanguageId(languageId)), codec(locale), codePage(locale) {
        factoryReset(*image, codec);
        variants[0] = *image;
        variants[1] = *image;
        vary(variants[0], 0);
        vary(variants[1], 1);
        *image = variants[0];
    }

    void vary(EditImage& target, int v) const {
        const bool ja = locale.japanese();
        const auto local = [this](const char* utf8) {
            return codePage.fromUi(QString::fromUtf8(utf8));
        };
        const std::string tag = local(ja ? (v == 0 ? "温度" : "圧力") : (v == 0 ? "TEMP" : "PRES"));
        const std::string message =
            local(ja ? (v == 0 ? "上限警報" : "下限警報") : (v == 0 ? "High alarm" : "Low alarm"));
        const std::int32_t flag = v;
        for (int p = 0; p < kPenCount; ++p) {
            PenAlarm& alarm = target.penAlarm[p];
            codec.writeField(target.penTag[p], tag);
            for (int k = 0; k < 4; ++k) {
                setNumberText(alarm.setpointText[k], v == 0 ? "75.5" : "80.25");
                setNumberText(alarm.deadbandText[k], v == 0 ? "0.5" : "1.25");
            }
            alarm.normalZone = flag;
            alarm.zoneRelayMask = v == 0 ? 0x00 : 0x1F;
            alarm.alarmOutput = flag;
            for (int k = 0; k < 8; ++k) {
                alarm.transitionOutput[k] = static_cast<std::uint8_t>(flag);
                codec.writeField(alarm.transitionMessage[k], message);
            }
            for (int k = 0; k < 5; ++k) {
                alarm.zoneColor[k] = v == 0 ? 0x0000FFu : 0xFF0000u;
            }
            alarm.discNormalState = flag;
            for (int k = 0; k < 2; ++k) {
                alarm.discAlarmOutput[k] = flag;
                alarm.discDelaySec[k] = v == 0 ? 5 : 10;
                alarm.discColor[k] = v == 0 ? 0x00FF00u : 0x00FFFFu;
                alarm.discMessageOutput[k] = flag;
                codec.writeField(alarm.discMessage[k], message);
            }
        }
    }

    Locale locale;
    DeviceText codec;
    LocalCodePage codePage;
    std::unique_ptr<EditImage> image = std::make_unique<EditImage>();
    std::unique_ptr<std::array<EditImage, 2>> storage =
        std::make_unique<std::array<EditImage, 2>>();
    std::array<EditImage, 2>& variants = *storage;
};

void setCounters(benchmark::State& state, const AlarmGrid& dialog) {
    const double cells = static_cast<double>(dialog.grid().rows() * dialog.grid().cols());
    state.counters["cells"] = cells;
    state.counters["cells/s"] = benchmark::Counter(cells * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

// The dialog's opening: grid set-up, labels, headings, masks, lists, colours and the first fill.
void BM_AlarmGridOpen(benchmark::State& state) {
    Environment env(languageIdOf(state));
    for (auto _ : state) {
        AlarmGrid dialog(*env.image, env.codec, env.codePage);
        benchmark::DoNotOptimize(&dialog);
    }
    AlarmGrid dialog(*env.image, env.codec, env.codePage);
    setCounters(state, dialog);
}
BENCHMARK(BM_AlarmGridOpen)->ArgName("uiLang")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The same, shown on screen and painted once.
void BM_AlarmGridOpenAndShow(benchmark::State& state) {
    Environment env(languageIdOf(state));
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
BENCHMARK(BM_AlarmGridOpenAndShow)
    ->ArgName("uiLang")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

// A refill of every pen cell, as after a paste: each pass shows the other set of settings.
void BM_AlarmGridFill(benchmark::State& state) {
    Environment env(languageIdOf(state));
    AlarmGrid dialog(*env.image, env.codec, env.codePage);
    dialog.show();
    QCoreApplication::processEvents();
    std::size_t pass = 0;
    for (auto _ : state) {
        *env.image = env.variants[++pass % 2];
        dialog.FillCells(-1, -1);
    }
    setCounters(state, dialog);
}
BENCHMARK(BM_AlarmGridFill)->ArgName("uiLang")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// What the alarm grid's pen cells show for one set of settings: the text of each cell, or its
// colour where the cell is a colour.
struct CellContent {
    QString text;
    std::optional<QColor> colour;
};

std::vector<CellContent> shownCells(const SettingsGrid& grid, const std::vector<bool>& colourCell) {
    std::vector<CellContent> cells;
    std::size_t i = 0;
    for (int r = grid.fixedRows(); r < grid.rows(); ++r) {
        for (int c = grid.fixedCols(); c < grid.cols(); ++c, ++i) {
            const std::optional<std::uint32_t> ref = grid.backColorAt(r, c);
            cells.push_back({grid.shownTextAt(r, c), colourCell[i] && ref
                                                         ? std::optional(colourFromRef(*ref))
                                                         : std::nullopt});
        }
    }
    return cells;
}

// The yardstick of BM_AlarmGridFill: a plain QTableWidget of the same pen cells, shown at the
// same size, its items refilled with the same texts and colours in turn.
void BM_PlainTableFill(benchmark::State& state) {
    Environment env(languageIdOf(state));
    std::array<std::vector<CellContent>, 2> contents;
    int rows = 0;
    int cols = 0;
    QSize size;
    double gridCells = 0;
    {
        AlarmGrid dialog(*env.image, env.codec, env.codePage);
        const SettingsGrid& grid = dialog.grid();
        rows = grid.rows() - grid.fixedRows();
        cols = grid.cols() - grid.fixedCols();
        size = grid.size();
        gridCells = static_cast<double>(grid.rows() * grid.cols());
        // The colour cells are those whose colour follows the settings.
        std::vector<std::optional<std::uint32_t>> first;
        for (int r = grid.fixedRows(); r < grid.rows(); ++r) {
            for (int c = grid.fixedCols(); c < grid.cols(); ++c) {
                first.push_back(grid.backColorAt(r, c));
            }
        }
        *env.image = env.variants[1];
        dialog.FillCells(-1, -1);
        std::vector<bool> colourCell;
        std::size_t i = 0;
        for (int r = grid.fixedRows(); r < grid.rows(); ++r) {
            for (int c = grid.fixedCols(); c < grid.cols(); ++c, ++i) {
                colourCell.push_back(grid.backColorAt(r, c) != first[i]);
            }
        }
        contents[1] = shownCells(grid, colourCell);
        *env.image = env.variants[0];
        dialog.FillCells(-1, -1);
        contents[0] = shownCells(grid, colourCell);
    }

    QTableWidget table(rows, cols);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            table.setItem(r, c, new QTableWidgetItem);
        }
    }
    const auto fill = [&](const std::vector<CellContent>& cells) {
        std::size_t i = 0;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c, ++i) {
                QTableWidgetItem* item = table.item(r, c);
                if (cells[i].colour) {
                    item->setBackground(*cells[i].colour);
                } else {
                    item->setText(cells[i].text);
                }
            }
        }
    };
    fill(contents[0]);
    table.resize(size);
    table.show();
    QCoreApplication::processEvents();
    std::size_t pass = 0;
    for (auto _ : state) {
        fill(contents[++pass % 2]);
    }
    // Counted as the alarm grid counts its cells, so that the rates compare.
    state.counters["cells"] = gridCells;
    state.counters["cells/s"] = benchmark::Counter(
        gridCells * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainTableFill)->ArgName("uiLang")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
