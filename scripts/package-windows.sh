#!/usr/bin/env bash
# Builds the Windows programs (scripts/build-windows.sh, which first installs what is missing)
# and makes, in build-windows/ (BUILD_DIR overrides), from the project's version:
#   zeroraz-<version>-win64-setup.exe   the installer (NSIS, 64-bit; packaging/windows/)
#   zeroraz-<version>-win64.zip         the portable zip: both programs and the readme
# Further arguments go to the cmake configure step. Both programs must be part of the build:
# without the window program zeroraz.exe this fails and says so.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build-windows}
BUILD_DIR=$build "$here/scripts/build-windows.sh" "$@"
if ! cmake --build "$build" --target windows-package; then
    echo "package-windows.sh: no installer and no zip were made (the reason is above)" >&2
    exit 1
fi
