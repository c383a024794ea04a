#!/usr/bin/env bash
# The live preview (/p) inside a window that stands in for the display settings, and the modes
# that only call out and end (/c, /a and the preview's fallbacks).
set -uo pipefail
cd "$(dirname "$0")/../../.."
. tests/windows/e2e/lib.sh

host_pid=
host_exit=
trap 'cleanup_e2e; [ -z "$host_pid" ] || kill "$host_pid" 2>/dev/null' EXIT

# Opens the preview host with a client area of $1 x $2 at ($3, $4); the host starts the saver
# in it and ends it after $5 seconds at the latest. Its first line is the command it starts the
# saver with. On a busy machine Wine's launcher now and then fails to start a program at all
# ("Application could not be started"): the host is then started again, up to three times.
host_started() { grep -q ' /p ' "$RUN_DIR/host.out" 2>/dev/null || ! kill -0 "$host_pid" 2>/dev/null; }
start_preview() {
    local try
    for try in 1 2 3; do
        (cd "$dir" && exec wine "$PWD/../../e2e/preview_host.exe" PellinScr.scr "$@") >"$RUN_DIR/host.out" 2>&1 &
        host_pid=$!
        wait_until 30 host_started
        grep -q ' /p ' "$RUN_DIR/host.out" 2>/dev/null && return 0
        wait "$host_pid" 2>/dev/null
        echo "info  the preview host did not start (try $try): $(tr -d '\r' <"$RUN_DIR/host.out" | head -1)"
    done
}

wait_host_exit() {
    wait_process_exit "$host_pid" "$1"
    host_exit=$exit_code
    [ "$host_exit" = running ] || host_pid=
}

# The saver's window as the host saw it: "class x y width height style".
child_window() {
    wait_until 10 host_told_child
    grep '^child ' "$RUN_DIR/host.out" | tr -d '\r' | cut -d' ' -f2-
}
host_told_child() { grep -q '^child ' "$RUN_DIR/host.out" 2>/dev/null; }

# Wine draws no other process's child window on the screen, so what the preview shows is
# checked by the blit tests in process; here the window, its place and its input.
clear_points
dir=$(make_saver_dir preview)
start_preview 152 112 200 150 60
check "the preview host opens its window" wait_x_window preview_host.exe 20
expect "a 152 x 112 preview gets a visible child saver window filling it" "$(child_window)" \
    "WindowsScreenSaverClass 0 0 152 112 50000000"
# Nothing on the screen shows the child's frames or that the motion was seen (Wine draws no other
# process's child window), so the saver gets a moment to end if it were to.
sleep 1
xdotool mousemove 230 180 mousemove 300 220
sleep 0.5
check "moving the mouse over the preview does not end it" kill -0 "$host_pid"
xdotool click 1
wait_host_exit 15
expect "a click on the preview ends it with exit code 0" "$host_exit" 0

start_preview 100 150 300 100 60
wait_x_window preview_host.exe 20
expect "a tall preview's saver window fills it too" "$(child_window)" \
    "WindowsScreenSaverClass 0 0 100 150 50000000"
xdotool mousemove 350 170 click 3
wait_host_exit 15
expect "a right click ends a preview" "$host_exit" 0

# The display settings close: the preview window goes, and with it the saver.
start_preview 152 112 200 150 3 close
wait_x_window preview_host.exe 20
wait_host_exit 30
expect "closing the preview's parent ends the saver with exit code 0" "$host_exit" 0

# Whether the saver has ended; while it runs, its dialog is asked to close, and seen set to shown
# once one was there to be asked.
ended_closing_dialog() {
    saver_running || return 0
    send_message close '#32770' >/dev/null 2>&1 && seen=shown
    return 1
}

# The options dialog's launch, also where the preview has no usable window: the dialog opens
# (when its owner is a window or none) and the process ends with exit code 0 once it is closed.
run_configure() {
    local dialog=$1
    shift
    start_saver "$dir" "$@"
    local seen=none
    wait_until 10 ended_closing_dialog
    wait_saver_exit 15
    expect "PellinScr.scr $* ends with exit code 0, dialog $dialog" "$saver_exit $seen" "0 $dialog"
}
run_configure shown
run_configure shown /c
run_configure shown /C
run_configure shown /
run_configure shown / c
run_configure shown /p
run_configure shown /p 0
run_configure shown "/p 1234 "
# A number that is no window: the preview falls back to the dialog with that owner, which the
# platform refuses, as it refuses /c and any other letter with such an owner.
run_configure none /p 12345678
run_configure none /c:12345678
run_configure none /x 12345678

start_saver "$dir" /a
wait_saver_exit 15
expect "PellinScr.scr /a ends with exit code 0" "$saver_exit" 0

# A password-change service beside the program is never loaded.
dir=$(make_saver_dir change-password mpr)
log="$PWD/$RUN_DIR/change-password.log"
rm -f "$log"
SAVER_PASSWORD_LOG=$log WINEDLLOVERRIDES="mpr=n,b;mscoree,mshtml=" start_saver "$dir" /a 1234
wait_saver_exit 15
expect "/a with MPR.DLL beside the program ends with exit code 0" "$saver_exit" 0
check "without loading that copy" test ! -e "$log"

# The system's service is asked with "SCRSAVE", the owner from the command line and two 0s.
install_system_double mpr MPR.DLL
for owner in 1234 ""; do
    rm -f "$log"
    SAVER_PASSWORD_LOG=$log WINEDLLOVERRIDES="mpr=n,b;mscoree,mshtml=" start_saver "$dir" /a $owner
    wait_saver_exit 15
    expect "/a $owner ends with exit code 0" "$saver_exit" 0
    expect "/a $owner asks for the password change" "$(tr -d '\r' <"$log" 2>/dev/null)" \
        "PwdChangePasswordA SCRSAVE ${owner:-0} 0 0"
done
remove_system_double MPR.DLL

finish
