#!/usr/bin/env bash
# The window program writes nothing to its output: not at start (without XDG_RUNTIME_DIR, of
# which Qt would warn), not when a link is pressed that nothing can open (Qt would say it
# found no web browser or mail program), not when the desktop's opener itself complains, not
# at exit. Twice: first with no opener at all, then with an xdg-open that writes into its
# output and records what it was asked to open.
source "$(dirname "$0")/session.sh"

readonly PROGRAM=$E2E_PROGRAM
readonly OPENED=$E2E_WORK/opened
mkdir "$E2E_WORK/no-opener" "$E2E_WORK/opener"
cat >"$E2E_WORK/opener/xdg-open" <<'OPENER'
#!/bin/sh
echo "xdg-open: no method available for opening '$1'"
echo "xdg-open: no method available for opening '$1'" >&2
echo "$1" >>"$ZR_OPENED"
OPENER
chmod +x "$E2E_WORK/opener/xdg-open"

# Starts the program with PATH $1 alone and no runtime directory.
start_with_path() {
    cat >"$E2E_WORK/program" <<PROGRAM
#!/bin/sh
exec env -u XDG_RUNTIME_DIR PATH='$1' ZR_OPENED='$OPENED' '$PROGRAM'
PROGRAM
    chmod +x "$E2E_WORK/program"
    E2E_PROGRAM=$E2E_WORK/program
    : >"$E2E_WORK/program.log"
    e2e_start_program "$E2E_WORK"
}

# Presses the about window's link at x, y of its inside, then closes the about window.
press_about_link() {
    e2e_press_toolbar 2
    local about
    about=$(e2e_wait_window '^关于本软件$' "关于本软件")
    e2e_wait_focus "$about"
    e2e_click "$about" "$1" "$2"
    e2e_park_pointer
    e2e_activate "$about"
    e2e_key Return
    e2e_wait_for "the about window to close" e2e_not_viewable "$about"
}

exit_program() {
    e2e_activate "$E2E_MAIN"
    e2e_key alt+F4
    local question
    question=$(e2e_wait_window '^确认$' "of the exit question")
    e2e_wait_focus "$question"
    e2e_key Return
    e2e_wait_program_end
}

nothing_written() {
    [[ ! -s $E2E_WORK/program.log ]] ||
        e2e_fail "the program wrote to its output $1: $(cat "$E2E_WORK/program.log")"
}

e2e_start_desktop

e2e_step "no opener: a start, the links of both windows, an exit"
start_with_path "$E2E_WORK/no-opener"
e2e_press_toolbar 3
e2e_tray_menu l
e2e_round_trip
press_about_link 26 94
press_about_link 26 136
exit_program
nothing_written "with no opener"

e2e_step "an opener that writes into its output"
start_with_path "$E2E_WORK/opener"
e2e_press_toolbar 3
press_about_link 26 136
opened_twice() {
    [[ $(wc -l <"$OPENED" 2>/dev/null) -eq 2 ]]
}
e2e_wait_for "the opener to be asked twice" opened_twice
grep -q '^http://' "$OPENED" || e2e_fail "网站 opened no web page: $(cat "$OPENED")"
grep -q '^mailto:' "$OPENED" || e2e_fail "the contact link opened no mail: $(cat "$OPENED")"
exit_program
nothing_written "with an opener that writes"

echo "PASSED"
