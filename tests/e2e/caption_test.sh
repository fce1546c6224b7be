#!/usr/bin/env bash
# The standard error box shows its whole caption, the application title, in the title bar
# the window manager draws, however short its message: the caption's text there is as wide
# as the same caption on the main window, whose title bar is wide. Under C.UTF-8 and, where
# the locale exists, zh_CN.GB2312. Pictures of the boxes go to the output directory.
source "$(dirname "$0")/session.sh"

readonly TITLE='『Zeroraz网页批量修改器』V2.0'

# The width of the caption's text in the title bar of window $1, from a picture of it with
# its frame into file $2: the light text on the active title bar, between the window's icon
# at the left end and the three buttons at the right end.
caption_width() {
    e2e_screenshot "$1" "$2" >/dev/null
    local width box
    width=$(identify -format '%w' "$2")
    box=$(convert "$2" -crop "$((width - 22 - 56))x16+22+2" +repage -colorspace Gray \
        -threshold 88% -format '%@' info:)
    echo "${box%%x*}"
}

# The width of the caption on the main window, with the main window named by the caption
# alone for a moment.
reference_width() {
    local name
    name=$(e2e_x xprop -id "$E2E_MAIN" -notype _NET_WM_NAME)
    name=${name#*= \"}
    name=${name%\"}
    e2e_x xprop -id "$E2E_MAIN" -f _NET_WM_NAME 8u -set _NET_WM_NAME "$TITLE"
    e2e_wait_for "the main window named by the caption" e2e_find_window "^$TITLE\$" >/dev/null
    sleep 0.3 # the window manager draws the new name
    caption_width "$E2E_MAIN" "$E2E_OUTPUT/caption-reference-$1.png"
    e2e_x xprop -id "$E2E_MAIN" -f _NET_WM_NAME 8u -set _NET_WM_NAME "$name"
}

# The chooser's "Unable to create directory": a directory that cannot be made, created.
error_box() {
    e2e_press_toolbar 0
    local chooser question
    chooser=$(e2e_wait_window '^选择目录$' "of the directory chooser")
    e2e_wait_focus "$chooser"
    e2e_x xdotool type --delay 20 -- /proc/zeroraz-cannot-be-made
    e2e_key Return
    question=$(e2e_wait_window '^确认$' "of the question whether to create it")
    e2e_wait_focus "$question"
    e2e_key Return
    BOX=$(e2e_wait_window "^$TITLE\$" "of the error box")
    e2e_wait_focus "$BOX"
}

e2e_start_desktop
locales=(C.UTF-8)
if locale -a 2>/dev/null | grep -qix 'zh_CN\.gb2312'; then
    locales+=(zh_CN.GB2312)
else
    echo "(the locale zh_CN.GB2312 is missing: checked under C.UTF-8 only)"
fi
for locale in "${locales[@]}"; do
    e2e_step "the error box's caption under $locale"
    export E2E_PROGRAM_LOCALE=$locale
    e2e_start_program "$E2E_WORK"
    reference=$(reference_width "$locale")
    ((reference > 100)) || e2e_fail "the caption on the main window is only $reference pixels wide"
    error_box
    sleep 0.3
    shown=$(caption_width "$BOX" "$E2E_OUTPUT/error-box-$locale.png")
    echo "screenshot: $E2E_OUTPUT/error-box-$locale.png (caption $shown pixels, whole $reference)"
    ((shown >= reference - 1 && shown <= reference + 1)) ||
        e2e_fail "the error box shows its caption $shown pixels wide, the whole caption is $reference"
    e2e_key Return
    e2e_wait_for "the error box to close" e2e_window_gone "$BOX"
    e2e_activate "$E2E_MAIN"
    e2e_key alt+F4
    question=$(e2e_wait_window '^确认$' "of the exit question")
    e2e_wait_focus "$question"
    e2e_key Return
    e2e_wait_program_end
done

echo "PASSED"
