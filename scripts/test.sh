#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test through ctest.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh" --tests
"$here/scripts/install-test-locale.sh"
# Release, as a packager builds it: GCC warns about more at -O3 than at -O2.
"$here/scripts/build.sh" -DZR_WERROR=ON -DCMAKE_BUILD_TYPE=Release
build=${BUILD_DIR:-$here/build}
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
