#!/usr/bin/env bash
# Makes the Wine prefix of the end-to-end tests of zeroraz.exe, once: make_prefix.sh WINE
# WINESERVER PREFIX. The tests take it one at a time, each with a Wine server of its own on its
# own display; the prefix of the build's other Windows tests (wine-run) keeps one server for
# the whole run, which has no display.
set -euo pipefail
wine=$1 wineserver=$2
export WINEPREFIX=$3
export HOME=$WINEPREFIX.home
export WINEDEBUG=-all
export WINEDLLOVERRIDES='mscoree=;mshtml=;winemenubuilder.exe='
unset DISPLAY WAYLAND_DISPLAY
ready=$WINEPREFIX/.zeroraz-ready
[[ -f $ready ]] && exit 0
mkdir -p "$HOME"
exec 9>"$WINEPREFIX.lock"
flock 9
if [[ ! -f $ready ]]; then
    echo "making the Wine prefix $WINEPREFIX (about 0.7 GB, once)"
    rm -rf "$WINEPREFIX"
    if ! LANG=C.UTF-8 LC_ALL=C.UTF-8 "$wine" wineboot --init >"$WINEPREFIX.log" 2>&1 ||
        ! "$wineserver" -w; then
        cat "$WINEPREFIX.log" >&2
        echo "could not make the Wine prefix $WINEPREFIX" >&2
        exit 1
    fi
    touch "$ready"
fi
