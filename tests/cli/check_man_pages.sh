#!/usr/bin/env bash
# Formats each manual page given as man and groff do, and fails on any warning or on a page
# without its EXAMPLES.
#   check_man_pages.sh PAGE...
set -euo pipefail
status=0
for page in "$@"; do
    warnings=$(groff -man -ww -z "$page" 2>&1)
    shown=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    if [[ -n $warnings$shown ]]; then
        echo "FAILED: $page: $warnings$shown" >&2
        status=1
    fi
    if ! MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q '^EXAMPLES$'; then
        echo "FAILED: $page has no EXAMPLES" >&2
        status=1
    fi
done
exit $status
