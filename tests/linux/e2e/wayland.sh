#!/usr/bin/env bash
# The Linux saver on Wayland, in a headless compositor of its own (sway, run as an unprivileged user
# since it refuses root) with outputs of different sizes: a still frame equal to render-frames' on
# each output, no frames for a window the compositor does not show (counted from the saver's
# protocol log) while the other output's go on, an output added while it runs, an output scaled 2x
# at -zoom 1 (the zooms are wayland_zoom.sh's), scales the mode is no multiple of (the overlay still
# covering the whole output) and fractional ones over another client's window, outputs too large for
# a buffer in their own pixels, a frame after frames equal to render-frames' with nothing left of an
# older one, SIGTERM ten times, a key from a virtual keyboard (with another keyboard on the seat and
# without, and on a seat that comes while it runs), the compositor closing its surface or going
# away, memory over many frames, -window's one normal window of the frame's size (floating, not full
# screen, the frame exact in its output's pixels at scale 1 and, at -zoom 1, 2, ended by a key or
# the compositor's close), no display at all, and the README's swayidle lines starting it on
# idleness and ending it on resume.
# Screenshots are taken an output at a time (grim -o).
set -uo pipefail
cd "$(dirname "$0")/../../.."
. tests/linux/e2e/lib.sh

trap stop_sway EXIT

# Waits up to $2 seconds for HEADLESS-1, the first output, to show exactly picture $1, read in its
# own pixels (differing pixels left in picture_diff); where it is set, only the part its
# surface covers (first_output_cut, WIDTHxHEIGHT from the top left).
wait_for_first_output() {
    local expected="$RUN_DIR/expected-cut.png"
    convert "$1" ${first_output_cut:+-crop "$first_output_cut+0+0" +repage} "$expected"
    wait_for_shot "$2" "$expected" "$RUN_DIR/raw-HEADLESS-1.png" first_output_shot
}

# HEADLESS-1 in its own pixels into $1, as the compositor holds them (wlroots' screencopy example;
# grim resamples an output whose mode is no multiple of its scale), turned back by the output's
# transform, first_output_turn degrees, and cut to first_output_cut ("WxH" from the top left)
# when that is set. The surface's unused alpha is left out.
first_output_turn=0
first_output_cut=
first_output_shot() {
    (cd "$RUN_DIR" && rm -f wayland-screenshot.png && "$SCREENCOPY" >/dev/null 2>&1) &&
        convert "$RUN_DIR/wayland-screenshot.png" -alpha off -rotate "-$first_output_turn" \
            ${first_output_cut:+-crop "$first_output_cut+0+0" +repage} "$1"
}

# The part of a W x H mode ($1, $2) at fractional scale $3 that a surface of the output's whole
# size in its units covers: a mode that is no multiple of the scale leaves its last column or row
# out, which a full-screen window's compositor blacks out and an overlay's shows as it was. (At an
# integer scale the overlay reaches a unit past the edge and covers it all; at a fractional one
# sway tells the client neither the scale nor the fractional size, only whole units and the
# integer scale above it, so a surface made larger would be drawn larger where the scale divides
# the mode, and the frame no longer exact.)
covered_by_surface() {
    awk -v w="$1" -v h="$2" -v s="$3" 'BEGIN { printf "%dx%d", int(int(w / s) * s), int(int(h / s) * s) }'
}

# The number of magenta pixels, the colour of wayland-window's window, in picture $1.
magenta_pixels() {
    convert "$1" -alpha off -fill black +opaque magenta -fill white -opaque magenta \
        -format '%[fx:round(mean * w * h)]' info:
}

# The bounding box of the lit pixels of picture $1, as "W H X Y".
lit_bounds() { convert "$1" -alpha off -threshold 0 -format '%@' info: | tr 'x+' '  '; }

# Whether HEADLESS-1 shows the cloud of picture $1 with the same bounds to within a pixel each way,
# and no pixel of the window beneath.
first_output_near() {
    local shot_file="$RUN_DIR/raw-HEADLESS-1.png" want got
    read -r -a want <<<"$(lit_bounds "$1")"
    first_output_shot "$shot_file" && [ "$(magenta_pixels "$shot_file")" = 0 ] || return 1
    read -r -a got <<<"$(lit_bounds "$shot_file")"
    awk -v w="${want[*]}" -v g="${got[*]}" 'BEGIN {
            n = split(w, a); split(g, b)
            for (k = 1; k <= n; k++) if (a[k] - b[k] > 1 || b[k] - a[k] > 1) exit 1
        }'
}

# Whether HEADLESS-1 shows wayland-window's window.
window_shown() {
    grim -o HEADLESS-1 "$RUN_DIR/window.png" 2>/dev/null &&
        [ "$(magenta_pixels "$RUN_DIR/window.png")" != 0 ]
}

# Whether output $1 shows the cloud, lit grey, within the frame's square at its centre, and black
# everywhere else.
output_shows_cloud() { shows_cloud output_shot "$1" "$RUN_DIR/cloud-$1.png"; }

# The same, with the readout's box at the top left left out.
output_shows_cloud_around_readout() {
    local shot_file="$RUN_DIR/cloud-$1.png"
    grim -o "$1" "$shot_file" 2>/dev/null || return 1
    convert "$shot_file" -fill black -draw 'rectangle 10,10 109,39' "$shot_file"
    [ "$(convert "$shot_file" -fill black -draw "rectangle 160,60 639,539" -format '%[fx:maxima]' info:)" = 0 ]
}

# Shots of output $1 into $2 until two in a row are the same: the compositor has drawn the last
# picture it was given.
settled_shot() { grim -o "$1" "$2" 2>/dev/null && wait_until 5 same_shot_again "$1" "$2"; }
# How many frames of the run end with the frame that HEADLESS-1 shows in $1, at most $2; none
# when it shows none of them.
frames_shown_in() {
    local count
    convert "$1" -crop 480x480+160+60 +repage -channel R -separate -depth 8 "gray:$RUN_DIR/run-shown.gray"
    for count in $(seq "$2"); do
        tail -c 230400 "$(run_frame_ref "$count")" | cmp -s - "$RUN_DIR/run-shown.gray" && { echo "$count"; return; }
    done
}
# Runs the saver from frame 1900 at 5000 ticks, 16 ticks and 40 ms a frame, for 3 s, and stops it
# there (SIGSTOP) with the output settled: HEADLESS-1 must show one of render-frames' frames of
# that run exactly, past its tenth, black around it. $1 names the case, $2 the shots' name; the
# frame shown is left in run_frames (empty for none), and the stopped saver for the caller.
check_stopped_run() {
    local run_start=$SECONDS most_frames
    start_saver -frame 1900 -ticks 5000 -tick-step 16 -delay 40000
    sleep 3
    kill -STOP "$saver_pid"
    most_frames=$(((SECONDS - run_start + 1) * 25 + 5))
    settled_shot HEADLESS-1 "$RUN_DIR/$2-1.png"
    run_frames=$(frames_shown_in "$RUN_DIR/$2-1.png" "$most_frames")
    check "$1: stopped after 3 s of frames, HEADLESS-1 shows render-frames' frame of the run exactly, past its tenth" \
        test "${run_frames:-0}" -gt 10
    [ -n "$run_frames" ] || return
    report "HEADLESS-1 shows frame $run_frames of the run"
    expected_window 800 600 $((1900 + run_frames - 1)) $((5000 + 16 * (run_frames - 1))) 5000 \
        "$RUN_DIR/expected-$2.png"
    check "$1: and black around it" \
        test "$(differing_pixels "$RUN_DIR/$2-1.png" "$RUN_DIR/expected-$2.png")" = 0
}

# The saver started with its side of the protocol logged (WAYLAND_DEBUG=client) in saver_debug.
saver_debug="$RUN_DIR/saver.debug"
start_logged_saver() {
    WAYLAND_DEBUG=client "$SAVER" "$@" >>"$RUN_DIR/saver.log" 2>"$saver_debug" &
    saver_pid=$!
}
# The buffers committed so far to the saver's surface on each output named (one count a name, on
# one line), by its protocol log: a surface is on the output that its role's request names
# (set_fullscreen, get_layer_surface), an output named as it told the saver.
commits_on() {
    awk -v names="$*" '
        function id(kind) { return match($0, kind "@[0-9]+") ? substr($0, RSTART, RLENGTH) : "" }
        / wl_output@[0-9]+\.name\("/ { split($0, quoted, "\""); name[id("wl_output")] = quoted[2] }
        /\.get_xdg_surface\(/ { surface_of[id("xdg_surface")] = id("wl_surface") }
        /\.get_toplevel\(/ { shell_of[id("xdg_toplevel")] = id("xdg_surface") }
        /\.set_fullscreen\(wl_output/ { on[surface_of[shell_of[id("xdg_toplevel")]]] = name[id("wl_output")] }
        /\.get_layer_surface\(/ { on[id("wl_surface")] = name[id("wl_output")] }
        /wl_surface@[0-9]+\.commit\(\)/ { count[on[id("wl_surface")]]++ }
        END { n = split(names, list, " "); for (k = 1; k <= n; k++) printf "%d%s", count[list[k]], k < n ? " " : "\n" }
    ' "$saver_debug"
}
# The saver's CPU time so far in clock ticks, and the times it has gone to sleep and woken.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$saver_pid/stat"; }
wakeups() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$saver_pid/status"; }
# Over two seconds, the commits to the surfaces on the outputs named (commits_counted, one count a
# name), the saver's CPU time in clock ticks (ticks_counted) and its wake-ups (wakeups_counted).
count_two_seconds() {
    local commits ticks woken k before=()
    read -r -a before <<<"$(commits_on "$@")"
    ticks=$(cpu_ticks) woken=$(wakeups)
    sleep 2
    read -r -a commits <<<"$(commits_on "$@")"
    ticks_counted=$(($(cpu_ticks) - ticks)) wakeups_counted=$(($(wakeups) - woken))
    commits_counted=
    for k in "${!commits[@]}"; do commits_counted+="${commits_counted:+ }$((commits[k] - before[k]))"; done
}
# Whether no buffer has been committed to output $1's surface for a third of a second.
commits_stopped() {
    local before
    before=$(commits_on "$1")
    sleep 0.3
    [ "$(commits_on "$1")" = "$before" ]
}
# Whether a buffer has been committed to output $1's surface since there were $2.
commits_since() { [ "$(commits_on "$1")" -gt "$2" ]; }
# Hides the saver's full-screen window on HEADLESS-1 behind another workspace ("hide"), or shows
# it again ("show").
window_on_first_output() {
    swaymsg focus output HEADLESS-1 >/dev/null
    if [ "$1" = hide ]; then swaymsg workspace 9 >/dev/null; else swaymsg workspace back_and_forth >/dev/null; fi
}

check "sway runs headless" start_sway

# On its only output the frames are drawn straight into the buffer the compositor gave back, which
# the saver keeps black where the frame it held lit a pixel: stopped in the middle of a run, the
# output shows one of render-frames' frames of that run exactly, nothing of an older frame left.
check_stopped_run "alone on one output, drawn into its buffers" alone
kill -CONT "$saver_pid"
stop_saver

# Frames are built only for a screen the compositor asks a frame for, which sway does for no
# surface it does not draw: a full-screen window behind another workspace gets no frames, and
# with it on the only output, the saver builds none and sleeps without waking; shown again, its
# frames go on at once. (Debian's sway 1.7 cannot turn a headless output off: "dpms off" and
# "disable" fail there, and the output goes on drawing.)
start_logged_saver -wayland-role fullscreen
check "paced: the full-screen window's frames go on on HEADLESS-1" frames_go_on HEADLESS-1
window_on_first_output hide
check "paced: hidden behind another workspace, no more commits to it" wait_until 5 commits_stopped HEADLESS-1
count_two_seconds HEADLESS-1
report "paced, hidden on the only output, over 2 s: $commits_counted frames committed," \
    "$ticks_counted clock ticks of CPU time, $wakeups_counted wake-ups"
expect "paced: hidden on the only output, frames committed in 2 s" "$commits_counted" 0
expect "paced: and the saver never wakes" "$wakeups_counted" 0
commits_before=$(commits_on HEADLESS-1)
window_on_first_output show
check "paced: shown again, its frames go on at once" wait_until 2 commits_since HEADLESS-1 "$commits_before"
count_two_seconds HEADLESS-1
report "paced, shown again: $((commits_counted / 2)) frames committed a second"
check "paced: and HEADLESS-1 shows moving frames" frames_go_on HEADLESS-1
stop_saver
swaymsg create_output >/dev/null
swaymsg output HEADLESS-2 resolution 1024x768 position 800 0 >/dev/null

# With a second output, the window hidden on the first gets no frames and the other goes on.
start_logged_saver -wayland-role fullscreen
check "paced, two outputs: frames go on on both" eval 'frames_go_on HEADLESS-1 && frames_go_on HEADLESS-2'
window_on_first_output hide
check "paced, two outputs: HEADLESS-1 hidden, no more commits to it" wait_until 5 commits_stopped HEADLESS-1
count_two_seconds HEADLESS-1 HEADLESS-2
read -r hidden_commits other_commits <<<"$commits_counted"
report "paced, HEADLESS-1 hidden beside HEADLESS-2, frames committed a second:" \
    "$((hidden_commits / 2)) and $((other_commits / 2))"
expect "paced, two outputs: HEADLESS-1 hidden, frames committed to it in 2 s" "$hidden_commits" 0
check "paced, two outputs: meanwhile frames go on on HEADLESS-2" frames_go_on HEADLESS-2
commits_before=$(commits_on HEADLESS-1)
window_on_first_output show
check "paced, two outputs: HEADLESS-1 shown again, its frames go on at once" \
    wait_until 2 commits_since HEADLESS-1 "$commits_before"
count_two_seconds HEADLESS-1 HEADLESS-2
report "paced, HEADLESS-1 shown again beside HEADLESS-2, frames committed a second:" \
    "$(awk '{ print $1 / 2, "and", $2 / 2 }' <<<"$commits_counted")"
check "paced, two outputs: HEADLESS-1 shows moving frames again" frames_go_on HEADLESS-1
stop_saver

# A still frame, exactly render-frames' on each output.
expected_window 800 600 2100 5000 5000 "$RUN_DIR/expected-800.png"
expected_window 1024 768 2100 5000 5000 "$RUN_DIR/expected-1024.png"
start_saver -still -frame 2100 -ticks 5000
check "HEADLESS-1 (800 x 600) shows render-frames' frame exactly, centred" \
    wait_for_output HEADLESS-1 "$RUN_DIR/expected-800.png" 10
check "HEADLESS-2 (1024 x 768) shows it exactly too" \
    wait_for_output HEADLESS-2 "$RUN_DIR/expected-1024.png" 10

# An output added while it runs gets the frame as well.
swaymsg create_output >/dev/null
swaymsg output HEADLESS-3 resolution 640x480 position 1824 0 >/dev/null
expected_window 640 480 2100 5000 5000 "$RUN_DIR/expected-640.png"
check "an output added while it runs (640 x 480) gets the frame" \
    wait_for_output HEADLESS-3 "$RUN_DIR/expected-640.png" 10

stop_saver

# Scaled 2x, at -zoom 1 the output still shows the frame 480 x 480 of its pixels (the zooms are
# checked in wayland_zoom.sh).
start_saver -still -frame 2100 -ticks 5000 -zoom 1
swaymsg output HEADLESS-2 scale 2 >/dev/null
check "HEADLESS-2 scaled 2x, -zoom 1: the frame unscaled in its pixels" \
    wait_for_output HEADLESS-2 "$RUN_DIR/expected-1024.png" 10
swaymsg output HEADLESS-2 scale 1 >/dev/null
stop_saver

# The frames run, on every output, each output showing the cloud centred on black; the readout on
# the first output only.
start_saver -fps
sleep 1.5
grim -o HEADLESS-1 "$RUN_DIR/readout-1.png"
grim -o HEADLESS-3 "$RUN_DIR/readout-3.png"
check "with -fps, the readout in dark green at the first output's top left" \
    readout_is_dark_green "$RUN_DIR/readout-1.png" 10 10
check "and none on the others" test "$(colours "$RUN_DIR/readout-3.png" 100x30+10+10)" = "0,0,0"
check "running, HEADLESS-1 shows the cloud centred, black elsewhere (but the readout)" \
    output_shows_cloud_around_readout HEADLESS-1
check "running, HEADLESS-3 shows it too" output_shows_cloud HEADLESS-3
stop_saver

# Whether the 400 x 300 shot $1 is the middle of frame $2 of the run, or of one beside it.
middle_of_frames_near() {
    local count
    for count in $(($2 - 1)) "$2" $(($2 + 1)); do
        [ "$count" -ge 1 ] || continue
        convert "$(run_frame_ref "$count")" -crop 400x300+40+90 +repage "$RUN_DIR/run-middle.png"
        [ "$(differing_pixels "$1" "$RUN_DIR/run-middle.png")" = 0 ] && return 0
    done
    return 1
}

# Frame after frame, each buffer is brought from the frame it held two frames before to the new
# one where either lit a pixel, and damaged only there: stopped in the middle of a run, HEADLESS-1
# shows one of render-frames' frames of that run exactly, nothing of an older frame left (a
# buffer that keeps what it showed two frames before shows no frame at all), and HEADLESS-3, at
# 400 x 300, the middle of the same frame or one beside it.
swaymsg 'output HEADLESS-3 mode --custom 400x300' >/dev/null
check_stopped_run "on three outputs, copied into each" run
if [ -n "$run_frames" ]; then
    settled_shot HEADLESS-3 "$RUN_DIR/run-3.png"
    check "HEADLESS-3 (400 x 300) shows the middle of the same frame or one beside it, exactly" \
        middle_of_frames_near "$RUN_DIR/run-3.png" "$run_frames"
fi
kill -CONT "$saver_pid"
stop_saver
swaymsg output HEADLESS-3 mode 640x480 >/dev/null

# Memory stays flat over thousands of frames (HEADLESS-1 refreshed 500 times a second, the frames
# as fast as it asks for them): the buffers are the compositor's to give back, and reused. The
# data and heap are checked; the resident size also grows as each shape's tables are first read.
swaymsg 'output HEADLESS-1 mode --custom 800x600@500Hz' >/dev/null
memory() { awk '/^VmRSS/ { r = $2 } /^VmData/ { d = $2 } END { print r, d }' "/proc/$1/status"; }
start_saver -delay 0
sleep 1.5
read -r rss_start data_start < <(memory "$saver_pid")
sleep 10
read -r rss_end data_end < <(memory "$saver_pid")
report "after 1.5 s and 10 s of frames at up to 500 a second later, kB: resident $rss_start and" \
    "$rss_end, data and heap $data_start and $data_end"
check "the data and heap grow by less than 256 kB over thousands of frames" \
    test $((data_end - data_start)) -lt 256
stop_saver

# Over another client's window, HEADLESS-1 scaled by 3 with modes that are no multiple of 3, and
# by 1.5 where the output's size in the surface's units is whole, shows render-frames' frame in
# its own pixels exactly, black all around it to every edge, nothing of the window left, in either
# role.
swaymsg focus output HEADLESS-1 >/dev/null
"$WAYLAND_WINDOW" >>"$RUN_DIR/wayland-window.log" 2>&1 &
wayland_window_pid=$!
check "another client's window shows on HEADLESS-1" wait_until 10 window_shown
for role in fullscreen overlay; do
    start_saver -still -frame 2100 -ticks 5000 -wayland-role "$role"
    for output_case in "1024x768 3" "1366x768 3" "1920x1080 1.5"; do
        read -r mode scale <<<"$output_case"
        swaymsg output HEADLESS-1 resolution "$mode" scale "$scale" >/dev/null
        expected_window "${mode%x*}" "${mode#*x}" 2100 5000 5000 "$RUN_DIR/expected-$mode.png"
        check "$role: HEADLESS-1 at $mode, scale $scale: render-frames' frame exactly, over the window" \
            wait_for_first_output "$RUN_DIR/expected-$mode.png" 10
    done
    # Turned a quarter, the mode's sides swap: 768 x 1024 at scale 3.
    swaymsg output HEADLESS-1 resolution 1024x768 scale 3 transform 90 >/dev/null
    first_output_turn=90
    expected_window 768 1024 2100 5000 5000 "$RUN_DIR/expected-768x1024.png"
    check "$role: HEADLESS-1 at 1024x768, scale 3, turned 90 degrees: render-frames' frame exactly" \
        wait_for_first_output "$RUN_DIR/expected-768x1024.png" 10
    swaymsg output HEADLESS-1 transform normal >/dev/null
    first_output_turn=0
    # At 1024 x 768 and 1.5, 682.67 x 512 of the surface's units, the compositor draws the buffer
    # over 1023 x 768 of the output's pixels: the frame keeps its size and place to within a pixel.
    [ "$role" = fullscreen ] || first_output_cut=$(covered_by_surface 1024 768 1.5)
    swaymsg output HEADLESS-1 resolution 1024x768 scale 1.5 >/dev/null
    check "$role: HEADLESS-1 at 1024x768, scale 1.5: the cloud's bounds within a pixel of render-frames', the window covered" \
        wait_until 10 first_output_near "$RUN_DIR/expected-1024x768.png"
    wait_for_first_output "$RUN_DIR/expected-1024x768.png" 0
    report "$role: at 1024 x 768 and scale 1.5, $picture_diff pixels differ from render-frames' frame"
    first_output_cut=
    stop_saver
    swaymsg output HEADLESS-1 resolution 800x600 scale 1 >/dev/null
done
kill "$wayland_window_pid" 2>/dev/null
wait "$wayland_window_pid" 2>/dev/null

# On the overlay layer, the saver is above a full-screen window and a panel on the top layer:
# HEADLESS-1 shows render-frames' frame exactly, nothing of them (both magenta) left, and
# HEADLESS-2 too, also with another workspace shown.
others=()
for kind in fullscreen panel; do
    "$WAYLAND_WINDOW" "$kind" >>"$RUN_DIR/wayland-window.log" 2>&1 &
    others+=($!)
    check "a $kind of another client shows on HEADLESS-1" wait_until 10 window_shown
done
start_saver -still -frame 2100 -ticks 5000
check "overlay: above them HEADLESS-1 shows render-frames' frame exactly" \
    wait_for_output HEADLESS-1 "$RUN_DIR/expected-800.png" 10
check "overlay: and HEADLESS-2 too" wait_for_output HEADLESS-2 "$RUN_DIR/expected-1024.png" 10
# Outside the window tree, it stays when the workspace is switched: a window would be left behind.
swaymsg workspace 9 >/dev/null
check "overlay: another workspace shown on HEADLESS-1, the frame stays there exactly" \
    wait_for_output HEADLESS-1 "$RUN_DIR/expected-800.png" 10
swaymsg workspace back_and_forth >/dev/null
stop_saver
kill "${others[@]}" 2>/dev/null
wait "${others[@]}" 2>/dev/null

# An output whose size in the surface's units is beyond any buffer (a tiny scale), or whose
# buffer at that size would pass wl_shm's 32 bits: the saver goes on drawing on the other outputs.
start_saver
for output_case in "1920x1080 0.05" "7680x4320 0.2"; do
    read -r mode scale <<<"$output_case"
    swaymsg "output HEADLESS-3 mode --custom $mode scale $scale" >/dev/null
    check "HEADLESS-3 at $mode, scale $scale: frames go on on HEADLESS-1" frames_go_on HEADLESS-1
    check "and the saver still runs" saver_running
done
stop_saver
swaymsg output HEADLESS-3 mode 640x480 scale 1 >/dev/null

# SIGTERM, as an idle daemon's resume command sends it, ten times: exit code 0, at once.
times=()
for run in $(seq 10); do
    start_saver
    sleep 0.5
    end_by_signal TERM
    expect "SIGTERM, run $run: exit code 0" "$signal_exit" 0
    times+=("$signal_ms")
done
report "SIGTERM to exit, ms: ${times[*]}"
check "SIGTERM ends it within 100 ms each time" \
    awk -v ms="$(printf '%s\n' "${times[@]}" | sort -g | tail -1)" 'BEGIN { exit !(ms < 100) }'

# A key ends it, as on the other platforms; the compositor closing its surface does too.
# A compositor that has stopped answering (stopped with SIGSTOP) holds it no longer than a moment.
start_saver -delay 0
sleep 1
# This run's own sway, runuser's child: others may run on the machine.
sway_itself=$(pgrep -P "$sway_pid" -x sway)
kill -STOP "$sway_itself"
sleep 0.5
end_by_signal TERM
# runuser stops itself when its child is stopped: both go on.
kill -CONT "$sway_itself" "$sway_pid"
expect "the compositor stopped: SIGTERM ends it with exit code 0" "$signal_exit" 0
check "the compositor stopped: within a second ($signal_ms ms)" \
    awk -v ms="$signal_ms" 'BEGIN { exit !(ms < 1000) }'

# Whether the saver has ended; while it runs, a key is pressed, again and again until it ends, for
# the compositor gives the keyboard to its surface once that is mapped.
ended_after_key() {
    saver_running || return 0
    wtype a
    return 1
}
# Keys until the saver ends, for up to six seconds; its exit code is left in saver_exit.
press_until_gone() { wait_until 6 ended_after_key; wait_saver_exit 1; }
start_saver
sleep 1
check "a key (virtual keyboard) ends it" press_until_gone
expect "a key: exit code 0" "$saver_exit" 0
stop_saver
# With a keyboard on the seat all along, as a desktop has, the saver sleeps between frames without
# listening: a key from another keyboard still ends it.
wtype -s 600000 -m shift &
held_keyboard_pid=$!
start_saver
sleep 1
check "with a keyboard on the seat all along, a key from another ends it" press_until_gone
expect "a key beside a keyboard held: exit code 0" "$saver_exit" 0
stop_saver
kill "$held_keyboard_pid" 2>/dev/null
wait "$held_keyboard_pid" 2>/dev/null
# A seat that comes while the saver runs (sway makes one when a command names it): a key from a
# virtual keyboard on it (wtype's is on the newest seat) ends the saver too, in either role.
late_seat=0
for role in overlay fullscreen; do
    start_saver -wayland-role "$role"
    check "$role: the saver shows before the seat comes" wait_until 5 output_shows_cloud HEADLESS-1
    late_seat=$((late_seat + 1))
    swaymsg seat "late$late_seat" fallback false >/dev/null
    check "$role: a key on a seat that came while it runs ends it" press_until_gone
    expect "$role: a key on a late seat: exit code 0" "$saver_exit" 0
    stop_saver
done
start_saver -wayland-role fullscreen
sleep 1
swaymsg '[app_id="pellinscr"] kill' >/dev/null
check "the compositor closing its full-screen windows ends it" wait_saver_exit 5
expect "full-screen windows closed by the compositor: exit code 0" "$saver_exit" 0
stop_saver

# -window: one normal window, of the frame's size in its output's pixels, which sway floats since
# its size is fixed; not full screen, and on one output of the three. On an output scaled 2x, at
# -zoom 1, it is half that in the surface's units, the frame still exact in the output's pixels.
# The saver's windows in sway's tree, one a line: "TYPE FULLSCREEN_MODE X,Y WxH".
pellinscr_windows() {
    swaymsg -t get_tree | jq -r '.. | objects | select(.app_id? == "pellinscr") |
        "\(.type) \(.fullscreen_mode) \(.rect.x),\(.rect.y) \(.rect.width)x\(.rect.height)"'
}
# Whether the saver's window is there, $1 units in size ("WxH"); its line left in window_node.
window_of_size() { window_node=$(pellinscr_windows) && [ "${window_node##* }" = "$1" ]; }
# The window's rectangle into picture $1, in its output's pixels (grim takes a region at the
# scale of the output under it).
window_shot() { grim -g "$(cut -d' ' -f3- <<<"$window_node")" "$1"; }
swaymsg focus output HEADLESS-1 >/dev/null
start_saver -window -frame 2100 -ticks 5000 -still
check "-window: a window of 480 x 480 units on HEADLESS-1" wait_until 10 window_of_size 480x480
expect "-window: it floats and is not full screen" "$(cut -d' ' -f1-2 <<<"$window_node")" "floating_con 0"
expect "-window: one window, not one an output" "$(pellinscr_windows | wc -l)" 1
check "-window: it shows render-frames' frame exactly" \
    wait_for_shot 10 "$(reference 2100 5000 5000)" "$RUN_DIR/window-1.png" window_shot
check "-window: a key ends it" press_until_gone
expect "-window: a key: exit code 0" "$saver_exit" 0
stop_saver
swaymsg output HEADLESS-2 resolution 1600x1200 scale 2 >/dev/null
swaymsg focus output HEADLESS-2 >/dev/null
start_saver -window -zoom 1 -frame 2100 -ticks 5000 -still
check "-window -zoom 1 on HEADLESS-2 scaled 2x: a window of 240 x 240 units" wait_until 10 window_of_size 240x240
check "-window -zoom 1 scaled 2x: render-frames' frame exactly, in the output's pixels" \
    wait_for_shot 10 "$(reference 2100 5000 5000)" "$RUN_DIR/window-2.png" window_shot
swaymsg '[app_id="pellinscr"] kill' >/dev/null
check "-window: the compositor closing it ends it" wait_saver_exit 5
expect "-window closed by the compositor: exit code 0" "$saver_exit" 0
stop_saver
swaymsg output HEADLESS-2 resolution 1024x768 scale 1 >/dev/null
swaymsg focus output HEADLESS-1 >/dev/null

# No display of either kind: one line that names both variables, exit code 1.
env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET "$SAVER" -window >"$RUN_DIR/out.txt" 2>"$RUN_DIR/err.txt"
expect "-window with neither DISPLAY nor WAYLAND_DISPLAY: exit code 1" "$?" 1
check "and one line names both, nothing on stdout" \
    test "$(cat "$RUN_DIR/err.txt")$(cat "$RUN_DIR/out.txt")" = "pellinscr: no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set"

# The compositor gone: one line, exit code 1.
start_saver
sleep 1
stop_sway_keep_saver() { kill "$sway_pid"; wait "$sway_pid" 2>/dev/null; sway_pid=; }
stop_sway_keep_saver
check "the compositor gone ends it" wait_saver_exit 5
expect "the compositor gone: exit code 1" "$saver_exit" 1
stop_saver
check "and one line says the connection is lost" \
    test "$(tail -1 "$RUN_DIR/saver.log")" = "pellinscr: lost the connection to the Wayland compositor"
rm -rf "$runtime"
runtime=

# The README's swayidle line, as it stands but for the saver, which it runs by its name, here the
# build's by its path, and a timeout of 2 s: swayidle starts the saver once the seat has been idle
# that long; the pointer moving runs the resume command, which ends that saver and not another
# pellinscr, one the user runs in a window of its own on an X display; the next key ends the
# saver, by the resume command or by the key itself.
readme_swayidle=$(readme_block 'swayidle, on Wayland')
check "the README gives a swayidle line that runs pellinscr by its name" \
    grep -q "^swayidle .*timeout 300 'pellinscr & .* resume " <<<"$readme_swayidle"
idle_line=$(sed -e 's/timeout 300/timeout 2/' -e "s#'pellinscr #'$SAVER #" <<<"$readme_swayidle")
# Whether swayidle has started the saver, its pid then in $pid.
started_by_swayidle() { pid=$(pgrep -n -f "^$SAVER") && [ -n "$pid" ]; }
open_screen
mkdir -p "$RUN_DIR/own"
ln -sf "$SAVER" "$RUN_DIR/own/pellinscr"
env -u WAYLAND_DISPLAY "$RUN_DIR/own/pellinscr" >>"$RUN_DIR/own.log" 2>&1 &
own_pid=$!
unset DISPLAY
check "sway runs headless again" start_sway
sh -c "$idle_line" >>"$RUN_DIR/swayidle.log" 2>&1 &
idle_pid=$!
sleep 1
check "not idle yet, nothing runs" test -z "$(pgrep -f "^$SAVER")"
check "idle after the timeout, swayidle starts the saver" wait_until 10 started_by_swayidle
check "it covers the output with the cloud" wait_until 5 output_shows_cloud HEADLESS-1
swaymsg seat - cursor move 10 10 >/dev/null
check "the pointer moving, the resume command ends it" gone_within_ten_seconds "${pid:-0}"
check "and leaves the pellinscr in a window of its own running" kill -0 "$own_pid"
check "idle again, swayidle starts the saver again" wait_until 10 started_by_swayidle
check "it covers the output again" wait_until 5 output_shows_cloud HEADLESS-1
wtype a
check "the next key ends it" gone_within_ten_seconds "${pid:-0}"
kill "$idle_pid" 2>/dev/null
wait "$idle_pid" 2>/dev/null
kill "$own_pid" 2>/dev/null
wait "$own_pid" 2>/dev/null
stop_sway

finish
