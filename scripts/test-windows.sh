#!/usr/bin/env bash
# The Windows build, proven under Wine: builds the toolchain when the cache lacks it
# (scripts/windows-toolchain.sh), cross-builds the project with warnings as errors (preset
# "windows") and runs the whole suite under Wine on a Japanese system (code page 932) and on an
# English one (1252). The installer has a check of its own, scripts/check-installer-windows.sh;
# scripts/ci-windows.sh runs both.
#
#   scripts/test-windows.sh [CTEST-ARGUMENTS...]
#   QUELD_WINDOWS_BUILD_DIR chooses the build folder (default build/windows).
set -euo pipefail
cd "$(dirname "$0")/.."

ctest_args=("$@")

# shellcheck source=scripts/windows-wine.sh
. scripts/windows-wine.sh
trap 'stop_wine "$build/wine-prefix"' EXIT

t=$(now)
prefix=$(scripts/windows-toolchain.sh --print-prefix)
step "toolchain" "$t"
export QUELD_WINDOWS_PREFIX=$prefix
# One prefix for the build's test listing and the suite, fresh for every run.
t=$(now)
new_wine_prefix "$build/wine-prefix"
step "Wine prefix" "$t"

# A build configured on another toolchain starts afresh: its cache names that toolchain's Qt.
configured=$(sed -n 's/^QUELD_WINDOWS_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
if [ -n "$configured" ] && [ "$configured" != "$prefix" ]; then
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
t=$(now)
cmake --preset windows -B "$build" -DQUELD_WERROR=ON -DQUELD_WINDOWS_PREFIX="$prefix" >/dev/null
cmake --build "$build" --config Debug
step "project build (Debug)" "$t"

failed=()
flaky_log=$build/flaky-tests.txt
: >"$flaky_log"
# A few tests of the link and the single-instance lock depend on timing, which under Wine on a
# busy machine sometimes goes wrong: a test that times out is repeated by ctest, a failed test
# runs once more, and one that passes only so is named at the end (and the run passes) so that it
# is seen without failing CI.
run_ctest() { # label, ctest arguments
    local label=$1 logs=$build/ctest-${1//[^A-Za-z0-9]/_}
    shift
    # Only loopback can be reached, as for the Linux suite. The outputs are kept for the listing
    # of the tests that passed only when run again: ctest's own repeat after a timeout says so in
    # its output alone.
    local ok=1
    scripts/loopback-only.sh ctest --test-dir "$build" -C Debug --output-on-failure \
        --repeat after-timeout:2 "$@" 2>&1 | tee "$logs-1.txt" || ok=0
    : >"$logs-2.txt"
    if [ "$ok" -eq 0 ]; then
        local again names list=$build/Testing/Temporary/LastTestsFailed.log
        [ -s "$list" ] || return 1
        # By name: ctest numbers the tests of each run after its own selection.
        names=$(sed 's/^[0-9]*://' "$list")
        again=$(tr '\n' ' ' <<<"$names")
        echo "--- running the failed tests once more: $again"
        ok=1
        # shellcheck disable=SC2001,SC2016 # one regular expression of all the names
        scripts/loopback-only.sh ctest --test-dir "$build" -C Debug --output-on-failure \
            -R "^($(sed 's/[][\.*^$()+?{}|]/\\&/g' <<<"$names" | paste -sd '|'))\$" 2>&1 |
            tee "$logs-2.txt" || ok=0
    fi
    scripts/flaky-tests.sh "$logs-1.txt" "$logs-2.txt" | sed "s/^/$label: /" >>"$flaky_log"
    [ "$ok" -eq 1 ]
}
run_suite() { # LANG value, label
    local lang=$1 label=$2
    echo "--- suite under Wine, LANG=$lang"
    local t0 ok=1
    t0=$(now)
    (
        unset LC_ALL LC_CTYPE LC_MESSAGES
        export LANG=$lang
        run_ctest "$label" -j "$(nproc)" "${ctest_args[@]}"
    ) || ok=0
    step "suite, $label" "$t0"
    [ "$ok" -eq 1 ] || failed+=("suite $label")
}
# Tests written for the other code page say so and are skipped.
run_suite ja_JP.UTF-8 "Japanese (932)"
run_suite en_US.UTF-8 "English (1252)"

report_times
if [ -s "$flaky_log" ]; then
    echo "--- passed only when run again (timing under Wine):"
    cat "$flaky_log"
fi
if [ ${#failed[@]} -gt 0 ]; then
    echo "FAILED: ${failed[*]}" >&2
    exit 1
fi
echo "Windows build and suite under Wine: passed"
