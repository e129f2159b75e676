#!/usr/bin/env bash
# Builds (incrementally) and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
if [ -x build/release/src/ui/queldbld ]; then
    exec build/release/src/ui/queldbld "$@"
fi
exec build/release/tools/queldctl/queldctl --help
