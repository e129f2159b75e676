#!/usr/bin/env bash
# Names the tests that passed only when run again. Reads ctest's output of one run and of the runs
# that repeated its failures, in the order they ran (files, or standard input): a test with any
# other result before a "Passed" is printed, once. ctest's own repeats (--repeat after-timeout or
# until-pass) print each attempt's result the same way, so they count too.
#   scripts/flaky-tests.sh [CTEST-OUTPUT...]
set -euo pipefail

awk '
# "12/340 Test #17: Name ......***Timeout  30.01 sec", or without the count for a repeat. The time
# at the end keeps a test'\''s own output that looks alike from counting.
/^ *([0-9]+\/[0-9]+ +)?Test +#[0-9]+: .* [0-9.]+ sec$/ {
    name = $0
    sub(/^ *([0-9]+\/[0-9]+ +)?Test +#[0-9]+: /, "", name)
    # Up to the first space: the dots after a name begin with one, and so does the note of a
    # parameterised test'\''s parameter ("  # GetParam() = ..."), which is left off.
    sub(/ .*/, "", name)
    if ($0 ~ / Passed +[0-9.]+ sec$/) {
        if ((name in failed) && !(name in printed)) {
            print name
            printed[name] = 1
        }
    } else if ($0 ~ /\*\*\*[A-Za-z][^*]* +[0-9.]+ sec$/) {
        failed[name] = 1
    }
}
' "$@"
