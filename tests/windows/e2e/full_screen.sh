#!/usr/bin/env bash
# The full-screen saver (/s) on a 1024 x 768 screen: what it shows, and which input ends it.
set -uo pipefail
cd "$(dirname "$0")/../../.."
. tests/windows/e2e/lib.sh

width=$(xdpyinfo | sed -n 's/ *dimensions: *\([0-9]*\)x\([0-9]*\) .*/\1/p')
height=$(xdpyinfo | sed -n 's/ *dimensions: *\([0-9]*\)x\([0-9]*\) .*/\2/p')
left=$(((width - 480) / 2))
top=$(((height - 480) / 2))
readout="0,0 99,39"

# Inside the centred 480 x 480 square, and not empty.
box_inside_frame() {
    local box=$1 w h x y
    IFS='x+' read -r w h x y <<<"$box"
    [ "$w" -gt 100 ] && [ "$h" -gt 100 ] && [ "$x" -ge "$left" ] && [ "$y" -ge "$top" ] &&
        [ $((x + w)) -le $((left + 480)) ] && [ $((y + h)) -le $((top + 480)) ]
}

# Screenshot $1 shows the saver drawing: points in the frame square, and, unless $2 is "cloud",
# the readout too.
shows_saver() {
    screenshot "$1" && box_inside_frame "$(lit_box "$1" "$readout")" &&
        { [ "${2:-}" = cloud ] || readout_is_dark_green "$1" 0 0; }
}
# Waits up to 30 seconds for the saver's window and its first frames, the state in which it takes
# input; leaves the last screenshot in $1.
wait_drawing() {
    wait_x_window pellinscr.scr 20 && wait_until 30 shows_saver "${1:-$RUN_DIR/drawing.png}" cloud
}
# The number of password checks the saver has asked for so far.
password_checks() { grep -c '^VerifyScreenSavePwd [1-9][0-9]*' "$log" 2>/dev/null; }
at_least_checks() { [ "$(password_checks)" -ge "$1" ]; }

# Starts the saver in folder $1 full screen, presses a key over it once it shows, and waits for
# it to end, leaving its exit code in saver_exit.
press_once() {
    start_saver "$1" /s
    wait_drawing
    xdotool mousemove 500 400 key space
    wait_saver_exit 15
}

clear_points
dir=$(make_saver_dir plain)
start_saver "$dir" /s
check "full screen opens a window" wait_x_window pellinscr.scr 20
shot="$RUN_DIR/full-screen.png"
wait_until 30 shows_saver "$shot"
box=$(lit_box "$shot" "$readout")
echo "      lit area $box, frame square ${left},${top} 480x480"
check "points are drawn only in the centred frame square" box_inside_frame "$box"
check "points are shaded in grey" frame_is_grey "$shot" "$left" "$top"
check "fps readout in dark green at the top left" readout_is_dark_green "$shot" 0 0
convert "$shot" -crop 80x30+0+0 +repage -scale 400% "$RUN_DIR/fps-5000.png"

for position in "100 100" "900 700" "512 384"; do
    xdotool mousemove $position
    sleep 0.3
done
# Nothing shows that the motion was seen, so the saver gets a moment to end if it were to.
sleep 0.5
check "moving the mouse does not end it" saver_running
xdotool key a
wait_saver_exit 15
expect "a key press ends it with exit code 0" "$saver_exit" 0

for button in 1 2 3; do
    start_saver "$dir" /S
    wait_drawing
    xdotool mousemove 500 400 click "$button"
    wait_saver_exit 15
    expect "mouse button $button ends it with exit code 0" "$saver_exit" 0
    stop_saver
done

# Behind a password check of the system that refuses, presses are checked and the saver runs on.
dir=$(make_saver_dir refusing)
install_system_double check PASSWORD.CPL
log="$PWD/$RUN_DIR/refusing.log"
rm -f "$log"
export SAVER_PASSWORD_LOG=$log SAVER_PASSWORD_ANSWER=0
start_saver "$dir" /s
wait_drawing
xdotool mousemove 500 400 key b
wait_until 15 at_least_checks 1
xdotool click 1
wait_until 15 at_least_checks 2
check "a refused check keeps it running" saver_running
expect "each press runs the check on the saver window" "$(password_checks)" 2
xdotool key alt+F4
check "Alt+F4 runs the check" wait_until 15 at_least_checks 3
check "and does not close it" saver_running
expect "SC_SCREENSAVE is answered with 0" "$(send_message syscommand F140)" 0
expect "SC_CLOSE is answered with 0" "$(send_message syscommand F060)" 0
expect "SC_MINIMIZE is answered with 1" "$(send_message syscommand F020)" 1
# Each was answered, so handled; a moment for a close that would follow.
sleep 0.5
check "system commands leave it running" saver_running
screenshot "$RUN_DIR/after-syscommands.png"
check "and still drawing in the frame square" box_inside_frame "$(lit_box "$RUN_DIR/after-syscommands.png" "$readout")"
checks_before=$(grep -c VerifyScreenSavePwd "$log")
send_message close >/dev/null
wait_saver_exit 15
expect "WM_CLOSE from another program ends it with exit code 0" "$saver_exit" 0
check "without a password check" test "$(grep -c VerifyScreenSavePwd "$log")" = "$checks_before"

# One that agrees lets the first press close it.
export SAVER_PASSWORD_ANSWER=1
rm -f "$log"
press_once "$dir"
expect "an agreeing check lets a key end it with exit code 0" "$saver_exit" 0
expect "after asking once" "$(grep -c VerifyScreenSavePwd "$log" 2>/dev/null)" 1
remove_system_double PASSWORD.CPL

# The same refusing module beside the program is never loaded: with none in the system
# directory, the first press closes the saver.
dir=$(make_saver_dir stray check)
export SAVER_PASSWORD_ANSWER=0
rm -f "$log"
press_once "$dir"
expect "a password module beside the program is ignored: a key ends it" "$saver_exit" 0
check "and it is never asked" test ! -s "$log"
unset SAVER_PASSWORD_LOG SAVER_PASSWORD_ANSWER

# A system module without the check lets the first press close the saver.
dir=$(make_saver_dir noexport)
install_system_double noexport PASSWORD.CPL
press_once "$dir"
expect "a password module without the check closes it" "$saver_exit" 0
remove_system_double PASSWORD.CPL

# The stored point count decides the cloud; 0 ends the launch before any window.
dir=$(make_saver_dir points)
set_points 99999
start_saver "$dir" /s
check "99999 points open a window" wait_x_window pellinscr.scr 20
wait_until 30 shows_saver "$RUN_DIR/full-screen-99999.png"
convert "$RUN_DIR/full-screen-99999.png" -crop 80x30+0+0 +repage -scale 400% "$RUN_DIR/fps-99999.png"
check "99999 points stay in the frame square" box_inside_frame "$(lit_box "$RUN_DIR/full-screen-99999.png" "$readout")"
xdotool mousemove 500 400 key a
wait_saver_exit 15
expect "and a key press ends it" "$saver_exit" 0

# The largest numbers that can be stored run with a million points: the window comes up as
# with any other count, and the process holds a few megabytes more, not gigabytes.
for stored in 1000000 4294967295; do
    set_points "$stored"
    started=$(date +%s%N)
    start_saver "$dir" /s
    check "a stored $stored opens a window" wait_x_window pellinscr.scr 20
    shown_ms=$((($(date +%s%N) - started) / 1000000))
    wait_until 30 shows_saver "$RUN_DIR/full-screen-$stored.png" cloud
    peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$saver_pid/status" 2>/dev/null)
    echo "      stored $stored: window shown after $shown_ms ms, peak memory ${peak:-?} kB"
    check "and draws in the frame square" box_inside_frame "$(lit_box "$RUN_DIR/full-screen-$stored.png" "$readout")"
    xdotool mousemove 500 400 key a
    wait_saver_exit 15
    expect "and a key press ends it" "$saver_exit" 0
done

# Each point lights at most one pixel, so 250 points light at most 250 of the frame square. The
# frame goes to the screen band by band, so a screenshot taken meanwhile may hold bands of two
# frames and a point that crossed between them twice: screenshots are taken until one holds
# between 100 and 250, for up to half a minute. A frame that lights more, or leaves pixels of an
# older frame behind, never gives one.
# Pixels lit in the frame square of screenshot $1, in lit.
lit_in_square() {
    lit=$(convert "$1" -crop "480x480+$left+$top" +repage -fill white +opaque black \
        -format '%[fx:round(mean*w*h)]' info:)
}
shots=0
lit_as_250_points() {
    shots=$((shots + 1))
    screenshot "$1" && lit_in_square "$1" && [ "$lit" -ge 100 ] && [ "$lit" -le 250 ]
}
set_points 250
start_saver "$dir" /s
wait_x_window pellinscr.scr 20
check "250 points light at most 250 pixels, and some" \
    wait_until 30 lit_as_250_points "$RUN_DIR/full-screen-250.png"
echo "      $lit pixels lit by 250 points, in screenshot $shots"
xdotool mousemove 500 400 key a
wait_saver_exit 15
expect "and a key press ends it" "$saver_exit" 0

set_points 0
start_saver "$dir" /s
wait_saver_exit 15
expect "a stored count of 0 ends with exit code 0" "$saver_exit" 0
check "before any window is shown" bash -c '! xdotool search --onlyvisible --classname pellinscr.scr >/dev/null 2>&1'
clear_points

finish
