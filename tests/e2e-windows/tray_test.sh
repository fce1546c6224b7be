#!/usr/bin/env bash
# zeroraz.exe under Wine, hiding to the tray and coming back: the window opens centred; the
# title bar's minimise button leaves only the tray icon, and a left click on the icon brings the
# window back where it was and as large as it was. The tray menu offers "最小化显示(&M)" with
# "显示主程序(&S)" greyed while the window is shown, the other way round while it is hidden, and
# each does what it says; a greyed item chosen, by its letter or a click, does nothing; a click
# elsewhere closes the menu. A maximised window comes back maximised. Started minimised (as a
# shortcut may start it), the program goes to the tray at once; started maximised, it opens so.
source "$(dirname "$0")/session.sh"

hidden_to_tray() {
    e2e_not_viewable "$E2E_MAIN" && e2e_not_managed "$E2E_MAIN"
}

shown() {
    e2e_viewable "$E2E_MAIN" && e2e_managed "$E2E_MAIN"
}

at_geometry() {
    [[ $(e2e_geometry "$E2E_MAIN") == "$1" ]]
}

maximised() {
    e2e_x xprop -id "$E2E_MAIN" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ
}

# The window with its frame is centred in the screen (Windows centres on the whole screen, the
# panel aside); the program centres the window before the window manager has framed it, so the
# frame's centre may lie off by up to its borders and title bar.
centred() {
    local left right top bottom x y w h
    read -r left right top bottom < <(e2e_x xprop -id "$E2E_MAIN" _NET_FRAME_EXTENTS |
        tr -d ',' | awk '{ print $3, $4, $5, $6 }')
    read -r x y w h < <(e2e_geometry "$(e2e_frame "$E2E_MAIN")")
    local dx=$((2 * x + w - E2E_SCREEN_WIDTH)) dy=$((2 * y + h - E2E_SCREEN_HEIGHT))
    ((${dx#-} <= left + right + 1 && ${dy#-} <= top + bottom + 1)) ||
        e2e_fail "the window opened at $x, $y ($w x $h), not centred on the screen"
}

# No window of the program is shown; the tray icon (a window of Wine's explorer.exe) is.
only_the_icon_is_left() {
    local left
    left=$(e2e_x xdotool search --onlyvisible --class zeroraz 2>/dev/null || true)
    [[ -z $left ]] ||
        e2e_fail "hidden in the tray, yet these windows are shown: $(e2e_windows_of_program)"
    e2e_viewable "$E2E_ICON" || e2e_fail "the tray icon is gone"
}

# Opens the tray menu and checks which of its items are offered: "$1" lists the states of
# 显示主程序, 最小化显示, 与我们联系, 访问Ziridez主页, 关于本软件 and 退 出, top to bottom.
menu_offers() {
    e2e_open_tray_menu
    local states
    states=$(e2e_menu_item_states)
    [[ $states == "$1" ]] || e2e_fail "the tray menu's items are: $states, not $1"
}

e2e_start_wine_desktop
e2e_start_program "$E2E_WORK"

e2e_step "the window opens centred"
centred

e2e_step "the window moved and resized by the user"
centred_at=$(e2e_geometry "$E2E_MAIN")
e2e_x xdotool windowmove "$E2E_MAIN" 120 90
e2e_x xdotool windowsize "$E2E_MAIN" 610 450
# Whether the frame or the window inside it goes to 120, 90 is the window manager's choice
# with Wine's windows: the place it took is the place to come back to.
moved_and_resized() {
    local x y w h
    read -r x y w h < <(e2e_geometry "$E2E_MAIN")
    [[ "$w $h" == "610 450" && "$x $y $w $h" != "$centred_at" ]] && ((x <= 121 && y <= 110))
}
e2e_wait_for "the window at its new place and size" moved_and_resized
moved=$(e2e_geometry "$E2E_MAIN")

e2e_step "the title bar's minimise button"
e2e_title_button "$E2E_MAIN" iconify
e2e_wait_for "the window to leave the screen and the taskbar" hidden_to_tray
only_the_icon_is_left

e2e_step "a left click on the tray icon"
e2e_tray_click
e2e_wait_for "the window to come back" shown
e2e_wait_for "the window at its former place and size ($moved, now $(e2e_geometry "$E2E_MAIN"))" \
    at_geometry "$moved"

e2e_step "a left click on the icon while the window is shown"
e2e_tray_click
e2e_round_trip
shown || e2e_fail "a click on the icon of a shown window hid it"

e2e_step "the tray menu while shown: 显示主程序 greyed; its letter does nothing"
all="enabled enabled enabled enabled"
menu_offers "greyed enabled $all"
e2e_x import -window root "$E2E_OUTPUT/tray-menu-screen.png"
e2e_key s
e2e_wait_for "the menu to close" e2e_menu_closed
e2e_round_trip
shown || e2e_fail "the greyed 显示主程序(&S) changed the window"

e2e_step "最小化显示 hides"
e2e_open_tray_menu
e2e_menu_click 1
e2e_wait_for "最小化显示(&M) to hide the window" hidden_to_tray
only_the_icon_is_left

# With every window of the program hidden, its menu takes no keys under Wine: the mouse.
e2e_step "the tray menu while hidden: 最小化显示 greyed; 显示主程序 shows"
menu_offers "enabled greyed $all"
e2e_menu_click 1
e2e_close_tray_menu
hidden_to_tray || e2e_fail "the greyed 最小化显示(&M) changed the window"
e2e_open_tray_menu
e2e_menu_click 0
e2e_wait_for "显示主程序(&S) to show the window" shown
e2e_wait_for "the window at its former place and size" at_geometry "$moved"

e2e_step "after a show the menu is as at start"
menu_offers "greyed enabled $all"
e2e_key Escape
e2e_wait_for "the menu to close" e2e_menu_closed

e2e_step "a maximised window hides and comes back maximised"
e2e_title_button "$E2E_MAIN" maximize
e2e_wait_for "the window to be maximised" maximised
e2e_tray_menu m
e2e_wait_for "最小化显示(&M) to hide the maximised window" hidden_to_tray
e2e_tray_click
e2e_wait_for "the window to come back" shown
e2e_wait_for "the window to come back maximised" maximised
e2e_screenshot "$E2E_MAIN" "$E2E_OUTPUT/tray-maximised.png"

# Ends the program through the exit question.
end_program() {
    e2e_activate "$E2E_MAIN"
    e2e_key alt+F4
    local question
    question=$(e2e_wait_window '^确认$' "of the exit question")
    e2e_wait_focus "$question"
    e2e_key Return
    e2e_wait_program_end
}

# Starts the program through Windows' start command with the show command option $1 (/min,
# /max) and waits for its tray icon: E2E_ICON, E2E_APP_PID (start waits for the program).
start_with() {
    (cd "$E2E_WORK" && LANG=$E2E_PROGRAM_LOCALE LC_ALL=$E2E_PROGRAM_LOCALE \
        exec "$ZR_WINE" start /wait "$1" "$(e2e_windows_path "$E2E_PROGRAM")") \
        </dev/null >>"$E2E_WORK/program.log" 2>&1 &
    E2E_APP_PID=$!
    E2E_PIDS+=("$E2E_APP_PID")
    e2e_wait_for "the tray icon inside trayer" e2e_icon_in_tray
}

e2e_step "started minimised (SW_SHOWMINNOACTIVE): in the tray at once, a click shows it"
end_program
start_with /min
e2e_round_trip
only_the_icon_is_left
e2e_tray_click
e2e_wait_for "the main window" e2e_main_window_shown
e2e_wait_for "the window to come back" shown

e2e_step "started maximised (SW_SHOWMAXIMIZED)"
end_program
start_with /max
e2e_wait_for "the main window" e2e_main_window_shown
e2e_wait_for "the window to open maximised" maximised
end_program

echo "PASSED"
