#!/usr/bin/env bash
# pellinscr -root on a desk of two monitors side by side: a 1024 x 768 primary with an 800 x 600
# monitor to its left, on an X server of its own (Xorg's dummy driver, placed with xrandr, the same desk
# as the Windows saver's run on two monitors). A still frame must be render-frames' frame exactly
# in the centre of each monitor and everything else black; the readout sits at (10, 10) of the
# primary; a mode change while it runs moves the frame to the new centre; once it has ended, the
# desktop's background is back.
set -uo pipefail
cd "$(dirname "$0")/../../.."
. tests/linux/e2e/lib.sh

desktop_colour='#3060a0'
xorg_pid=
end_desk() {
    cleanup_x11
    [ -z "$xorg_pid" ] || kill "$xorg_pid" 2>/dev/null
}
trap end_desk EXIT

start_desk "$RUN_DIR"
xsetroot -solid "$desktop_colour"
xrandr --listmonitors | sed 's/^/      /'

frame=$(reference 2100 5000 5000)

# The desk with the frame at each of the given corners "X,Y", into $1.
expected_desk() {
    local out=$1 corner args=()
    shift
    for corner in "$@"; do args+=("$frame" -geometry "+${corner%,*}+${corner#*,}" -composite); done
    convert -size 1824x768 xc:black "${args[@]}" -depth 8 "$out"
}

# The primary's frame at (800 + 272, 144), the left monitor's at (160, 60).
expected_desk "$RUN_DIR/expected-two.png" 1072,144 160,60
start_saver -root -frame 2100 -ticks 5000 -still
check "two monitors: the frame exactly in the centre of each, black elsewhere" \
    wait_for_picture root "$RUN_DIR/expected-two.png" 30
[ "$picture_diff" = 0 ] || echo "      $picture_diff pixels differ"

# The left monitor at 640 x 480 leaves its square at (80, 0); the rest of the desk turns black.
xrandr --output DUMMY1 --mode desk640x480
expected_desk "$RUN_DIR/expected-changed.png" 1072,144 80,0
check "the left monitor switched to 640 x 480: its frame moves to the new centre" \
    wait_for_picture root "$RUN_DIR/expected-changed.png" 30
[ "$picture_diff" = 0 ] || echo "      $picture_diff pixels differ"
stop_saver
xrandr --output DUMMY1 --mode desk800x600

# Running, with the readout: the same frame on both monitors (a screenshot may fall between the
# two copies of one frame, so a few are taken), the readout in dark green on the primary.
same_on_both() {
    local try
    for try in 1 2 3 4 5; do
        shot root "$RUN_DIR/running.png"
        convert "$RUN_DIR/running.png" -crop 480x480+1072+144 +repage "$RUN_DIR/primary.png"
        convert "$RUN_DIR/running.png" -crop 480x480+160+60 +repage "$RUN_DIR/left.png"
        [ "$(differing_pixels "$RUN_DIR/primary.png" "$RUN_DIR/left.png")" = 0 ] && return 0
    done
    return 1
}
# Frames drawn on the primary and the readout up, which comes once its first period is over (its
# green looked for, as the desktop's colour before the saver is lit too).
frames_and_readout() {
    shot root "$RUN_DIR/running.png" && lit "$RUN_DIR/running.png" 480x480+1072+144 &&
        readout_is_dark_green "$RUN_DIR/running.png" 810 10
}
start_saver -root -fps
wait_until 30 frames_and_readout
check "running: both monitors show the same frame" wait_until 30 same_on_both
check "running: the frame shows the cloud" test "$(convert "$RUN_DIR/primary.png" -format '%[fx:maxima]' info:)" != 0
check "the readout at (10, 10) of the primary is dark green on black" readout_is_dark_green "$RUN_DIR/running.png" 810 10
check "nothing lit outside the squares and the readout" test "$(convert "$RUN_DIR/running.png" -fill black \
    -draw 'rectangle 1072,144 1551,623' -draw 'rectangle 160,60 639,539' -draw 'rectangle 810,10 909,39' \
    -format '%[fx:maxima]' info:)" = 0

# The program clears the root window as it ends; the server may still be at its last requests
# when the process has gone.
background_back() { shot root "$RUN_DIR/after.png" && [ "$(colours "$RUN_DIR/after.png" 1824x600+0+0)" = "48,96,160" ]; }
stop_saver
wait_until 30 background_back
expect "once it has ended, the desktop's background is back" "$(colours "$RUN_DIR/after.png" 1824x600+0+0)" "48,96,160"

finish
