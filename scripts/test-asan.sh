#!/usr/bin/env bash
# Builds the whole tree with address and undefined behaviour sanitizers (the asan preset) and runs
# every test, where only loopback can be reached (see scripts/loopback-only.sh). Any sanitizer
# report fails its test: undefined behaviour aborts, and a leak makes the process exit non-zero.
# Extra arguments go to ctest.
#   QUELD_ASAN_BUILD_DIR chooses the build folder (default build/asan).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh iproute2
build=${QUELD_ASAN_BUILD_DIR:-build/asan}
cmake --preset asan -B "$build" -DQUELD_WERROR=ON -DQUELD_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build"

export QT_QPA_PLATFORM=offscreen
# Qt's own event dispatcher rather than GLib's: LeakSanitizer's tracer crashes walking the dynamic
# thread-local storage GLib's per-thread data leaves (seen with the PDF report's pictures).
export QT_NO_GLIB=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
logs=$build/ctest-asan
# A failure is run once more: LeakSanitizer's tracer itself can crash at a process's end on a
# loaded machine. A test that then passes is named as flaky at the end; one that fails again fails.
if scripts/loopback-only.sh ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@" 2>&1 |
    tee "$logs-1.txt"; then
    exit 0
fi
echo "--- running the failed tests once more"
status=0
scripts/loopback-only.sh ctest --test-dir "$build" --output-on-failure --rerun-failed 2>&1 |
    tee "$logs-2.txt" || status=$?
flaky=$(scripts/flaky-tests.sh "$logs-1.txt" "$logs-2.txt")
if [ -n "$flaky" ]; then
    echo "--- flaky (passed only when run again):"
    echo "$flaky"
fi
exit "$status"
