#!/usr/bin/env bash
# pellinscr's zoom on X11, on virtual 2000 x 1500 screens: with -zoom N a still frame must be
# render-frames' frame with each pixel an N x N block, pixel for pixel, centred where the frame at
# zoom 1 is centred, in a window another client gives it (-window-id, XSCREENSAVER_WINDOW), in its
# own and on the root window; a zoom the window cannot hold gives the largest it can; the last of
# hundreds of frames, each written over the last where they differ, is as exact, also without
# shared memory and on a 16-bit screen; the readout is enlarged with the frame. -zoom auto takes
# the Xft.dpi resource over 96, else each monitor's density from its size in millimetres, so that
# the root window over two monitors of different density shows the frame at zoom 2 on one and 1
# on the other, and a window takes the zoom of the monitor it lies on; a resize of the window lays
# the frame out again at the zoom it holds. Without RENDER, the program enlarges the frame itself.
set -uo pipefail
cd "$(dirname "$0")/../../.."
. tests/linux/e2e/lib.sh

screen_size=2000x1500x24

# Frame 2100 at tick count 5000 with 5000 points, still, in a $1 x $2 window of another client
# given with -window-id and -zoom $3: shown at zoom $4 exactly, the rest of the window black.
still_zoomed() {
    local w=$1 h=$2 asked=$3 zoom=$4 expected="$RUN_DIR/expected-$1x$2-$4.png"
    make_window "$w" "$h"
    enlarged_in "$(reference 2100 5000 5000)" "$zoom" "$w" "$h" "$expected"
    start_saver -window-id "$window_id" -zoom "$asked" -frame 2100 -ticks 5000 -points 5000 -still
    check "${variant}$w x $h window, -zoom $asked: the frame with each pixel a $zoom x $zoom block, exactly" \
        wait_for_picture "$window_id" "$expected" 30
    [ "$picture_diff" = 0 ] || echo "      $picture_diff pixels differ"
    stop_saver
    end_window
}

# 400 frames from frame 1900 at tick count 5000, 16 ticks apart, at -zoom $3 in a $1 x $2 window:
# each written over the last where they differ, the window then shows the last of them enlarged.
frames_zoomed() {
    local w=$1 h=$2 zoom=$3 expected="$RUN_DIR/expected-frames-$1x$2-$3.png"
    make_window "$w" "$h"
    enlarged_in "$(reference 2299 11384 5000)" "$zoom" "$w" "$h" "$expected"
    start_saver -window-id "$window_id" -zoom "$zoom" -frame 1900 -ticks 5000 -tick-step 16 -points 5000 \
        -count 400 -delay 0
    wait_saver_exit 60
    expect "${variant}400 frames at zoom $zoom: ended" "$saver_exit" 0
    check "${variant}then the window shows the last of them, each pixel a $zoom x $zoom block, exactly" \
        wait_for_picture "$window_id" "$expected" 30
    [ "$picture_diff" = 0 ] || echo "      $picture_diff pixels differ"
    end_window
}

# A screenshot of window $1 into $2, white where it is lit and black elsewhere.
lit_shot() { shot "$1" "$RUN_DIR/shot.png" && convert "$RUN_DIR/shot.png" -threshold 0 "$2"; }

variant=
open_screen

# Zoom 1 is the picture without a zoom; a zoom the window cannot hold gives the largest it can.
still_zoomed 1100 1000 1 1
still_zoomed 1100 1000 2 2
still_zoomed 1500 1460 3 3
still_zoomed 1100 1000 3 2
still_zoomed 961 1500 8 2
still_zoomed 959 1500 2 1
frames_zoomed 1100 1000 2
frames_zoomed 1500 1460 3

# The readout at zoom 2: 20 pixels from the corner, each cell of its glyphs 4 pixels a side, dark
# green on black, nothing of it lit past its box of 168 x 28 (the frame starts at (220, 170)).
make_window 1400 1300
start_saver -window-id "$window_id" -zoom 2 -fps
readout_enlarged() {
    shot "$window_id" "$RUN_DIR/readout.png" 2>/dev/null &&
        [ "$(colours "$RUN_DIR/readout.png" 168x28+20+20)" = "$(printf '0,0,0\n0,31,0')" ] &&
        ! lit "$RUN_DIR/readout.png" 200x20+0+0 && ! lit "$RUN_DIR/readout.png" 20x60+0+0 &&
        [ "$(convert "$RUN_DIR/readout.png" -crop 168x28+20+20 -sample 25% -sample 400% \
            "$RUN_DIR/readout.png" -crop 168x28+20+20 -compose difference -composite -format '%[fx:maxima]' info:)" = 0 ]
}
check "-fps at zoom 2: the readout enlarged at (20, 20), in blocks of 4 x 4, dark green on black" \
    wait_until 30 readout_enlarged
stop_saver
end_window

# A window destroyed by its owner while the frames run enlarged ends the program quietly, the
# picture the server enlarged them onto gone with it.
make_window 1100 1000
logged=$(wc -l <"$RUN_DIR/saver.log")
start_saver -window-id "$window_id" -zoom 2 -delay 0
check "running at zoom 2" wait_until 30 window_lit "$window_id"
xdotool windowclose "$window_id"
wait_saver_exit 10
expect "destroying the window ends it with exit code 0" "$saver_exit" 0
expect "and no X error is reported" "$(tail -n +$((logged + 1)) "$RUN_DIR/saver.log")" ""
end_window

# Without RENDER the program enlarges the frame itself; without shared memory, and on a 16-bit
# screen, where the image's pixels are not the frame's greys, the image is written pixel by pixel.
open_screen -extension RENDER
variant="no RENDER: "
still_zoomed 1100 1000 2 2
still_zoomed 1500 1460 3 3
frames_zoomed 1100 1000 2
open_screen -extension MIT-SHM
variant="no MIT-SHM: "
still_zoomed 1100 1000 2 2
frames_zoomed 1100 1000 2
screen_size=2000x1500x16 open_screen
variant="16-bit screen: "
make_window 1100 1000
enlarged_in "$(reference 2100 5000 5000)" 2 1100 1000 "$RUN_DIR/expected16.png"
convert "$RUN_DIR/expected16.png" -threshold 0 "$RUN_DIR/expected16-lit.png"
start_saver -window-id "$window_id" -zoom 2 -frame 2100 -ticks 5000 -points 5000 -still
check "16-bit screen, zoom 2: the lit pixels are the frame's, each a 2 x 2 block" \
    wait_for_shot 30 "$RUN_DIR/expected16-lit.png" "$RUN_DIR/shot-lit.png" lit_shot "$window_id"
stop_saver
end_window

variant=
open_screen
# A resize lays the frame out again at the zoom the window holds: from zoom 1 (the frame drawn
# straight into the image, which goes with the resize) to 3, to 2, to the shrunk preview, back to
# 3 and to 1.
make_window 700 600
start_saver -window-id "$window_id" -zoom 3 -frame 2100 -ticks 5000 -points 5000 -still
enlarged_in "$(reference 2100 5000 5000)" 1 700 600 "$RUN_DIR/resized-first.png"
check "-zoom 3 in 700 x 600: zoom 1" wait_for_picture "$window_id" "$RUN_DIR/resized-first.png" 30
for size in 1500x1460:3 1100x1000:2 360x270:shrunk 1500x1460:3 700x600:1; do
    w=${size%x*} h=${size#*x} h=${h%:*} zoom=${size#*:}
    xdotool windowsize "$window_id" "$w" "$h"
    if [ "$zoom" = shrunk ]; then
        expected_window "$w" "$h" 2100 5000 5000 "$RUN_DIR/resized-$w.png"
    else
        enlarged_in "$(reference 2100 5000 5000)" "$zoom" "$w" "$h" "$RUN_DIR/resized-$w.png"
    fi
    check "resized to $w x $h: $([ "$zoom" = shrunk ] && echo shrunk || echo "zoom $zoom"), exactly" \
        wait_for_picture "$window_id" "$RUN_DIR/resized-$w.png" 30
    [ "$picture_diff" = 0 ] || echo "      $picture_diff pixels differ"
done
stop_saver
end_window

# -zoom auto, the default: Xft.dpi over 96, rounded down; without it, the screen's own density.
own_window_shows() {
    named_window_shown PellinScr && shot "$found_window" "$RUN_DIR/own.png" 2>/dev/null &&
        [ "$(identify -format '%wx%h' "$RUN_DIR/own.png")" = "$1" ] &&
        [ "$(differing_pixels "$RUN_DIR/own.png" "$2")" = 0 ]
}
enlarged_in "$(reference 2100 5000 5000)" 1 480 480 "$RUN_DIR/own-1.png"
enlarged_in "$(reference 2100 5000 5000)" 2 960 960 "$RUN_DIR/own-2.png"
enlarged_in "$(reference 2100 5000 5000)" 3 1440 1440 "$RUN_DIR/own-3.png"
start_saver -window -frame 2100 -ticks 5000 -points 5000 -still
check "its own window without Xft.dpi on a screen of 96 dots an inch: 480 x 480, the frame at zoom 1" \
    wait_until 30 own_window_shows 480x480 "$RUN_DIR/own-1.png"
stop_saver
echo 'Xft.dpi: 192' | xrdb -merge
start_saver -window -frame 2100 -ticks 5000 -points 5000 -still
check "Xft.dpi 192: its own window 960 x 960, the frame at zoom 2" \
    wait_until 30 own_window_shows 960x960 "$RUN_DIR/own-2.png"
stop_saver
start_saver -window -zoom 3 -frame 2100 -ticks 5000 -points 5000 -still
check "-zoom 3 over Xft.dpi 192: 1440 x 1440, the frame at zoom 3" \
    wait_until 30 own_window_shows 1440x1440 "$RUN_DIR/own-3.png"
stop_saver
echo 'Xft.dpi: 287.5' | xrdb -merge
make_window 1500 1460
enlarged_in "$(reference 2100 5000 5000)" 2 1500 1460 "$RUN_DIR/handed-2.png"
XSCREENSAVER_WINDOW=$window_id start_saver -root -frame 2100 -ticks 5000 -points 5000 -still
check "Xft.dpi 287.5, in the window XSCREENSAVER_WINDOW hands over: zoom 2" \
    wait_for_picture "$window_id" "$RUN_DIR/handed-2.png" 30
[ "$picture_diff" = 0 ] || echo "      $picture_diff pixels differ"
stop_saver
end_window
xrdb -remove

# The root window over two monitors side by side, each 1000 x 1500: the left one 127 mm wide
# (200 dots an inch), the right one 265 mm (96). Listed by RandR, the left one owns the screen's
# output and so comes second.
xrandr --setmonitor right 1000/265x1500/397+1000+0 none >/dev/null
xrandr --setmonitor left 1000/127x1500/190+0+0 screen >/dev/null
xrandr --listmonitors | sed 's/^/      /'
frame=$(reference 2100 5000 5000)
convert -size 2000x1500 xc:black \( "$frame" -sample 200% \) -geometry +20+270 -composite \
    "$frame" -geometry +1260+510 -composite -depth 8 "$RUN_DIR/root-auto.png"
convert -size 2000x1500 xc:black "$frame" -geometry +260+510 -composite \
    "$frame" -geometry +1260+510 -composite -depth 8 "$RUN_DIR/root-1.png"
root_shows() { wait_for_shot 30 "$1" "$RUN_DIR/root.png" import -window root; }
start_saver -root -zoom 1 -frame 2100 -ticks 5000 -points 5000 -still
check "-root -zoom 1 over both: the frame at zoom 1, centred on each" root_shows "$RUN_DIR/root-1.png"
[ "$picture_diff" = 0 ] || echo "      $picture_diff pixels differ"
stop_saver
start_saver -root -frame 2100 -ticks 5000 -points 5000 -still
check "-root, auto: zoom 2 on the 200-dot monitor, 1 on the 96-dot one, each centred" \
    root_shows "$RUN_DIR/root-auto.png"
[ "$picture_diff" = 0 ] || echo "      $picture_diff pixels differ"
# The README's picture of it (scripts/desk-picture copies it): the shot, each monitor's two
# outermost rows and columns drawn grey to show where it ends, 8-bit grey with no time stamps.
convert "$RUN_DIR/root.png" +antialias -fill none -stroke '#606060' -strokewidth 1 \
    -draw 'rectangle 0,0 999,1499' -draw 'rectangle 1,1 998,1498' \
    -draw 'rectangle 1000,0 1999,1499' -draw 'rectangle 1001,1 1998,1498' \
    -colorspace Gray -depth 8 -define png:exclude-chunks=date,time "$RUN_DIR/zoom-readme.png"
stop_saver

# A window of another client takes the density of the monitor its middle lies on.
for place in 0:2 1000:1; do
    x=${place%:*} zoom=${place#*:}
    make_window 1000 1000
    xdotool windowmove --sync "$window_id" "$x" 0
    enlarged_in "$frame" "$zoom" 1000 1000 "$RUN_DIR/on-monitor-$x.png"
    start_saver -window-id "$window_id" -frame 2100 -ticks 5000 -points 5000 -still
    check "auto, a window on the monitor at x = $x: zoom $zoom, its density's" \
        wait_for_picture "$window_id" "$RUN_DIR/on-monitor-$x.png" 30
    stop_saver
    end_window
done

finish
