#!/usr/bin/env bash
# The Windows installer, checked under Wine in a fresh prefix: a silent install (programs,
# DLLs, plugins, translation, Start-menu entry, .QDP70 file type), the installed queldctl
# against the Linux build, the installed program's pictures of its main window, and a silent
# uninstall. Builds the installer first (scripts/package-windows.sh) unless one is given.
#
#   scripts/check-installer-windows.sh [--update-pictures] [SETUP.exe]
#     --update-pictures  copies the installed program's pictures to docs/main-window-windows-*.png
#   QUELD_WINDOWS_BUILD_DIR chooses the build folder (default build/windows).
set -euo pipefail
cd "$(dirname "$0")/.."

update_pictures=0
setup=
for arg in "$@"; do
    case "$arg" in
    --update-pictures) update_pictures=1 ;;
    -*)
        echo "usage: $0 [--update-pictures] [SETUP.exe]" >&2
        exit 2
        ;;
    *) setup=$arg ;;
    esac
done

# shellcheck source=scripts/windows-wine.sh
. scripts/windows-wine.sh
trap 'stop_wine "$build/wine-install-prefix"' EXIT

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

if [ -z "$setup" ]; then
    t=$(now)
    setup=$(scripts/package-windows.sh | tail -1)
    step "installer build (Release)" "$t"
fi
case "$setup" in /*) ;; *) setup=$(pwd)/$setup ;; esac
t=$(now)
ok=1
(check_installer "$setup") || ok=0
step "installer under Wine" "$t"
report_times
if [ "$ok" -eq 0 ]; then
    echo "FAILED: installer" >&2
    exit 1
fi
echo "Windows installer under Wine: passed"
