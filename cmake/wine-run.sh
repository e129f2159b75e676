#!/usr/bin/env bash
# Runs a program of the Windows build under Wine, as the cross build's emulator:
#     wine-run.sh TOOLCHAIN_DIR DEFAULT_WINEPREFIX PROGRAM [ARG...]
# The toolkit's and the compiler's DLLs are found through WINEPATH. WINEPREFIX (when unset, the
# default given) and LANG (the code page and the language) pass through.
# Wine writes CRLF line ends; they are turned into LF so that test listings parse as on Linux.
set -uo pipefail
toolchain=$1
export WINEPREFIX=${WINEPREFIX:-$2}
shift 2
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
WINEPATH="$(windows_path "$toolchain/qt/bin");$(windows_path "$toolchain/mingw-runtime")"
export WINEPATH
wine "$@" | tr -d '\r'
