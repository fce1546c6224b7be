#!/usr/bin/env bash
# A batch as a user runs it, by keyboard where a keyboard can: rules typed into the fields, the
# Directory button, the directory pasted into the chooser's name field and Enter; then the tree
# on disk and the result rows, saved through the Save button and Windows' save dialog. An empty
# name confirmed in the chooser ends in the error box, the list as it was. A second batch into a
# directory that does not exist yet asks to create it (Enter: "是[&Y]"), creates it and empties
# the list; a third, over the first tree chosen in the chooser's tree with the arrow keys, lists
# the one page added since.
source "$(dirname "$0")/session.sh"

# The program starts in run/, where the chooser opens; the tree is its one subdirectory.
tree=$E2E_WORK/run/site
mkdir -p "$tree/sub/deep" "$tree/中文目录"
printf '<title>标题 foo</title>\nFOO and foo\n' >"$tree/index.html"
printf 'foo\n' >"$tree/中文目录/页面.html"
printf 'x foo\n' >"$tree/sub/deep/more.html.bak"
printf 'foo\n' >"$tree/sub/notes.txt"
printf 'nothing to change\n' >"$tree/sub/plain.html"

# File $1 holds exactly the bytes $2 (with backslash escapes).
same_bytes() {
    cmp -s "$1" <(printf '%b' "$2")
}

files_rewritten() {
    same_bytes "$tree/index.html" '<title>标题 qux</title>\r\nqux and qux\r\n' &&
        same_bytes "$tree/中文目录/页面.html" 'qux\r\n' &&
        same_bytes "$tree/sub/deep/more.html.bak" 'x qux\r\n'
}

# Presses "目录" and waits for the chooser to have the keyboard: CHOOSER.
open_chooser() {
    e2e_press_toolbar 0
    CHOOSER=$(e2e_wait_window '^选择目录$' "of the directory chooser")
    e2e_wait_focus "$CHOOSER"
}

# Enters directory $1 into the chooser's name field, which opens with its text selected, and
# confirms it with Enter. The path is pasted (Ctrl+V): typed, a key of a long path now and then
# goes astray on a busy machine.
choose_directory() {
    e2e_clipboard "$(e2e_windows_path "$1")"
    open_chooser
    e2e_key ctrl+v Return
}

# Presses "保存" and saves the rows under the name $1 (a Linux path, without extension),
# pasted into the save dialog's name field.
save_rows() {
    e2e_press_toolbar 1
    local dialog
    dialog=$(e2e_wait_window '^搜索结果保存为$' "of the save dialog")
    e2e_wait_focus "$dialog"
    e2e_clipboard "$(e2e_windows_path "$1")"
    e2e_key ctrl+v Return
    e2e_wait_for "the save dialog to close" e2e_no_window '^搜索结果保存为$'
    # The rows are written once the dialog has gone, in the same event: done once the tray
    # menu opens again.
    e2e_round_trip
    [[ -f $1.txt ]] || e2e_fail "no rows file $1.txt"
}

# The rows of a saved file, one a line as Linux paths, sorted.
rows_of() {
    tr -d '\r' <"$1" | sed -e 's/^Z://' -e 's|\\|/|g' | LC_ALL=C sort
}

e2e_start_wine_desktop
e2e_start_program "$E2E_WORK/run"

e2e_step "typing the rules"
e2e_set_rule 1 foo
e2e_set_rule 2 bar
e2e_set_rule 4 bar
e2e_set_rule 5 qux
e2e_set_rule 3 .html

e2e_step "the first batch"
choose_directory "$tree"
e2e_wait_for "the chooser to close" e2e_no_window '^选择目录$'
e2e_wait_for "the three pages to be rewritten" files_rewritten
same_bytes "$tree/sub/notes.txt" 'foo\n' || e2e_fail "a file outside the filters was changed"
same_bytes "$tree/sub/plain.html" 'nothing to change\n' ||
    e2e_fail "a page without the search text was changed"
e2e_round_trip
e2e_screenshot "$E2E_MAIN" "$E2E_OUTPUT/batch-main.png"

e2e_step "an empty directory name confirmed: the error box, nothing reset"
open_chooser
e2e_key ctrl+a Delete Return
question=$(e2e_wait_window '^确认$' "asking to create the directory")
e2e_wait_focus "$question"
e2e_key Return # "是[&Y]": a directory without a name cannot be made
error=$(e2e_wait_window '^『Zeroraz网页批量修改器』V2\.0$' "of the error box")
e2e_wait_focus "$error"
e2e_screenshot "$error" "$E2E_OUTPUT/error-box.png"
e2e_key Return
e2e_wait_for "the error box to close" e2e_no_window '^『Zeroraz网页批量修改器』V2\.0$'
e2e_no_window '^选择目录$' || e2e_fail "the chooser stayed open after the error"

e2e_step "the rows saved"
save_rows "$E2E_WORK/rows"
[[ ! -e $E2E_WORK/rows ]] || e2e_fail "the rows were saved without the default extension"
expected=$(printf '%s\n' "$tree/index.html" "$tree/sub/deep/more.html.bak" \
    "$tree/中文目录/页面.html" | LC_ALL=C sort)
actual=$(rows_of "$E2E_WORK/rows.txt")
[[ $actual == "$expected" ]] || e2e_fail "rows of the result list: expected
$expected
got
$actual"

e2e_step "a second batch into a directory that does not exist yet"
choose_directory "$E2E_WORK/new/deeper"
question=$(e2e_wait_window '^确认$' "asking to create the directory")
e2e_wait_focus "$question"
e2e_key Return # "是[&Y]"
e2e_wait_for "the chooser to close" e2e_no_window '^选择目录$'
e2e_wait_for "the new directory" test -d "$E2E_WORK/new/deeper"
save_rows "$E2E_WORK/rows2"
[[ -z $(rows_of "$E2E_WORK/rows2.txt") ]] ||
    e2e_fail "the second batch kept rows: $(cat "$E2E_WORK/rows2.txt")"
files_rewritten || e2e_fail "the second batch changed the first tree"

e2e_step "a third batch, the tree chosen with the arrow keys"
printf 'foo\n' >"$tree/sub/new.html"
# The chooser opens on the program's directory, whose one subdirectory is the tree: Tab leads
# from the name field to the directory tree, Down to that subdirectory.
open_chooser
e2e_key Tab Down Return
e2e_wait_for "the chooser to close" e2e_no_window '^选择目录$'
e2e_wait_for "the new page to be rewritten" same_bytes "$tree/sub/new.html" 'qux\r\n'
save_rows "$E2E_WORK/rows3"
actual=$(rows_of "$E2E_WORK/rows3.txt")
[[ $actual == "$tree/sub/new.html" ]] ||
    e2e_fail "the third batch should have listed the new page alone: $actual"
files_rewritten || e2e_fail "the third batch changed what the first had written"

echo "PASSED"
