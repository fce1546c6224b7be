#!/usr/bin/env bash
# Ctrl-C in the middle of a batch of zeroraz-cli.exe under Wine (SIGINT to the Wine process,
# which Wine hands to the console control handler as CTRL_C_EVENT): the batch ends between two
# files with the status a shell gives SIGINT (130), every page is whole, old or new, and
# --undo takes back what was written.
#   interrupt_cli.sh WINE_RUN ZERORAZ_CLI_EXE
set -euo pipefail
wine_run=$(realpath "$1")
exe=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/zeroraz-interrupt-XXXXXX")
trap 'rm -rf "$work"' EXIT

windows_path() {
    local path=${1//\//\\}
    printf 'Z:%s' "$path"
}

pages=1000
old=$(printf 'old line %.0s' {1..40})
new=${old//old/new}
mkdir -p "$work/site"
for ((i = 0; i < pages; i++)); do
    printf '%s\n' "$old" >"$work/site/p$i.html"
done

mkfifo "$work/listing"
"$wine_run" "$exe" -j 1 -p old new -f .html "$(windows_path "$work/site")" \
    >"$work/listing" 2>"$work/err" &
pid=$!
# Interrupted once it has written back its first page.
exec 9<"$work/listing"
read -r -t 60 first <&9 || true
kill -INT "$pid"
cat <&9 >"$work/rest"
exec 9<&-
status=0
wait "$pid" || status=$?

problems=()
((status == 130)) || problems+=("exit status $status, not 130: $(tail -n 3 "$work/err")")
written=0 kept=0
for ((i = 0; i < pages; i++)); do
    content=$(cat "$work/site/p$i.html")
    if [[ $content == "$new"$'\r' ]]; then # written back with CR LF
        written=$((written + 1))
    elif [[ $content == "$old" ]]; then
        kept=$((kept + 1))
    else
        problems+=("p$i.html is neither old nor new")
    fi
done
((written > 0 && kept > 0)) ||
    problems+=("not stopped in the middle: $written pages written, $kept left (first ${first-})")

# Whatever was written, the undo takes back.
batch=$("$wine_run" "$exe" --history | grep -F "$(windows_path "$work/site")" | head -n 1 |
    cut -d ' ' -f 1)
"$wine_run" "$exe" --undo "$batch" >/dev/null 2>"$work/undo.err" ||
    problems+=("--undo: $(cat "$work/undo.err")")
if grep -rLxF "$old" "$work/site" >"$work/left" && [[ -s $work/left ]]; then
    problems+=("--undo left $(wc -l <"$work/left") pages new")
fi

if ((${#problems[@]} > 0)); then
    printf '%s\n' "${problems[@]}"
    exit 1
fi
echo "interrupted with status 130 after $written of $pages pages, every page whole; undone"
