#!/usr/bin/env bash
# The README's line that tries the saver on Linux, run as it is written from the project root on a
# virtual 1024 x 768 screen: it builds the native saver (nothing left to do once scripts/test-linux
# has built it) and runs it in a window of its own, 480 x 480 and named PellinScr, which shows the
# turning cloud in grey and which q closes; with a still frame's options added to the line, the
# window shows render-frames' frame exactly.
set -uo pipefail
cd "$(dirname "$0")/../../.."
. tests/linux/e2e/lib.sh

try_it=$(readme_block 'Try it on Linux')
check "the README gives one line that builds the native saver, then runs it" \
    test "$(wc -l <<<"$try_it")" = 1 -a "${try_it%% *}" = scripts/build-native
# The line without its comment, for options to be added.
command=$(sed 's/ *#.*//' <<<"$try_it")

# Starts the README's line, with the options $1, in the background: line_pid is its shell.
start_line() {
    sh -c "$command $1" >>"$RUN_DIR/line.log" 2>&1 &
    line_pid=$!
}

# Closes the window $1 with q, as the README says, and waits for the line to end: its exit code
# is left in exit_code.
close_with_q() {
    xdotool windowfocus --sync "$1" key q
    wait_process_exit "$line_pid" 10
}

open_screen

start_line ""
check "run as written, it opens a window of its own named PellinScr" wait_named_window '^PellinScr$' 120
own=$found_window
expect "its size is 480 x 480" "$(xdotool getwindowgeometry "$own" | awk '/Geometry/ { print $2 }')" 480x480
# The window shows the cloud: lit, and in grey alone; a later screenshot shows another frame.
cloud_shown() {
    shot "$own" "$RUN_DIR/cloud-1.png" && lit "$RUN_DIR/cloud-1.png" &&
        [ "$(colours "$RUN_DIR/cloud-1.png" 480x480+0+0 | awk -F, '$1 != $2 || $2 != $3' | wc -l)" = 0 ]
}
moved_on() {
    shot "$own" "$RUN_DIR/cloud-2.png" &&
        test "$(differing_pixels "$RUN_DIR/cloud-1.png" "$RUN_DIR/cloud-2.png")" != 0
}
check "it shows the cloud in grey" wait_until 30 cloud_shown
check "and the cloud moves on" wait_until 30 moved_on
close_with_q "$own"
expect "q closes it and the line ends with exit code 0" "$exit_code" 0
check "and its window is gone" wait_until 30 no_window_named '^PellinScr$'

start_line "-frame 2100 -ticks 5000 -still"
wait_named_window '^PellinScr$' 30
own=$found_window
check "with a still frame's options, the window shows render-frames' frame exactly" \
    wait_for_picture "$own" "$(reference 2100 5000 5000)" 30
close_with_q "$own"
expect "and q closes it, exit code 0" "$exit_code" 0

finish
