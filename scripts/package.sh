#!/usr/bin/env bash
# Builds the Debian package zeroraz_<version>_amd64.deb in build-deb/ (DEB_BUILD_DIR
# overrides): the two programs alone (Release, no tests) with all of Debian's hardening
# flags, put together by cpack, then checked by lintian (errors fail; warnings are shown).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${DEB_BUILD_DIR:-$here/build-deb}
"$here/scripts/install-deps.sh" --package
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CXXFLAGS LDFLAGS
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/zeroraz_*_"$(dpkg --print-architecture)".deb)
lintian --fail-on error "$deb"
echo "Built $deb"
