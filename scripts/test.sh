#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test through ctest:
# the Linux build's in build/ (BUILD_DIR overrides), then the Windows build's, cross-built with
# mingw-w64 in build-windows/ (WINDOWS_BUILD_DIR overrides) and run under Wine. Both systems'
# tests run even when the first fails; the status is 1 when any failed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh" --tests
"$here/scripts/install-test-locale.sh"
# Release, as a packager builds it: GCC warns about more at -O3 than at -O2.
"$here/scripts/build.sh" -DZR_WERROR=ON -DCMAKE_BUILD_TYPE=Release
build=${BUILD_DIR:-$here/build}
status=0
(cd "$build" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600) || status=1

windows_build=${WINDOWS_BUILD_DIR:-$here/build-windows}
# The Windows build's tests compare zeroraz-cli.exe with the Linux build's zeroraz-cli.
BUILD_DIR=$windows_build "$here/scripts/build-windows.sh" -DZR_WERROR=ON -DCMAKE_BUILD_TYPE=Release \
    -DZR_LINUX_CLI="$build/cli/zeroraz-cli"
(cd "$windows_build" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600) || status=1
exit $status
