#!/usr/bin/env bash
# The windows measured against the design's figures in pictures of them, in code page 936: the
# main window's inside 567 x 409, the rule fields where the design puts them (four rows 32
# pixels apart, the columns at x 80, 272 and 450 inside the rules panel, which lies under the
# 49-pixel toolbar inside the main panel's 2-pixel frame) with their labels, each toolbar
# button's picture and caption in its middle, the status bar's panels ending at x 39, 99 and
# 279; the directory chooser's inside 424 x 255 with its buttons; the about window's inside
# 272 x 190 with its product name. At 150 % and 200 % the same
# window, every figure scaled. Pictures of each go to the output directory.
# A screen large enough for the window at 200 % (read by session.sh).
# shellcheck disable=SC2034
E2E_SCREEN_WIDTH=1600 E2E_SCREEN_HEIGHT=1200
source "$(dirname "$0")/session.sh"

# A picture of window $1's inside, without the window manager's frame, into file $2.
client_picture() {
    local x y w h
    read -r x y w h < <(e2e_geometry "$1")
    e2e_park_pointer
    e2e_x import -window root -crop "${w}x${h}+${x}+${y}" +repage "$2"
}

# "first-last ..." of the runs of white pixels in row $2 of picture $1.
white_runs() {
    convert "$1" -crop "x1+0+$2" +repage -colorspace gray -threshold 99% txt:- | awk -F'[,:]' '
        NR > 1 { white = ($0 ~ /#FFFFFF/) }
        NR > 1 && white && !inside { first = $1; inside = 1 }
        NR > 1 && !white && inside { printf "%d-%d ", first, $1 - 1; inside = 0 }
        NR > 1 { last = $1 }
        END { if (inside) printf "%d-%d", first, last }'
}

# "width height left top" of what differs from the background in the part $2 (WxH+X+Y) of
# picture $1; further arguments pick what counts (ImageMagick options before the measure).
content_box() {
    local picture=$1 part=$2
    shift 2
    local box
    box=$(convert "$picture" -crop "$part" +repage "$@" -fuzz 3% -format '%@' info: 2>/dev/null)
    echo "${box//[x+]/ }"
}

px() {
    e2e_px "$@"
}

# The main window at the resolution of the run: its size, the rule fields, the toolbar.
check_main_window() {
    local picture=$1 width height
    read -r _ _ width height < <(e2e_geometry "$E2E_MAIN")
    ((width == $(px 567) && height == $(px 409))) ||
        e2e_fail "at $E2E_DPI dpi the main window's inside is ${width}x$height, not $(px 567)x$(px 409)"

    # Each field's white inside, one pixel in from its box: Panel2 lies at 2, 2 + 49 (the
    # frame is two lines at every resolution); the filter fields end 3 pixels short of the
    # panel's right edge, which lies 2 pixels inside the window.
    local row col lefts=(80 272 450) widths=(113 113 0) runs top left right expected
    for row in 0 1 2 3; do
        # The inside's last row, below the text.
        top=$((2 + $(px 49) + $(px $((6 + 32 * row))) + $(px 20) - 2))
        runs=" $(white_runs "$picture" "$top")"
        for col in 0 1 2; do
            left=$((2 + $(px ${lefts[col]})))
            if ((col == 2)); then
                right=$((width - 2 - $(px 3)))
            else
                right=$((left + $(px ${widths[col]})))
            fi
            expected="$((left + 1))-$((right - 2))"
            [[ $runs == *" $expected "* || $runs == *" $expected" ]] ||
                e2e_fail "at $E2E_DPI dpi row $((row + 1)), column $((col + 1)): no field inside at $expected (white in that row: $runs)"
        done
    done

    # A label begins at x 8 of the panel (a glyph may leave its first column blank), 4
    # pixels below its field's top, and ends before its field.
    local w x
    for row in 0 1 2 3; do
        top=$((2 + $(px 49) + $(px $((10 + 32 * row)))))
        read -r w _ x _ < <(content_box "$picture" "$(px 70)x$(px 12)+$((2 + $(px 8)))+$top")
        ((x <= 1 && x + w <= $(px 70))) ||
            e2e_fail "at $E2E_DPI dpi the label of row $((row + 1)) lies $x pixels right of x 8, $w wide"
    done

    # A button's picture and caption in its middle: the button lies at 2 + 8 + 80 i, 2 + 8.
    local i h y margin bottom
    for i in 0 1 2 3 4; do
        read -r w h x y < <(content_box "$picture" \
            "$(px 73)x$(px 33)+$((2 + $(px $((8 + 80 * i)))))+$((2 + $(px 8)))")
        margin=$(($(px 73) - x - w))
        bottom=$(($(px 33) - y - h))
        ((w > $(px 30) && (x - margin) * (x - margin) <= 4 && (y - bottom) * (y - bottom) <= 4)) ||
            e2e_fail "at $E2E_DPI dpi toolbar button $i: content ${w}x$h, $x/$margin pixels from the left/right, $y/$bottom from the top/bottom"
    done
}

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

e2e_start_wine_desktop
e2e_start_program "$E2E_WORK"

e2e_step "the main window at 96 dpi"
main=$E2E_OUTPUT/layout-main.png
client_picture "$E2E_MAIN" "$main"
check_main_window "$main"
e2e_screenshot "$E2E_MAIN" "$E2E_OUTPUT/layout-main-framed.png"

e2e_step "the status bar's panels"
read -r _ _ width height < <(e2e_geometry "$E2E_MAIN")
# Each panel ends in a separator line two pixels before its right edge.
row=$((height - 9))
for edge in 39 99 279; do
    grey=$(convert "$main" -format "%[fx:int(255*p{$((edge - 2)),$row}.intensity+0.5)]" info:)
    ((grey < 200)) || e2e_fail "no panel of the status bar ends at x $edge (grey $grey)"
done
# The contact line whole inside its panel, well before the size grip in the corner.
read -r w _ x _ < <(content_box "$main" "270x15+281+$((height - 17))")
((x + w < 262 && w > 200)) ||
    e2e_fail "the contact line lies at $((281 + x)) to $((281 + x + w)), not whole in its panel"

e2e_step "the directory chooser"
e2e_press_toolbar 0
chooser=$(e2e_wait_window '^选择目录$' "of the directory chooser")
e2e_wait_focus "$chooser"
picture=$E2E_OUTPUT/layout-chooser.png
client_picture "$chooser" "$picture"
e2e_screenshot "$chooser" "$E2E_OUTPUT/layout-chooser-framed.png"
read -r _ _ width height < <(e2e_geometry "$chooser")
((width == 424 && height == 255)) || e2e_fail "the chooser's inside is ${width}x$height"
# "确定" and "取消" in the two right-hand button places; Wine has no network to connect drives
# from, so the place of "网络[&t]..." left of them stays bare.
for place in "75x25+260+225" "75x25+341+225"; do
    read -r w _ _ _ < <(content_box "$picture" "$place")
    ((w > 60)) || e2e_fail "no button in the chooser at $place"
done
read -r w _ _ _ < <(content_box "$picture" "75x25+179+225")
((w == 0)) || e2e_fail "the chooser offers a network button where Wine has no network"
e2e_key Escape
e2e_wait_for "the chooser to close" e2e_no_window '^选择目录$'

e2e_step "the about window"
e2e_press_toolbar 2
about=$(e2e_wait_window '^关于本软件$' "关于本软件")
e2e_wait_focus "$about"
picture=$E2E_OUTPUT/layout-about.png
client_picture "$about" "$picture"
e2e_screenshot "$about" "$E2E_OUTPUT/layout-about-framed.png"
read -r _ _ width height < <(e2e_geometry "$about")
((width == 272 && height == 190)) || e2e_fail "the about window's inside is ${width}x$height"
# The product name's blue text, in the rows of its label (y 16, 12 high).
read -r w h x y < <(content_box "$picture" "182x20+90+10" -fuzz 40% -fill white +opaque 'rgb(0,0,255)')
((90 + x >= 104 && 90 + x + w <= width - 4)) ||
    e2e_fail "the product name lies at x $((90 + x)) to $((90 + x + w)) in a window $width wide"
((w >= 136 && w <= 156 && h <= 13)) || e2e_fail "the product name is ${w}x$h, not about 146 x 12"
e2e_key Return
e2e_wait_for "the about window to close" e2e_not_viewable "$about"
end_program

for dpi in 144 192; do
    e2e_step "the main window at $dpi dpi"
    e2e_set_dpi "$dpi"
    e2e_start_program "$E2E_WORK"
    main=$E2E_OUTPUT/layout-main-$dpi-dpi.png
    client_picture "$E2E_MAIN" "$main"
    check_main_window "$main"
    e2e_press_toolbar 2
    about=$(e2e_wait_window '^关于本软件$' "关于本软件")
    e2e_wait_focus "$about"
    e2e_screenshot "$about" "$E2E_OUTPUT/layout-about-$dpi-dpi.png"
    read -r _ _ width height < <(e2e_geometry "$about")
    ((width == $(px 272) && height == $(px 190))) ||
        e2e_fail "at $dpi dpi the about window's inside is ${width}x$height"
    e2e_key Return
    e2e_wait_for "the about window to close" e2e_not_viewable "$about"
    end_program
done

echo "PASSED"
