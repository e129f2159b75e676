#!/usr/bin/env bash
# Builds everything (incrementally) and runs all tests where only loopback can be reached (see
# scripts/loopback-only.sh); the packages are installed before, with the system's network.
set -euo pipefail
cd "$(dirname "$0")/.."

# The collection's tests need Ansible and git besides the build's packages.
scripts/deps.sh iproute2 ansible-core ansible-lint git
cmake --preset debug -DQUELD_WERROR=ON >/dev/null
cmake --build --preset debug
scripts/loopback-only.sh ctest --preset debug --output-on-failure -j "$(nproc)" "$@"
