# Shared by the Linux saver's end-to-end scripts: the real build/native/pellinscr on virtual X
# screens of the scripts' own (Xvfb) or in a headless Wayland compositor, driven with real input
# (xdotool, a virtual keyboard) and checked on screenshots (ImageMagick's import, grim) against
# the frames of build/native/render-frames. The scripts source this file from the project root;
# scripts/test-linux runs them all.

BUILD_DIR=${BUILD_DIR:-build/native}
SAVER="$PWD/$BUILD_DIR/pellinscr"
RENDER_FRAMES="$PWD/$BUILD_DIR/render-frames"
TEST_WINDOW="$PWD/$BUILD_DIR/linux-e2e/test-window"
WAYLAND_WINDOW="$PWD/$BUILD_DIR/linux-e2e/wayland-window"
SCREENCOPY=/usr/lib/wlroots/screencopy
RUN_DIR="$PWD/$BUILD_DIR/linux-e2e/run/$(basename "$0" .sh)"
window_pid=
xvfb_pids=()

. tests/checks.sh

# The first fenced block of the README after the line that holds the text $1.
readme_block() {
    awk -v heading="$1" '
        index($0, heading) { found = 1; next }
        found && /^```/ { if (inside) exit; inside = 1; next }
        inside { print }' README.md
}

# A figure measured, not checked.
report() { echo "info  $*"; }

finish() {
    cleanup_x11
    if [ "$failed" -ne 0 ] && [ -s "$RUN_DIR/saver.log" ]; then
        echo "---- $RUN_DIR/saver.log"
        tail -20 "$RUN_DIR/saver.log"
    fi
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}

# Starts a virtual screen of its own on a free display number (extra arguments go to Xvfb),
# $screen_size (WxHxDEPTH) or 1024 x 768 at 24 bits, and points DISPLAY at it. The server never
# resets: one that resets as its last client leaves turns away, on a busy machine, a client that
# connects right after, as the next run of the program does.
open_screen() {
    local ready="$RUN_DIR/display.$RANDOM"
    Xvfb -displayfd 3 -screen 0 "${screen_size:-1024x768x24}" -nolisten tcp -noreset "$@" 3>"$ready" \
        >>"$RUN_DIR/xvfb.log" 2>&1 &
    xvfb_pids+=($!)
    wait_until 30 test -s "$ready" || { echo "Xvfb did not start:"; tail -5 "$RUN_DIR/xvfb.log"; exit 1; }
    export DISPLAY=":$(cat "$ready")"
}

# Starts the program with the given arguments in the background; saver_pid is its process.
start_saver() {
    "$SAVER" "$@" >>"$RUN_DIR/saver.log" 2>&1 &
    saver_pid=$!
}

# Sends signal $1 to the running program and waits for it to end, at most five seconds; leaves
# its exit code in signal_exit and the milliseconds it took in signal_ms.
end_by_signal() {
    local pid=$saver_pid start end watchdog
    (sleep 5; kill -KILL "$pid" 2>/dev/null) &
    watchdog=$!
    start=$(date +%s%N)
    kill "-$1" "$pid"
    wait "$pid"
    signal_exit=$?
    end=$(date +%s%N)
    kill "$watchdog" 2>/dev/null
    wait "$watchdog" 2>/dev/null
    saver_pid=
    signal_ms=$(awk -v ns=$((end - start)) 'BEGIN { printf "%.1f", ns / 1e6 }')
    ended_pid=$pid
}


# Whether a pellinscr process runs on this script's display (extra arguments go to pgrep); the
# newest is left in found_pid. Runs side by side on one machine each have their own, on displays
# of their own.
pellinscr_here() {
    local pid
    for pid in $(pgrep -x "$@" pellinscr | sort -rn); do
        grep -qzE "^DISPLAY=$DISPLAY(\.[0-9]+)?\$" "/proc/$pid/environ" 2>/dev/null && { found_pid=$pid; return 0; }
    done
    return 1
}

# The newest pellinscr process on this script's display, started by another program (extra
# arguments go to pgrep), once there is one: up to thirty seconds.
pellinscr_pid() { wait_until 30 pellinscr_here "$@" && echo "$found_pid"; }

# Waits up to ten seconds for process $1, not a child of this shell, to end.
gone_within_ten_seconds() { wait_until 10 process_gone "$1"; }

# Makes a blue width x height window of another client at (20, 20), or with "input-only" as $3 one
# on which nothing can be drawn: window_id, window_pid.
make_window() {
    local out="$RUN_DIR/window.id"
    rm -f "$out"
    "$TEST_WINDOW" "${3:-make}" "$1" "$2" >"$out" &
    window_pid=$!
    wait_until 30 test -s "$out"
    window_id=$(head -1 "$out")
}

# Ends the window's client, and with it the window.
end_window() {
    [ -z "$window_pid" ] || { kill "$window_pid" 2>/dev/null; wait "$window_pid" 2>/dev/null; }
    window_pid=
}

# Whether a window named $1 is shown; its id is left in found_window.
named_window_shown() {
    found_window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) && [ -n "$found_window" ]
}

# Waits up to $2 seconds for a window named $1 and leaves its id in found_window.
wait_named_window() { wait_until "$2" named_window_shown "$1"; }

# A screenshot of one window ($1), or of the root window. With no window named, import would wait
# for a click on one: that fails at once instead.
shot() { [ -n "$1" ] && import -window "$1" "$2"; }

# Whether anything is lit in picture $1, or in its region "WxH+X+Y" $2.
lit() { [ "$(convert "$1" ${2:+-crop "$2"} -format '%[fx:maxima]' info:)" != 0 ]; }

# Whether window $1 shows anything lit, as a black window does once the program has drawn in it: a
# screenshot of it, left in shown.png.
window_lit() { shot "$1" "$RUN_DIR/shown.png" 2>/dev/null && lit "$RUN_DIR/shown.png"; }

# Whether no window is named $1.
no_window_named() { [ -z "$(xdotool search --name "$1" 2>/dev/null)" ]; }

# The frame render-frames makes of frame $1 at tick count $2 with $3 points; a fourth argument
# --preview asks for the preview's shading. Prints the file's path.
reference() {
    local out="$RUN_DIR/ref-$1-$2-$3${4:-}.pgm"
    [ -s "$out" ] || "$RENDER_FRAMES" --frame "$1" --ticks "$2" --points "$3" ${4:+"$4"} --out "$out"
    echo "$out"
}

# The 480 x 480 picture $1 shrunk to $2 x $2 into $3: each source pixel falls on the destination
# pixel under its centre, (2k + 1) * side / 960 rounded down across and down, and each
# destination pixel keeps the brightest of those that fall on it.
shrink_picture() {
    convert "$1" -compress none pgm:- | awk -v side="$2" '
        { for (i = 1; i <= NF; i++) word[n++] = $i }
        END {
            for (k = 0; k < side * side; k++) out[k] = 0
            for (r = 0; r < 480; r++) {
                dr = int((2 * r + 1) * side / 960)
                for (c = 0; c < 480; c++) {
                    v = word[4 + r * 480 + c] + 0
                    k = dr * side + int((2 * c + 1) * side / 960)
                    if (v > out[k]) out[k] = v
                }
            }
            print "P2"; print side, side; print 255
            for (k = 0; k < side * side; k++) print out[k]
        }' >"$3"
}

# What a width x height window ($1, $2) must show of frame $3 at tick count $4 with $5 points,
# into $6: black, with the frame centred unscaled when the window holds it, or else shrunk to the
# window's height (to 480 when taller) with every point white, centred the same way.
expected_window() {
    local w=$1 h=$2 picture side x y
    if [ "$w" -ge 480 ] && [ "$h" -ge 480 ]; then
        picture=$(reference "$3" "$4" "$5")
        side=480
    else
        side=$((h < 480 ? h : 480))
        picture="$RUN_DIR/shrunk-$3-$4-$5-$side.pgm"
        shrink_picture "$(reference "$3" "$4" "$5" --preview)" "$side" "$picture"
    fi
    x=$(((w - side) >> 1)) y=$(((h - side) >> 1))
    convert -size "${w}x${h}" xc:black "$picture" -geometry "$(printf '%+d%+d' "$x" "$y")" -composite \
        -depth 8 "$6"
}

# The frame of reference $1 enlarged $2 times, each pixel a $2 x $2 block, centred in a $3 x $4
# black picture as the saver centres it, into $5.
enlarged_in() {
    local side=$((480 * $2))
    convert -size "${3}x$4" xc:black \( "$1" -sample "$((100 * $2))%" \) \
        -geometry "+$((($3 - side) >> 1))+$((($4 - side) >> 1))" -composite -depth 8 "$5"
}

# Waits up to $3 seconds for window $1 to show exactly picture $2; the last count of differing
# pixels is left in picture_diff.
wait_for_picture() { wait_for_shot "$3" "$2" "$RUN_DIR/shot.png" shot "$1"; }

# Waits up to $3 seconds for Wayland output $1 to show exactly picture $2 (differing pixels left
# in picture_diff).
wait_for_output() { wait_for_shot "$3" "$2" "$RUN_DIR/shot-$1.png" grim -o "$1"; }

# Whether output $1 shows another picture than the one in $2, in a new screenshot $3.
output_changed() {
    grim -o "$1" "$3" 2>/dev/null && [ "$(differing_pixels "$2" "$3")" != 0 ]
}

# Whether Wayland output $1 shows a new picture within five seconds, twice: frames go on there.
frames_go_on() {
    local before="$RUN_DIR/going-$1.png" now="$RUN_DIR/going-now-$1.png"
    for _ in 1 2; do
        grim -o "$1" "$before" 2>/dev/null && wait_until 5 output_changed "$1" "$before" "$now" ||
            return 1
    done
}

# Whether the shot that command $1 takes of output $2 into $3 shows the cloud, lit grey, within the
# frame's square at its centre, and black everywhere else.
shows_cloud() {
    local w h x y
    "$1" "$2" "$3" || return 1
    read -r w h <<<"$(identify -format '%w %h' "$3")"
    x=$(((w - 480) / 2)) y=$(((h - 480) / 2))
    [ "$(convert "$3" -crop "480x480+$x+$y" +repage -format '%[fx:maxima > 0.3]' info:)" = 1 ] &&
        [ "$(convert "$3" -fill black -draw "rectangle $x,$y $((x + 479)),$((y + 479))" \
            -format '%[fx:maxima]' info:)" = 0 ]
}

# A shot of Wayland output $1 into $2 (grim -o).
output_shot() { grim -o "$1" "$2" 2>/dev/null; }

# Whether a new shot of output $1 is the same as the one in $2, which it then replaces.
same_shot_again() {
    grim -o "$1" "$2.next" 2>/dev/null || return 1
    [ "$(differing_pixels "$2" "$2.next")" = 0 ] && return 0
    mv "$2.next" "$2"
    return 1
}

# The frames of a run from frame 1900 at 5000 ticks, 16 ticks a frame: the first $1 of them, in
# one file of render-frames', made once.
run_frame_ref() {
    local ref="$RUN_DIR/run-$1.pgm"
    [ -s "$ref" ] || "$RENDER_FRAMES" --frame 1900 --ticks 5000 --tick-step 16 --count "$1" --out "$ref"
    echo "$ref"
}

# The shared-memory segments process $1 made and that are still there.
segments_of() { awk -v pid="$1" 'NR > 1 && $5 == pid { n++ } END { print n + 0 }' /proc/sysvipc/shm; }

# The distinct colours of a region "WxH+X+Y" of a picture, one "r,g,b" a line.
colours() {
    convert "$1" -crop "$2" +repage -depth 8 -format %c histogram:info: |
        sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+)\).*/\1,\2,\3/' | sort -u
}

# The readout in the 100 x 30 box at ($2, $3) of a picture: dark green 0x1F00 on black, and
# nothing else.
readout_is_dark_green() { [ "$(colours "$1" "100x30+$2+$3")" = "$(printf '0,0,0\n0,31,0')" ]; }

cleanup_x11() {
    stop_saver
    end_window
    local pid
    for pid in "${xvfb_pids[@]}"; do kill "$pid" 2>/dev/null; done
    xvfb_pids=()
}

rm -rf "$RUN_DIR"
mkdir -p "$RUN_DIR"
trap cleanup_x11 EXIT

# Starts sway with no hardware, as an unprivileged user (it refuses root) in a runtime folder of its
# own, with one output, HEADLESS-1 at 800 x 600, and the lines of $1 appended to its
# configuration; points WAYLAND_DISPLAY and SWAYSOCK at it. stop_sway ends it and the saver.
runtime=
sway_pid=
sway_ready() { [ -S "$runtime/wayland-1" ] && ls "$runtime"/sway-ipc.*.sock >/dev/null 2>&1; }
start_sway() {
    runtime=$(mktemp -d /tmp/pellinscr-wayland.XXXXXX)
    chown nobody "$runtime"
    chmod 700 "$runtime"
    printf 'default_border none\noutput HEADLESS-1 resolution 800x600 position 0 0\n%s\n' "${1:-}" \
        >"$runtime/config"
    chmod 644 "$runtime/config"
    runuser -u nobody -- env -i XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless WLR_RENDERER=pixman \
        WLR_LIBINPUT_NO_DEVICES=1 HOME="$runtime" PATH="$PATH" sway -c "$runtime/config" \
        >>"$RUN_DIR/sway.log" 2>&1 &
    sway_pid=$!
    wait_until 30 sway_ready
    export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-1
    SWAYSOCK=$(ls "$runtime"/sway-ipc.*.sock 2>/dev/null | head -1)
    export SWAYSOCK
    unset DISPLAY
    [ -n "$SWAYSOCK" ] && swaymsg -t get_outputs >/dev/null
}
stop_sway() {
    stop_saver
    [ -z "$sway_pid" ] || { kill "$sway_pid" 2>/dev/null; wait "$sway_pid" 2>/dev/null; }
    sway_pid=
    [ -z "$runtime" ] || rm -rf "$runtime"
    runtime=
    return 0
}
