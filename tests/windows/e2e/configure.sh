#!/usr/bin/env bash
# The options dialog of the configure mode (/c, no switch, any other letter): what it shows, and
# which keys and clicks store the point count.
set -uo pipefail
cd "$(dirname "$0")/../../.."
. tests/windows/e2e/lib.sh

caption="Pellin_s Soft Screensaver v$WINDOWS_VERSION"
dialog=

# Waits up to $1 seconds for the dialog, and as long again for it to be painted (two pictures of
# it in a row alike, with its texts in them); dialog is its X window.
wait_dialog() { wait_until "$1" dialog_shown && wait_until "$1" dialog_painted; }
dialog_shown() {
    dialog=$(xdotool search --onlyvisible --name "^${caption//./\\.}\$" 2>/dev/null | head -1) &&
        [ -n "$dialog" ]
}
dialog_painted() {
    import -window "$dialog" "$RUN_DIR/dialog-a.png" 2>/dev/null && sleep 0.2 &&
        import -window "$dialog" "$RUN_DIR/dialog-b.png" 2>/dev/null &&
        [ "$(differing_pixels "$RUN_DIR/dialog-a.png" "$RUN_DIR/dialog-b.png")" = 0 ] &&
        [ "$(convert "$RUN_DIR/dialog-b.png" -format '%k' info:)" -gt 8 ]
}

not() { ! "$@"; }

# The stored point count in decimal, or "none".
stored_points() {
    local hex
    hex=$(wine reg query "$SCR_KEY" /v NPoints 2>/dev/null | tr -d '\r' | awk '$1 == "NPoints" { print $3 }')
    if [ -n "$hex" ]; then echo $((hex)); else echo none; fi
}

# Geometry of the dialog as "WxH+X+Y".
dialog_box() {
    xdotool getwindowgeometry "$dialog" |
        awk '/Position/ { split($2, p, ","); x = p[1]; y = p[2] } /Geometry/ { g = $2 } END { print g "+" x "+" y }'
}

# A click on the trackbar's channel to the right of the thumb, which moves the thumb a page up.
page_up_on_trackbar() {
    local w h x y
    IFS='x+' read -r w h x y <<<"$(dialog_box)"
    xdotool mousemove $((x + w * 3 / 4)) $((y + h * 26 / 100)) click 1
    sleep 0.3
    xdotool mousemove 0 0
}

# Opens the dialog with the given arguments and ends it with the given xdotool action.
run_dialog() {
    local name=$1 action=$2
    shift 2
    start_saver "$dir" "$@"
    check "$name: a window captioned \"$caption\"" wait_dialog 20
    eval "$action"
    wait_saver_exit 15
    expect "$name: ends with exit code 0" "$saver_exit" 0
    stop_saver
}

xdotool mousemove 0 0
dir=$(make_saver_dir configure)

# No setting: the thumb at 5000. The dialog as it looks, then Enter.
clear_points
start_saver "$dir" /c
check "/c opens a window captioned \"$caption\"" wait_dialog 20
shot="$RUN_DIR/options-dialog-screen.png"
screenshot "$shot"
box=$(dialog_box)
convert "$shot" -crop "$box" +repage "$RUN_DIR/options-dialog.png"
echo "      dialog at $box, picture $RUN_DIR/options-dialog.png"
IFS='x+' read -r w h x y <<<"$box"
# Regions of the screen: the link's line and the title's line above it.
link="$((w * 45 / 100))x$((h * 5 / 100))+$((x + w * 21 / 100))+$((y + h * 54 / 100))"
title="$((w * 45 / 100))x$((h * 5 / 100))+$((x + w * 21 / 100))+$((y + h * 46 / 100))"
has_pure_blue() { colours "$shot" "$1" | grep -qx '0,0,255'; }
check "the link is drawn in pure blue" has_pure_blue "$link"
check "the title is not" not has_pure_blue "$title"
# The pointer resting on the trackbar brings up its tip below it.
xdotool mousemove $((x + w / 2)) $((y + h * 26 / 100))
below="${w}x$((h * 15 / 100))+$x+$((y + h * 30 / 100))"
convert "$shot" -crop "$below" +repage "$RUN_DIR/below-before.png"
changed=0
tip_shown() {
    screenshot "$RUN_DIR/options-dialog-tip.png" &&
        convert "$RUN_DIR/options-dialog-tip.png" -crop "$below" +repage "$RUN_DIR/below-after.png" &&
        { changed=$(compare -metric AE "$RUN_DIR/below-before.png" "$RUN_DIR/below-after.png" null: 2>&1)
          [ "${changed%% *}" -gt 50 ]; }
}
wait_until 15 tip_shown
check "a tip shows below the trackbar ($changed pixels changed)" test "${changed%% *}" -gt 50
xdotool mousemove 0 0
xdotool key Return
wait_saver_exit 15
expect "Enter ends it with exit code 0" "$saver_exit" 0
check "and stores the thumb's 5000" test "$(stored_points)" = 5000

# A stored number above the range shows at the top end, and Enter stores that end.
set_points 120000
run_dialog "stored 120000, Enter" "xdotool key Return" /c
check "stores 99999" test "$(stored_points)" = 99999

# The thumb moved with the mouse: Enter stores where it stands, Escape and the close box nothing.
set_points 250
run_dialog "moved thumb, Escape" "page_up_on_trackbar; xdotool key Escape" /c
check "Escape stores nothing" test "$(stored_points)" = 250
run_dialog "moved thumb, close box" \
    'page_up_on_trackbar; IFS="x+" read -r w h x y <<<"$(dialog_box)"; xdotool mousemove $((x + w - 12)) $((y + 10)) click 1' /c
check "the close box stores nothing" test "$(stored_points)" = 250
run_dialog "moved thumb, Enter" "page_up_on_trackbar; xdotool key Return" /c
moved=$(stored_points)
check "Enter stores the moved thumb ($moved)" test "$moved" != none -a "$moved" -gt 250 -a "$moved" -le 99999

# No switch and any other letter open the same dialog.
clear_points
run_dialog "no switch" "xdotool key Escape"
run_dialog "/x" "xdotool key Escape" /x
run_dialog "/C:0" "xdotool key Escape" /C:0
check "none of them stores anything" test "$(stored_points)" = none

finish
