#!/usr/bin/env bash
# zeroraz.exe under Wine: the about window from the tray menu while the main window is hidden in
# the tray, and the tray menu still answering while the about window is open: a second
# "关于本软件(&A)" keeps one about window, "显示主程序(&S)" brings the main window back beside
# it. Escape leaves the about window open, Enter closes it. A link turns red under the pointer
# and fuchsia once pressed, also the next time the window opens (the test's Wine has no web
# browser, so nothing opens). Pictures of the windows go to the output directory.
source "$(dirname "$0")/session.sh"

about_windows() {
    e2e_x xdotool search --onlyvisible --name '^关于本软件$' 2>/dev/null || true
}

# Waits for the about window to have the keyboard: ABOUT.
about_opened() {
    ABOUT=$(e2e_wait_window '^关于本软件$' "关于本软件")
    e2e_wait_focus "$ABOUT"
}

# How many pixels of colour $1 the first link's caption shows (cwHyperLink1, at 16, 88).
link_pixels() {
    local x y
    read -r x y _ _ < <(e2e_geometry "$ABOUT")
    e2e_x import -window root -crop "190x16+$((x + 16))+$((y + 88))" +repage "$E2E_WORK/link.png"
    convert "$E2E_WORK/link.png" -fuzz 10% -fill black +opaque "$1" -fill white -opaque "$1" \
        -format '%[fx:int(mean*w*h+0.5)]' info:
}

link_in() {
    (($(link_pixels "$1") > 30))
}

e2e_start_wine_desktop
e2e_start_program "$E2E_WORK"
e2e_screenshot "$E2E_MAIN" "$E2E_OUTPUT/main-window-at-start.png"

e2e_step "hidden in the tray, the about window from the tray menu"
e2e_tray_menu m
e2e_wait_for "the window to hide" e2e_not_viewable "$E2E_MAIN"
# With every window of the program hidden, its menu takes no keys under Wine: a click chooses.
e2e_open_tray_menu
e2e_menu_click 4
about_opened
e2e_not_viewable "$E2E_MAIN" || e2e_fail "the about window brought the hidden main window back"
e2e_x xprop -id "$ABOUT" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE ||
    e2e_fail "the about window does not stay above other windows"
e2e_screenshot "$ABOUT" "$E2E_OUTPUT/about-window.png"

e2e_step "the tray menu while the about window is open"
e2e_open_tray_menu
e2e_menu_click 4
e2e_wait_for "the tray menu to close" e2e_menu_closed
e2e_round_trip
[[ $(about_windows) == "$ABOUT" ]] ||
    e2e_fail "a second 关于本软件(&A) did not keep one about window: $(e2e_windows_of_program)"
e2e_open_tray_menu
e2e_menu_click 0
e2e_wait_for "显示主程序(&S) to show the main window" e2e_viewable "$E2E_MAIN"
e2e_viewable "$ABOUT" || e2e_fail "showing the main window closed the about window"

e2e_step "Escape leaves the about window open, Enter closes it"
e2e_activate "$ABOUT"
e2e_key Escape
e2e_round_trip
e2e_viewable "$ABOUT" || e2e_fail "Escape closed the about window"
e2e_activate "$ABOUT"
e2e_key Return
e2e_wait_for "Enter to close the about window" e2e_not_viewable "$ABOUT"
e2e_round_trip
e2e_viewable "$E2E_MAIN" || e2e_fail "closing the about window hid the main window"

e2e_step "a link: blue, red under the pointer, fuchsia once pressed"
e2e_press_toolbar 2
about_opened
link_in 'rgb(0,0,255)' || e2e_fail "the link is not blue at first"
e2e_x xdotool mousemove --window "$ABOUT" 60 95
e2e_wait_for "the link to turn red under the pointer" link_in 'rgb(255,0,0)'
e2e_x xdotool click 1
e2e_park_pointer
e2e_wait_for "the pressed link to turn fuchsia when the pointer leaves" link_in 'rgb(255,0,255)'
e2e_activate "$ABOUT"
e2e_key Return
e2e_wait_for "Enter to close the about window" e2e_not_viewable "$ABOUT"
e2e_press_toolbar 2
about_opened
link_in 'rgb(255,0,255)' || e2e_fail "the pressed link is no longer fuchsia when the window opens again"
e2e_screenshot "$ABOUT" "$E2E_OUTPUT/about-window-link-pressed.png"
e2e_key Return
e2e_wait_for "Enter to close the about window" e2e_not_viewable "$ABOUT"

echo "PASSED"
