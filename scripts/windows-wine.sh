# Sourced by scripts/test-windows.sh and scripts/check-installer-windows.sh: the Windows build
# folder, its Unix locales, fresh Wine prefixes and Windows paths. Expects to run from the
# project's root; sets `build` (QUELD_WINDOWS_BUILD_DIR, default build/windows) and `wine_log`.
# shellcheck shell=bash

build=${QUELD_WINDOWS_BUILD_DIR:-build/windows}
mkdir -p "$build"
build=$(cd "$build" && pwd)

# Wine takes its code page and language from the Unix locale, which must exist for that.
locales=$build/locales
export LOCPATH=$locales
for l in ja_JP en_US; do
    if [ ! -d "$locales/$l.UTF-8" ]; then
        mkdir -p "$locales"
        localedef -i "$l" -f UTF-8 "$locales/$l.UTF-8"
    fi
done

# Quiet, but for the address space errors that cmake/wine-run.sh looks for.
export WINEDEBUG=-all,err+virtual
export WINEDLLOVERRIDES=mscoree,mshtml=
wine_log=$build/wine.log
touch "$wine_log"

# A fresh Wine prefix, its server and services started here with their output in a log:
# started from a test instead, they would hold that test's output pipe open after it ended.
# There is no X display: Wine's null display driver lets programs open windows all the same,
# and without it every program with a window waits some 20 s for the desktop. The desktop
# process took the default driver at the boot; a restart gives it this one.
new_wine_prefix() {
    export WINEPREFIX=$1
    WINEPREFIX=$1 wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    {
        wineserver -p
        wine wineboot --init
        wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f
        wineserver -k
        wineserver -w
        wineserver -p
        wine wineboot
    } >>"$wine_log" 2>&1
    touch "$WINEPREFIX/queld-ready" # as cmake/wine-run.sh would prepare it
}

# Stops the servers of the given prefixes (on exit: none may outlive the script).
stop_wine() {
    local p
    for p in "$@"; do
        [ -d "$p" ] && WINEPREFIX=$p wineserver -k 2>/dev/null
    done
    return 0
}

windows_path() { printf 'Z:%s' "${1//\//\\}"; }

now() { date +%s; }
times=()
step() { # name, start time
    times+=("$(printf '%-28s %5d s' "$1" $(($(now) - $2)))")
}
report_times() {
    echo "--- times"
    printf '%s\n' "${times[@]}"
}
