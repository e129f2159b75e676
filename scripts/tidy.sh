#!/usr/bin/env bash
# The naming check of .clang-tidy over every file the debug build compiles; any warning fails.
#   scripts/tidy.sh [--fix]   --fix renames in place (clang-apply-replacements)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh clang-tidy
cmake --preset debug -DQUELD_WERROR=ON >/dev/null
# The moc and resource sources must exist before their includers can be parsed.
cmake --build --preset debug
fix=()
if [ "${1:-}" = "--fix" ]; then
    fix=(-fix)
fi
root="$(pwd)"
# run-clang-tidy 14 cannot pass --warnings-as-errors: any warning it prints fails the check.
status=0
# clang reads GCC's command lines: an option only GCC knows is no finding of ours.
run-clang-tidy -p build/debug -j "$(nproc)" -quiet "${fix[@]}" \
    -checks='-*,readability-identifier-naming' -extra-arg=-Wno-unknown-warning-option \
    "^${root}/(src|tools|tests|bench|fuzz)/" > build/tidy.log 2>&1 || status=$?
if [ "$status" -ne 0 ] || grep -qE 'warning:|error:' build/tidy.log; then
    sed 's/\x1b\[[0-9;]*m//g' build/tidy.log | grep -E 'warning:|error:' | sort -u
    echo "clang-tidy: the naming check failed (build/tidy.log)"
    exit 1
fi
echo "clang-tidy: naming check clean"
