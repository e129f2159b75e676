#!/usr/bin/env bash
# Builds the Windows installer (NSIS) and a ZIP of the same files on Linux: the toolchain when
# the cache lacks it, the Release programs of the "windows" preset with warnings as errors, then
# CPack. Prints the installer's path on the last line.
#   QUELD_WINDOWS_BUILD_DIR chooses the build folder (default build/windows).
set -euo pipefail
cd "$(dirname "$0")/.."

prefix=$(scripts/windows-toolchain.sh --print-prefix)
build=${QUELD_WINDOWS_BUILD_DIR:-build/windows}
# A build configured on another toolchain starts afresh: its cache names that toolchain's Qt.
configured=$(sed -n 's/^QUELD_WINDOWS_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
if [ -n "$configured" ] && [ "$configured" != "$prefix" ]; then
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
cmake --preset windows -B "$build" -DQUELD_WERROR=ON -DQUELD_WINDOWS_PREFIX="$prefix" >/dev/null
cmake --build "$build" --config Release --target queldbld queldctl queld-recorder-sim
out=$build/package
rm -rf "$out"
cpack --config "$build/CPackConfig.cmake" -C Release -G "NSIS;ZIP" -B "$out" \
    >"$build/cpack.log" 2>&1 || {
    cat "$build/cpack.log" >&2
    exit 1
}
rm -rf "$out/_CPack_Packages"
ls -l "$out"/*.exe "$out"/*.zip >&2
ls "$out"/*.exe
