#!/usr/bin/env bash
# A tree deeper than any path the system takes, under zeroraz-cli.exe: the batch runs to its end
# with status 0, every page it reaches is written whole, every other is left as it was (under
# Wine, which names files by Linux paths, the walk reaches down to about 4,096 bytes; Windows
# itself takes 32,767 characters and passes the deeper entries over), nothing is left beside
# them, and --undo takes back what was written.
#   deep_tree.sh WINE_RUN ZERORAZ_CLI_EXE
set -euo pipefail
wine_run=$(realpath "$1")
exe=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/zeroraz-deep-XXXXXX")
# Too deep for rm's paths: taken down from the bottom by relative names.
trap 'cd "$work" && find . -depth -delete; cd / && rmdir "$work"' EXIT

windows_path() {
    local path=${1//\//\\}
    printf 'Z:%s' "$path"
}

# 170 folders of 200 bytes: a path of over 34,000 bytes at the bottom.
name=$(printf 'd%.0s' {1..200})
levels=170
(
    cd "$work"
    mkdir site
    cd site
    for ((i = 0; i < levels; i++)); do
        mkdir "$name"
        cd "$name"
        printf 'old %d\n' "$i" >a.html
    done
)

# Each level's page: "old" or "new", or something else when it is damaged.
pages() {
    (
        cd "$work/site"
        for ((i = 0; i < levels; i++)); do
            cd "$name"
            case $(cat a.html) in
            "old $i") printf 'old\n' ;;
            "new $i"$'\r') printf 'new\n' ;;
            *) printf 'damaged at level %d\n' "$i" ;;
            esac
        done
    )
}

problems=()
status=0
(cd "$work" && "$wine_run" "$exe" -p old new -f .html "$(windows_path "$work/site")" \
    >"$work/out" 2>"$work/err") || status=$?
((status == 0)) || problems+=("exit status $status: $(tail -n 3 "$work/err")")
written=$(pages | grep -c '^new$' || true)
untouched=$(pages | grep -c '^old$' || true)
damaged=$(pages | grep -v '^old$\|^new$' || true)
[[ -z $damaged ]] || problems+=("$damaged")
((written > 0)) || problems+=("no page written")
[[ $(wc -l <"$work/out") == "$written" ]] ||
    problems+=("$(wc -l <"$work/out") pages listed, $written written")
# (In the user's language: "19 files written back", "已写回 19 个文件".)
grep -Eq "(^|[^0-9])$written([^0-9]|$)" <(tail -n 1 "$work/err") ||
    problems+=("the count does not say $written: $(tail -n 1 "$work/err")")
# The written pages first, then the rest as they were.
[[ $(pages | uniq) == $'new\nold' || $(pages | uniq) == new ]] ||
    problems+=("the pages written are not those at the top")
leftovers=$(cd "$work/site" && find . -type f ! -name a.html | head -n 3)
[[ -z $leftovers ]] || problems+=("files left beside the pages: $leftovers")

batch=$("$wine_run" "$exe" --history |
    TREE=$(windows_path "$work/site") awk '!found && $NF == ENVIRON["TREE"] {
        print $1
        found = 1
    }')
if [[ -n $batch ]]; then
    "$wine_run" "$exe" --undo "$batch" >/dev/null 2>"$work/undo" ||
        problems+=("--undo: $(tail -n 2 "$work/undo")")
    [[ $(pages | sort -u) == old ]] || problems+=("--undo did not give every page back")
else
    problems+=("no batch of the tree in the history")
fi

if ((${#problems[@]} > 0)); then
    printf '%s\n' "${problems[@]}"
    exit 1
fi
echo "a tree of $levels levels: $written pages written and taken back, $untouched out of reach"
