#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined behaviour sanitizers) and runs each
# for a bounded time, starting from its committed seed corpus in fuzz/corpus/<target>, where only
# loopback can be reached (see scripts/loopback-only.sh). Exits non-zero on any crash, leak,
# timeout or sanitizer report; the input that showed it is kept in the build folder's artifacts/
# (add it to fuzz/corpus/<target> once the defect is fixed).
#
#   scripts/fuzz.sh [--seconds N] [--jobs N] [--seeds] [TARGET...]
#     --seconds N  fuzzing time per target (default 60, or QUELD_FUZZ_SECONDS)
#     --jobs N     targets run at the same time (default: the number of cores)
#     --seeds      rewrite the generated seeds in fuzz/corpus from our own code, then stop
#   QUELD_FUZZ_BUILD_DIR chooses the build folder (default build/fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${QUELD_FUZZ_SECONDS:-60}
jobs=$(nproc)
seeds_only=0
targets=()
while [ $# -gt 0 ]; do
    case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --seeds) seeds_only=1; shift ;;
    -*) echo "unknown option: $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
    esac
done
if [ ${#targets[@]} -eq 0 ]; then
    targets=(fuzz_setting_file fuzz_csv_report fuzz_device_text fuzz_link_exchange fuzz_recorder_sim
        fuzz_settings_text)
fi

# The compiler and libFuzzer, besides what the normal build needs.
scripts/deps.sh clang-14 libclang-rt-14-dev iproute2

build=${QUELD_FUZZ_BUILD_DIR:-build/fuzz}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++-14 -DQUELD_FUZZ=ON \
    -DQUELD_BUILD_TESTS=OFF -DQUELD_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target queld_fuzz

if [ "$seeds_only" -eq 1 ]; then
    exec "$build/fuzz/queld_fuzz_seeds" fuzz/corpus
fi

# Inputs of up to these many bytes: a setting file with some bytes past its end, a record with
# the CSV choices in front, short texts, a whole recorder transcript, a whole written image.
declare -A max_len=(
    [fuzz_setting_file]=48000
    [fuzz_csv_report]=40763
    [fuzz_device_text]=4096
    [fuzz_link_exchange]=48000
    [fuzz_recorder_sim]=48000
)

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Says once, here, when the targets will run with the system's network.
scripts/loopback-only.sh true

out="$build/fuzz-runs"
rm -rf "$out"
mkdir -p "$out" "$build/artifacts"

run_target() {
    local target=$1
    local work="$out/$target"
    mkdir -p "$work/new"
    # New inputs go to a scratch folder; the committed corpus is only read.
    scripts/loopback-only.sh "$build/fuzz/$target" -max_total_time="$seconds" \
        -max_len="${max_len[$target]:-4096}" -timeout=20 -rss_limit_mb=4096 -detect_leaks=1 \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
        "$work/new" "fuzz/corpus/$target" >"$work/log" 2>&1
}

declare -A pids=()
failed=()
finish_one() {
    local target=$1
    if wait "${pids[$target]}"; then
        echo "$target: $(grep -E 'DONE' "$out/$target/log" | tail -1)"
    else
        failed+=("$target")
        echo "$target: FAILED" >&2
        grep -E 'ERROR|SUMMARY|runtime error|fuzz check failed|Test unit written' \
            "$out/$target/log" >&2 || tail -20 "$out/$target/log" >&2
    fi
    unset "pids[$target]"
}

running=()
for target in "${targets[@]}"; do
    if [ ! -d "fuzz/corpus/$target" ]; then
        echo "no seed corpus for $target" >&2
        exit 2
    fi
    echo "fuzzing $target for ${seconds}s"
    run_target "$target" &
    pids[$target]=$!
    running+=("$target")
    if [ ${#running[@]} -ge "$jobs" ]; then
        finish_one "${running[0]}"
        running=("${running[@]:1}")
    fi
done
for target in "${running[@]}"; do
    finish_one "$target"
done

passed=$((${#targets[@]} - ${#failed[@]}))
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzzing found a defect in: ${failed[*]} (inputs in $build/artifacts)" >&2
    echo "fuzz: $passed passed, ${#failed[@]} failed"
    exit 1
fi
echo "fuzz: $passed passed, 0 failed"
