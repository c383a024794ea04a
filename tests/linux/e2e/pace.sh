#!/usr/bin/env bash
# How fast pellinscr draws and what it costs, in a 640 x 480 window on a virtual screen: the frame
# rate flat out (-delay 0) at 5000 and 99999 points, the frame rate and the share of one CPU at the
# default delay, and its memory over thousands of frames. The figures are reported, not checked;
# what is checked is that each run ends by itself after its count with exit code 0, that at the
# default delay no run, at the default points or the most, draws its frames faster than the delay
# lets it, and that neither the program's heap nor the X server's memory grows with the frames.
set -uo pipefail
cd "$(dirname "$0")/../../.."
. tests/linux/e2e/lib.sh

open_screen
make_window 640 480

# Runs the program for $1 frames with the options that follow; leaves the wall-clock seconds in
# run_real, the CPU seconds in run_cpu and the exit code in run_exit.
timed_run() {
    local frames=$1 times
    shift
    times=$( { TIMEFORMAT='%R %U %S'; time "$SAVER" -window-id "$window_id" -count "$frames" "$@" 2>>"$RUN_DIR/saver.log"; } 2>&1 )
    run_exit=$?
    read -r run_real user sys <<<"$times"
    run_cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')
}

per_second() { awk -v n="$1" -v t="$2" 'BEGIN { printf "%.0f", n / t }'; }

# Whether $1 frames took $2 seconds or more of the default delay's 20 ms from the start of one to
# the start of the next: each frame starts no sooner than that after the one before, however few
# or many the points. A busy machine only makes the run take longer.
kept_to_delay() { awk -v n="$1" -v t="$2" 'BEGIN { exit !(t >= (n - 1) * 0.020) }'; }

timed_run 3000 -delay 0 -points 5000
expect "3000 frames flat out at 5000 points: ends by itself with exit code 0" "$run_exit" 0
report "-delay 0, 5000 points: $(per_second 3000 "$run_real") frames a second (3000 frames in $run_real s)"

timed_run 600 -delay 0 -points 99999
expect "600 frames flat out at 99999 points: ends by itself with exit code 0" "$run_exit" 0
report "-delay 0, 99999 points: $(per_second 600 "$run_real") frames a second (600 frames in $run_real s)"

timed_run 500 -points 5000
expect "500 frames at the default delay: ends by itself with exit code 0" "$run_exit" 0
check "and no faster than the delay lets them come ($run_real s)" kept_to_delay 500 "$run_real"
report "default delay, 5000 points: $(per_second 500 "$run_real") frames a second," \
    "$(awk -v c="$run_cpu" -v t="$run_real" 'BEGIN { printf "%.1f", 100 * c / t }')% of one CPU" \
    "($run_cpu s of CPU in $run_real s)"

timed_run 500 -points 99999
expect "500 frames at the default delay, 99999 points: ends by itself with exit code 0" "$run_exit" 0
check "and no faster than the delay lets them come ($run_real s)" kept_to_delay 500 "$run_real"
report "default delay, 99999 points: $(per_second 500 "$run_real") frames a second," \
    "$(awk -v c="$run_cpu" -v t="$run_real" 'BEGIN { printf "%.1f", 100 * c / t }')% of one CPU"

# Memory over 6000 frames flat out, sampled while it runs: the program's resident size (which also
# grows by the renderer's static tables as the shapes that fill them first come up), the size of
# its data and heap, which only an allocation can grow, and the X server's resident size, which
# resources left behind on the server would grow.
server_pid=${xvfb_pids[0]}
server_before=$(awk '/^VmRSS:/ { print $2 }' "/proc/$server_pid/status")
start_saver -window-id "$window_id" -delay 0 -count 6000 -fps
rss=() data=()
while kill -0 "$saver_pid" 2>/dev/null; do
    read -r r d < <(awk '/^VmRSS:/ { r = $2 } /^VmData:/ { d = $2 } END { print r, d }' "/proc/$saver_pid/status" 2>/dev/null)
    [ -n "${d:-}" ] && { rss+=("$r"); data+=("$d"); }
    sleep 0.1
done
wait_saver_exit 5
server_after=$(awk '/^VmRSS:/ { print $2 }' "/proc/$server_pid/status")
expect "6000 frames with the readout: ends by itself with exit code 0" "$saver_exit" 0
count=${#data[@]}
if [ "$count" -ge 4 ]; then
    quarter=$((count / 4))
    report "memory over 6000 frames, kB: resident ${rss[0]} at the start, ${rss[$quarter]} after a quarter," \
        "${rss[$((count - 1))]} at the end; data and heap ${data[$quarter]} after a quarter," \
        "$(printf '%s\n' "${data[@]}" | sort -n | tail -1) at most; the X server resident $server_before before," \
        "$server_after after ($count samples)"
    # The heap grows in steps of at least 132 kB: one step is allowed, the growth of a leak of a
    # few dozen bytes a frame is not.
    check "the program's data and heap stay flat over the last three quarters of the run" \
        test $(($(printf '%s\n' "${data[@]:$quarter}" | sort -n | tail -1) - data[quarter])) -lt 256
    check "the X server's memory grows by less than 1 MB over the run" test $((server_after - server_before)) -lt 1024
else
    check "enough memory samples were taken ($count)" false
fi

finish
