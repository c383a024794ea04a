#!/usr/bin/env bash
# pellinscr in the windows it is given and in its own, on virtual 1024 x 768 screens: a still
# frame must be render-frames' frame pixel for pixel, centred in a large window and shrunk in a
# small one, with shared memory, without the extension and over TCP (lit where the frame is, on a
# 16-bit screen), and so must the last of hundreds of frames, each written over the last where
# they differ; -window-id and XSCREENSAVER_WINDOW draw into the window another client made; a
# resize re-centres, destroying the window ends the program; its own window, with no window given
# or with -window, is closed by q, Escape and the window manager's close; bad options exit with
# status 2, no display at all with one line naming both variables; --version names the project's.
set -uo pipefail
cd "$(dirname "$0")/../../.."
. tests/linux/e2e/lib.sh

# Frame $3 at tick count $4 with $5 points, still, in a $1 x $2 window of another client given
# with -window-id: shown exactly, and the rest of the window black.
still_in_window() {
    local w=$1 h=$2 frame=$3 ticks=$4 points=$5 expected="$RUN_DIR/expected-$1x$2-$3.png"
    make_window "$w" "$h"
    expected_window "$w" "$h" "$frame" "$ticks" "$points" "$expected"
    start_saver -window-id "$window_id" -frame "$frame" -ticks "$ticks" -points "$points" -still
    check "${variant}$w x $h window, frame $frame at $ticks ticks, $points points: render-frames' frame exactly" \
        wait_for_picture "$window_id" "$expected" 30
    [ "$picture_diff" = 0 ] || echo "      $picture_diff pixels differ"
    stop_saver
    end_window
}

# $6 frames from frame $3 at tick count $4, each 16 ticks after the one before, with $5 points,
# in a $1 x $2 window: each frame written over the last where the two differ, the window then
# shows the last of them exactly, as render-frames builds it.
frames_in_window() {
    local w=$1 h=$2 frame=$3 ticks=$4 points=$5 count=$6
    local last=$((frame + count - 1)) last_ticks=$((ticks + 16 * (count - 1)))
    local expected="$RUN_DIR/expected-$1x$2-$3-$6.png"
    make_window "$w" "$h"
    expected_window "$w" "$h" "$last" "$last_ticks" "$points" "$expected"
    start_saver -window-id "$window_id" -frame "$frame" -ticks "$ticks" -tick-step 16 -points "$points" \
        -count "$count" -delay 0
    wait_saver_exit 60
    expect "${variant}$count frames from frame $frame, $points points: ended" "$saver_exit" 0
    check "${variant}then the window shows frame $last exactly" wait_for_picture "$window_id" "$expected" 30
    [ "$picture_diff" = 0 ] || echo "      $picture_diff pixels differ"
    end_window
}

# A screenshot of window $1 into $2, white where it is lit and black elsewhere.
lit_shot() { shot "$1" "$RUN_DIR/shot.png" && convert "$RUN_DIR/shot.png" -threshold 0 "$2"; }

# Waits up to $3 seconds for window $1 to be lit exactly where picture $2 is; the last count of
# pixels that differ is left in picture_diff.
wait_for_lit() { wait_for_shot "$3" "$2" "$RUN_DIR/shot-lit.png" lit_shot "$1"; }

variant=
open_screen

# Shapes across the cycle (CubeCross, the morph into PulsingBall, SpiralGalaxy, DropRipple,
# Torus, FourBalls), turns, and point counts from one to the most.
still_in_window 480 480 0 0 5000
still_in_window 700 560 1100 123456 5000
still_in_window 1000 700 2100 0xFFFFFF00 99999
still_in_window 640 480 4500 777 1
still_in_window 500 520 8300 31337 20000
still_in_window 600 600 11263 4000000000 5000
# Small windows, the sizes of XScreenSaver's preview: the frame shrunk to the window's height.
still_in_window 320 240 2100 5000 5000
still_in_window 400 300 5000 98765 99999
still_in_window 200 150 9300 42 20000
# Taller than the frame but narrower: its own size, every point white, cut at the sides.
still_in_window 300 600 3000 2222 5000
# Frame after frame, through a morph into a still shape; above the pixels the renderer lists,
# every frame is written whole.
frames_in_window 700 560 1900 5000 5000 400
frames_in_window 600 500 6000 777 99999 30

# The same frame through a server without shared memory, and over TCP, where XPutImage sends it.
for server in "-extension MIT-SHM" "-listen tcp -ac"; do
    open_screen $server
    variant="no MIT-SHM: "
    [ "$server" = "${server#-listen}" ] || { export DISPLAY="localhost$DISPLAY"; variant="over TCP: "; }
    still_in_window 700 560 1100 123456 5000
    still_in_window 320 240 2100 5000 5000
    frames_in_window 700 560 1900 5000 5000 200
    cleanup_x11
done
# A 16-bit screen keeps five or six bits of each grey, written pixel by pixel in its format: the
# lit pixels are exactly the frame's.
open_screen -screen 0 1024x768x16
make_window 700 560
convert -size 700x560 xc:black "$(reference 2100 5000 5000)" -geometry +110+40 -composite -threshold 0 \
    "$RUN_DIR/expected16-lit.png"
start_saver -window-id "$window_id" -frame 2100 -ticks 5000 -still
check "16-bit screen: the lit pixels are the frame's" wait_for_lit "$window_id" "$RUN_DIR/expected16-lit.png" 30
[ "$picture_diff" = 0 ] || echo "      $picture_diff pixels differ"
stop_saver
# And after 300 frames, each written over the last where they differ.
start_saver -window-id "$window_id" -frame 1900 -ticks 5000 -tick-step 16 -count 300 -delay 0
wait_saver_exit 60
convert -size 700x560 xc:black "$(reference 2199 $((5000 + 16 * 299)) 5000)" -geometry +110+40 -composite \
    -threshold 0 "$RUN_DIR/expected16-after-lit.png"
check "16-bit screen: after 300 frames, the lit pixels are the last frame's" \
    wait_for_lit "$window_id" "$RUN_DIR/expected16-after-lit.png" 30
[ "$picture_diff" = 0 ] || echo "      $picture_diff pixels differ"
cleanup_x11

variant=
open_screen

# Shared memory on this screen: one segment while running, none once it has ended.
make_window 640 480
start_saver -window-id "$window_id"
# Once a frame is shown, the segment it came through is there: the window, blue until the program
# draws, shows the cloud in grey in its middle and black at its sides.
frame_shown() {
    shot "$window_id" "$RUN_DIR/shown.png" && lit "$RUN_DIR/shown.png" 480x480+80+0 &&
        ! lit "$RUN_DIR/shown.png" 80x480+0+0 && ! lit "$RUN_DIR/shown.png" 80x480+560+0 &&
        [ "$(colours "$RUN_DIR/shown.png" 480x480+80+0 | awk -F, '$1 != $2 || $2 != $3' | wc -l)" = 0 ]
}
wait_until 30 frame_shown
expect "a local server gets the frame through one shared-memory segment" "$(segments_of "$saver_pid")" 1
pid=$saver_pid
stop_saver
expect "no segment is left once SIGTERM has ended it" "$(segments_of "$pid")" 0
end_window

# XSCREENSAVER_WINDOW hands the window over; -root inside it is what XScreenSaver asks for.
make_window 800 600
expected_window 800 600 4500 777 5000 "$RUN_DIR/expected-env.png"
XSCREENSAVER_WINDOW=$window_id start_saver -frame 4500 -ticks 777 -still
check "XSCREENSAVER_WINDOW: the frame in the window it names" wait_for_picture "$window_id" "$RUN_DIR/expected-env.png" 30
stop_saver
XSCREENSAVER_WINDOW=$window_id start_saver -root -frame 4500 -ticks 777 -still
check "XSCREENSAVER_WINDOW with -root: still that window" wait_for_picture "$window_id" "$RUN_DIR/expected-env.png" 30

# A resize re-centres; shrinking below the frame turns to the shrunk preview, and back.
xdotool windowsize "$window_id" 1000 700
expected_window 1000 700 4500 777 5000 "$RUN_DIR/expected-resized.png"
check "resized to 1000 x 700: the frame centred again" wait_for_picture "$window_id" "$RUN_DIR/expected-resized.png" 30
xdotool windowsize "$window_id" 360 270
expected_window 360 270 4500 777 5000 "$RUN_DIR/expected-small.png"
check "resized to 360 x 270: shrunk, every point white" wait_for_picture "$window_id" "$RUN_DIR/expected-small.png" 30
xdotool windowsize "$window_id" 800 600
check "back to 800 x 600: the full shading again" wait_for_picture "$window_id" "$RUN_DIR/expected-env.png" 30

# Destroying the window ends the program.
xdotool windowclose "$window_id"
wait_saver_exit 10
expect "destroying the window ends it with exit code 0" "$saver_exit" 0
end_window

# Running frames: the picture moves, and the readout comes up in dark green at (10, 10).
make_window 640 480
# The readout up, which comes once its first period is over: a screenshot in moving-1.png. (The
# window's own blue before the first frame is lit too, so the readout's green is looked for.)
readout_up() { shot "$window_id" "$RUN_DIR/moving-1.png" && readout_is_dark_green "$RUN_DIR/moving-1.png" 10 10; }
# Picture $1 into $2 with the readout's box blacked out, as the readout's figure changes by itself.
without_readout() { convert "$1" -fill black -draw 'rectangle 10,10 109,39' "$2"; }
# A later screenshot, moving-2.png, shows another frame than moving-1.png.
moved_on() {
    shot "$window_id" "$RUN_DIR/moving-2.png" &&
        without_readout "$RUN_DIR/moving-2.png" "$RUN_DIR/moving-2-frame.png" &&
        test "$(differing_pixels "$RUN_DIR/moving-1-frame.png" "$RUN_DIR/moving-2-frame.png")" != 0
}
start_saver -window-id "$window_id" -fps
wait_until 30 readout_up
without_readout "$RUN_DIR/moving-1.png" "$RUN_DIR/moving-1-frame.png"
check "frames follow one another" wait_until 30 moved_on
check "the readout at (10, 10) is dark green on black" readout_is_dark_green "$RUN_DIR/moving-2.png" 10 10
check "the frame is grey" test "$(colours "$RUN_DIR/moving-2.png" 480x480+80+0 | awk -F, '$1 != $2 || $2 != $3' | wc -l)" = 0
stop_saver
end_window

# Its own window: 480 x 480, titled, with an icon, showing the frame, ended by q, by Escape, by
# the close.
start_saver -frame 2100 -ticks 5000 -still
check "with no window given, a window of its own named PellinScr" wait_named_window '^PellinScr$' 30
own=$found_window
expect "its size is 480 x 480" "$(xdotool getwindowgeometry "$own" | awk '/Geometry/ { print $2 }')" 480x480
expect "it has the program's icon, 16 x 16 and 32 x 32" \
    "$(xprop -id "$own" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')" "Icon (16 x 16) Icon (32 x 32) "
check "it shows the frame" wait_for_picture "$own" "$(reference 2100 5000 5000)" 30
xdotool windowsize "$own" 300 200
expected_window 300 200 2100 5000 5000 "$RUN_DIR/expected-own-small.png"
check "made small, it shrinks the frame" wait_for_picture "$own" "$RUN_DIR/expected-own-small.png" 30
xdotool windowfocus --sync "$own" key q
wait_saver_exit 10
expect "q closes it with exit code 0" "$saver_exit" 0

start_saver
wait_named_window '^PellinScr$' 30
xdotool windowfocus --sync "$found_window" key Escape
wait_saver_exit 10
expect "Escape closes it with exit code 0" "$saver_exit" 0

start_saver
wait_named_window '^PellinScr$' 30
"$TEST_WINDOW" close "$found_window"
wait_saver_exit 10
expect "the window manager's close ends it with exit code 0" "$saver_exit" 0
check "and its window is gone" wait_until 30 no_window_named '^PellinScr$'

# -window asks for that window whatever XSCREENSAVER_WINDOW says, as a user's command does.
export XSCREENSAVER_WINDOW=0x7ffffff
start_saver -window -frame 2100 -ticks 5000 -still
unset XSCREENSAVER_WINDOW
check "-window: a window of its own named PellinScr" wait_named_window '^PellinScr$' 30
expect "-window: its size is 480 x 480" \
    "$(xdotool getwindowgeometry "$found_window" | awk '/Geometry/ { print $2 }')" 480x480
check "-window: it shows the frame exactly" wait_for_picture "$found_window" "$(reference 2100 5000 5000)" 30
xdotool windowfocus --sync "$found_window" key q
wait_saver_exit 10
expect "-window: q closes it with exit code 0" "$saver_exit" 0

# Bad input: one line on stderr, exit code 2, no window.
for bad in "-points 0" "-points 100000" "-delay abc" "-window-id" "-bogus" "-root -root" "-window -root"; do
    "$SAVER" $bad >"$RUN_DIR/out.txt" 2>"$RUN_DIR/err.txt"
    code=$?
    expect "'$bad': exit code 2" "$code" 2
    check "'$bad': one line on stderr, nothing on stdout" test "$(wc -l <"$RUN_DIR/err.txt") $(wc -c <"$RUN_DIR/out.txt")" = "1 0"
done
XSCREENSAVER_WINDOW=nonsense "$SAVER" 2>"$RUN_DIR/err.txt"
expect "a handed-over value that is no window: exit code 2" "$?" 2
"$SAVER" -window-id 0x7ffffff 2>"$RUN_DIR/err.txt"
expect "a window id that names no window: exit code 1" "$?" 1
check "and says so" grep -q 'no window 0x7ffffff' "$RUN_DIR/err.txt"
env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET "$SAVER" 2>"$RUN_DIR/err.txt"
expect "neither DISPLAY nor WAYLAND_DISPLAY: exit code 1" "$?" 1
check "and one line names both" \
    test "$(cat "$RUN_DIR/err.txt")" = "pellinscr: no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set"
env -u DISPLAY -u WAYLAND_SOCKET WAYLAND_DISPLAY=wayland-none "$SAVER" -root 2>"$RUN_DIR/err.txt"
expect "-root in a Wayland session without DISPLAY: exit code 1" "$?" 1
check "and one line says DISPLAY is not set" test "$(cat "$RUN_DIR/err.txt")" = "pellinscr: no display to open: DISPLAY is not set"
DISPLAY=$'\x1b[2J:99' "$SAVER" 2>"$RUN_DIR/err.txt"
check "a display name that cannot be opened is quoted, its controls escaped" \
    test "$(cat "$RUN_DIR/err.txt")" = "pellinscr: cannot open the display '\x1B[2J:99'"
make_window 300 200 input-only
"$SAVER" -window-id "$window_id" 2>"$RUN_DIR/err.txt"
expect "an input-only window: exit code 1" "$?" 1
check "and one line says nothing can be drawn on it" \
    test "$(wc -l <"$RUN_DIR/err.txt") $(grep -c 'is input-only: nothing can be drawn on it' "$RUN_DIR/err.txt")" = "1 1"
end_window
"$SAVER" --help >"$RUN_DIR/out.txt"
expect "--help: exit code 0" "$?" 0
check "--help: names every option" grep -q -- '-window-id' "$RUN_DIR/out.txt"
check "--help: names -window and --version" \
    eval "grep -q -- '^  -window  ' '$RUN_DIR/out.txt' && grep -q -- '^  --version  ' '$RUN_DIR/out.txt'"
"$SAVER" --version >"$RUN_DIR/out.txt" 2>"$RUN_DIR/err.txt"
expect "--version: exit code 0" "$?" 0
expect "--version: the project's version, and nothing on stderr" \
    "$(cat "$RUN_DIR/out.txt")$(cat "$RUN_DIR/err.txt")" \
    "pellinscr $(sed -n 's/^project(PellinScr VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)"

finish
