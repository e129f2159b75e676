#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when some are missing.
#   scripts/deps.sh [PACKAGE...]   also the packages named (for example the fuzzing compiler)
set -euo pipefail

packages=(
    cmake ninja-build g++ python3
    qt6-base-dev qt6-translations-l10n fonts-noto-cjk
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    poppler-utils util-linux libyaml-cpp-dev python3-jsonschema python3-yaml
    "$@"
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
