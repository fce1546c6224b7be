#!/usr/bin/env bash
# Cross-builds the project for 64-bit Windows with mingw-w64 into build-windows/ (BUILD_DIR
# overrides), installing first what is missing (scripts/install-deps.sh --windows). Further
# arguments go to the cmake configure step (scripts/test.sh passes -DZR_WERROR=ON). The tests
# run under Wine: ctest --test-dir build-windows.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build-windows}
"$here/scripts/install-deps.sh" --windows
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
