#!/usr/bin/env bash
# pellinscr drawing flat out builds no frame while nobody can see it, and goes on at once when
# somebody can: its window covered whole by another, its window unmapped, and the display's power
# off (DPMS, on an X server of its own with Xorg's dummy driver). Its share of a CPU tells: most of
# one while it draws, about none while it waits.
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

# Whether the program draws (more than a fifth of a CPU over two seconds), or waits (under 3 per
# cent), as $1 says; the share measured is left in share.
share_is() {
    share=$(cpu_share)
    if [ "$1" = yes ]; then [ "$share" -gt 20 ]; else [ "$share" -lt 3 ]; fi
}

# Passes when the program draws, or waits: $1 says which, $2 names the case. The share is measured
# over two seconds again and again until it tells, for up to half a minute: the program may take a
# moment to follow what the test did.
expect_drawing() {
    local share
    wait_until 30 share_is "$1"
    report "$2: $share% of one CPU"
    if [ "$1" = yes ]; then
        check "$2: it draws" test "$share" -gt 20
    else
        check "$2: it builds no frame" test "$share" -lt 3
    fi
}

open_screen
make_window 400 300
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
