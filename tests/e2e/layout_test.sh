#!/usr/bin/env bash
# What the eye checks on a Chinese desktop (zh_CN.GB2312), read from pictures of the windows:
# the status bar's panels edge to edge at x 0, 39, 99 and 279 with the contact line whole in
# the last one, each toolbar button's picture and caption in its middle, and the about
# window's product label inside the window.
source "$(dirname "$0")/session.sh"

locale -a 2>/dev/null | grep -qix 'zh_CN\.gb2312' ||
    e2e_skip "the locale zh_CN.GB2312 is missing (scripts/install-test-locale.sh generates it)"

# A picture of window $1's inside, without the window manager's frame, into file $2.
client_picture() {
    local x y w h
    read -r x y w h < <(e2e_geometry "$1")
    e2e_park_pointer
    e2e_x import -window root -crop "${w}x${h}+${x}+${y}" +repage "$2"
}

# The grey level (0..255) of pixel $2, $3 of picture $1.
grey() {
    convert "$1" -format "%[fx:int(255*p{$2,$3}.intensity+0.5)]" info:
}

# "width height left top" of what differs from the background in the part $2 (WxH+X+Y) of
# picture $1; further arguments pick what counts (ImageMagick options before the measure).
content_box() {
    local picture=$1 part=$2
    shift 2
    local box
    box=$(convert "$picture" -crop "$part" +repage "$@" -fuzz 3% -format '%@' info:)
    echo "${box//[x+]/ }"
}

e2e_start_desktop
export E2E_PROGRAM_LOCALE=zh_CN.GB2312
e2e_start_program "$E2E_WORK"
main=$E2E_OUTPUT/layout-main.png
client_picture "$E2E_MAIN" "$main"
read -r _ _ width height < <(e2e_geometry "$E2E_MAIN")
((width == 567 && height == 409)) || e2e_fail "the main window's inside is ${width}x$height"

e2e_step "the status bar's panels"
# A sunken panel's frame: dark on its left edge, light on its right edge.
row=$((height - 10))
for edge in 0 39 99 279; do
    left=$(grey "$main" "$edge" "$row")
    ((left < 200)) || e2e_fail "no panel begins at x $edge of the status bar (grey $left)"
    if ((edge > 0)); then
        right=$(grey "$main" $((edge - 1)) "$row")
        ((right > left + 40)) || e2e_fail "the panel before x $edge does not end there"
    fi
done
# The contact line ends well inside its panel, before the size grip in the corner: a line
# cut off would run to the panel's edge.
read -r w _ x _ < <(content_box "$main" "270x15+281+$((height - 17))")
((x + w < 262)) || e2e_fail "the contact line reaches the end of its panel (it ends at $((281 + x + w)))"
((w > 200)) || e2e_fail "the contact line is only $w pixels wide"

e2e_step "the toolbar buttons"
for i in 0 1 2 3 4; do
    read -r w h x y < <(content_box "$main" "73x33+$((9 + 80 * i))+9")
    margin=$((73 - x - w))
    # A picture's own transparent edge may shift what shows by a pixel.
    ((w > 30 && (x - margin) * (x - margin) <= 4)) ||
        e2e_fail "toolbar button $i: its content ($w wide) lies $x pixels from the left, $margin from the right"
    top=$((33 - y - h))
    (((y - top) * (y - top) <= 4)) || e2e_fail "toolbar button $i: content $y from the top, $top from the bottom"
done

e2e_step "the about window's product label"
e2e_press_toolbar 2
about=$(e2e_wait_window '^关于本软件$' "关于本软件")
e2e_wait_focus "$about"
picture=$E2E_OUTPUT/layout-about.png
client_picture "$about" "$picture"
read -r _ _ width height < <(e2e_geometry "$about")
# The label's blue text, in the rows of the label (y 16, 12 high).
read -r w h x y < <(content_box "$picture" "$((width - 90))x20+90+10" -fuzz 40% -fill white +opaque 'rgb(0,0,255)')
((90 + x >= 104 && 90 + x + w <= width - 4)) ||
    e2e_fail "the product label lies at x $((90 + x)) to $((90 + x + w)) in a window $width wide"
((w >= 136 && w <= 156 && h <= 13)) || e2e_fail "the product label is ${w}x$h, not about 146 x 12"
e2e_key Return

echo "PASSED"
