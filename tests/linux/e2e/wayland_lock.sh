#!/usr/bin/env bash
# The Linux saver as the lock screen's background: swaylock-plugin on a sway that can lock (both
# built from the release sources in ../shared/lock-host), headless, run as an unprivileged user,
# with two outputs. The locker starts the saver on a connection of its own (WAYLAND_SOCKET), with no
# seat and no xdg-shell: with --command one saver for both outputs, with --command-each one per
# output, named in SWAYLOCK_PLUGIN_OUTPUT_NAME. Each output shows render-frames' frame exactly (at
# zoom 2 on an output scaled 2x), the moving frames go on, and unlocking (SIGUSR1 to the locker)
# ends the saver with status 0 and nothing said. The time from the saver's start to its first
# frame committed is reported. An
# output taken away (unplugged) behind the lock closes the saver's surface there: the savers run
# on, none started again, and unlocking ends them.
set -uo pipefail
cd "$(dirname "$0")/../../.."
. tests/linux/e2e/lib.sh

lock_host_build="$PWD/../shared/lock-host/build"
LOCK_HOST="$PWD/build/lock-host"
locker_pid=

# Ends the locker however it is (killed so, it leaves the session locked and sway red), then sway.
stop_locker() {
    local itself
    [ -n "$locker_pid" ] || return 0
    itself=$(locker_itself)
    [ -z "$itself" ] || kill -KILL "$itself"
    kill -KILL "$locker_pid" 2>/dev/null
    wait "$locker_pid" 2>/dev/null
    locker_pid=
}
trap 'stop_locker; finish_savers; stop_sway' EXIT

check "the locking compositor's sources are beside the project ($lock_host_build)" test -x "$lock_host_build"
[ -x "$lock_host_build" ] || { finish; exit 1; }
build_lock_host() { "$lock_host_build" "$LOCK_HOST" >>"$RUN_DIR/lock-host.log" 2>&1; }
check "sway 1.8.1 and swaylock-plugin build" build_lock_host
[ -x "$LOCK_HOST/bin/swaylock-plugin" ] || { finish; exit 1; }

# The saver as the locker starts it, through a script of ours in the runtime folder (the locker
# runs as the unprivileged user): it notes the start in microseconds, runs the saver with the
# client's side of the protocol logged, one log a saver, and its exit status.
saver_script() {
    cat >"$runtime/saver" <<EOF
#!/bin/sh
log="$runtime/saver-\$\$"
date +%s%6N >"\$log.start"
WAYLAND_DEBUG=client "$SAVER" "\$@" 2>"\$log.debug"
echo \$? >"\$log.exit"
EOF
    chmod 755 "$runtime/saver"
    rm -f "$runtime"/saver-*
}

# Starts the locker as sway's user with the given arguments: locker_pid is runuser's process.
start_locker() {
    runuser -u nobody -- env -i XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-1 HOME="$runtime" \
        PATH="$PATH" "$LOCK_HOST/bin/swaylock-plugin" --no-unlock-indicator "$@" \
        >>"$RUN_DIR/locker.log" 2>&1 &
    locker_pid=$!
}
# The locker itself, runuser's child.
locker_itself() { pgrep -P "$locker_pid" -x swaylock-plugin; }

# The processes named $1 of this run (in its runtime folder), one pid a line: others may run on
# the machine.
ours() {
    local pid
    [ -n "$runtime" ] || return 0
    for pid in $(pgrep -x "$1"); do
        grep -qz "^XDG_RUNTIME_DIR=$runtime\$" "/proc/$pid/environ" 2>/dev/null && echo "$pid"
    done
}
savers_count_is() { [ "$(ours pellinscr | wc -l)" = "$1" ]; }
# Ends what this run started and left: an idle daemon, a locker it started, savers.
finish_savers() {
    local name pid
    for name in swayidle swaylock-plugin pellinscr; do
        for pid in $(ours "$name"); do kill -KILL "$pid"; done
    done
}

# The exit statuses the savers' script noted, sorted, on one line.
saver_exits() { cat "$runtime"/saver-*.exit 2>/dev/null | sort | tr '\n' ' '; }
exits_noted() { [ "$(ls "$runtime"/saver-*.exit 2>/dev/null | wc -l)" = "$1" ]; }
exits_noted_at_least() { [ "$(ls "$runtime"/saver-*.exit 2>/dev/null | wc -l)" -ge "$1" ]; }

# Milliseconds from each saver's start to its first buffer committed (the commit after the first
# attach in its log, whose stamps are the wall clock's microseconds, cut to 32 bits, in ms, padded
# on the left to seven digits before the point).
first_frame_ms() {
    local log start
    for log in "$runtime"/saver-*.debug; do
        start=$(cat "${log%.debug}.start")
        awk -v start="$start" '
            /wl_surface@[0-9]+\.attach\(wl_buffer/ { attached = 1 }
            attached && /wl_surface@[0-9]+\.commit\(\)/ {
                stamp = substr($0, 2, index($0, "]") - 2) + 0
                begun = (start % 4294967296) / 1000
                ms = stamp - begun
                if (ms < 0) ms += 4294967.296
                printf "%.1f ", ms
                exit
            }' "$log"
    done
}

# The layer surfaces each saver made, as counts on one line.
layer_surfaces() {
    local log
    for log in "$runtime"/saver-*.debug; do
        grep -c 'zwlr_layer_shell_v1@[0-9]*\.get_layer_surface' "$log" | tr '\n' ' '
    done
}

# Unlocks, and waits for the locker and every saver it started to end.
unlock() {
    kill -USR1 "$(locker_itself)"
    wait_end_locker && wait_until 10 savers_count_is 0
}
unlock_only() { kill -USR1 "$(locker_itself)"; wait_end_locker; }
wait_end_locker() { wait_until 10 eval '! kill -0 "$locker_pid" 2>/dev/null' && wait "$locker_pid"; locker_pid=; }

PATH="$LOCK_HOST/bin:$PATH" check "the locking sway runs headless" start_sway
swaymsg create_output >/dev/null
swaymsg output HEADLESS-2 resolution 1024x768 position 800 0 >/dev/null
expected_window 800 600 2100 5000 5000 "$RUN_DIR/expected-800.png"
expected_window 1024 768 2100 5000 5000 "$RUN_DIR/expected-1024.png"

for mode in --command --command-each; do
    saver_script
    start_locker "$mode" "$runtime/saver -still -frame 2100 -ticks 5000"
    savers=1
    [ "$mode" = --command ] || savers=2
    check "$mode: the locker starts $savers saver(s)" wait_until 10 savers_count_is "$savers"
    check "$mode: HEADLESS-1 (800 x 600) behind the lock shows render-frames' frame exactly" \
        wait_for_output HEADLESS-1 "$RUN_DIR/expected-800.png" 10
    check "$mode: HEADLESS-2 (1024 x 768) shows it exactly too" \
        wait_for_output HEADLESS-2 "$RUN_DIR/expected-1024.png" 10
    expected_surfaces="2 "
    [ "$mode" = --command ] || expected_surfaces="1 1 "
    expect "$mode: layer surfaces made by each saver" "$(layer_surfaces)" "$expected_surfaces"
    check "$mode: the savers were started once each, none again" savers_count_is "$savers"
    report "$mode: ms from the saver's start to its first frame committed: $(first_frame_ms)"
    check "$mode: unlocking ends the locker and the savers" unlock
    check "$mode: each saver's exit noted" wait_until 5 exits_noted "$savers"
    expect "$mode: their exit status" "$(saver_exits)" "$([ $savers = 1 ] && echo '0 ' || echo '0 0 ')"
    check "$mode: and nothing said" eval '! grep -h "^pellinscr:" "$runtime"/saver-*.debug'
done

# The zoom behind the lock: HEADLESS-1 at 1600 x 1200 and scale 2 (800 x 600 units, as before)
# shows the frame at zoom 2, auto, each pixel a 2 x 2 block, and HEADLESS-2 at scale 1 at zoom 1.
swaymsg output HEADLESS-1 resolution 1600x1200 scale 2 >/dev/null
enlarged_in "$(reference 2100 5000 5000)" 2 1600 1200 "$RUN_DIR/expected-zoom-2.png"
saver_script
start_locker --command-each "$runtime/saver -still -frame 2100 -ticks 5000"
check "zoom: the locker starts a saver for each output" wait_until 10 savers_count_is 2
check "zoom: HEADLESS-1 at scale 2 behind the lock shows the frame at zoom 2 exactly" \
    wait_for_output HEADLESS-1 "$RUN_DIR/expected-zoom-2.png" 10
check "zoom: HEADLESS-2 at scale 1 shows it at zoom 1" \
    wait_for_output HEADLESS-2 "$RUN_DIR/expected-1024.png" 10
check "zoom: unlocking ends them" unlock
swaymsg output HEADLESS-1 resolution 800x600 scale 1 >/dev/null

# Moving frames behind the lock, on both outputs, one saver each (which draws each frame straight
# into its one surface's buffer).
saver_script
start_locker --command-each "$runtime/saver"
check "moving: the locker starts a saver for each output" wait_until 10 savers_count_is 2
for output in HEADLESS-1 HEADLESS-2; do
    check "moving: frames go on on $output behind the lock" frames_go_on "$output"
done
check "moving: unlocking ends them" unlock
check "moving: their exits noted" wait_until 5 exits_noted 2
expect "moving: their exit status" "$(saver_exits)" "0 0 "

# The README's line for the saver behind the lock, as it stands but for the saver, which it runs by
# its name (here our script, a still frame), and a timeout of 2 s: swayidle starts the locker once
# the seat has been idle that long, the locker a saver on each output, each showing render-frames'
# frame exactly; unlocked, they end with status 0.
readme_lock=$(readme_block 'Behind the lock screen, on compositors')
check "the README gives a swayidle line with swaylock-plugin running pellinscr by its name" \
    grep -q "^swayidle timeout 300 .*swaylock-plugin --command-each 'pellinscr'" <<<"$readme_lock"
saver_script
lock_line=$(sed -e 's/timeout 300/timeout 2/' \
    -e "s#'pellinscr'#'$runtime/saver -still -frame 2100 -ticks 5000'#" <<<"$readme_lock")
runuser -u nobody -- env -i XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-1 HOME="$runtime" \
    PATH="$LOCK_HOST/bin:$PATH" sh -c "$lock_line" >>"$RUN_DIR/swayidle.log" 2>&1 &
idle_pid=$!
check "README: idle, swayidle starts the locker and it a saver on each output" wait_until 15 savers_count_is 2
check "README: HEADLESS-1 behind the lock shows render-frames' frame exactly" \
    wait_for_output HEADLESS-1 "$RUN_DIR/expected-800.png" 10
check "README: HEADLESS-2 too" wait_for_output HEADLESS-2 "$RUN_DIR/expected-1024.png" 10
kill -USR1 $(ours swaylock-plugin)
check "README: unlocked, the savers end" wait_until 10 savers_count_is 0
check "README: each saver's exit noted" wait_until 5 exits_noted 2
expect "README: their exit status" "$(saver_exits)" "0 0 "
for pid in $(ours swayidle); do kill "$pid"; done
wait "$idle_pid" 2>/dev/null

# Asked for a full-screen window, which the locker's server has not: one line says so, exit
# status 1 (the locker starts it again at once; it is unlocked after the first try).
saver_script
start_locker --command "$runtime/saver -wayland-role fullscreen"
check "fullscreen asked for behind the lock: the saver ends" wait_until 10 exits_noted_at_least 1
unlock_only
first_try=$(ls "$runtime"/saver-*.exit | head -1)
expect "fullscreen asked for: exit status 1" "$(cat "$first_try")" 1
expect "fullscreen asked for: one line says what is missing" \
    "$(grep -h '^pellinscr:' "${first_try%.exit}.debug")" \
    "pellinscr: the Wayland compositor offers no full-screen window (xdg_wm_base)"

# Unlocked, sway 1.8.1 can take an output away (unplug): it takes the output's global away before
# it closes the saver's layer surface there, and the saver goes on on the other.
start_saver
check "the overlay saver's frames go on on HEADLESS-2" frames_go_on HEADLESS-2
swaymsg output HEADLESS-2 unplug >/dev/null
check "HEADLESS-2 unplugged, frames go on on HEADLESS-1" frames_go_on HEADLESS-1
check "and the saver still runs" saver_running
stop_saver

# Behind the lock, an output taken away: the locker closes the saver's layer surface there, and
# then takes the output's global away. The saver lets that surface go and runs on, on the other
# output (--command) or with no surface left (--command-each, the saver of that output): none ends,
# which the locker would answer by starting it again. Unlocked, each ends with status 0.
# The names of the outputs other than HEADLESS-1, one a line.
other_outputs() { swaymsg -t get_outputs | sed -n 's/.*"name": "\(HEADLESS-[0-9]*\)".*/\1/p' | grep -vx HEADLESS-1; }
surface_closed() { grep -q 'zwlr_layer_surface_v1@[0-9]*\.closed()' "$runtime"/saver-*.debug; }
savers_started() { ls "$runtime"/saver-*.start | wc -l; }
for mode in --command --command-each; do
    swaymsg create_output >/dev/null
    added=$(other_outputs | head -1)
    swaymsg output "$added" resolution 1024x768 position 800 0 >/dev/null
    saver_script
    start_locker "$mode" "$runtime/saver"
    savers=1
    [ "$mode" = --command ] || savers=2
    check "$mode, an output taken away: the locker starts $savers saver(s)" wait_until 10 savers_count_is "$savers"
    check "$mode: frames go on on $added behind the lock" frames_go_on "$added"
    swaymsg output "$added" unplug >/dev/null
    check "$mode: $added unplugged, the locker closes the saver's surface there" wait_until 5 surface_closed
    check "$mode: frames go on on HEADLESS-1" frames_go_on HEADLESS-1
    check "$mode: no saver has ended" exits_noted 0
    expect "$mode: savers started, none again" "$(savers_started)" "$savers"
    check "$mode: unlocking ends the locker and the savers" unlock
    check "$mode: their exits noted" wait_until 5 exits_noted "$savers"
    expect "$mode: their exit status" "$(saver_exits)" "$([ $savers = 1 ] && echo '0 ' || echo '0 0 ')"
done

stop_sway
finish
