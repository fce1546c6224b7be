#!/usr/bin/env bash
# zeroraz.exe under Wine: the exit question, the program's own box, for a close through the
# window manager (Alt+F4) and the tray menu:
# "否[&N]", by Escape or by a click, keeps the program running as it was, hidden or shown;
# "是[&Y]" (Enter) ends it, takes the tray icon away and writes the settings file. Closing
# the question itself without a button ends the program too. Asked from the tray menu while
# the about window (which stays on top) is open, the question is in front of every window of
# the program and has the keyboard: "否[&N]" and Escape leave the about window as it was, a
# click on "是[&Y]" ends the program, the about window with it, the settings written.
source "$(dirname "$0")/session.sh"

question_gone() {
    [[ -z $(e2e_find_window '^确认$') ]]
}

# Closes the main window as the window manager does for Alt+F4 and waits for the question.
ask_to_close() {
    e2e_activate "$E2E_MAIN"
    e2e_key alt+F4
    QUESTION=$(e2e_wait_window '^确认$' "of the exit question")
    e2e_wait_focus "$QUESTION"
}

still_running() {
    e2e_wait_for "the exit question to close" question_gone
    e2e_round_trip
    e2e_alive "$E2E_APP_PID" || e2e_fail "the program ended after $1"
}

shown() {
    e2e_viewable "$E2E_MAIN"
}

hidden() {
    e2e_not_viewable "$E2E_MAIN"
}

# The settings file holds the line $1 (lines end in CR LF there).
stored() {
    tr -d '\r' <"$settings" | grep -qFx -- "$1" ||
        e2e_fail "the settings file lacks \"$1\": $(cat "$settings" 2>/dev/null || echo missing)"
}

e2e_start_wine_desktop
settings=$(e2e_settings_file)
mkdir "$E2E_WORK/run"
e2e_start_program "$E2E_WORK/run"
e2e_set_rule 2 kept-replacement
e2e_set_rule 12 .htm

e2e_step "Alt+F4, then Escape"
ask_to_close
e2e_key Escape
still_running "Escape in the exit question"
shown || e2e_fail "Escape in the exit question hid the window"

e2e_step "Alt+F4, then a click on 否[&N]"
ask_to_close
read -r _ _ width height < <(e2e_geometry "$QUESTION")
# The two buttons sit side by side in the middle of the bottom row, "否[&N]" on the right.
e2e_click "$QUESTION" $((width / 2 + 48)) $((height - 22))
still_running "a click on 否[&N]"
shown || e2e_fail "否[&N] hid the window"

# With every window of the program hidden, its menu takes no keys under Wine: a click chooses.
e2e_step "退 出(&Exit) from the tray menu while hidden, then Escape"
e2e_tray_menu m
e2e_wait_for "the window to hide" hidden
e2e_open_tray_menu
e2e_menu_click 5
QUESTION=$(e2e_wait_window '^确认$' "of the exit question")
e2e_wait_focus "$QUESTION"
e2e_key Escape
still_running "Escape in the exit question"
hidden || e2e_fail "the window hidden in the tray came back after Escape"
[[ ! -e $settings ]] || e2e_fail "the settings were written, yet the program did not end"

e2e_step "Alt+F4, then Enter"
e2e_tray_click
e2e_wait_for "the window to come back" shown
icon=$E2E_ICON
ask_to_close
e2e_key Return
status=0
e2e_wait_program_end || status=$?
((status == 0)) || e2e_fail "the program ended with status $status"
e2e_wait_for "the tray icon to go" e2e_window_gone "$icon"
stored "$(e2e_settings_key 2)=kept-replacement"
stored "$(e2e_settings_key 12)=.htm"
stored "$(e2e_settings_key 1)=$ZR_SEARCH_DEFAULT"
stored "$(e2e_settings_key 3)=$ZR_FILTER_DEFAULT"

e2e_step "again, with the question closed by Alt+F4 instead of a button"
e2e_start_program "$E2E_WORK/run"
rm "$settings"
ask_to_close
e2e_key alt+F4
status=0
e2e_wait_program_end || status=$?
((status == 0)) || e2e_fail "the program ended with status $status"
# Written anew from the fields, which the start filled from the file of the first run.
stored "$(e2e_settings_key 2)=kept-replacement"
stored "$(e2e_settings_key 12)=.htm"

e2e_step "the about window open, 退 出(&Exit) from the tray menu"
e2e_start_program "$E2E_WORK/run"
rm "$settings"
e2e_set_rule 2 kept-with-about
e2e_press_toolbar 2
about=$(e2e_wait_window '^关于本软件$' "关于本软件")
e2e_wait_focus "$about"
about_place=$(e2e_geometry "$about")

# The program's windows that the window manager manages, bottom to top as it stacks them.
stacking() {
    local ours id
    ours=" $(e2e_x xdotool search --class zeroraz 2>/dev/null | tr '\n' ' ') "
    for id in $(e2e_x xprop -root _NET_CLIENT_LIST_STACKING | sed 's/^[^#]*# //' | tr ',' ' '); do
        id=$((id))
        if [[ $ours == *" $id "* ]]; then
            echo "$id"
        fi
    done
}

# The exit question, asked while the about window is open, is the topmost window of all and
# has the keyboard.
ask_over_about() {
    e2e_open_tray_menu
    e2e_menu_click 5
    QUESTION=$(e2e_wait_window '^确认$' "of the exit question")
    e2e_wait_focus "$QUESTION"
    local order
    order=$(stacking)
    [[ $(tail -n 1 <<<"$order") == "$QUESTION" ]] ||
        e2e_fail "the exit question is not in front of every window (stacking: $(echo $order), question $QUESTION, about $about, main $E2E_MAIN)"
}

# The about window is open as before: where it was, with the keyboard.
about_as_it_was() {
    e2e_wait_for "the exit question to close" question_gone
    e2e_alive "$E2E_APP_PID" || e2e_fail "the program ended after $1"
    e2e_viewable "$about" || e2e_fail "$1 closed the about window"
    e2e_wait_focus "$about"
    [[ $(e2e_geometry "$about") == "$about_place" ]] || e2e_fail "$1 moved the about window"
}

ask_over_about
e2e_screenshot "$QUESTION" "$E2E_OUTPUT/exit-question.png"
e2e_park_pointer
e2e_x import -window root "$E2E_OUTPUT/exit-question-over-about-screen.png"
read -r _ _ width height < <(e2e_geometry "$QUESTION")
# A click lands on the question only when nothing lies over it.
e2e_click "$QUESTION" $((width / 2 + 48)) $((height - 22))
about_as_it_was "a click on 否[&N]"
ask_over_about
e2e_key Escape
about_as_it_was "Escape in the exit question"
ask_over_about
icon=$E2E_ICON
e2e_click "$QUESTION" $((width / 2 - 48)) $((height - 22))
status=0
e2e_wait_program_end || status=$?
((status == 0)) || e2e_fail "the program ended with status $status"
e2e_window_gone "$about" || e2e_not_viewable "$about" || e2e_fail "the about window stayed"
e2e_wait_for "the tray icon to go" e2e_window_gone "$icon"
stored "$(e2e_settings_key 2)=kept-with-about"

echo "PASSED"
