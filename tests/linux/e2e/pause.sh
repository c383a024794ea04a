#!/usr/bin/env bash
# pellinscr drawing flat out builds no frame while nobody can see it, and goes on at once when
# somebody can: its window covered whole by another, its window unmapped, and the display's power
# off (DPMS, on an X server of its own with Xorg's dummy driver). While it waits it takes about
# none of a CPU; while it draws, its picture changes from one screenshot to the next, however busy
# the machine.
set -uo pipefail
cd "$(dirname "$0")/../../.."
. tests/linux/e2e/lib.sh

xorg_pid=
cover_pid=
end_pause() {
    [ -z "$cover_pid" ] || kill "$cover_pid" 2>/dev/null
    cleanup_x11
    [ -z "$xorg_pid" ] || kill "$xorg_pid" 2>/dev/null
}
trap end_pause EXIT

# The per cent of one CPU the program takes over the next two seconds.
cpu_share() {
    local before after
    before=$(awk '{ print $14 + $15 }' "/proc/$saver_pid/stat")
    sleep 2
    after=$(awk '{ print $14 + $15 }' "/proc/$saver_pid/stat")
    echo $(((after - before) * 100 / (2 * $(getconf CLK_TCK))))
}

# Whether the program waits: under 3 per cent of one CPU over two seconds, left in share.
waits() {
    share=$(cpu_share)
    [ "$share" -lt 3 ]
}

# Whether the picture of the window drawn on ($watched, or the root window) changes between two
# screenshots: it does only while frames are built.
picture_changes() {
    shot "$watched" "$RUN_DIR/before.png" && shot "$watched" "$RUN_DIR/after.png" &&
        [ "$(compare -metric AE "$RUN_DIR/before.png" "$RUN_DIR/after.png" null: 2>&1)" != 0 ]
}

# Passes when the program draws, or waits: $1 says which (yes or no), $2 names the case. Each is
# tried again and again until it tells, for up to half a minute: the program may take a moment to
# follow what the test did.
expect_drawing() {
    if [ "$1" = yes ]; then
        check "$2: it draws" wait_until 30 picture_changes
    else
        local share
        wait_until 30 waits
        report "$2: $share% of one CPU"
        check "$2: it builds no frame" test "$share" -lt 3
    fi
}

open_screen
make_window 400 300
watched=$window_id
start_saver -window-id "$window_id" -delay 0
expect_drawing yes "shown"

# Another window over the whole of it, then gone again.
"$TEST_WINDOW" make 800 600 >"$RUN_DIR/cover.id" &
cover_pid=$!
expect_drawing no "covered by another window"
kill "$cover_pid"
wait "$cover_pid" 2>/dev/null
cover_pid=
expect_drawing yes "uncovered"

xdotool windowunmap "$window_id"
expect_drawing no "its window unmapped"
xdotool windowmap "$window_id"
expect_drawing yes "mapped again"
stop_saver
cleanup_x11

# The display's power, on a server that has DPMS.
start_desk "$RUN_DIR"
if xset q | grep -q 'DPMS is'; then
    watched=root
    start_saver -root -delay 0
    expect_drawing yes "on the root window"
    xset dpms force off
    expect_drawing no "the display's power off"
    xset dpms force on
    expect_drawing yes "the display's power on again"
    stop_saver
else
    report "this X server has no DPMS: the display's power is not tried"
fi

finish
