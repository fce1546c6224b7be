#!/usr/bin/env bash
# Installs a build to a fresh prefix, as a user without root does, and checks what a desktop
# needs there: both programs in bin/, the desktop entry in share/applications/ naming a
# program and an icon that the prefix holds, the icon in the hicolor theme, the manual pages
# (zeroraz-cli's in Chinese too, which man finds under a Chinese locale) and the bash
# completion; and that the installed command-line program runs apart from the build tree.
# The command line installed alone (component cli) is that program, its manual pages and its
# bash completion, nothing of the window, and runs as well.
#   install_test.sh CMAKE BUILD_DIR
set -euo pipefail

if [[ $# -ne 2 ]]; then
    echo "usage: $0 CMAKE BUILD_DIR" >&2
    exit 2
fi
cmake=$1
build=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/zeroraz-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install: $(cat "$work/install.log")"

for program in zeroraz zeroraz-cli; do
    [[ -f $prefix/bin/$program && -x $prefix/bin/$program ]] ||
        fail "bin/$program is not installed as a program"
done

entry=$prefix/share/applications/example.zeroraz.Zeroraz.desktop
[[ -f $entry ]] || fail "share/applications/example.zeroraz.Zeroraz.desktop is not installed"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "the installed desktop entry is not valid"
fi

# The value of key $1 in the entry's [Desktop Entry] group.
entry_value() {
    awk -F= -v key="$1" '
        /^\[/ { group = $0 }
        group == "[Desktop Entry]" && $1 == key { sub(/^[^=]*=/, ""); print; exit }' "$entry"
}

exec_program=$(entry_value Exec)
exec_program=${exec_program%% *}
[[ -x $prefix/bin/$exec_program ]] ||
    fail "the entry starts \"$exec_program\", which the prefix's bin/ lacks"

icon=$prefix/share/icons/hicolor/32x32/apps/$(entry_value Icon).png
[[ -f $icon ]] || fail "the entry's icon is not installed as ${icon#"$prefix"/}"
[[ $(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] ||
    fail "the installed icon is not a PNG picture"
if command -v identify >/dev/null; then
    size=$(identify -format '%wx%h' "$icon")
    [[ $size == 32x32 ]] || fail "the icon in 32x32/apps is $size"
fi

for page in man1/zeroraz.1 man1/zeroraz-cli.1 zh_CN/man1/zeroraz-cli.1; do
    [[ -f $prefix/share/man/$page ]] || fail "share/man/$page is not installed"
done
# man shows the Chinese page of zeroraz-cli under a Chinese locale, the English one otherwise.
if command -v man >/dev/null; then
    for pair in zh_CN.UTF-8:zh_CN/man1 zh_CN.GB2312:zh_CN/man1 C.UTF-8:man1; do
        language=${pair%%:*}
        charset=${language#*.}
        locale -a 2>/dev/null | grep -qix "${language%%.*}\.${charset//-/}" || continue
        found=$(LC_ALL=$language MANPATH=$prefix/share/man man -w zeroraz-cli 2>/dev/null) || true
        [[ $found == "$prefix/share/man/${pair#*:}/zeroraz-cli.1" ]] ||
            fail "under $language man finds \"$found\", not share/man/${pair#*:}/zeroraz-cli.1"
    done
fi
completion=$prefix/share/bash-completion/completions/zeroraz-cli
[[ -f $completion ]] || fail "the bash completion of zeroraz-cli is not installed"
bash -n "$completion" || fail "the installed bash completion is not a valid script"

# The command line alone.
cli_prefix=$work/cli
"$cmake" --install "$build" --prefix "$cli_prefix" --component cli >"$work/install.log" 2>&1 ||
    fail "cmake --install --component cli: $(cat "$work/install.log")"
for relative in bin/zeroraz-cli share/man/man1/zeroraz-cli.1 share/man/zh_CN/man1/zeroraz-cli.1 \
    share/bash-completion/completions/zeroraz-cli; do
    [[ -f $cli_prefix/$relative ]] || fail "the component cli lacks $relative"
done
while IFS= read -r relative; do
    case $relative in
    bin/zeroraz-cli | share/man/*/zeroraz-cli.1 | share/bash-completion/completions/zeroraz-cli | \
        share/locale/*/zeroraz-cli.mo) ;;
    *) fail "the component cli installs $relative, which is not the command line's" ;;
    esac
done < <(cd "$cli_prefix" && find . \( -type f -o -type l \) | sed 's|^\./||')

# Each installed command-line program rewrites a small tree.
for program in "$prefix/bin/zeroraz-cli" "$cli_prefix/bin/zeroraz-cli"; do
    rm -rf "$work/tree" "$work/config" "$work/state"
    mkdir -p "$work/tree" "$work/config"
    printf 'old\n' >"$work/tree/page.html"
    XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state LC_ALL=C.UTF-8 \
        "$program" -p old new -f .html "$work/tree" >"$work/cli.out" 2>&1 ||
        fail "the installed ${program#"$work/"} failed: $(cat "$work/cli.out")"
    cmp -s "$work/tree/page.html" <(printf 'new\r\n') ||
        fail "the installed ${program#"$work/"} did not rewrite the page"
done

echo "PASSED"
