#!/usr/bin/env bash
# The sanitized pellinscr (build/native-asan) in short runs on the ways it draws: in a window of
# its own and on the root window of a virtual X screen with shared memory, in its own window at
# zoom 3 (enlarged by the server, and by the program where the server lacks RENDER), in a small
# window of another client (the shrunk frame) on a 16-bit screen without shared memory, and on the
# overlay layer of a headless Wayland compositor, alone on one output (where each frame is drawn
# straight into the compositor's buffer) and on two, also at zoom 2 on one of them, and in
# full-screen windows there; some end after a count of frames, and LeakSanitizer checks the heap as
# the program returns, others by SIGTERM, as screen-saver daemons end them. Each must end with
# status 0 and leave no sanitizer report. scripts/test-sanitizers runs it after the build's tests.
set -uo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=build/native-asan
. tests/linux/e2e/lib.sh

# Every finding stops the program, its report in a file of the run folder rather than among the
# program's own lines.
asan_options="halt_on_error=1:log_path=$RUN_DIR/sanitizer"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$RUN_DIR/sanitizer"
mkdir -p "$RUN_DIR/reports"

# Whether no sanitizer has written a report since the last call; any there are shown and kept in
# reports/, named after the run ($1).
no_report() {
    local found=0 file
    for file in "$RUN_DIR"/sanitizer.*; do
        [ -e "$file" ] || continue
        found=1
        echo "---- sanitizer report of $1 ($file)"
        head -60 "$file"
        mv "$file" "$RUN_DIR/reports/${1// /-}.${file##*.}"
    done
    [ "$found" -eq 0 ]
}

# The program with the arguments after $1 until it ends of itself, at most a minute.
run_to_end() {
    local name=$1
    shift
    ASAN_OPTIONS="$asan_options:detect_leaks=1" start_saver "$@"
    wait_saver_exit 60
    expect "$name: ends of itself with status 0" "$saver_exit" 0
    stop_saver
    check "$name: no sanitizer report" no_report "$name"
}

# The program with the arguments after $2 for $2 seconds, then SIGTERM. Past a tenth of a second
# after the signal the program exits at once, and the leak check at exit takes longer: it would be
# cut short, so it is left to the runs that end of themselves, whose ending is the same.
run_then_term() {
    local name=$1 seconds=$2
    shift 2
    ASAN_OPTIONS="$asan_options:detect_leaks=0" start_saver "$@"
    sleep "$seconds"
    check "$name: still running after $seconds s" saver_running
    if saver_running; then
        end_by_signal TERM
        expect "$name: SIGTERM ends it with status 0" "$signal_exit" 0
    fi
    stop_saver
    check "$name: no sanitizer report" no_report "$name"
}

# X11 with shared memory: its own window and the root window, the readout on.
open_screen
run_to_end "own window, 300 frames" -count 300 -delay 0 -fps -points 20000
run_then_term "root window" 3 -root -delay 0 -fps

# Its own window at zoom 3 on a screen that holds it: enlarged by the server through RENDER, and
# without RENDER by the program, into its image.
screen_size=1600x1600x24 open_screen
run_to_end "own window at zoom 3, enlarged by the server, 300 frames" -zoom 3 -count 300 -delay 0 -fps
screen_size=1600x1600x24 open_screen -extension RENDER
run_to_end "own window at zoom 3, enlarged by the program, 300 frames" -zoom 3 -count 300 -delay 0 -fps

# A 16-bit screen without MIT-SHM: the frame converted and sent with XPutImage, in a window of
# another client smaller than the frame, which is shrunk.
open_screen -screen 0 1024x768x16 -extension MIT-SHM
make_window 320 200
run_then_term "small window of another client, 16-bit, no shared memory" 3 \
    -window-id "$window_id" -delay 0 -points 99999
run_to_end "root window, 16-bit, no shared memory, 100 frames" -root -count 100 -delay 0
end_window
cleanup_x11

# Wayland: sway with no hardware, run as an unprivileged user since it refuses root, with one
# output and then two.
end_all() {
    cleanup_x11
    stop_sway
}
trap end_all EXIT
start_sway
check "sway runs headless" test -n "$SWAYSOCK"
run_to_end "Wayland, one output, 100 frames" -count 100 -fps
run_then_term "Wayland, one output" 3 -delay 0 -points 99999
swaymsg create_output >/dev/null
swaymsg output HEADLESS-2 resolution 1024x768 position 800 0 scale 2 >/dev/null

run_to_end "Wayland, two outputs, 100 frames" -count 100 -fps
run_then_term "Wayland, two outputs" 3 -delay 0 -fps -points 99999
run_to_end "Wayland, two outputs, full-screen windows, 100 frames" -count 100 -fps \
    -wayland-role fullscreen
# HEADLESS-2 at 1920 x 1080 and scale 2: the frame there at zoom 2 (auto), written block by block
# where the points are listed and copied enlarged where they are not, beside zoom 1 on HEADLESS-1.
swaymsg output HEADLESS-2 resolution 1920x1080 scale 2 >/dev/null
run_to_end "Wayland, zoom 2 beside zoom 1, 100 frames" -count 100 -fps
run_then_term "Wayland, zoom 2 beside zoom 1" 3 -delay 0 -fps -points 99999

finish
