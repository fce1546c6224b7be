#!/usr/bin/env bash
# Installs what building and running the programs needs, builds the two programs alone
# (Release, no tests) in build-release/ (RUN_BUILD_DIR overrides), and starts the window.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${RUN_BUILD_DIR:-$here/build-release}
"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"
if [[ -x $build/app/zeroraz ]]; then
    if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
        cat >&2 <<MSG
There is no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).
Start the program from a desktop session, or give it a virtual one (apt install xvfb):
    xvfb-run -a $build/app/zeroraz
The command-line front end needs no display:
    $build/cli/zeroraz-cli --help
MSG
        exit 1
    fi
    exec "$build/app/zeroraz" "$@"
fi
"$build/cli/zeroraz-cli" --help
