# Shared by the end-to-end scripts of both front ends, which source it from the project root:
# counting checks, the one wait of them all (wait_until) and what is waited for with it, the
# program's process and a screenshot that shows a picture, and a desk of two monitors side by side
# on an X server of its own.

passed=0
failed=0
saver_pid=

check() {
    local name=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
        echo "ok    $name"
    else
        failed=$((failed + 1))
        echo "FAIL  $name"
    fi
}

# Passes when the value the program gave ($2) is the one expected ($3).
expect() {
    local name=$1 actual=$2 expected=$3
    if [ "$actual" = "$expected" ]; then
        check "$name" true
    else
        check "$name (got $actual, want $expected)" false
    fi
}

# Runs the command given after $1 until it succeeds, for up to $1 (whole) seconds, again every
# fifth of a second: a verdict waits for the state it checks, however busy the machine is. Every
# wait of the checks for a state is this one. Fails when the state has not come by then; the
# command is tried at least once.
wait_until() {
    local deadline=$((${EPOCHREALTIME//[!0-9]/} + $1 * 1000000))
    shift
    until "$@"; do
        [ "${EPOCHREALTIME//[!0-9]/}" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}

# Whether process $1 has ended, or was never there.
process_gone() { ! kill -0 "$1" 2>/dev/null; }

# Waits up to $2 seconds for the background process $1 of this shell to end and leaves its exit
# code in exit_code, or "running" when it has not ended, and fails then.
wait_process_exit() {
    exit_code=running
    wait_until "$2" process_gone "$1" || return 1
    exit_code=0
    wait "$1" || exit_code=$?
}

# The same for the program, leaving the exit code in saver_exit.
wait_saver_exit() {
    wait_process_exit "$saver_pid" "$1"
    saver_exit=$exit_code
    [ "$saver_exit" != running ] && saver_pid=
}

stop_saver() {
    if [ -n "$saver_pid" ] && kill -0 "$saver_pid" 2>/dev/null; then
        kill "$saver_pid" 2>/dev/null || true
        wait "$saver_pid" 2>/dev/null || true
    fi
    saver_pid=
}

saver_running() { [ -n "$saver_pid" ] && kill -0 "$saver_pid" 2>/dev/null; }

# Pixels that differ between two pictures.
differing_pixels() { compare -metric AE "$1" "$2" null: 2>&1; }

# Whether the picture the command after $2 takes into file $2 (which it is given as its last
# argument: a screenshot of a window, say) is exactly picture $1; the count of pixels that differ
# is left in picture_diff.
shot_shows() {
    local expected=$1 file=$2
    shift 2
    "$@" "$file" 2>/dev/null
    picture_diff=$(differing_pixels "$file" "$expected")
    [ "$picture_diff" = 0 ]
}

# Waits up to $1 seconds for a picture taken as shot_shows takes it (the arguments after $1) to be
# exactly the one expected: wait_for_shot SECONDS EXPECTED FILE COMMAND [ARGUMENT...].
wait_for_shot() {
    local seconds=$1
    shift
    wait_until "$seconds" shot_shows "$@"
}

# Starts an X server with no hardware (Xorg's dummy driver, tests/xorg-dummy.conf) on a free
# display, its files in folder $1, and lays out the desk: the primary DUMMY0 at 1024 x 768 and
# DUMMY1, which can also take 640 x 480, at 800 x 600 to its left, tops aligned. Points DISPLAY at
# it; xorg_pid is the server.
start_desk() {
    local dir=$1
    Xorg -displayfd 3 -config "$PWD/tests/xorg-dummy.conf" -noreset -nolisten tcp -logfile "$dir/xorg.log" \
        3>"$dir/display" >"$dir/xorg.out" 2>&1 &
    xorg_pid=$!
    wait_until 30 test -s "$dir/display"
    if [ ! -s "$dir/display" ]; then
        echo "Xorg did not start:"
        tail -20 "$dir/xorg.out" "$dir/xorg.log"
        exit 1
    fi
    export DISPLAY=":$(cat "$dir/display")"
    xrandr --newmode desk800x600 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync
    xrandr --newmode desk640x480 25.175 640 656 752 800 480 490 492 525 -hsync -vsync
    xrandr --addmode DUMMY1 desk800x600
    xrandr --addmode DUMMY1 desk640x480
    xrandr --fb 1824x768 --output DUMMY0 --mode 1024x768 --pos 800x0 --primary \
        --output DUMMY1 --mode desk800x600 --pos 0x0
}
