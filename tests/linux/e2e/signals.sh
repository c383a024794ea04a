#!/usr/bin/env bash
# The signals XScreenSaver and xsecurelock end their savers with: SIGTERM ten times in a row while
# the frames run at their pace, ten times while they run flat out at the most points, and while a
# still frame waits; then SIGINT and SIGHUP. Each must end pellinscr with exit code 0, its shared
# memory gone and the window it was given left alone. The time from the signal to the end is
# measured and reported; the check allows it five seconds. SIGTERM also ends it while the X server
# does not answer.
set -uo pipefail
cd "$(dirname "$0")/../../.."
. tests/linux/e2e/lib.sh

open_screen
make_window 640 480

# Whether the program has its shared-memory segment: it is past its start, into its frames.
has_segment() { [ "$(segments_of "$saver_pid")" = 1 ]; }

# Ten runs with the given options, each ended by SIGTERM; reports the slowest end and the median.
ten_terms() {
    local what=$1 run times=()
    shift
    for run in $(seq 10); do
        start_saver -window-id "$window_id" "$@"
        wait_until 30 has_segment
        end_by_signal TERM
        expect "$what, run $run: SIGTERM ends it with exit code 0" "$signal_exit" 0
        expect "$what, run $run: no shared memory left" "$(segments_of "$ended_pid")" 0
        times+=("$signal_ms")
    done
    report "$what: SIGTERM to exit, ms: ${times[*]}; slowest $(printf '%s\n' "${times[@]}" | sort -g | tail -1)," \
        "median $(printf '%s\n' "${times[@]}" | sort -g | sed -n 5p)"
}

ten_terms "default pace, 5000 points"
ten_terms "flat out, 99999 points" -delay 0 -points 99999
ten_terms "a still frame" -still -points 99999

check "the given window is still there" xdotool getwindowgeometry "$window_id" >/dev/null

# An X server that has stopped answering (stopped with SIGSTOP here, as a hung server would be):
# the program's requests go unanswered and its output backs up, and SIGTERM must end it all the
# same, well within a second.
for options in "-delay 0 -points 99999" "-fps" "-still"; do
    start_saver -window-id "$window_id" $options
    wait_until 30 has_segment
    kill -STOP "${xvfb_pids[0]}"
    # Time for the program to run into the stopped server; what is checked is the end, whenever
    # it comes.
    sleep 0.5
    end_by_signal TERM
    kill -CONT "${xvfb_pids[0]}"
    expect "'$options', the server stopped: SIGTERM ends it with exit code 0" "$signal_exit" 0
    check "'$options', the server stopped: within a second ($signal_ms ms)" \
        awk -v ms="$signal_ms" 'BEGIN { exit !(ms < 1000) }'
done

for sig in INT HUP; do
    start_saver -fps
    wait_named_window '^PellinScr$' 30
    wait_until 30 window_lit "$found_window"
    end_by_signal "$sig"
    expect "SIG$sig ends it with exit code 0" "$signal_exit" 0
    report "SIG$sig to exit: $signal_ms ms"
    check "SIG$sig: its own window is gone" wait_until 30 no_window_named '^PellinScr$'
done

finish
