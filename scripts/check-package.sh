#!/usr/bin/env bash
# Builds the release package and checks it as Debian would: lintian must find no error or warning.
# Also checks the plain install: without DESTDIR it refreshes the desktop's caches, with DESTDIR
# (staging) it leaves them alone.
set -euo pipefail
cd "$(dirname "$0")/.."

# dpkg-dev computes the dependencies from the binaries.
scripts/deps.sh lintian dpkg-dev
cmake --preset release -DQUELD_WERROR=ON >/dev/null
cmake --build --preset release
rm -f build/release/queldbld_*.deb
(cd build/release && cpack -G DEB >/dev/null)
deb=$(ls build/release/queldbld_*.deb)
echo "Checking $deb"
lintian --fail-on error,warning --display-info "$deb"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
DESTDIR="$scratch/staged" cmake --install build/release --prefix /usr >/dev/null
if [ -e "$scratch/staged/usr/share/mime/mime.cache" ]; then
    echo "a staged install wrote the MIME cache" >&2
    exit 1
fi
if command -v update-mime-database >/dev/null; then
    cmake --install build/release --prefix "$scratch/plain" >/dev/null 2>&1
    if ! grep -qi 'x-queld-settings:\*\.qdp70' "$scratch/plain/share/mime/globs2"; then
        echo "a plain install did not refresh the MIME database" >&2
        exit 1
    fi
fi
echo "Package and install checks passed."
