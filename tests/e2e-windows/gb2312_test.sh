#!/usr/bin/env bash
# zeroraz.exe under Wine in code page 936: a batch with Chinese rules over GB2312 pages in
# directories with Chinese names. The rules go into the fields through the clipboard, as
# Chinese text is typed on a Chinese desktop; the directory is pasted into the chooser's name
# field. Then the pages on disk and the rows saved through the Save button, and at the exit the
# settings file, which keeps the rules as GB2312 text.
source "$(dirname "$0")/session.sh"

gb2312() {
    printf '%s' "$1" | iconv -f UTF-8 -t GB2312
}

# Wine names files in UTF-8 on Linux: a Chinese name here is the same name on Windows.
home=$E2E_WORK/网站
tree=$home/中文目录
page=$tree/页面.html
mkdir -p "$tree/sub"
printf '<title>%s foo</title>\n%s\n' "$(gb2312 标题)" "$(gb2312 正文标题)" >"$page"
printf 'foo\n' >"$tree/sub/index.html"
printf '%s\n' "$(gb2312 标题)" >"$tree/sub/notes.txt"

rewritten() {
    cmp -s "$page" <(printf '<title>%s qux</title>\r\n%s\r\n' "$(gb2312 题目)" "$(gb2312 正文题目)") &&
        cmp -s "$tree/sub/index.html" <(printf 'qux\r\n')
}

e2e_start_wine_desktop
e2e_start_program "$home"

e2e_step "the rules, Chinese ones through the clipboard"
e2e_paste_rule 1 标题
e2e_paste_rule 2 题目
e2e_set_rule 4 foo
e2e_set_rule 5 qux
e2e_set_rule 3 .html

e2e_step "the Chinese directory pasted into the chooser"
e2e_press_toolbar 0
chooser=$(e2e_wait_window '^选择目录$' "of the directory chooser")
e2e_wait_focus "$chooser"
e2e_screenshot "$chooser" "$E2E_OUTPUT/gb2312-chooser.png"
# The name field opens with its text selected: the paste replaces it.
e2e_clipboard "$(e2e_windows_path "$tree")"
e2e_key ctrl+v Return
e2e_wait_for "the chooser to close" e2e_no_window '^选择目录$'
e2e_wait_for "the two pages to be rewritten" rewritten
cmp -s "$tree/sub/notes.txt" <(printf '%s\n' "$(gb2312 标题)") ||
    e2e_fail "a file outside the filters was changed"
e2e_round_trip
e2e_screenshot "$E2E_MAIN" "$E2E_OUTPUT/gb2312-main.png"

e2e_step "the rows saved"
e2e_press_toolbar 1
dialog=$(e2e_wait_window '^搜索结果保存为$' "of the save dialog")
e2e_wait_focus "$dialog"
e2e_clipboard "$(e2e_windows_path "$E2E_WORK/rows")"
e2e_key ctrl+v Return
e2e_wait_for "the save dialog to close" e2e_no_window '^搜索结果保存为$'
# The rows are written once the dialog has gone, in the same event: done once the tray menu
# opens again.
e2e_round_trip
[[ -f $E2E_WORK/rows.txt ]] || e2e_fail "no rows file"
expected=$(printf '%s\n' "$page" "$tree/sub/index.html" | LC_ALL=C sort)
actual=$(tr -d '\r' <"$E2E_WORK/rows.txt" | sed -e 's/^Z://' -e 's|\\|/|g' | LC_ALL=C sort)
[[ $actual == "$expected" ]] || e2e_fail "rows: expected
$expected
got
$actual"

e2e_step "the rules kept in the settings file as GB2312 text"
settings=$(e2e_settings_file)
e2e_activate "$E2E_MAIN"
e2e_key alt+F4
question=$(e2e_wait_window '^确认$' "of the exit question")
e2e_wait_focus "$question"
e2e_key Return
e2e_wait_program_end
for line in "$(e2e_settings_key 1)=$(gb2312 标题)" "$(e2e_settings_key 2)=$(gb2312 题目)"; do
    tr -d '\r' <"$settings" | grep -qFx -- "$line" ||
        e2e_fail "the settings file lacks the line $(printf '%s' "$line" | iconv -f GB2312 -t UTF-8):
$(iconv -f GB2312 -t UTF-8 <"$settings" 2>/dev/null || od -c "$settings")"
done

echo "PASSED"
