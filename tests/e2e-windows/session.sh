# shellcheck shell=bash
# Sourced by every end-to-end test of zeroraz.exe: the Linux window's desktop and drivers
# (../e2e/session.sh: Xvfb, openbox, trayer, xdotool), with the Windows program run under Wine
# on it. A test script is called as the Linux ones are: <test>.sh PROGRAM.exe OUTPUT_DIR, with
#   ZR_WINE, ZR_WINESERVER  Wine's programs
#   ZR_WINE_E2E_PREFIX      the Wine prefix of these tests (made by make_prefix.sh), which they
#                           take one at a time: each starts a Wine server of its own there, on
#                           its own display, and ends it
#   ZR_RULE_LAYOUT          the rule layout printer, as for the Linux tests
#   ZR_CLIPBOARD_TEXT       a Windows program that prints the text on the clipboard
#
# Wine gives the program's windows the class "zeroraz.exe", so the Linux helpers that look for
# the class "zeroraz" find them; the tray icon is a window of Wine's explorer.exe, docked in
# trayer's panel.
# Wine's tray icon takes no clicks when the notification area moves it after docking it (Wine
# then looks for it where it was docked): the panel keeps one width, room for the one icon.
E2E_TRAY_WIDTH=30
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/session.sh"

: "${ZR_WINE:?ZR_WINE must name wine}" "${ZR_WINESERVER:?ZR_WINESERVER must name wineserver}"
: "${ZR_WINE_E2E_PREFIX:?ZR_WINE_E2E_PREFIX must name the Wine prefix of the tests}"
: "${ZR_CLIPBOARD_TEXT:?ZR_CLIPBOARD_TEXT must name the clipboard printer, zr-clipboard-text.exe}"
export WINEPREFIX=$ZR_WINE_E2E_PREFIX
export HOME=$ZR_WINE_E2E_PREFIX.home
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES='mscoree=;mshtml=;winemenubuilder.exe=;winebrowser.exe='
# The user's folders inside the prefix, as Linux paths; Wine names them C:\users\<user>\....
E2E_WINE_USER_DIR=$WINEPREFIX/drive_c/users/$(id -un)
E2E_APPDATA=$E2E_WINE_USER_DIR/AppData/Roaming
E2E_LOCALAPPDATA=$E2E_WINE_USER_DIR/AppData/Local
# Code page 936 (GB2312's double-byte family) unless a test asks for another locale: Wine
# takes the ANSI code page from the language of LANG.
E2E_PROGRAM_LOCALE=${E2E_PROGRAM_LOCALE:-zh_CN.UTF-8}
E2E_DPI=96

[[ -f $WINEPREFIX/.zeroraz-ready ]] ||
    e2e_skip "the Wine prefix $WINEPREFIX is missing (made by the fixture wine.e2e.prefix)"

# Wine's server and its programs go first, while the display they draw on is still there.
eval "e2e_linux_cleanup() $(declare -f e2e_cleanup | tail -n +2)"
e2e_cleanup() {
    local status=$?
    set +e
    if [[ -n ${E2E_WINE_STARTED:-} ]]; then
        timeout 20 "$ZR_WINESERVER" -k 2>/dev/null
        timeout 20 "$ZR_WINESERVER" -w 2>/dev/null
    fi
    # The Linux clean-up ends with the test's status, which it reads as it starts.
    (exit "$status")
    e2e_linux_cleanup
}

# A Windows path for Linux path $1 (Wine's drive Z: is the Linux root).
e2e_windows_path() {
    local path=${1//\//\\}
    echo "Z:$path"
}

# Runs a Windows program of Wine's in the prefix (reg, ...), with the test's display, in the
# program's locale: the first program starts Wine's desktop process, which draws the tray
# icons, and in a locale other than the program's that process takes no clicks on them.
e2e_wine() {
    E2E_WINE_STARTED=1
    LANG=$E2E_PROGRAM_LOCALE LC_ALL=$E2E_PROGRAM_LOCALE timeout 60 "$ZR_WINE" "$@" </dev/null \
        2>>"$E2E_WORK/wine.log"
}

# The screen's resolution the program sees, in dots per inch (96 is 100 %); before the program
# starts. Wine takes it from the user's desktop settings.
e2e_set_dpi() {
    E2E_DPI=$1
    e2e_wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null ||
        e2e_fail "could not set the resolution to $1 dpi"
}

# What the earlier tests and runs left: the settings file and the batches' journals.
e2e_forget_runs() {
    rm -f "$E2E_APPDATA/zeroraz.ini"
    rm -rf "$E2E_LOCALAPPDATA/zeroraz"
}

e2e_icon_in_tray() {
    E2E_ICON=$(e2e_x xwininfo -id "$E2E_TRAY_PANEL" -tree 2>/dev/null |
        awk '/\("explorer.exe" "explorer.exe"\)/ { print $1; exit }')
    [[ -n $E2E_ICON ]] || return 1
    E2E_ICON=$((E2E_ICON))
    e2e_viewable "$E2E_ICON"
}

# Starts zeroraz.exe in directory $1 (its current directory, where the chooser opens) under
# Wine in the locale E2E_PROGRAM_LOCALE and waits for its main window and its tray icon:
# E2E_MAIN, E2E_ICON, E2E_APP_PID.
e2e_start_program() {
    E2E_WINE_STARTED=1
    (cd "$1" && LANG=$E2E_PROGRAM_LOCALE LC_ALL=$E2E_PROGRAM_LOCALE \
        exec "$ZR_WINE" "$E2E_PROGRAM") </dev/null >>"$E2E_WORK/program.log" 2>&1 &
    E2E_APP_PID=$!
    E2E_PIDS+=("$E2E_APP_PID")
    e2e_wait_for "the main window" e2e_main_window_shown
    e2e_wait_for "the tray icon inside trayer" e2e_icon_in_tray
    e2e_activate "$E2E_MAIN"
}

# Clicks at x, y inside window $1 with button $4 (left by default). Wine takes the pointer's
# arrival first (the tray icon, a window of another process, most slowly).
e2e_click() {
    e2e_window_exists "$1" || e2e_fail "window $1 to click at $2, $3 is gone"
    e2e_x xdotool mousemove --window "$1" "$2" "$3"
    sleep 0.3
    e2e_x xdotool click "${4:-1}"
}

# A length of the design (pixels at 96 dpi) at the resolution of the run.
e2e_px() {
    echo $((($1 * E2E_DPI + 48) / 96))
}

# Clicks toolbar button $1 (0 "目录", 1 "保存", 2 "关于", 3 "网站", 4 "退出") of the main
# window, at the resolution of the run: 73 x 33 buttons from x 8 every 80 pixels, at y 8 inside
# the toolbar, which lies inside the main panel's 2-pixel frame.
e2e_press_toolbar() {
    e2e_click "$E2E_MAIN" $((2 + $(e2e_px $((8 + 80 * $1 + 36))))) $((2 + $(e2e_px 24)))
}

# The items of the tray menu that is open (E2E_MENU), top to bottom, one a line: "enabled" or
# "greyed" and the row of its middle inside the menu, read from a picture of it. A greyed
# caption is drawn in grey, an enabled one in black; the separator, a line, is left out.
e2e_menu_items() {
    local x y w h
    read -r x y w h < <(e2e_geometry "$E2E_MENU")
    e2e_park_pointer
    e2e_x import -window root -crop "${w}x${h}+${x}+${y}" +repage "$E2E_WORK/menu.png"
    # The darkest grey of each row inside the menu's frame; a caption is a band of rows.
    convert "$E2E_WORK/menu.png" -crop "$((w - 8))x$((h - 2))+4+1" +repage -colorspace gray \
        -depth 8 txt:- | awk -F'[,: ]+' '
        NR > 1 { grey = $3; gsub(/[()]/, "", grey); grey += 0
                 if (!($2 in darkest) || grey < darkest[$2]) darkest[$2] = grey
                 if ($2 + 0 > rows) rows = $2 + 0 }
        END {
            for (y = 0; y <= rows + 1; y++) {
                if (y <= rows && darkest[y] < 200) {
                    if (!band) { band = 1; first = y; ink = 255 }
                    if (darkest[y] < ink) ink = darkest[y]
                } else if (band) {
                    band = 0
                    if (y - first >= 4)
                        print (ink < 100 ? "enabled" : "greyed"), 1 + int((first + y) / 2)
                }
            }
        }'
}

# The states of the open tray menu's items, top to bottom, on one line.
e2e_menu_item_states() {
    e2e_menu_items | awk '{ printf "%s%s", (NR > 1 ? " " : ""), $1 }'
}

# Clicks item $1 (0 the top one; the separator is not counted) of the open tray menu. Under
# Wine the menu of a program whose windows are all hidden takes no keys.
e2e_menu_click() {
    local row
    row=$(e2e_menu_items | awk -v item="$1" 'NR == item + 1 { print $2 }')
    [[ -n $row ]] || e2e_fail "the tray menu has no item $1"
    e2e_click "$E2E_MENU" 20 "$row"
    e2e_park_pointer
}

# A click on the bare desktop, where no window lies: it closes an open tray menu without
# choosing.
e2e_click_desktop() {
    e2e_x xdotool mousemove 1 $((E2E_SCREEN_HEIGHT - 2)) click 1
    e2e_park_pointer
}

# Opens the tray menu with a right click on the icon and waits until it is shown: E2E_MENU. A
# busy machine slows Wine down: a second click comes only after a long wait, since one given
# while the first is still on its way opens the menu and closes it again.
e2e_open_tray_menu() {
    local attempt
    e2e_alive "$E2E_APP_PID" || e2e_fail "the program has ended"
    for attempt in 1 2 3; do
        e2e_click "$E2E_ICON" 11 11 3
        e2e_park_pointer
        if e2e_poll 8 e2e_menu_shown; then
            # The menu takes the keyboard right after it is mapped.
            sleep 0.2
            e2e_menu_shown && return 0
        fi
        echo "(no tray menu after right click $attempt)"
    done
    e2e_fail "three right clicks on the tray icon opened no menu"
}

# Closes the open tray menu with a click elsewhere, without choosing.
e2e_close_tray_menu() {
    local attempt
    for attempt in 1 2 3; do
        e2e_click_desktop
        e2e_poll 6 e2e_menu_closed && return 0
        echo "(the tray menu stayed open after click $attempt elsewhere)"
    done
    e2e_fail "three clicks elsewhere did not close the tray menu"
}

# Proves that the program has handled everything sent to it so far: opens the tray menu, which
# only a running message loop can do, and closes it again with a click elsewhere (keys would
# not reach it while the program's windows are hidden).
e2e_round_trip() {
    e2e_open_tray_menu
    e2e_close_tray_menu
}

# Puts text $1 on the clipboard, for a paste (Ctrl+V) into a field: xdotool types only what
# the keyboard map holds.
e2e_clipboard() {
    command -v xclip >/dev/null || e2e_skip "xclip is not installed (scripts/install-deps.sh --tests installs it)"
    printf '%s' "$1" | xclip -selection clipboard -quiet >/dev/null 2>&1 &
    E2E_PIDS+=($!)
    # Wine takes the clipboard's new owner in from a thread of its own, a moment later: a paste
    # before that gives the text held before.
    e2e_wait_for "Wine's clipboard to hold the text" wine_clipboard_holds "$1"
}

wine_clipboard_holds() {
    [[ $(e2e_wine "$ZR_CLIPBOARD_TEXT") == "$1" ]]
}

# Whether the field at x $1, y $2 of the main window holds text $3: its text copied to the
# clipboard and read there as the program sees it.
e2e_field_holds() {
    e2e_click "$E2E_MAIN" "$1" "$2"
    e2e_key ctrl+a ctrl+c
    e2e_poll 4 wine_clipboard_holds "$3"
}

# Types text $2 over the text of rule field Edit$1 (only characters of the keyboard map), or
# pastes it with paste as $3 (any text), and checks that the field took it: on a busy machine
# Wine now and then loses a key. A second and a third try follow.
e2e_set_rule() {
    local x y attempt
    read -r x y < <(e2e_rule_field "$1")
    for attempt in 1 2 3; do
        if [[ ${3-} == paste ]]; then
            e2e_clipboard "$2"
            e2e_click "$E2E_MAIN" "$x" "$y"
            e2e_key ctrl+a ctrl+v
        else
            e2e_type_into "$E2E_MAIN" "$x" "$y" "$2"
        fi
        e2e_field_holds "$x" "$y" "$2" && return 0
        echo "(rule field Edit$1 did not take \"$2\" at try $attempt)"
    done
    e2e_fail "rule field Edit$1 did not take \"$2\""
}

# Pastes text $2, Chinese for one, over the text of rule field Edit$1.
e2e_paste_rule() {
    e2e_set_rule "$1" "$2" paste
}

# The settings file of the program, where Wine keeps the user's application data.
e2e_settings_file() {
    echo "$E2E_APPDATA/zeroraz.ini"
}

# The desktop, and the prefix as a first run finds it, at the resolution $1 (96 dpi unless
# given): no settings file, no journals.
e2e_start_wine_desktop() {
    e2e_start_desktop
    e2e_forget_runs
    e2e_set_dpi "${1:-96}"
}
