#!/usr/bin/env bash
# Installs, from Debian's packages, what the machine lacks of:
#   (always)   building and running the two programs;
#   --package  building and checking the Debian package (scripts/package.sh);
#   --windows  cross-building for Windows, its installer and zip, and running that build's
#              tests under Wine (scripts/build-windows.sh, scripts/package-windows.sh), with
#              the locale zh_CN.UTF-8 those tests run in;
#   --tests    building and running the tests, which build and check the package and the
#              Windows build too.
# Further arguments are more package names. Runs apt only when something is missing; uses sudo
# when not root.
#   install-deps.sh [--package] [--windows] [--tests] [PACKAGE...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

programs=(
    build-essential cmake ninja-build pkg-config
    libcli11-dev qt6-base-dev qt6-base-dev-tools libgl-dev
    # Header-only Boost.Regex for the command line's regular expressions (builds for Windows too).
    libboost1.81-dev
    # What the window needs at run time: Chinese fonts and Qt's own translations.
    fonts-wqy-microhei fonts-arphic-uming qt6-translations-l10n
)
package=(
    dpkg-dev file lintian appstream desktop-file-utils
)
tests=(
    libgtest-dev libgmock-dev
    groff-base man-db
    xvfb xauth openbox trayer xdotool imagemagick x11-utils locales
    # Chinese text goes into the Windows window under Wine through the clipboard.
    xclip
    btrfs-progs
    # What --diff's patches are applied with in the tests.
    patch git
)
# mingw-w64's GCC with POSIX threads (std::thread, std::mutex); 64-bit Wine alone, as the
# programs are 64-bit; Boost's headers (Boost.Regex) and GoogleTest's sources, which the cross
# build compiles; Python, which turns the program icon into a Windows icon; NSIS and zip for the
# installer and the portable zip (scripts/package-windows.sh).
windows=(
    g++-mingw-w64-x86-64-posix wine wine64
    libboost1.81-dev libgtest-dev libgmock-dev locales
    python3 nsis zip
)

packages=("${programs[@]}")
with_windows=false
while [[ $# -gt 0 ]]; do
    case $1 in
    --package) packages+=("${package[@]}") ;;
    --windows) with_windows=true ;;
    --tests)
        packages+=("${package[@]}" "${tests[@]}")
        with_windows=true
        ;;
    -*)
        echo "usage: $0 [--package] [--windows] [--tests] [PACKAGE...]" >&2
        exit 2
        ;;
    *) packages+=("$1") ;;
    esac
    shift
done
if $with_windows; then
    packages+=("${windows[@]}")
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]} > 0)); then
    echo "Installing: ${missing[*]}"
    as_root=()
    if [[ $(id -u) -ne 0 ]]; then
        as_root=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if $with_windows; then
    "$here/scripts/install-test-locale.sh" zh_CN.UTF-8
fi
