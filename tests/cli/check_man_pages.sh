#!/usr/bin/env bash
# Formats each manual page given as man and groff do, and fails on any warning or on a page
# without its EXAMPLES (示例 in a Chinese page). With --columns N, it fails too on a line wider
# than N columns of the terminal when man formats the page for N (a Chinese character takes
# two): Chinese text has no spaces, so a page that cannot break between its characters runs
# off the screen.
#   check_man_pages.sh [--columns N] PAGE...
set -euo pipefail
columns=
if [[ ${1-} == --columns ]]; then
    columns=$2
    shift 2
fi
# man drops what the locale's code page cannot show; C.UTF-8 shows every page.
export LC_ALL=C.UTF-8
status=0
for page in "$@"; do
    # A page that names its coding (a translation) is read through preconv and formatted for
    # a terminal, as man does: groff's PostScript fonts have no Chinese characters.
    options=()
    if head -n 1 "$page" | grep -q 'coding:'; then
        options=(-k -Tutf8)
    fi
    warnings=$(groff "${options[@]}" -man -ww -z "$page" 2>&1)
    shown=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    if [[ -n $warnings$shown ]]; then
        echo "FAILED: $page: $warnings$shown" >&2
        status=1
    fi
    if ! MANWIDTH=80 man -l "$page" 2>/dev/null | grep -Eq '^(EXAMPLES|示例)$'; then
        echo "FAILED: $page has no EXAMPLES" >&2
        status=1
    fi
    if [[ -n $columns ]]; then
        rendered=$(MANWIDTH=$columns man -l "$page" 2>/dev/null)
        if (($(wc -L <<<"$rendered") > columns)); then
            while IFS= read -r line; do
                if (($(wc -L <<<"$line") > columns)); then
                    echo "FAILED: $page: a line wider than $columns columns: $line" >&2
                fi
            done <<<"$rendered"
            status=1
        fi
    fi
done
exit $status
