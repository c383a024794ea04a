#!/usr/bin/env bash
# The Linux saver on Wayland in the small compositors besides sway, each headless, run as an
# unprivileged user in a runtime folder of its own: weston (GL on the software rasteriser, the
# full-screen window: no layer shell there), the phone's phoc (wlroots, the overlay layer) on two
# outputs of different sizes, and the kiosk cage (wlroots, every window over its whole desk of two
# outputs). On each: the still frame equal to render-frames' on every output, and again with the
# readout, kept through the new readouts that show it from either buffer; the moving frames going
# on with the cloud shown; and SIGTERM ending it with exit code 0 (none of them has a keyboard on
# its seat headless). Screenshots: weston-screenshooter on weston, grim on the others.
# Left out, as their screenshots do not show what the output shows: weston's pixman renderer,
# whose shots take the pixels' unused fourth byte (0 in the saver's buffers) for alpha, and a
# full-screen window of the output's size on phoc or on cage's single output, which they scan out
# straight from the client's buffer and then capture black or stale once it stops changing.
set -uo pipefail
cd "$(dirname "$0")/../../.."
. tests/linux/e2e/lib.sh

compositor=
compositor_pid=
saver_runtime=

# Starts compositor $1 ("weston", "phoc" or "cage"; for cage, the rest is the command it runs)
# as nobody with no hardware in a runtime folder of its own, and points WAYLAND_DISPLAY at it.
start_compositor() {
    compositor=$1
    shift
    runtime=$(mktemp -d /tmp/pellinscr-small.XXXXXX)
    chown nobody "$runtime"
    chmod 700 "$runtime"
    local socket=wayland-1 command
    case $compositor in
        weston)
            # One output (weston's headless back end makes no more), no panel, drawn with GL on
            # Mesa's software rasteriser; --debug lets weston-screenshooter take shots.
            printf '[shell]\npanel-position=none\n[output]\nname=headless\nmode=1024x768\n' \
                >"$runtime/weston.ini"
            command=(weston --backend=headless-backend.so --use-gl --debug --socket=wayland-1
                -c "$runtime/weston.ini")
            ;;
        phoc)
            # HEADLESS-2 at 1024 x 768 on the left, HEADLESS-1 at its own 1280 x 720 beside it: an
            # output named in the configuration is placed at its top left, the other after it.
            printf '[core]\nxwayland=false\n[output:HEADLESS-2]\nmode=1024x768\n' >"$runtime/phoc.ini"
            command=(phoc -C "$runtime/phoc.ini")
            socket=wayland-0
            ;;
        cage)
            command=(cage -- "$@")
            socket=wayland-0
            ;;
    esac
    chmod 644 "$runtime"/*.ini 2>/dev/null
    runuser -u nobody -- env -i XDG_RUNTIME_DIR="$runtime" HOME="$runtime" PATH="$PATH" \
        WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=2 WLR_LIBINPUT_NO_DEVICES=1 \
        "${command[@]}" >>"$RUN_DIR/$compositor.log" 2>&1 &
    compositor_pid=$!
    export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket
    wait_until 30 test -S "$runtime/$socket"
}

# Ends the saver and the compositor (runuser's child, then runuser), and removes the runtime folder.
stop_compositor() {
    stop_saver
    if [ -n "$compositor_pid" ]; then
        kill $(pgrep -P "$compositor_pid") 2>/dev/null
        wait "$compositor_pid" 2>/dev/null
    fi
    compositor_pid=
    [ -z "$runtime" ] || rm -rf "$runtime"
    runtime=
    return 0
}
trap stop_compositor EXIT

# A screenshot of output $1 into $2: weston's only output, or a wlroots compositor's output by
# name ("desk" for all of them side by side).
shoot() {
    case $compositor in
        weston)
            (cd "$runtime" && rm -f wayland-screenshot-*.png && weston-screenshooter >/dev/null 2>&1 &&
                convert wayland-screenshot-*.png -alpha off "$2")
            ;;
        *) if [ "$1" = desk ]; then grim "$2"; else grim -o "$1" "$2"; fi ;;
    esac
}

# Waits up to $3 seconds for output $1 to show exactly picture $2.
wait_for_screen() { wait_for_shot "$3" "$2" "$RUN_DIR/shot-$1.png" shoot "$1"; }

# A screenshot of output $1 into $2 with the readout's box at the top left blacked out.
shoot_around_readout() {
    shoot "$1" "$2" && convert "$2" -fill black -draw 'rectangle 10,10 109,39' "$2"
}

# Whether each output of $1 ("name:picture" each) shows its picture exactly, but for the readout's
# box, in every shot for two seconds: four new readouts, each shown from the other buffer.
frame_kept_through_readouts() {
    local deadline=$((${EPOCHREALTIME//[!0-9]/} + 2000000)) screen
    while [ "${EPOCHREALTIME//[!0-9]/}" -lt "$deadline" ]; do
        for screen in $1; do
            shot_shows "${screen#*:}" "$RUN_DIR/kept-${screen%%:*}.png" shoot_around_readout \
                "${screen%%:*}" || return 1
        done
    done
}

# Whether output $1 shows another picture than the one in $2, in a new screenshot $3.
screen_changed() { shoot "$1" "$3" 2>/dev/null && [ "$(differing_pixels "$2" "$3")" != 0 ]; }

# Whether output $1 shows a new picture within five seconds, twice: frames go on there.
screen_frames_go_on() {
    local before="$RUN_DIR/going-$1.png" now="$RUN_DIR/going-now-$1.png"
    for _ in 1 2; do
        shoot "$1" "$before" 2>/dev/null && wait_until 5 screen_changed "$1" "$before" "$now" || return 1
    done
}

# Whether output $1 shows the cloud, lit grey, within the frame's square at its centre, and black
# everywhere else.
screen_shows_cloud() { shows_cloud shoot "$1" "$RUN_DIR/cloud-$1.png" 2>/dev/null; }

# With the readout, the still frame is shown again from either buffer at each new readout: started
# by command $3, every output of $2 ("name:WIDTHxHEIGHT" each) must show it exactly, but for the
# readout's box, and keep it through the readouts that follow; $1 names the case. The readout is
# looked for on the outputs unless $4 is "readout-hidden".
check_still_with_readout() {
    local case=$1 screen name kept=
    "$3" -still -fps -frame 2100 -ticks 5000
    for screen in $2; do
        name=${screen%%:*}
        kept+=" $name:$RUN_DIR/expected-$case-$name.png"
        check "$case: with the readout, $name shows the still frame exactly" \
            wait_for_shot 10 "$RUN_DIR/expected-$case-$name.png" "$RUN_DIR/shot-$name.png" \
            shoot_around_readout "$name"
    done
    [ "${4:-}" = readout-hidden ] ||
        check "$case: the readout shows, dark green at the top left of an output" \
            wait_until 5 readout_on_one_of "$2"
    check "$case: and the frame is kept on every output through the readouts that follow" \
        frame_kept_through_readouts "$kept"
}

# Whether one of the outputs of $1 ("name:..." each) shows the readout at its top left.
readout_on_one_of() {
    local screen
    for screen in $1; do
        shoot "${screen%%:*}" "$RUN_DIR/readout.png" && readout_is_dark_green "$RUN_DIR/readout.png" 10 10 &&
            return 0
    done
    return 1
}

# Checks the still frame, the moving frames and SIGTERM on the running compositor, whose screens
# are named in $2 ("name:WIDTHxHEIGHT" each), the saver started by start_saver; $1 names the case.
check_saver_on() {
    local case=$1 screen name size
    for screen in $2; do
        name=${screen%%:*} size=${screen#*:}
        expected_window "${size%x*}" "${size#*x}" 2100 5000 5000 "$RUN_DIR/expected-$case-$name.png"
    done
    start_saver -still -frame 2100 -ticks 5000
    for screen in $2; do
        name=${screen%%:*}
        check "$case: $name (${screen#*:}) shows render-frames' still frame exactly, centred" \
            wait_for_screen "$name" "$RUN_DIR/expected-$case-$name.png" 10
    done
    stop_saver
    check_still_with_readout "$case" "$2" start_saver
    stop_saver
    start_saver
    for screen in $2; do
        name=${screen%%:*}
        check "$case: moving, frames go on on $name" screen_frames_go_on "$name"
        check "$case: moving, $name shows the cloud centred, black elsewhere" \
            wait_until 5 screen_shows_cloud "$name"
    done
    end_by_signal TERM
    expect "$case: SIGTERM ends it with exit code 0" "$signal_exit" 0
}

# weston: the full-screen window (no layer shell), on its one output.
check "weston runs headless (GL on the software rasteriser)" start_compositor weston
check_saver_on weston "headless:1024x768"
stop_compositor

# phoc: the overlay layer, on each of two outputs.
check "phoc runs headless with two outputs" start_compositor phoc
check_saver_on phoc "HEADLESS-2:1024x768 HEADLESS-1:1280x720"
stop_compositor

# cage runs one program, here the saver, and ends with it; each of its windows covers the whole
# desk of its two outputs (1280 x 720 each, side by side), so the frame is centred on the desk.
# The saver writes its exit code where the test can read it, being cage's child.
cage_saver() {
    local wrapper="$RUN_DIR/cage-saver.sh"
    printf '#!/bin/sh\n"%s" "$@" 2>>"$XDG_RUNTIME_DIR/saver.log"\necho $? >"$XDG_RUNTIME_DIR/exit"\n' \
        "$SAVER" >"$wrapper"
    chmod 755 "$wrapper"
    start_compositor cage "$wrapper" "$@"
}
# The saver that cage runs (cage_pid, its wrapper's child), once it runs.
cage_saver_pid() {
    cage_pid=$(pgrep -P "$compositor_pid") &&
        saver_pid=$(pgrep -u nobody -x -P "$(pgrep -P "$cage_pid")" pellinscr) && [ -n "$saver_pid" ]
}
# Whether the saver has written its exit code, $1.
cage_saver_exited_with() { [ "$(cat "$runtime/exit" 2>/dev/null)" = "$1" ]; }

expected_window 2560 720 2100 5000 5000 "$RUN_DIR/expected-cage-desk.png"
check "cage runs the still saver headless with two outputs" cage_saver -still -frame 2100 -ticks 5000
check "cage: the desk shows render-frames' still frame exactly, centred on it" \
    wait_for_screen desk "$RUN_DIR/expected-cage-desk.png" 10
stop_compositor
# The readout is drawn on the first output's window, which may lie under the other.
check_still_with_readout cage "desk:2560x720" cage_saver readout-hidden
stop_compositor
check "cage runs the moving saver" cage_saver
for output in HEADLESS-1 HEADLESS-2; do
    check "cage: moving, frames go on on $output" screen_frames_go_on "$output"
done
check "cage: moving, the desk shows the cloud centred, black elsewhere" \
    wait_until 5 screen_shows_cloud desk
if wait_until 10 cage_saver_pid; then
    kill -TERM "$saver_pid"
    saver_pid=
fi
check "cage: SIGTERM ends the saver with exit code 0" wait_until 5 cage_saver_exited_with 0
check "and cage with it" wait_until 10 process_gone "$compositor_pid"
cat "$runtime/saver.log" >>"$RUN_DIR/saver.log" 2>/dev/null
stop_compositor
# cage starts an X server for its clients on demand, its lock file naming cage: none is left.
check "cage leaves no X display lock of its own behind" \
    test -z "$(grep -lsw "${cage_pid:-none}" /tmp/.X*-lock)"

finish
