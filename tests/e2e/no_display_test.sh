#!/usr/bin/env bash
# The window program where no display can be reached: one line on stderr, nothing on stdout,
# exit status 1 (not Qt's abort). Once with no display named at all, once with an X display
# named (in DISPLAY, and by Qt's -display argument) that has no server; and on the offscreen
# platform it still starts and runs.
#   no_display_test.sh PROGRAM
set -euo pipefail

if [[ $# -ne 1 ]]; then
    echo "usage: $0 PROGRAM" >&2
    exit 2
fi
program=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/zeroraz-nodisplay.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# An X display number with neither a server socket nor a lock file.
free_display=
for n in $(seq 9000 9099); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then
        free_display=:$n
        break
    fi
done
[[ -n $free_display ]] || fail "no free display number in :9000 to :9099"

# expect_one_line CASE [ENV...] [-- ARG...]
expect_one_line() {
    local name=$1
    shift
    local environment=() arguments=()
    while [[ $# -gt 0 && $1 != -- ]]; do
        environment+=("$1")
        shift
    done
    [[ $# -gt 0 ]] && shift
    arguments=("$@")
    local status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
        XDG_CONFIG_HOME="$work/config" "${environment[@]}" "$program" "${arguments[@]}" \
        >"$work/out" 2>"$work/err" || status=$?
    [[ $status -eq 1 ]] || fail "$name: exit status $status, stderr: $(cat "$work/err")"
    [[ $(wc -l <"$work/err") -eq 1 ]] || fail "$name: stderr is not one line: $(cat "$work/err")"
    [[ ! -s $work/out ]] || fail "$name: wrote to stdout: $(cat "$work/out")"
    echo "$name: $(cat "$work/err")"
}
expect_one_line "no display named"
expect_one_line "a display without a server" DISPLAY="$free_display"
expect_one_line "a display argument without a server" -- -display "$free_display"

# Offscreen, the window opens and the program keeps running until it is stopped.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" \
    timeout 3 "$program" >/dev/null 2>&1 || status=$?
[[ $status -eq 124 ]] || fail "offscreen: the program ended by itself with status $status"

echo "PASSED"
