#!/usr/bin/env bash
# Builds the Windows cross toolchain once and reuses it: Debian's own qt6-base source built for
# x86_64-w64-mingw32 (posix threads) against Debian's host Qt tools, and GoogleTest and yaml-cpp
# (Debian's yaml-cpp source, the version libyaml-cpp-dev has) built with the same compilers. Everything lives outside the checkout, in
#     ${XDG_CACHE_HOME:-~/.cache}/queld-windows/<key>
# where the key names the qt6-base version and a digest of the configure flags, the toolchain
# file and the versions of the compiler, MinGW and GoogleTest packages. A finished toolchain is
# reused as it is; a half-built one is built again. Installs the Debian packages it needs.
#
#   scripts/windows-toolchain.sh [--print-prefix] [--check] [--packages]
#     --print-prefix  prints only the toolchain folder on standard output (progress goes to stderr)
#     --check         builds nothing: exit status 0 when the toolchain is in the cache, 1 if not
#                     (with --print-prefix it prints the folder it looked for)
#     --packages      installs the Debian packages the Windows build needs, and nothing else
#   QUELD_WINDOWS_JOBS sets the parallel build jobs (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."

print_prefix=0
check_only=0
packages_only=0
while [ $# -gt 0 ]; do
    case "$1" in
    --print-prefix) print_prefix=1; shift ;;
    --check) check_only=1; shift ;;
    --packages) packages_only=1; shift ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done
log() { echo "windows-toolchain: $*" >&2; }

# The compilers, Wine for the tests, dpkg-source for the Qt source, NSIS for the installer, and
# the locale sources that Wine's code pages need.
windows_packages=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
    binutils-mingw-w64-x86-64 wine wine64 dpkg-dev nsis fonts-dejavu-core locales
)
if [ "$check_only" -eq 0 ]; then
    scripts/deps.sh "${windows_packages[@]}" >&2
fi
[ "$packages_only" -eq 1 ] && exit 0

installed() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || true; }
# The host tools (moc, rcc, uic) come from qt6-base-dev: the target Qt must be the same version.
qt_version=$(installed qt6-base-dev)
compiler_version=$(installed g++-mingw-w64-x86-64-posix)
if [ -z "$qt_version" ] || [ -z "$compiler_version" ]; then
    log "qt6-base-dev or the MinGW compilers are not installed"
    exit 1
fi

qt_flags=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DFEATURE_pkg_config=OFF
    -DFEATURE_icu=OFF
    -DFEATURE_opengl=OFF
    -DINPUT_opengl=no
    -DFEATURE_dbus=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_xml=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_zstd=OFF
    # Its header is not in the +dfsg source.
    -DFEATURE_tabletevent=OFF
    -DFEATURE_direct2d=OFF
    # Without direct2d, qwindows.dll fails to link with it in 6.4.
    -DFEATURE_directwrite3=OFF
    -DFEATURE_vulkan=OFF
    # The bundled copies: the MinGW root may hold a zlib (wine pulls one in), and a deployed
    # program should not depend on it.
    -DFEATURE_system_zlib=OFF
    -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_freetype=OFF
    -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_png=OFF
    -DFEATURE_system_jpeg=OFF
    -DFEATURE_system_doubleconversion=OFF
)
toolchain_file=cmake/mingw-w64-x86_64-posix.cmake
# Bump when the way the toolchain is put together changes.
recipe=4
digest=$( {
    printf '%s\n' "recipe $recipe" "g++-mingw-w64-x86-64-posix $compiler_version" \
        "mingw-w64-x86-64-dev $(installed mingw-w64-x86-64-dev)" \
        "googletest $(installed googletest)" "yaml-cpp $(installed libyaml-cpp-dev)" \
        "${qt_flags[@]}"
    cat "$toolchain_file"
} | sha256sum | cut -c1-12)
key="qt6-base-${qt_version}-${digest}"

cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/queld-windows
prefix=$cache_root/$key

finish() {
    ln -sfn "$key" "$cache_root/current"
    if [ "$print_prefix" -eq 1 ]; then
        echo "$prefix"
    else
        log "toolchain in $prefix ($(du -sh "$prefix" | cut -f1))"
        log "Qt prefix $prefix/qt, GoogleTest prefix $prefix/gtest, yaml-cpp $prefix/yaml-cpp"
    fi
}

# Fonts for the offscreen platform and the toolkit's translations: the Windows Qt looks for them
# in its own prefix. Links to the system's files keep the cache small; redone on every call so
# that the links follow the installed packages.
place_resources() {
    local fonts=$prefix/qt/lib/fonts
    mkdir -p "$fonts" "$prefix/qt/translations"
    find "$fonts" -maxdepth 1 -type l -delete
    local f
    for f in /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf \
        /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf \
        /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf \
        /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc \
        /usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc; do
        if [ -f "$f" ]; then
            ln -sfn "$f" "$fonts/"
        fi
    done
    cp -u /usr/share/qt6/translations/qtbase_*.qm "$prefix/qt/translations/"
}

if [ "$check_only" -eq 1 ]; then
    [ "$print_prefix" -eq 1 ] && echo "$prefix"
    [ -f "$prefix/complete" ]
    exit
fi
if [ -f "$prefix/complete" ]; then
    place_resources
    finish
    exit 0
fi

mkdir -p "$cache_root"
exec 9>"$cache_root/.lock"
if ! flock -n 9; then
    log "another build of the toolchain is running; waiting for it"
    flock 9
fi
if [ -f "$prefix/complete" ]; then
    place_resources
    finish
    exit 0
fi

jobs=${QUELD_WINDOWS_JOBS:-$(nproc)}
work=$cache_root/work-$key
rm -rf "$prefix" "$work"
mkdir -p "$prefix" "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/sources"
# Qt's toolchain file refers to this copy, so the checkout may move or go.
cp "$toolchain_file" "$prefix/toolchain.cmake"
started=$(date +%s)

log "fetching the qt6-base $qt_version source"
# A private apt state with source entries for the machine's own Debian archives (those of its
# release, not third-party ones): the system's apt configuration stays as it is.
# shellcheck source=/dev/null
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v release="$codename" 'BEGIN { RS = ""; ORS = "\n\n" } {
        ours = 0
        n = split($0, lines, "\n")
        for (i = 1; i <= n; ++i) {
            if (lines[i] ~ /^Suites:/) {
                k = split(lines[i], suites, /[ \t]+/)
                for (j = 2; j <= k; ++j) ours = ours || suites[j] ~ ("^" release "(-|$)")
            }
        }
        if (ours) { sub(/Types:[^\n]*/, "Types: deb-src"); print }
    }' "$f" >"$work/apt/sources/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk -v release="$codename" '$1 == "deb" {
        i = 2 # the URI, after any [options]
        if ($i ~ /^\[/) { while ($i !~ /\]$/) ++i; ++i }
        if ($(i + 1) ~ ("^" release "(-|$)")) { $1 = "deb-src"; print }
    }' "$f" >"$work/apt/sources/$(basename "$f" .list).list"
done
apt_options=(
    -o Dir::Etc::SourceList=/dev/null
    -o "Dir::Etc::SourceParts=$work/apt/sources"
    -o "Dir::State::Lists=$work/apt/lists"
    -o "Dir::Cache=$work/apt/cache"
)
if [ "$(id -u)" -eq 0 ]; then
    # The download user cannot enter a private folder of root's.
    apt_options+=(-o APT::Sandbox::User=root)
fi
# An archive that fails here only matters if the source is then missing.
apt-get "${apt_options[@]}" update >"$work/apt.log" 2>&1 || log "apt-get update: see $work/apt.log"
(cd "$work" && apt-get "${apt_options[@]}" source --download-only "qt6-base=$qt_version") \
    >>"$work/apt.log" 2>&1 || {
    cat "$work/apt.log" >&2
    log "the source of qt6-base $qt_version is not in the archive"
    exit 1
}
(cd "$work" && dpkg-source -x qt6-base_*.dsc qtbase) >>"$work/apt.log" 2>&1

log "configuring Qt (log: $work/qt-configure.log)"
cmake -G Ninja -S "$work/qtbase" -B "$work/qt-build" \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/toolchain.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix/qt" \
    "${qt_flags[@]}" >"$work/qt-configure.log" 2>&1 || {
    tail -40 "$work/qt-configure.log" >&2
    exit 1
}
log "building Qt with $jobs jobs (log: $work/qt-build.log)"
cmake --build "$work/qt-build" --parallel "$jobs" >"$work/qt-build.log" 2>&1 || {
    grep -B2 -A20 'FAILED:' "$work/qt-build.log" | head -60 >&2
    exit 1
}
cmake --install "$work/qt-build" >"$work/qt-install.log" 2>&1
# The compiler's runtime DLLs, which every program and the toolkit's DLLs need. Without their
# symbol tables the DLLs are a third of the size, in the cache and in the installer.
mkdir -p "$prefix/mingw-runtime"
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    cp "$(x86_64-w64-mingw32-g++-posix -print-file-name="$dll")" "$prefix/mingw-runtime/"
done
x86_64-w64-mingw32-strip --strip-unneeded "$prefix"/mingw-runtime/*.dll "$prefix"/qt/bin/*.dll \
    "$prefix"/qt/plugins/*/*.dll

log "building GoogleTest"
cmake -G Ninja -S /usr/src/googletest -B "$work/gtest-build" \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON \
    -Dgtest_disable_pthreads=OFF \
    -DCMAKE_INSTALL_PREFIX="$prefix/gtest" >"$work/gtest.log" 2>&1
cmake --build "$work/gtest-build" --parallel "$jobs" >>"$work/gtest.log" 2>&1 || {
    tail -40 "$work/gtest.log" >&2
    exit 1
}
cmake --install "$work/gtest-build" >>"$work/gtest.log" 2>&1

log "building yaml-cpp"
# The source package's version: a binary rebuild adds +bN, which no source has.
yaml_version=$(dpkg-query -W -f='${source:Version}' libyaml-cpp-dev 2>/dev/null || true)
(cd "$work" && apt-get "${apt_options[@]}" source --download-only "yaml-cpp=$yaml_version") \
    >>"$work/apt.log" 2>&1 || {
    cat "$work/apt.log" >&2
    log "the source of yaml-cpp $yaml_version is not in the archive"
    exit 1
}
(cd "$work" && dpkg-source -x yaml-cpp_*.dsc yaml-cpp) >>"$work/apt.log" 2>&1
cmake -G Ninja -S "$work/yaml-cpp" -B "$work/yaml-build" \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DYAML_BUILD_SHARED_LIBS=OFF -DYAML_CPP_BUILD_TESTS=OFF \
    -DYAML_CPP_BUILD_TOOLS=OFF -DYAML_CPP_BUILD_CONTRIB=OFF \
    -DCMAKE_INSTALL_PREFIX="$prefix/yaml-cpp" >"$work/yaml.log" 2>&1
cmake --build "$work/yaml-build" --parallel "$jobs" >>"$work/yaml.log" 2>&1 || {
    tail -40 "$work/yaml.log" >&2
    exit 1
}
cmake --install "$work/yaml-build" >>"$work/yaml.log" 2>&1

place_resources
printf 'qt6-base %s\n%s\n' "$qt_version" "$compiler_version" >"$prefix/complete"
rm -rf "$work"
log "built in $(($(date +%s) - started)) s"
finish
