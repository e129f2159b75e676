#!/usr/bin/env bash
# Runs every benchmark in the release build, then the ratios that the speed goals are set in:
#     scripts/bench.sh [--ratios]
# --ratios skips the full benchmark run (the settings text's benchmarks run for their ratios
# only; build/release/bench/queld_text_bench runs them all). Each ratio is the median of alternating pairs of the
# program's figure and its yardstick's (PAIRS, default 7, for the benchmarks; STARTUP_PAIRS,
# default 21, for the start-ups, which take a few tens of milliseconds each), the order switching
# from pair to pair so that neither always runs on a warmer machine. The machine's load is printed
# before and after: under load every figure is slower and noisier, and the start-up ratios come
# closer to 1 as waiting for a processor takes a larger share of both.
#
# BENCH_CPUS (a taskset list such as 8-11) pins both sides of every pair to the same processors,
# so that other work on a busy machine weighs on both alike; give a few, not one, since the toolkit
# paints with a pool of threads. The start-ups run with a runtime folder on a tmpfs, as a desktop
# session gives them (the single-instance lock lives there, and syncing it to a disk would be
# counted against the program alone); an XDG_RUNTIME_DIR already set is kept.
set -euo pipefail
cd "$(dirname "$0")/.."

pairs=${PAIRS:-7}
startup_pairs=${STARTUP_PAIRS:-21}
full=1
case "${1:-}" in
--ratios) full=0 ;;
"") ;;
*)
    echo "usage: scripts/bench.sh [--ratios]" >&2
    exit 2
    ;;
esac

scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
bench=build/release/bench
program=build/release/src/ui/queldbld
# No display needed; the offscreen platform warns about window hints it ignores.
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
quiet() { "$@" 2> >(grep -v 'propagateSizeHints' >&2); }
pin=()
if [[ -n ${BENCH_CPUS:-} ]]; then
    pin=(taskset -c "$BENCH_CPUS")
fi
cleanup=()
trap 'rm -rf "${cleanup[@]}"' EXIT
if [[ -z ${XDG_RUNTIME_DIR:-} && -d /dev/shm ]]; then
    XDG_RUNTIME_DIR=$(mktemp -d /dev/shm/queld-bench-runtime.XXXXXX)
    export XDG_RUNTIME_DIR
    cleanup+=("$XDG_RUNTIME_DIR")
fi

echo "load: $(uptime)"
echo "processors: ${BENCH_CPUS:-any}; runtime folder: ${XDG_RUNTIME_DIR:-the default}"
if ((full)); then
    "$bench/queld_core_bench"
    quiet "$bench/queld_ui_bench"
fi

# --- Figures ---------------------------------------------------------------------------------

# Milliseconds per iteration of one GUI benchmark.
bench_ms() {
    "${pin[@]}" "$bench/queld_ui_bench" --benchmark_filter="^$1\$" --benchmark_min_time=0.3 \
        --benchmark_format=json 2>/dev/null |
        python3 -c 'import json, sys; print(json.load(sys.stdin)["benchmarks"][0]["real_time"])'
}

# Milliseconds from process creation to the first paint, as the program itself reports them.
paint_ms() {
    "${pin[@]}" "$1" --measure-startup --language-id "$2" 2>/dev/null |
        awk -F': ' '/painted/ { print $2 + 0; found = 1 } END { exit !found }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# ratio PAIRS LABEL BOUND "FIGURE ARGS" "YARDSTICK ARGS": the median of the pairs' ratios, with
# the medians of both figures, against its bound: "<=N" (a time: at most N times the yardstick's)
# or ">=N" (a throughput: at least N times).
ratio() {
    local n=$1 label=$2 bound=$3 a=$4 b=$5 x y
    local xs=() ys=() rs=()
    for ((i = 0; i < n; ++i)); do
        if ((i % 2 == 0)); then
            x=$($a)
            y=$($b)
        else
            y=$($b)
            x=$($a)
        fi
        xs+=("$x") ys+=("$y")
        rs+=("$(awk -v x="$x" -v y="$y" 'BEGIN { printf "%.4f", x / y }')")
    done
    awk -v label="$label" -v n="$n" -v bound="$bound" -v r="$(printf '%s\n' "${rs[@]}" | median)" \
        -v x="$(printf '%s\n' "${xs[@]}" | median)" -v y="$(printf '%s\n' "${ys[@]}" | median)" \
        'BEGIN { op = substr(bound, 1, 2); limit = substr(bound, 3) + 0
                 ok = op == "<=" ? r <= limit : r >= limit
                 printf "%-44s %3d %6.3f  %10.3f %10.3f   %s %.2f  %s\n", label, n, r, x, y, op,
                        limit, ok ? "ok" : "MISSED" }'
}

# --- Ratios ----------------------------------------------------------------------------------

echo
echo "ratios: medians of alternating pairs"
printf '%-44s %3s %6s  %10s %10s   %s\n' "(figures in ms)" pairs ratio program yardstick bound
ratio "$pairs" "alarm grid fill / plain table fill (en)" "<=1.2" \
    "bench_ms BM_AlarmGridFill/uiLang:1" "bench_ms BM_PlainTableFill/uiLang:1"
ratio "$pairs" "alarm grid fill / plain table fill (ja)" "<=1.2" \
    "bench_ms BM_AlarmGridFill/uiLang:0" "bench_ms BM_PlainTableFill/uiLang:0"
# The same with the paint that shows the refill, to the same bound: the fill must not merely leave
# its work to the paint.
ratio "$pairs" "alarm grid fill+paint / plain table (en)" "<=1.2" \
    "bench_ms BM_AlarmGridFillAndPaint/uiLang:1" "bench_ms BM_PlainTableFillAndPaint/uiLang:1"
ratio "$pairs" "alarm grid fill+paint / plain table (ja)" "<=1.2" \
    "bench_ms BM_AlarmGridFillAndPaint/uiLang:0" "bench_ms BM_PlainTableFillAndPaint/uiLang:0"
ratio "$startup_pairs" "start to first paint / plain dialog (en)" "<=1.2" \
    "paint_ms $program 1033" "paint_ms $bench/queld_plain_dialog 1033"
ratio "$startup_pairs" "start to first paint / plain dialog (ja)" "<=1.2" \
    "paint_ms $program 1041" "paint_ms $bench/queld_plain_dialog 1041"
# The card writer (queldctl cf-create) against dd of the same bytes, on the project's disk and on a
# tmpfs: scripts/bench-cf.sh, CF_PAIRS (default 5) pairs each.
cf_pairs=${CF_PAIRS:-5}
PAIRS=$cf_pairs scripts/bench-cf.sh build/bench-cf/run | grep -v '^load:'
if [[ -d /dev/shm ]]; then
    shm=$(mktemp -d /dev/shm/queld-bench-cf.XXXXXX)
    PAIRS=$cf_pairs scripts/bench-cf.sh "$shm" | grep -v '^load:' || true
    rm -rf "$shm"
fi

# Milliseconds to convert 200 setting files in one call of queldctl, and in a call each: the batch
# pays the start-up once.
ctl=build/release/tools/queldctl/queldctl
batch_dir=$(mktemp -d)
cleanup+=("$batch_dir")
mkdir "$batch_dir/in" "$batch_dir/out"
"$ctl" factory -o "$batch_dir/factory.QDP70"
for ((i = 1; i <= 200; ++i)); do cp "$batch_dir/factory.QDP70" "$batch_dir/in/s$i.QDP70"; done
batch_inputs=("$batch_dir"/in/*.QDP70)
elapsed_ms() {
    local start=$EPOCHREALTIME
    "$@"
    awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f\n", (b - a) * 1000 }'
}
convert_batch() { "$ctl" convert "${batch_inputs[@]}" -o "$batch_dir/out"; }
convert_each() { for f in "${batch_inputs[@]}"; do "$ctl" convert "$f" -o "$batch_dir/out"; done; }
ratio "$pairs" "convert 200 files: one call / a call each" "<=0.1" \
    "elapsed_ms convert_batch" "elapsed_ms convert_each"

# The settings text beside the CSV report of the same record, and 200 files in one call of
# queldctl against a call each (queld_text_bench), on a tmpfs where there is one: every setting
# file is synced to the disk as it is written, and on a disk the syncs, the same for both, would
# be most of either figure.
text_ms() {
    "${pin[@]}" "$bench/queld_text_bench" --benchmark_filter="^$1\$" --benchmark_min_time=0.3 \
        --benchmark_format=json 2>/dev/null |
        python3 -c 'import json, sys; b = json.load(sys.stdin)["benchmarks"][0]
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
print(b["real_time"] * scale)'
}
ratio "$pairs" "settings text export / csvRows" "<=2" \
    "text_ms BM_ExportText" "text_ms BM_CsvRows"
ratio "$pairs" "settings text import / csvRows" "<=2" \
    "text_ms BM_ImportText" "text_ms BM_CsvRows"
text_pairs=${TEXT_PAIRS:-3}
ratio "$text_pairs" "export 200 files: one call / a call each" "<=0.1" \
    "text_ms BM_Export200InOneCall/tmpfs:1" "text_ms BM_Export200Processes/tmpfs:1/iterations:2"
ratio "$text_pairs" "import 200 files: one call / a call each" "<=0.1" \
    "text_ms BM_Import200InOneCall/tmpfs:1" "text_ms BM_Import200Processes/tmpfs:1/iterations:2"
echo "load: $(uptime)"
