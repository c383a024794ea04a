#!/usr/bin/env bash
# pellinscr installed with `cmake --install` and run by the real XScreenSaver daemon on a virtual
# screen: the install puts the program, its settings description and its man page where
# XScreenSaver looks; configured with only this program, `xscreensaver-command -activate` shows
# the cloud in the daemon's window (a still frame exactly, in a second configuration), and
# `-deactivate` ends the program with its shared memory gone. XScreenSaver runs no hacks for
# root, so as root the daemon runs as the user nobody, with a home of its own under the run folder.
set -uo pipefail
cd "$(dirname "$0")/../../.."
. tests/x11/e2e/lib.sh

stage="$RUN_DIR/stage"
home="$RUN_DIR/home"
daemon_pid=
end_daemon() {
    [ -z "$daemon_pid" ] || { as_user xscreensaver-command -exit >/dev/null 2>&1; wait_process_exit "$daemon_pid" 10; }
    [ -z "$daemon_pid" ] || ! kill -0 "$daemon_pid" 2>/dev/null || kill "$daemon_pid"
    daemon_pid=
    cleanup_x11
}
trap end_daemon EXIT

daemon_user=$(id -u)
[ "$daemon_user" -ne 0 ] || daemon_user=$(id -u nobody)

# Runs a command as the daemon's user, with a plain environment.
as_user() {
    local run=()
    [ "$(id -u)" -ne 0 ] || run=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    "${run[@]}" env -i HOME="$home" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin "$@"
}

# The installed tree, as a package would be built with DESTDIR.
DESTDIR="$stage" cmake --install "$BUILD_DIR" --prefix /usr >"$RUN_DIR/install.log"
program="$stage/usr/libexec/xscreensaver/pellinscr"
check "installed: the program in libexec/xscreensaver" test -x "$program"
check "installed: the settings description in share/xscreensaver/config" \
    xmllint --noout "$stage/usr/share/xscreensaver/config/pellinscr.xml"
check "the description's sliders set -points and -delay" \
    test "$(grep -o 'arg="-[a-z]* %"' "$stage/usr/share/xscreensaver/config/pellinscr.xml" | tr '\n' ' ')" = 'arg="-points %" arg="-delay %" '
check "installed: the man page in share/man/man6" test -s "$stage/usr/share/man/man6/pellinscr.6"
check "the man page reads without warnings" test -z "$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$stage/usr/share/man/man6/pellinscr.6" 2>&1 >/dev/null)"
check "the installed program is the one built" cmp -s "$program" "$BUILD_DIR/pellinscr"

mkdir -p "$home"
chmod 755 "$RUN_DIR" "$stage"
[ "$(id -u)" -ne 0 ] || chown nobody:nogroup "$home"

# Starts the daemon with a ~/.xscreensaver whose only program is the command $1.
start_daemon() {
    cat >"$home/.xscreensaver" <<EOF
timeout:	0:30:00
lock:		False
fade:		False
unfade:		False
splash:		False
mode:		one
selected:	0
programs:	$1 \n\\

EOF
    as_user xscreensaver -no-splash -verbose >>"$RUN_DIR/daemon.log" 2>&1 &
    daemon_pid=$!
    local deadline=$((SECONDS + 20))
    until as_user xscreensaver-command -time >/dev/null 2>&1; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.2
    done
}

# The pellinscr process the daemon started, once there is one (up to ten seconds).
hack_pid() { pellinscr_pid -u "$daemon_user"; }

stop_daemon() {
    as_user xscreensaver-command -exit >/dev/null 2>&1
    wait_process_exit "$daemon_pid" 10
    daemon_pid=
}

# The cloud in the 480 x 480 square at the centre of the 1024 x 768 screen, lit in grey, and black
# all around it.
shows_the_cloud() {
    local box
    shot root "$RUN_DIR/active.png"
    box=$(convert "$RUN_DIR/active.png" -crop 480x480+272+144 +repage -format '%@' info:)
    IFS='x+' read -r w h _ <<<"$box"
    [ "$w" -gt 100 ] && [ "$h" -gt 100 ] &&
        [ "$(convert "$RUN_DIR/active.png" -fill black -draw 'rectangle 272,144 751,623' -format '%[fx:maxima]' info:)" = 0 ] &&
        [ "$(colours "$RUN_DIR/active.png" 480x480+272+144 | awk -F, '$1 != $2 || $2 != $3' | wc -l)" = 0 ]
}

open_screen
xsetroot -solid '#3060a0'

check "the XScreenSaver daemon starts with only pellinscr configured" start_daemon "$program -root"
as_user xscreensaver-command -activate >>"$RUN_DIR/daemon.log" 2>&1
pid=$(hack_pid)
check "-activate starts pellinscr" test -n "$pid"
if [ -n "$pid" ]; then
    check "it was handed the daemon's window in XSCREENSAVER_WINDOW" \
        grep -qz '^XSCREENSAVER_WINDOW=0x[0-9a-fA-F]*$' "/proc/$pid/environ"
    sleep 1.5
    check "the screen shows the cloud, centred, everything else black" shows_the_cloud
    as_user xscreensaver-command -deactivate >>"$RUN_DIR/daemon.log" 2>&1
    check "-deactivate ends pellinscr" gone_within_ten_seconds "$pid"
    expect "no shared memory is left" "$(segments_of "$pid")" 0
fi
stop_daemon

# A still frame, so that the daemon's window can be checked pixel for pixel.
expected_window 1024 768 2100 5000 5000 "$RUN_DIR/expected-daemon.png"
check "the daemon starts again with a still frame configured" \
    start_daemon "$program -root -frame 2100 -ticks 5000 -still"
as_user xscreensaver-command -activate >>"$RUN_DIR/daemon.log" 2>&1
check "-activate shows render-frames' frame exactly, centred on the screen" \
    wait_for_picture root "$RUN_DIR/expected-daemon.png" 15
pid=$(hack_pid)
as_user xscreensaver-command -deactivate >>"$RUN_DIR/daemon.log" 2>&1
check "-deactivate ends it" gone_within_ten_seconds "$pid"
stop_daemon

finish
