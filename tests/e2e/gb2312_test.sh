#!/usr/bin/env bash
# A batch on a GB2312 desktop (zh_CN.GB2312) over a tree whose directory and file names are
# GB2312 bytes. The program starts in a directory named in GB2312, where the chooser opens;
# the tree's own name is typed relative to it (xdotool cannot type Chinese), so the path the
# chooser returns holds the GB2312 bytes of its parent. Then the files on disk, and the rows
# saved through the Save button, compared as bytes.
source "$(dirname "$0")/session.sh"

locale -a 2>/dev/null | grep -qix 'zh_CN\.gb2312' ||
    e2e_skip "the locale zh_CN.GB2312 is missing (scripts/install-test-locale.sh generates it)"

gb2312() {
    printf '%s' "$1" | iconv -f UTF-8 -t GB2312
}

home=$E2E_WORK/$(gb2312 网站)
tree=$home/site
chinese=$tree/$(gb2312 中文目录)
page=$chinese/$(gb2312 页面).html
mkdir -p "$chinese" "$tree/sub"
printf '%s foo\n' "$(gb2312 标题)" >"$page"
printf 'foo\n' >"$tree/index.html"
printf 'foo\n' >"$tree/sub/notes.txt"

e2e_start_desktop
export E2E_PROGRAM_LOCALE=zh_CN.GB2312
e2e_start_program "$home"

e2e_step "typing the rules"
e2e_set_rule 1 foo
e2e_set_rule 2 qux
e2e_set_rule 3 .html

e2e_step "the tree typed into the chooser, relative to the GB2312 directory it opens on"
e2e_press_toolbar 0
chooser=$(e2e_wait_window '^选择目录$' "of the directory chooser")
e2e_wait_focus "$chooser"
e2e_screenshot "$chooser" "$E2E_OUTPUT/gb2312-chooser.png"
# The name field opens with its text selected: typing replaces it.
e2e_x xdotool type --delay 20 -- site
e2e_key Return
e2e_wait_for "the chooser to close" e2e_no_window '^选择目录$'

rewritten() {
    cmp -s "$page" <(printf '%s qux\r\n' "$(gb2312 标题)") &&
        cmp -s "$tree/index.html" <(printf 'qux\r\n')
}
e2e_wait_for "the two pages to be rewritten" rewritten
cmp -s "$tree/sub/notes.txt" <(printf 'foo\n') || e2e_fail "a file outside the filters was changed"
e2e_round_trip
e2e_screenshot "$E2E_MAIN" "$E2E_OUTPUT/gb2312-main.png"

e2e_step "the rows saved as the paths' bytes"
e2e_save_rows "$E2E_WORK/rows"
printf '%s\n' "$tree/index.html" "$page" | LC_ALL=C sort >"$E2E_WORK/expected"
LC_ALL=C sort "$E2E_WORK/rows.txt" >"$E2E_WORK/rows.sorted"
cmp -s "$E2E_WORK/rows.sorted" "$E2E_WORK/expected" ||
    e2e_fail "rows: expected
$(od -c "$E2E_WORK/expected")
got
$(od -c "$E2E_WORK/rows.txt")"

echo "PASSED"
