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
#include <optional>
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
    std::vector<EditImage> variants = std::vector<EditImage>(2);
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

// A refill of every pen cell, as after a paste: each pass shows the other set of settings;
// `paint` adds the paint that shows it.
void alarmGridRefills(benchmark::State& state, bool paint) {
    Environment env(languageIdOf(state));
    AlarmGrid dialog(*env.image, env.codec, env.codePage);
    dialog.show();
    QCoreApplication::processEvents();
    std::size_t pass = 0;
    for (auto _ : state) {
        *env.image = env.variants[++pass % 2];
        dialog.fillCells(-1, -1);
        if (paint) {
            QCoreApplication::processEvents();
        }
    }
    setCounters(state, dialog);
}

void BM_AlarmGridFill(benchmark::State& state) {
    alarmGridRefills(state, false);
}
BENCHMARK(BM_AlarmGridFill)->ArgName("uiLang")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_AlarmGridFillAndPaint(benchmark::State& state) {
    alarmGridRefills(state, true);
}
BENCHMARK(BM_AlarmGridFillAndPaint)
    ->ArgName("uiLang")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

// What one pen cell of the alarm grid shows for one set of settings: its text, or its colour where
// the cell is a colour.
struct CellContent {
    QString text;
    std::optional<QColor> colour;
};

// What a plain table needs to stand in for the alarm grid's pen cells: the view's geometry (it
// decides which changed items cost a repaint region), the cells' set-up roles (alignment, the
// column groups' colours) and what the cells show for each of the two sets of settings.
struct GridCopy {
    int rows = 0;
    int cols = 0;
    double gridCells = 0;
    QSize viewport;
    std::vector<int> widths;
    std::vector<int> heights;
    std::vector<QTableWidgetItem> setUp;
    std::array<std::vector<CellContent>, 2> contents;
};

GridCopy copyOfAlarmGrid(Environment& env) {
    GridCopy copy;
    AlarmGrid dialog(*env.image, env.codec, env.codePage);
    dialog.show();
    QCoreApplication::processEvents();
    const SettingsGrid& grid = dialog.grid();
    copy.rows = grid.rows() - grid.fixedRows();
    copy.cols = grid.cols() - grid.fixedCols();
    copy.gridCells = static_cast<double>(grid.rows() * grid.cols());
    const auto* view = qobject_cast<const QTableView*>(grid.table());
    copy.viewport = view->viewport()->size();
    for (int c = 0; c < copy.cols; ++c) {
        copy.widths.push_back(view->columnWidth(c));
    }
    for (int r = 0; r < copy.rows; ++r) {
        copy.heights.push_back(view->rowHeight(r));
        for (int c = 0; c < copy.cols; ++c) {
            const QModelIndex index = view->model()->index(r, c);
            QTableWidgetItem& item = copy.setUp.emplace_back();
            item.setFlags(index.flags());
            for (const int role : {Qt::TextAlignmentRole, Qt::BackgroundRole}) {
                if (const QVariant value = index.data(role); value.isValid()) {
                    item.setData(role, value);
                }
            }
        }
    }
    const auto colours = [&grid] {
        std::vector<std::optional<std::uint32_t>> all;
        for (int r = grid.fixedRows(); r < grid.rows(); ++r) {
            for (int c = grid.fixedCols(); c < grid.cols(); ++c) {
                all.push_back(grid.backColorAt(r, c));
            }
        }
        return all;
    };
    std::array<std::vector<std::optional<std::uint32_t>>, 2> colour;
    for (int v : {1, 0}) {
        *env.image = env.variants[static_cast<std::size_t>(v)];
        dialog.fillCells(-1, -1);
        colour[static_cast<std::size_t>(v)] = colours();
        std::vector<CellContent>& cells = copy.contents[static_cast<std::size_t>(v)];
        for (int r = grid.fixedRows(); r < grid.rows(); ++r) {
            for (int c = grid.fixedCols(); c < grid.cols(); ++c) {
                cells.push_back({grid.shownTextAt(r, c), std::nullopt});
            }
        }
    }
    // The colour cells are those whose colour follows the settings.
    for (std::size_t i = 0; i < colour[0].size(); ++i) {
        if (colour[0][i] != colour[1][i]) {
            for (std::size_t v = 0; v < 2; ++v) {
                copy.contents[v][i].colour = colourFromRef(colour[v][i].value_or(0));
            }
        }
    }
    return copy;
}

// The yardstick of BM_AlarmGridFill: a plain QTableWidget of the same pen cells, shown at the
// same size, its items refilled with the same texts and colours in turn; painted after each
// refill when `paint`.
void plainTableFill(benchmark::State& state, bool paint) {
    Environment env(languageIdOf(state));
    const GridCopy copy = copyOfAlarmGrid(env);
    QTableWidget table(copy.rows, copy.cols);
    for (int r = 0; r < copy.rows; ++r) {
        table.setRowHeight(r, copy.heights[static_cast<std::size_t>(r)]);
        for (int c = 0; c < copy.cols; ++c) {
            table.setItem(r, c, copy.setUp[static_cast<std::size_t>(r * copy.cols + c)].clone());
        }
    }
    for (int c = 0; c < copy.cols; ++c) {
        table.setColumnWidth(c, copy.widths[static_cast<std::size_t>(c)]);
    }
    const auto fill = [&table, &copy](const std::vector<CellContent>& cells) {
        std::size_t i = 0;
        for (int r = 0; r < copy.rows; ++r) {
            for (int c = 0; c < copy.cols; ++c, ++i) {
                QTableWidgetItem* item = table.item(r, c);
                if (cells[i].colour) {
                    item->setBackground(*cells[i].colour);
                } else {
                    item->setText(cells[i].text);
                }
            }
        }
    };
    fill(copy.contents[0]);
    table.show();
    QCoreApplication::processEvents();
    table.resize(table.size() + copy.viewport - table.viewport()->size());
    QCoreApplication::processEvents();
    std::size_t pass = 0;
    for (auto _ : state) {
        fill(copy.contents[++pass % 2]);
        if (paint) {
            QCoreApplication::processEvents();
        }
    }
    // Counted as the alarm grid counts its cells, so that the rates compare.
    state.counters["cells"] = copy.gridCells;
    state.counters["cells/s"] = benchmark::Counter(
        copy.gridCells * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
void BM_PlainTableFill(benchmark::State& state) {
    plainTableFill(state, false);
}
BENCHMARK(BM_PlainTableFill)->ArgName("uiLang")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The yardstick of BM_AlarmGridFillAndPaint.
void BM_PlainTableFillAndPaint(benchmark::State& state) {
    plainTableFill(state, true);
}
BENCHMARK(BM_PlainTableFillAndPaint)
    ->ArgName("uiLang")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

} // namespace
