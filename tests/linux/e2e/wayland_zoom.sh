#!/usr/bin/env bash
# pellinscr's zoom on Wayland, in a headless sway of its own: on an output of 1920 x 1440 at
# scales 1, 2, 1.5 and 3, with -zoom 1, 2, 3 and 4 and auto, a still frame must be render-frames'
# frame with each pixel an N x N block of the output's pixels, pixel for pixel, centred where the
# frame at zoom 1 is centred, black all around it, in either role (overlay, full screen); a zoom
# the output cannot hold gives the largest it can (3 there). auto takes the output's scale,
# rounded down: 1 at 1.5, found from the mode's size over the surface's, as sway tells the client
# scale 2 there. Another output at scale 1 beside it shows the frame at its own zoom. Moving frames
# at zoom 2, stopped, show one of render-frames' frames of the run exactly, enlarged; the readout
# is enlarged with the frame; -window makes a window of the enlarged frame's size in the output's
# pixels.
set -uo pipefail
cd "$(dirname "$0")/../../.."
. tests/linux/e2e/lib.sh

trap stop_sway EXIT

mode_w=1920 mode_h=1440

# The zoom the saver must show at output scale $1 when asked for $2: auto the scale rounded down,
# and no more than the 1440 rows hold, 3.
zoom_shown() {
    local want=$2
    [ "$want" = auto ] && want=${1%.*}
    echo $((want < 3 ? want : 3))
}

# Sets HEADLESS-1 to the mode at scale $1.
scale_first_output() {
    swaymsg output HEADLESS-1 resolution "${mode_w}x$mode_h" scale "$1" >/dev/null
}

check "sway runs headless" start_sway
swaymsg create_output >/dev/null
swaymsg output HEADLESS-2 resolution 1024x768 position 1920 0 >/dev/null
frame=$(reference 2100 5000 5000)
for zoom in 1 2 3; do enlarged_in "$frame" "$zoom" "$mode_w" "$mode_h" "$RUN_DIR/expected-$zoom.png"; done
enlarged_in "$frame" 1 1024 768 "$RUN_DIR/expected-second.png"

for role in overlay fullscreen; do
    for asked in 1 2 3 4 auto; do
        scale_first_output 1
        start_saver -still -frame 2100 -ticks 5000 -wayland-role "$role" -zoom "$asked"
        for scale in 1 2 1.5 3; do
            scale_first_output "$scale"
            zoom=$(zoom_shown "$scale" "$asked")
            check "$role, -zoom $asked, scale $scale: render-frames' frame with each pixel a $zoom x $zoom block, exactly" \
                wait_for_output HEADLESS-1 "$RUN_DIR/expected-$zoom.png" 10
            [ "$picture_diff" = 0 ] || echo "      $picture_diff pixels differ"
        done
        if [ "$asked" = auto ]; then
            check "$role, auto: HEADLESS-2 at scale 1 beside it shows the frame at zoom 1" \
                wait_for_output HEADLESS-2 "$RUN_DIR/expected-second.png" 10
        fi
        stop_saver
    done
done

# Moving frames at zoom 2 (auto at scale 2), the readout off: each buffer is brought from the
# frame it held to the new one block by block where either lit a pixel. Stopped in the middle of
# a run, HEADLESS-1 shows one of render-frames' frames of that run exactly, enlarged, nothing of an
# older frame left.
# How many frames of the run end with the frame that the shot $1 shows at zoom 2, at most $2.
frames_shown_in() {
    local count
    convert "$1" -crop 960x960+480+240 +repage -sample 50% -channel R -separate -depth 8 \
        "gray:$RUN_DIR/run-shown.gray"
    for count in $(seq "$2"); do
        tail -c 230400 "$(run_frame_ref "$count")" | cmp -s - "$RUN_DIR/run-shown.gray" && { echo "$count"; return; }
    done
}
scale_first_output 2
run_start=$SECONDS
start_saver -frame 1900 -ticks 5000 -tick-step 16 -delay 40000
sleep 3
kill -STOP "$saver_pid"
most_frames=$(((SECONDS - run_start + 1) * 25 + 5))
grim -o HEADLESS-1 "$RUN_DIR/run.png" && wait_until 5 same_shot_again HEADLESS-1 "$RUN_DIR/run.png"
run_frames=$(frames_shown_in "$RUN_DIR/run.png" "$most_frames")
check "moving at zoom 2: stopped after 3 s, HEADLESS-1 shows a frame of the run, past its tenth" \
    test "${run_frames:-0}" -gt 10
if [ -n "$run_frames" ]; then
    report "HEADLESS-1 shows frame $run_frames of the run"
    enlarged_in "$(run_frame_ref "$run_frames")" 2 "$mode_w" "$mode_h" "$RUN_DIR/expected-run.png"
    check "moving at zoom 2: that frame exactly, each pixel a 2 x 2 block, black around it" \
        test "$(differing_pixels "$RUN_DIR/run.png" "$RUN_DIR/expected-run.png")" = 0
fi
kill -CONT "$saver_pid"
stop_saver

# The readout at zoom 2: 20 pixels from the corner, each cell of its glyphs 4 pixels a side, dark
# green on black, nothing of it lit past its box of 168 x 28 (the frame starts at (480, 240)).
readout_enlarged() {
    grim -o HEADLESS-1 "$RUN_DIR/readout.png" 2>/dev/null &&
        [ "$(colours "$RUN_DIR/readout.png" 168x28+20+20)" = "$(printf '0,0,0\n0,31,0')" ] &&
        ! lit "$RUN_DIR/readout.png" 200x20+0+0 && ! lit "$RUN_DIR/readout.png" 20x60+0+0 &&
        [ "$(convert "$RUN_DIR/readout.png" -crop 168x28+20+20 -sample 25% -sample 400% \
            "$RUN_DIR/readout.png" -crop 168x28+20+20 -compose difference -composite -format '%[fx:maxima]' info:)" = 0 ]
}
start_saver -fps
check "-fps at scale 2: the readout enlarged at (20, 20), in blocks of 4 x 4, dark green on black" \
    wait_until 30 readout_enlarged
stop_saver

# -window: one window of the enlarged frame's size in the output's pixels, the frame exact in
# them. The saver's window in sway's tree: "X,Y WxH" in units.
window_rect() {
    swaymsg -t get_tree | jq -r '.. | objects | select(.app_id? == "pellinscr") |
        "\(.rect.x),\(.rect.y) \(.rect.width)x\(.rect.height)"'
}
window_of_size() { window_node=$(window_rect) && [ "${window_node##* }" = "$1" ]; }
window_shot() { grim -g "$window_node" "$1"; }
swaymsg focus output HEADLESS-1 >/dev/null
for window_case in "2 auto 480x480 2" "2 1 240x240 1" "1 2 960x960 2"; do
    read -r scale asked units zoom <<<"$window_case"
    scale_first_output "$scale"
    enlarged_in "$frame" "$zoom" $((480 * zoom)) $((480 * zoom)) "$RUN_DIR/window-$zoom.png"
    start_saver -window -zoom "$asked" -frame 2100 -ticks 5000 -still
    check "-window -zoom $asked at scale $scale: a window of $units units" wait_until 10 window_of_size "$units"
    check "-window -zoom $asked at scale $scale: the frame at zoom $zoom exactly, in the output's pixels" \
        wait_for_shot 10 "$RUN_DIR/window-$zoom.png" "$RUN_DIR/window-shot.png" window_shot
    stop_saver
done

stop_sway
finish
