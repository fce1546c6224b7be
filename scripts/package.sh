#!/usr/bin/env bash
# Builds the two Debian packages in build-deb/ (DEB_BUILD_DIR overrides):
# zeroraz-cli_<version>_<arch>.deb (the command line) and zeroraz_<version>_<arch>.deb (the
# window program), from the two programs alone (Release, no tests) with all of Debian's
# hardening flags, put together by one cpack run, then checked by lintian (an error or a
# warning fails).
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
# Packages of an earlier version left here would be taken for these.
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB)
arch=$(dpkg --print-architecture)
debs=()
for package in zeroraz-cli zeroraz; do
    found=("$build/${package}_"*"_$arch.deb")
    if [[ ${#found[@]} -ne 1 || ! -f ${found[0]} ]]; then
        echo "cpack made no ${package}_*_$arch.deb in $build" >&2
        exit 1
    fi
    debs+=("${found[0]}")
done
lintian --fail-on error,warning "${debs[@]}"
printf 'Built %s\n' "${debs[@]}"
