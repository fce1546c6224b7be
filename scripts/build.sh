#!/usr/bin/env bash
# Configures and builds the project with its tests in build/ (BUILD_DIR overrides). Further
# arguments go to the cmake configure step (scripts/test.sh passes -DZR_WERROR=ON).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
