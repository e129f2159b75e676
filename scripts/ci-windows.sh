#!/usr/bin/env bash
# CI's Windows step: scripts/test-windows.sh (cross build, the suite under Wine in Japanese and
# English), then scripts/check-installer-windows.sh (the installer under Wine), when the Windows
# toolchain is in the cache or the machine has at least 8 cores; building the toolchain takes 20 to 35 minutes on 2 cores, too long for every run of a
# small machine. Otherwise it says plainly that it skips, and succeeds.
#   QUELD_CI_WINDOWS=always|never overrides the decision.
set -euo pipefail
cd "$(dirname "$0")/.."

min_cores=8
cores=$(nproc)
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/queld-windows
mode=${QUELD_CI_WINDOWS:-auto}

# The cache key needs the package versions: install them when some toolchain is cached at all.
if compgen -G "$cache_root/qt6-base-*/complete" >/dev/null; then
    scripts/windows-toolchain.sh --packages
fi
if scripts/windows-toolchain.sh --check 2>/dev/null; then
    cached=1
else
    cached=0
fi

if [ "$mode" = never ]; then
    echo "ci-windows: SKIPPED: the Windows build and tests (QUELD_CI_WINDOWS=never)"
    exit 0
fi
if [ "$mode" != always ] && [ "$cached" -eq 0 ] && [ "$cores" -lt "$min_cores" ]; then
    echo "ci-windows: SKIPPED: the Windows build, its tests under Wine and the installer."
    echo "ci-windows: no Windows toolchain in $cache_root and only $cores cores"
    echo "ci-windows: (building it needs $min_cores or more, or run scripts/windows-toolchain.sh"
    echo "ci-windows: once on this machine and keep $cache_root between runs)"
    exit 0
fi
if [ "$cached" -eq 1 ]; then
    echo "ci-windows: the Windows toolchain is in the cache"
else
    echo "ci-windows: no Windows toolchain in the cache: building it on $cores cores"
fi
# The installer is checked even when the suite failed: both outcomes are worth seeing.
failed=()
scripts/test-windows.sh || failed+=("build and suite")
scripts/check-installer-windows.sh || failed+=("installer")
if [ ${#failed[@]} -gt 0 ]; then
    echo "ci-windows: FAILED: ${failed[*]}" >&2
    exit 1
fi
