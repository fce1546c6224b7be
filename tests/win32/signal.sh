#!/usr/bin/env bash
# A signal sent to a Windows program under Wine reaches its console control handler as the event
# Windows would send: SIGINT (Ctrl-C in a Linux terminal) as CTRL_C_EVENT.
#   signal.sh WINE-RUN PROBE SIGNAL EVENT      e.g. signal.sh .../wine-run .../win32_probe.exe INT 0
set -euo pipefail
wine_run=$1 probe=$2 signal=$3 event=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkfifo "$work/out"
"$wine_run" "$probe" wait-for-control-event >"$work/out" &
pid=$!
read -r -t 30 line <"$work/out" || true
if [[ ${line-} != ready* ]]; then
    echo "the probe did not get ready: ${line-}" >&2
    kill -KILL "$pid" 2>/dev/null || true
    exit 1
fi
kill -"$signal" "$pid"
status=0
wait "$pid" || status=$?
if ((status != event + 10)); then
    echo "SIG$signal: status $status, expected $((event + 10)) (console control event $event)" >&2
    exit 1
fi
echo "SIG$signal reached the handler as console control event $event"
