#!/usr/bin/env bash
# Installs, from Debian's packages, what the machine lacks of:
#   (always)   building and running the two programs;
#   --package  building and checking the Debian package (scripts/package.sh);
#   --tests    building and running the tests, which build and check the package too.
# Further arguments are more package names. Runs apt only when something is missing; uses sudo
# when not root.
#   install-deps.sh [--package] [--tests] [PACKAGE...]
set -euo pipefail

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
    btrfs-progs
)

packages=("${programs[@]}")
while [[ $# -gt 0 ]]; do
    case $1 in
    --package) packages+=("${package[@]}") ;;
    --tests) packages+=("${package[@]}" "${tests[@]}") ;;
    -*)
        echo "usage: $0 [--package] [--tests] [PACKAGE...]" >&2
        exit 2
        ;;
    *) packages+=("$1") ;;
    esac
    shift
done

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]} == 0)) && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [[ $(id -u) -ne 0 ]]; then
    as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
