#!/usr/bin/env bash
# scripts/flaky-tests.sh over saved ctest output (tests/data/ctest-*.txt, from a small project
# whose tests time out or fail once, always, or never; one prints a line that looks like ctest's).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lister=$here/../../scripts/flaky-tests.sh
data=$here/../data
status=0

expect() { # what, expected output, command...
    local what=$1 want=$2 got
    shift 2
    got=$("$@")
    if [ "$got" != "$want" ]; then
        printf '%s:\n  expected: %s\n  got:      %s\n' "$what" "${want//$'\n'/, }" \
            "${got//$'\n'/, }" >&2
        status=1
    fi
}

# A timeout that ctest's own repeat turned into a pass, and a failure that passed when run again;
# neither a test that never passed nor one that passed at once, nor a test's own output.
expect "first run and the run again" $'Link/LinkExchange.ReadOnce/V1\nSingleInstance.SecondStartWaits' \
    "$lister" "$data/ctest-first-run.txt" "$data/ctest-run-again.txt"
# shellcheck disable=SC2317 # called through expect
from_stdin() { "$lister" <"$1"; }
expect "first run alone, from standard input" "Link/LinkExchange.ReadOnce/V1" \
    from_stdin "$data/ctest-first-run.txt"
# A run again alone has no failure before its passes.
expect "the run again alone" "" "$lister" "$data/ctest-run-again.txt"
# The same test passing in both reruns is named once.
expect "named once" $'Link/LinkExchange.ReadOnce/V1\nSingleInstance.SecondStartWaits' \
    "$lister" "$data/ctest-first-run.txt" "$data/ctest-run-again.txt" "$data/ctest-run-again.txt"

exit "$status"
