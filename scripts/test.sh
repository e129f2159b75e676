#!/usr/bin/env bash
# Builds everything (incrementally) and runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake --preset debug -DQUELD_WERROR=ON >/dev/null
cmake --build --preset debug
ctest --preset debug --output-on-failure -j "$(nproc)" "$@"
