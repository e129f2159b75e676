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
# Wine's own errors about its address space stay visible: the retry below looks for one.
export WINEDEBUG=${WINEDEBUG:--all,err+virtual}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
WINEPATH="$(windows_path "$toolchain/qt/bin");$(windows_path "$toolchain/mingw-runtime")"
export WINEPATH

# A new prefix gets Wine's null display driver: there is no X display, and without it every
# program with a window waits some 20 s for a desktop. Its desktop process must start on it.
if [ ! -f "$WINEPREFIX/queld-ready" ]; then
    mkdir -p "$WINEPREFIX"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/queld-ready" ]; then
            wine wineboot --init &&
                wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f &&
                wineserver -k && wineserver -w && touch "$WINEPREFIX/queld-ready"
        fi
    ) 9>"$WINEPREFIX/.queld-lock" </dev/null >/dev/null 2>&1
fi

# Now and then Wine ends before the program runs, most often because it could not reserve its
# fixed addresses (about one start in a thousand); the program has done nothing then, so it is
# started again. A test program always writes something first: a run that failed without a word
# never got that far. Standard error is held back until the end, to look for Wine's message.
errors=$(mktemp)
output=$(mktemp)
trap 'rm -f "$errors" "$output"' EXIT
for attempt in 1 2 3; do
    wine "$@" 2>"$errors" | tr -d '\r' | tee "$output"
    status=$?
    cat "$errors" >&2
    if [ "$status" -eq 0 ] ||
        { [ -s "$output" ] && ! grep -q 'failed to map the shared user data' "$errors"; }; then
        exit "$status"
    fi
    echo "wine-run: the program did not start (attempt $attempt, status $status)" >&2
done
exit "$status"
