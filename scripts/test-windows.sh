#!/usr/bin/env bash
# The Windows build, proven under Wine: builds the toolchain when the cache lacks it
# (scripts/windows-toolchain.sh), cross-builds the project with warnings as errors (preset
# "windows"), runs the whole suite under Wine on a Japanese system (code page 932) and on an
# English one (1252), then builds the installer (scripts/package-windows.sh) and checks it in a
# fresh Wine prefix: a silent install, the installed queldctl against the Linux build, and the
# installed program's pictures of its main window.
#
#   scripts/test-windows.sh [--no-installer] [--update-pictures] [CTEST-ARGUMENTS...]
#     --no-installer     the build and the suite only
#     --update-pictures  copies the installed program's pictures to docs/main-window-windows-*.png
#   QUELD_WINDOWS_BUILD_DIR chooses the build folder (default build/windows).
set -euo pipefail
cd "$(dirname "$0")/.."

installer=1
update_pictures=0
ctest_args=()
for arg in "$@"; do
    case "$arg" in
    --no-installer) installer=0 ;;
    --update-pictures) update_pictures=1 ;;
    *) ctest_args+=("$arg") ;;
    esac
done

now() { date +%s; }
times=()
step() { # name, start time
    times+=("$(printf '%-28s %5d s' "$1" $(($(now) - $2)))")
}
report_times() {
    echo "--- times"
    printf '%s\n' "${times[@]}"
}

t=$(now)
prefix=$(scripts/windows-toolchain.sh --print-prefix)
step "toolchain" "$t"
export QUELD_WINDOWS_PREFIX=$prefix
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
# Quiet, but for the address space errors that cmake/wine-run.sh looks for.
export WINEDEBUG=-all,err+virtual
export WINEDLLOVERRIDES=mscoree,mshtml=
wine_log=$build/wine.log
: >"$wine_log"
stop_wine() {
    local p
    for p in "$build/wine-prefix" "$build/wine-install-prefix"; do
        [ -d "$p" ] && WINEPREFIX=$p wineserver -k 2>/dev/null
    done
    return 0
}
trap stop_wine EXIT
# One prefix for the build's test listing and the suite, fresh for every run.
t=$(now)
new_wine_prefix "$build/wine-prefix"
step "Wine prefix" "$t"

# A build configured on another toolchain starts afresh: its cache names that toolchain's Qt.
configured=$(sed -n 's/^QUELD_WINDOWS_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
if [ -n "$configured" ] && [ "$configured" != "$prefix" ]; then
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
t=$(now)
cmake --preset windows -B "$build" -DQUELD_WERROR=ON -DQUELD_WINDOWS_PREFIX="$prefix" >/dev/null
cmake --build "$build" --config Debug
step "project build (Debug)" "$t"

failed=()
flaky_log=$build/flaky-tests.txt
: >"$flaky_log"
# A few tests of the link and the single-instance lock depend on timing, which under Wine on a
# busy machine sometimes goes wrong: a failed test runs once more, and one that then passes is
# named at the end (and the run passes) so that it is seen without failing CI.
run_ctest() { # label, ctest arguments
    local label=$1
    shift
    # Only loopback can be reached, as for the Linux suite.
    scripts/loopback-only.sh ctest --test-dir "$build" -C Debug --output-on-failure \
        --repeat after-timeout:2 "$@" && return 0
    local again names list=$build/Testing/Temporary/LastTestsFailed.log
    [ -s "$list" ] || return 1
    # By name: ctest numbers the tests of each run after its own selection.
    names=$(sed 's/^[0-9]*://' "$list")
    again=$(tr '\n' ' ' <<<"$names")
    echo "--- running the failed tests once more: $again"
    scripts/loopback-only.sh ctest --test-dir "$build" -C Debug --output-on-failure \
        -R "^($(sed 's/[][\.*^$()+?{}|]/\\&/g' <<<"$names" | paste -sd '|'))\$" || return 1
    echo "$label: $again" >>"$flaky_log"
}
run_suite() { # LANG value, label
    local lang=$1 label=$2
    echo "--- suite under Wine, LANG=$lang"
    local t0 ok=1
    t0=$(now)
    (
        unset LC_ALL LC_CTYPE LC_MESSAGES
        export LANG=$lang
        run_ctest "$label" -j "$(nproc)" "${ctest_args[@]}"
    ) || ok=0
    step "suite, $label" "$t0"
    [ "$ok" -eq 1 ] || failed+=("suite $label")
}
# Tests written for the other code page say so and are skipped.
run_suite ja_JP.UTF-8 "Japanese (932)"
run_suite en_US.UTF-8 "English (1252)"

windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# PNG signature, then a width and height of a whole window.
is_window_picture() {
    [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || return 1
    local w h
    w=$(od -An -tu1 -j16 -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }')
    h=$(od -An -tu1 -j20 -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }')
    echo "$(basename "$1"): ${w}x${h}"
    [ "$w" -ge 400 ] && [ "$h" -ge 300 ]
}

check_installer() {
    local setup=$1 out=$build/installer-check
    rm -rf "$out"
    mkdir -p "$out"
    # The installed programs find nothing of the build: only what the installer put there.
    unset WINEPATH
    new_wine_prefix "$build/wine-install-prefix"
    # Bounded, so that a program that hangs fails the check.
    local wine_program
    wine_program=$(type -P wine)
    wine() { timeout 120 "$wine_program" "$@"; }

    echo "--- silent install of $(basename "$setup")"
    wine "$(windows_path "$setup")" /S || { echo "the installer failed" >&2; return 1; }
    local dir="$WINEPREFIX/drive_c/Program Files/QUELDBLD" win='C:\Program Files\QUELDBLD'
    local f missing=0
    for f in queldbld.exe queldctl.exe queld-recorder-sim.exe qt.conf queldbld.ico \
        Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll Qt6Network.dll platforms/qwindows.dll \
        styles/qwindowsvistastyle.dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll \
        translations/qtbase_ja.qm Uninstall.exe \
        "../../ProgramData/Microsoft/Windows/Start Menu/Programs/QUELDBLD/QUELDBLD.lnk"; do
        [ -f "$dir/$f" ] || { echo "not installed: $f" >&2; missing=1; }
    done
    [ "$missing" -eq 0 ] || return 1
    local open
    open=$(wine reg query 'HKCR\QUELDBLD.SettingFile\shell\open\command' /ve 2>/dev/null | tr -d '\r')
    grep -qF "\"$win\\queldbld.exe\" \"%1\"" <<<"$open" || {
        echo "setting files do not open in the program: $open" >&2
        return 1
    }
    wine reg query 'HKCR\.QDP70' /ve 2>/dev/null | tr -d '\r' | grep -q QUELDBLD.SettingFile || {
        echo ".QDP70 is not the program's file type" >&2
        return 1
    }
    echo "installed: programs, DLLs, plugins, translation, Start menu entry, .QDP70 file type"

    echo "--- installed queldctl against the Linux build"
    cmake --preset debug -DQUELD_WERROR=ON >/dev/null
    cmake --build --preset debug --target queldctl >/dev/null
    local id lang
    for id in 1033 1041; do
        lang=en_US.UTF-8
        [ "$id" -eq 1041 ] && lang=ja_JP.UTF-8
        build/debug/tools/queldctl/queldctl --language-id "$id" factory -o "$out/linux-$id.QDP70"
        LANG=$lang wine "$win\queldctl.exe" --language-id "$id" factory \
            -o "$(windows_path "$out/windows-$id.QDP70")" || return 1
        cmp "$out/linux-$id.QDP70" "$out/windows-$id.QDP70" || return 1
        echo "language id $id: the same $(stat -c %s "$out/windows-$id.QDP70") bytes"
    done

    echo "--- installed queldbld --grab"
    local face picture
    for lang in en_US ja_JP; do
        # Windows' dialog font is not in Wine, whose own stand-in leaves edit fields blank: the
        # font that Windows itself would show in that language takes its place.
        face="DejaVu Sans"
        [ "$lang" = ja_JP ] && face="Noto Sans CJK JP"
        for f in "MS Shell Dlg" "MS Shell Dlg 2"; do
            wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$f" /d "$face" /f \
                >>"$wine_log" 2>&1
        done
        picture=$out/main-window-windows-${lang%_*}.png
        LANG=$lang.UTF-8 wine "$win\queldbld.exe" --grab "$(windows_path "$picture")" || return 1
        is_window_picture "$picture" || return 1
    done
    if [ "$update_pictures" -eq 1 ]; then
        cp "$out"/main-window-windows-{en,ja}.png docs/
        echo "docs/main-window-windows-{en,ja}.png updated"
    fi

    echo "--- silent uninstall"
    # The uninstaller runs from a copy of itself and returns at once: wait for the copy.
    wine "$win\Uninstall.exe" /S || return 1
    local i
    for ((i = 0; i < 60; ++i)); do
        [ -e "$dir/queldbld.exe" ] || break
        sleep 1
    done
    sleep 1
    for f in queldbld.exe Qt6Core.dll platforms/qwindows.dll; do
        [ ! -e "$dir/$f" ] || { echo "left behind: $f" >&2; return 1; }
    done
    if wine reg query 'HKCR\QUELDBLD.SettingFile' >/dev/null 2>&1; then
        echo "the file type stayed registered" >&2
        return 1
    fi
    echo "uninstalled: programs and file type gone"
}

if [ "$installer" -eq 1 ]; then
    t=$(now)
    setup=$(scripts/package-windows.sh | tail -1)
    step "installer build (Release)" "$t"
    t=$(now)
    if ! (check_installer "$(pwd)/$setup"); then
        failed+=("installer")
    fi
    step "installer under Wine" "$t"
fi

report_times
if [ -s "$flaky_log" ]; then
    echo "--- passed only when run again (timing under Wine):"
    cat "$flaky_log"
fi
if [ ${#failed[@]} -gt 0 ]; then
    echo "FAILED: ${failed[*]}" >&2
    exit 1
fi
echo "Windows build, suite under Wine$([ "$installer" -eq 1 ] && echo " and installer"): passed"
