#!/usr/bin/env bash
# pellinscr as xsecurelock's saver on a virtual screen: named by its full path in
# XSECURELOCK_SAVER, it runs in the window xsecurelock hands over and shows the cloud centred;
# named through a small script that gives it options, it shows a still frame pixel for pixel;
# ending the locker ends it, its shared memory gone.
set -uo pipefail
cd "$(dirname "$0")/../../.."
. tests/linux/e2e/lib.sh

locker_pid=
end_locker() {
    [ -z "$locker_pid" ] || { kill "$locker_pid" 2>/dev/null; wait "$locker_pid" 2>/dev/null; }
    locker_pid=
}
trap 'end_locker; cleanup_x11' EXIT

# Whether the screen shows the cloud in its centre: a screenshot in locked.png, the size of what
# is lit in the centre's square in w and h.
cloud_in_centre() {
    shot root "$RUN_DIR/locked.png" || return 1
    IFS='x+' read -r w h _ <<<"$(convert "$RUN_DIR/locked.png" -crop 480x480+272+144 +repage -format '%@' info: 2>/dev/null)"
    [ "$w" -gt 100 ] && [ "$h" -gt 100 ]
}

# Locks the screen with the saver $1.
start_locker() {
    XSECURELOCK_SAVER=$1 XSECURELOCK_NO_COMPOSITE=1 xsecurelock >>"$RUN_DIR/locker.log" 2>&1 &
    locker_pid=$!
}

open_screen

start_locker "$SAVER"
# The pellinscr process the locker started.
pid=$(pellinscr_pid)
check "the locker starts pellinscr" test -n "$pid"
if [ -n "$pid" ]; then
    check "it hands over its window in XSCREENSAVER_WINDOW" grep -qz '^XSCREENSAVER_WINDOW=[0-9x]' "/proc/$pid/environ"
    check "the cloud shows in the centre of the screen" wait_until 30 cloud_in_centre
    check "nothing lit outside the centre" test "$(convert "$RUN_DIR/locked.png" -fill black \
        -draw 'rectangle 272,144 751,623' -format '%[fx:maxima]' info:)" = 0
    end_locker
    check "ending the locker ends pellinscr" gone_within_ten_seconds "$pid"
    expect "no shared memory is left" "$(segments_of "$pid")" 0
fi

# Options through a script, as the README suggests for settings other than the defaults.
cat >"$RUN_DIR/pellinscr-still" <<SCRIPT
#!/bin/sh
exec "$SAVER" -frame 8300 -ticks 31337 -points 20000 -still
SCRIPT
chmod +x "$RUN_DIR/pellinscr-still"
expected_window 1024 768 8300 31337 20000 "$RUN_DIR/expected-locked.png"
start_locker "$RUN_DIR/pellinscr-still"
check "through a script with options: render-frames' frame exactly, centred" \
    wait_for_picture root "$RUN_DIR/expected-locked.png" 30
end_locker

finish
