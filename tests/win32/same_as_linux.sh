#!/usr/bin/env bash
# zeroraz-cli.exe under Wine against zeroraz-cli on Linux, on two copies of the same trees
# (GB2312, GBK, Windows-1252 and UTF-8 pages; CR LF, LF and lone CR line ends; the case rule's
# cases; a read-only page, a binary one, pages that no filter takes): the trees must come out
# the same to the byte, with the same exit status, the same list of files written back (paths
# differing only in their separators and the drive) and the same count; then --undo under Wine
# must give the tree back as it was.
#
#   same_as_linux.sh WINE_RUN ZERORAZ_CLI_EXE LINUX_ZERORAZ_CLI
#
# Runs in the code page of ZR_TEST_CODE_PAGE (936 or 1252: ctest sets the locale Wine takes it
# from), each case with the options that make the Linux run the same run: where Wine's ANSI code
# page is the batch's, the Linux run names it with --code-page. Every option takes part: the
# matching modes, pairs from files, files named and listed, --exclude and --hidden, the code page
# chosen page by page (GBK its fallback: Wine has no GB18030), --diff. Exits 77 (skipped)
# without a Linux zeroraz-cli to compare with.
set -euo pipefail

wine_run=$(realpath "$1")
exe=$(realpath "$2")
linux=$(realpath -m "$3")
if [[ ! -x $linux ]]; then
    echo "no Linux zeroraz-cli to compare with: $linux (scripts/test.sh builds one first)"
    exit 77
fi
page=${ZR_TEST_CODE_PAGE:?ctest sets the code page}
# The Linux run speaks the language Wine's run does.
locale=${LC_ALL:-${LANG:-C.UTF-8}}

work=$(mktemp -d "${TMPDIR:-/tmp}/zeroraz-same-XXXXXX")
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
failures=0

# A Linux path as Wine's Windows side names it.
windows_path() {
    local path=${1//\//\\}
    printf 'Z:%s' "$path"
}

# Bytes of UTF-8 text in another code page.
in_page() {
    printf '%s' "$2" | iconv -f UTF-8 -t "$1"
}

make_tree() {
    local tree=$1
    mkdir -p "$tree/sub/深 层" "$tree/.hidden" "$tree/空 格"
    # UTF-8 pages: LF, CR LF, lone CR, no line end at the end; the case rule's cases.
    printf 'abc ABC Abc\nno match here\nABC alone\n' >"$tree/case.html"
    printf 'abc\r\naBc only other cases\r\n\r\nabcabc\r\n' >"$tree/sub/crlf.html"
    printf 'abc\rABC\rlast abc' >"$tree/sub/cr.htm"
    printf '中文页面 abc\n汉字 中文 ＡＢＣ ａｂｃ\n' >"$tree/sub/深 层/页.html"
    printf 'foo 中文\r\n' >"$tree/空 格/文件 名.htm"
    printf 'abc in a hidden folder\n' >"$tree/.hidden/skipped.html"
    printf 'abc but no filter\n' >"$tree/notes.txt"
    printf 'abc\0binary abc\n' >"$tree/binary.html"
    printf 'abc read-only\n' >"$tree/readonly.html"
    chmod 444 "$tree/readonly.html"
    printf '.abc dot file\n' >"$tree/.dot.html"
    # GB2312 pages (and one character of GBK beyond it): full-width letters have a case.
    mkdir -p "$tree/gb"
    in_page GB2312 $'旧公司名称 abc\r\n新闻 旧公司\r\nＡＢＣ ａｂｃ Ａｂｃ\r\n' >"$tree/gb/旧.htm"
    in_page GB2312 $'αβγ ΑΒΓ\nабв АБВ\n' >"$tree/gb/greek.htm"
    in_page GBK $'丂 旧公司\n' >"$tree/gb/gbk.htm"
    # Windows-1252 pages.
    mkdir -p "$tree/latin"
    in_page CP1252 $'café CAFÉ Café\nthé\n€ façade FAÇADE\n' >"$tree/latin/menu.html"
}

# Lines of a listing (or a patch) with a tree's path as Wine's side writes it turned into the
# Linux one, absolute or below the working directory ("wine/tree/..."); both sides' lines go
# through it alike, sorted, as several jobs list in any order.
normalised() {
    local listing=$1 wine_tree=$2 linux_tree=$3
    local prefix settings=${linux_tree%/linux/tree}/config/zeroraz.ini
    prefix=$(windows_path "$wine_tree")
    while IFS= read -r line; do
        line=${line//"$prefix"/"$linux_tree"}
        # The rules saved by the window are read from each system's own settings file.
        line=${line//"$settings"/SETTINGS}
        line=${line//C:\\users\\*\\AppData\\Roaming\\zeroraz.ini/SETTINGS}
        line=${line//\\//}
        printf '%s\n' "${line//wine\/tree\//linux/tree/}"
    done <"$listing" | LC_ALL=C sort
}

# Files beside the trees that a case reads, set before compare and written for each side:
# pairs_text, a pair list (--pairs-from {PAIRS}) in UTF-8, which Wine's side reads in its ANSI
# code page; list_names, the names below the tree that a list of files (--files-from {LIST},
# --files0-from {LIST0}) holds, Wine's written in list_page with CR LF line ends.
pairs_text=''
list_names=()
list_page=UTF-8

# A case's argument for one side: {TREE} is that side's tree, {PAIRS}, {LIST} and {LIST0} its
# files beside it.
side_argument() {
    local side=$1 tree=$2 argument=$3
    argument=${argument//\{TREE\}/$tree}
    argument=${argument//\{PAIRS\}/pairs-$side.tsv}
    argument=${argument//\{LIST0\}/list0-$side}
    printf '%s' "${argument//\{LIST\}/list-$side}"
}

write_beside() {
    local dir=$1 name
    # A block of two lines, for --pair-files.
    printf 'no match here\nABC' >"$dir/old.txt"
    printf 'a block\r\nreplaced' >"$dir/new.txt"
    if [[ -n $pairs_text ]]; then
        printf '%s' "$pairs_text" >"$dir/pairs-linux.tsv"
        in_page "CP$page" "$pairs_text" >"$dir/pairs-wine.tsv"
    fi
    : >"$dir/list-linux"
    : >"$dir/list-wine"
    : >"$dir/list0-linux"
    : >"$dir/list0-wine"
    for name in "${list_names[@]}"; do
        printf 'linux/tree/%s\n' "$name" >>"$dir/list-linux"
        in_page "$list_page" "wine\\tree\\${name//\//\\}"$'\r\n' >>"$dir/list-wine"
        printf 'linux/tree/%s\0' "$name" >>"$dir/list0-linux"
        printf 'wine/tree/%s\0' "$name" >>"$dir/list0-wine"
    done
}

# One case: a name, the Linux run's options, "--", Wine's options. Both run over their copy.
compare() {
    local name=$1
    shift
    local linux_args=() wine_args=()
    while [[ $1 != -- ]]; do
        linux_args+=("$1")
        shift
    done
    shift
    wine_args=("$@")

    local dir=$work/$name
    mkdir -p "$dir/original" "$dir/linux" "$dir/wine" "$dir/state-linux" "$dir/config"
    make_tree "$dir/original/tree"
    cp -a "$dir/original/tree" "$dir/linux/tree"
    cp -a "$dir/original/tree" "$dir/wine/tree"
    write_beside "$dir"

    # The tree is the last operand unless the case names where it goes.
    local argument named=0 linux_words=() wine_words=()
    for argument in "${linux_args[@]}" "${wine_args[@]}"; do
        [[ $argument == *"{TREE}"* || $argument == "{LIST}" || $argument == "{LIST0}" ]] &&
            named=1
    done
    if ((named == 0)); then
        linux_args+=("{TREE}")
        wine_args+=("{TREE}")
    fi
    for argument in "${linux_args[@]}"; do
        linux_words+=("$(side_argument linux "$dir/linux/tree" "$argument")")
    done
    for argument in "${wine_args[@]}"; do
        wine_words+=("$(side_argument wine "$(windows_path "$dir/wine/tree")" "$argument")")
    done

    local linux_status=0 wine_status=0
    (cd "$dir" && LC_ALL=$locale XDG_STATE_HOME=$dir/state-linux XDG_CONFIG_HOME=$dir/config \
        "$linux" "${linux_words[@]}" >"$dir/linux.out" 2>"$dir/linux.err" </dev/null) ||
        linux_status=$?
    (cd "$dir" && "$wine_run" "$exe" "${wine_words[@]}" \
        >"$dir/wine.out" 2>"$dir/wine.err" </dev/null) || wine_status=$?

    local problems=()
    [[ $linux_status == "$wine_status" ]] ||
        problems+=("exit status $wine_status under Wine, $linux_status on Linux")
    diff -r "$dir/linux/tree" "$dir/wine/tree" >"$dir/trees.diff" 2>&1 ||
        problems+=("the trees differ: $(head -c 600 "$dir/trees.diff")")
    if ! diff <(normalised "$dir/wine.out" "$dir/wine/tree" "$dir/linux/tree") \
        <(normalised "$dir/linux.out" "$dir/wine/tree" "$dir/linux/tree") \
        >"$dir/listing.diff"; then
        problems+=("the listings differ: $(head -c 600 "$dir/listing.diff")")
    fi
    # The reports of files passed over and the count, in the user's language.
    if ! diff <(normalised "$dir/wine.err" "$dir/wine/tree" "$dir/linux/tree") \
        <(normalised "$dir/linux.err" "$dir/wine/tree" "$dir/linux/tree") \
        >"$dir/reports.diff"; then
        problems+=("the reports differ: $(head -c 600 "$dir/reports.diff")")
    fi
    local wine_count
    wine_count=$(tail -n 1 "$dir/wine.err")

    # What Wine's batch wrote, its undo takes back.
    if [[ $wine_status == 0 && " ${wine_args[*]} " != *" -n "* &&
        " ${wine_args[*]} " != *" --diff "* ]] &&
        ! diff -rq "$dir/original/tree" "$dir/wine/tree" >/dev/null; then
        # The batch of this tree (or of the files named from this case's folder): Wine keeps the
        # journal in the prefix's own application data (it sets %LOCALAPPDATA% itself), which
        # the other code page's run shares.
        local batch undo_status=0
        batch=$("$wine_run" "$exe" --history |
            TREE=$(windows_path "$dir/wine/tree") HERE=$(windows_path "$dir") \
                awk '{
                    for (i = 2; i <= NF && !found; ++i) {
                        if ($i == ENVIRON["TREE"] || $i == ENVIRON["HERE"]) {
                            print $1
                            found = 1
                        }
                    }
                }')
        if [[ -n $batch ]]; then
            (cd "$dir" && "$wine_run" "$exe" --undo "$batch" >"$dir/undo.out" 2>"$dir/undo.err") ||
                undo_status=$?
        else
            undo_status=none
            echo "no batch of this case in Wine's --history" >"$dir/undo.err"
        fi
        [[ $undo_status == 0 ]] ||
            problems+=("--undo under Wine: exit status $undo_status: $(cat "$dir/undo.err")")
        diff -r "$dir/original/tree" "$dir/wine/tree" >"$dir/undo.diff" 2>&1 ||
            problems+=("--undo did not give the tree back: $(head -c 600 "$dir/undo.diff")")
    fi

    if ((${#problems[@]} == 0)); then
        echo "same: $name (exit status $wine_status; ${wine_count:-no count})"
        return
    fi
    failures=$((failures + 1))
    echo "DIFFERENT: $name"
    printf '  %s\n' "${problems[@]}"
    echo "  Linux: zeroraz-cli ${linux_args[*]}"
    sed 's/^/    /' "$dir/linux.err"
    echo "  Wine: zeroraz-cli.exe ${wine_args[*]}"
    sed 's/^/    /' "$dir/wine.err"
}

# The options beyond the pairs and filters, in the ANSI code page (named on Linux as CP$page).
# shellcheck disable=SC2016 # $1 is a replacement's group, for zeroraz-cli
option_cases() {
    local cp=CP$page
    compare modes-regex --code-page "$cp" -E -p 'a(b)c' '<$1>' -p '[Aa]BC\b' X -f .htm -f .html -- \
        -E -p 'a(b)c' '<$1>' -p '[Aa]BC\b' X -f .htm -f .html
    compare modes-whole-word --code-page "$cp" -w -p abc xyz -f .htm -f .html -- \
        -w -p abc xyz -f .htm -f .html
    compare modes-any-case --code-page "$cp" -i -p abc xyz -f .htm -f .html -- \
        -i -p abc xyz -f .htm -f .html
    compare modes-own-line-ends --code-page "$cp" --keep-line-ends -p abc xyz -- \
        --keep-line-ends -p abc xyz
    compare pair-files-block --code-page "$cp" --pair-files old.txt new.txt -f .html -- \
        --pair-files old.txt new.txt -f .html
    compare files-named --code-page "$cp" -p abc xyz '{TREE}/case.html' '{TREE}/sub/cr.htm' -- \
        -p abc xyz '{TREE}\case.html' '{TREE}/sub/cr.htm'
    list_names=(case.html 'sub/深 层/页.html' 'sub/crlf.html')
    compare files-from --code-page "$cp" -p abc xyz --files-from '{LIST}' -- \
        -p abc xyz --files-from '{LIST}'
    compare files0-from --code-page "$cp" -0 -p abc xyz --files0-from '{LIST0}' -- \
        -0 -p abc xyz --files0-from '{LIST0}'
    list_names=()
    compare exclude-hidden --code-page "$cp" --exclude sub --exclude '*.htm' --hidden -p abc xyz -- \
        --exclude sub --exclude '*.htm' --hidden -p abc xyz
    compare diff --code-page "$cp" --diff -p abc xyz -f .htm -f .html -- \
        --diff -p abc xyz -f .htm -f .html
    compare expression-refused --code-page "$cp" -E -p 'a(b' x -- -E -p 'a(b' x
    # The code page chosen page by page, whatever the ANSI code page.
    compare by-page --code-page auto:GBK -p 中文 汉语 -p 旧公司 新公司 -p abc xyz -- \
        --code-page auto:GBK -p 中文 汉语 -p 旧公司 新公司 -p abc xyz
}

utf8_cases() {
    compare utf8-ascii -p abc xyz -f .html -f .htm -- --code-page UTF-8 -p abc xyz -f .html -f .htm
    compare utf8-chinese -p 中文 汉语 -p ａｂｃ ｘｙｚ -f 页 -f .htm -- \
        --code-page UTF-8 -p 中文 汉语 -p ａｂｃ ｘｙｚ -f 页 -f .htm
    compare utf8-dry-run -n -p abc xyz -f .html -- --code-page UTF-8 -n -p abc xyz -f .html
}

case $page in
936)
    compare cp936-chinese --code-page CP936 -p 旧公司 新公司 -p abc xyz -f .htm -- \
        -p 旧公司 新公司 -p abc xyz -f .htm
    compare cp936-full-width --code-page CP936 -p ａｂｃ ｘｙｚ -p αβγ δεζ -f gb -- \
        -p ａｂｃ ｘｙｚ -p αβγ δεζ -f gb
    compare cp936-gbk --code-page CP936 -p 丂 七 -f .htm -- -p 丂 七 -f .htm
    compare cp936-several-jobs --code-page CP936 -j 3 -p abc xyz -f .htm -f .html -- \
        -j 3 -p abc xyz -f .htm -f .html
    compare cp936-not-in-the-code-page --code-page CP936 -p 한국 x -f .htm -- -p 한국 x -f .htm
    compare cp936-gb2312 --code-page GB2312 -p 旧公司 新 -f gb -- --code-page GB2312 -p 旧公司 新 -f gb
    # Pages in the code page, shown in the terminal's (UTF-8) as the colours ask.
    compare cp936-diff-coloured --code-page CP936 --diff --color always -p abc xyz -f gb -- \
        --diff --color always -p abc xyz -f gb
    compare cp936-any-case-full-width --code-page CP936 -i -p ａｂｃ ｘｙｚ -f gb -- \
        -i -p ａｂｃ ｘｙｚ -f gb
    pairs_text=$'abc\txyz\nxyz\tqqq\n旧公司\t新公司\n新公司\t新的公司\nαβγ\tδεζ\nＡＢＣ\tＸＹＺ\n'
    compare cp936-pairs-from --code-page CP936 --pairs-from '{PAIRS}' -f .htm -- \
        --pairs-from '{PAIRS}' -f .htm
    pairs_text=''
    list_names=('gb/旧.htm' 'sub/深 层/页.html' '空 格/文件 名.htm')
    list_page=CP936
    compare cp936-list-in-the-ansi-code-page --code-page CP936 -p abc xyz --files-from '{LIST}' -- \
        -p abc xyz --files-from '{LIST}'
    list_names=()
    list_page=UTF-8
    option_cases
    utf8_cases
    ;;
1252)
    compare cp1252-latin --code-page CP1252 -p café thé -p façade front -f latin -- \
        -p café thé -p façade front -f latin
    compare cp1252-ascii --code-page CP1252 -p abc xyz -f .html -f .htm -- \
        -p abc xyz -f .html -f .htm
    compare cp1252-chinese-will-not-fit --code-page CP1252 -p 中文 x -f .html -- -p 中文 x -f .html
    compare cp1252-gb2312 --code-page GB2312 -p 旧公司 新 -f gb -- --code-page GB2312 -p 旧公司 新 -f gb
    compare cp1252-diff-coloured --code-page CP1252 --diff --color always -p café tea -f latin -- \
        --diff --color always -p café tea -f latin
    compare cp1252-any-case --code-page CP1252 -i -p café tea -f latin -- -i -p café tea -f latin
    pairs_text=$'café\tthé\nthé\tcoffee\nabc\txyz\nxyz\tqqq\nfaçade\tfront\n'
    compare cp1252-pairs-from --code-page CP1252 --pairs-from '{PAIRS}' -- \
        --pairs-from '{PAIRS}'
    pairs_text=''
    option_cases
    utf8_cases
    ;;
*)
    echo "no cases for code page $page"
    exit 1
    ;;
esac

if ((failures > 0)); then
    echo "$failures case(s) differ"
    exit 1
fi
