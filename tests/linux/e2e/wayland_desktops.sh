#!/usr/bin/env bash
# The Linux saver on the desktops' own compositors, headless, each run as an unprivileged user
# with a runtime folder and session bus of its own: KDE's KWin 5.27 (two virtual outputs of
# different sizes; the saver on its overlay layer) and GNOME Shell 43 (two virtual monitors of
# different sizes, on mutter, which has no layer shell: the saver's full-screen windows). On each:
# render-frames' still frame exactly on every output, above another client's full-screen window;
# the moving frames on every output; a key ending it (KWin's fake input, mutter's remote desktop);
# and the README's lines for that desktop starting it on idleness and ending it on input. On KWin
# also either role exactly, at scales 2 and 1.25 too, and KWin closing its surfaces ending it.
# Screenshots through each compositor's own D-Bus call (tests/linux/e2e/desktop_bus.py).
set -uo pipefail
cd "$(dirname "$0")/../../.."
. tests/linux/e2e/lib.sh

KWIN_CONTROL="$PWD/$BUILD_DIR/linux-e2e/kwin-control"
DESKTOP_BUS="$PWD/tests/linux/e2e/desktop_bus.py"
# Debian's own Python, which has its D-Bus binding (python3-dbus).
PYTHON=/usr/bin/python3
compositor_pid=
bus_pids=()
runtimes=()  # every runtime folder made, for the last check

# Runs a command as the compositor's user, on its runtime folder, display and session bus; in the
# background (as_user_bg, output to log $1) with the process left in user_pid, runuser's, which
# ends the command when it is ended. Both set the environment user_environment, made with the
# runtime folder.
user_environment=()
as_user() { runuser -u nobody -- env -i "${user_environment[@]}" "$@"; }
as_user_bg() {
    local log=$1
    shift
    runuser -u nobody -- env -i "${user_environment[@]}" "$@" >>"$log" 2>&1 &
    user_pid=$!
}
end_user_bg() { kill "$user_pid" 2>/dev/null; wait "$user_pid" 2>/dev/null; user_pid=; }
bus_call() { as_user "$PYTHON" "$DESKTOP_BUS" "$@"; }

# A bus of the compositor's user, of type $1 (session or system), on socket $2: no service is
# started on demand, so nothing outlives the run; every sender may own a name and call any other.
start_bus() {
    cat >"$runtime/$1.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>$1</type>
  <listen>unix:path=$2</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
    chmod 644 "$runtime/$1.conf"
    runuser -u nobody -- env -i PATH="$PATH" dbus-daemon --config-file="$runtime/$1.conf" --nofork \
        --nopidfile >>"$RUN_DIR/bus.log" 2>&1 &
    bus_pids+=($!)
    wait_until 10 test -S "$2"
}

# A runtime folder of the compositor's user, with its session bus.
make_runtime() {
    runtime=$(mktemp -d /tmp/pellinscr-desktop.XXXXXX)
    runtimes+=("$runtime")
    chown nobody "$runtime"
    chmod 700 "$runtime"
    user_environment=(XDG_RUNTIME_DIR="$runtime" HOME="$runtime" PATH="$PATH" WAYLAND_DISPLAY=wayland-1
        DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus")
    start_bus session "$runtime/bus"
    export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-1
    unset DISPLAY
}

# The processes in this run's runtime folder, one pid a line: the compositor's user's, and savers
# and idle daemons started by the checks.
ours() {
    local pid
    [ -n "$runtime" ] || return 0
    for pid in $(pgrep -u nobody) $(pgrep -x pellinscr) $(pgrep -x swayidle); do
        grep -qz "^XDG_RUNTIME_DIR=$runtime\$" "/proc/$pid/environ" 2>/dev/null && echo "$pid"
    done
}
# Ends the saver, the compositor, what it started and the buses, and removes the runtime folder.
stop_desktop() {
    local pid
    stop_saver
    [ -z "$compositor_pid" ] || { kill "$compositor_pid" 2>/dev/null; wait "$compositor_pid" 2>/dev/null; }
    compositor_pid=
    for pid in $(ours); do kill -KILL "$pid" 2>/dev/null; done
    for pid in "${bus_pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
    bus_pids=()
    [ -z "$runtime" ] || rm -rf "$runtime"
    runtime=
    return 0
}
trap 'stop_desktop; cleanup_x11' EXIT

# Whether a new shot that command $1 takes of output $2 differs from the one in $3.
shot_changed() {
    "$1" "$2" "$3.now" && [ "$(differing_pixels "$3" "$3.now")" != 0 ]
}
# Whether output $2 shows a new picture within five seconds, twice, in shots of command $1.
frames_go_on_in() {
    local before="$RUN_DIR/going-$2.png"
    for _ in 1 2; do
        "$1" "$2" "$before" && wait_until 5 shot_changed "$1" "$2" "$before" || return 1
    done
}
# The number of magenta pixels, the colour of wayland-window's window, in picture $1.
magenta_pixels() {
    convert "$1" -alpha off -fill black +opaque magenta -fill white -opaque magenta \
        -format '%[fx:round(mean * w * h)]' info:
}
window_shown_in() { "$1" "$2" "$RUN_DIR/window.png" && [ "$(magenta_pixels "$RUN_DIR/window.png")" != 0 ]; }

# The still frame and the moving ones on each of the outputs named after $1, the command that
# takes a shot of one; each output's size comes from its shot. Above a full-screen window of
# another client, on the first output.
check_frames() {
    local shot=$1 output w h wayland_window_pid
    shift
    "$WAYLAND_WINDOW" fullscreen >>"$RUN_DIR/wayland-window.log" 2>&1 &
    wayland_window_pid=$!
    check "another client's full-screen window shows on $1" wait_until 10 window_shown_in "$shot" "$1"
    start_saver -still -frame 2100 -ticks 5000
    for output in "$@"; do
        "$shot" "$output" "$RUN_DIR/size.png"
        read -r w h <<<"$(identify -format '%w %h' "$RUN_DIR/size.png")"
        expected_window "$w" "$h" 2100 5000 5000 "$RUN_DIR/expected-$output.png"
        check "still: $output ($w x $h) shows render-frames' frame exactly, centred, black around it" \
            wait_for_shot 10 "$RUN_DIR/expected-$output.png" "$RUN_DIR/shot-$output.png" "$shot" "$output"
    done
    stop_saver
    kill "$wayland_window_pid" 2>/dev/null
    wait "$wayland_window_pid" 2>/dev/null
    start_saver
    for output in "$@"; do
        check "moving: frames go on on $output" frames_go_on_in "$shot" "$output"
        check "moving: $output shows the cloud centred, black elsewhere" \
            wait_until 5 shows_cloud "$shot" "$output" "$RUN_DIR/cloud-$output.png"
    done
}

# ---------------------------------------------------------------------------------------------
# KWin

# KWin's output $1 into $2: its ScreenShot2 call, which KWin answers any caller when it runs with
# KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1.
kwin_shot() { bus_call kwin-shot "$1" >"$2.ppm" 2>>"$RUN_DIR/shots.log" && convert "$2.ppm" "$2"; }
kwin_ready() { [ -S "$runtime/wayland-1" ] && kwin_shot Virtual-0 "$RUN_DIR/ready.png" 2>/dev/null; }

# KWin with no hardware, two virtual outputs side by side, Virtual-0 at 1024 x 768 and Virtual-1
# turned a quarter to 768 x 1024 (it gives all its virtual outputs one size), no X server. The
# packaged kwin_wayland carries a file capability (CAP_SYS_RESOURCE) that a container's bounding
# set may lack, and then refuses to run: a plain copy of it runs anywhere. The clients of its own
# user may use its privileged protocols (the fake input and the output management among them).
start_kwin() {
    make_runtime
    cp /usr/bin/kwin_wayland "$runtime/kwin_wayland"
    as_user_bg "$RUN_DIR/kwin.log" env KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 \
        KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 "$runtime/kwin_wayland" --virtual --width 1024 --height 768 \
        --output-count 2 --socket wayland-1 --no-lockscreen --no-global-shortcuts --no-kactivities
    compositor_pid=$user_pid
    wait_until 30 kwin_ready && as_user "$KWIN_CONTROL" turn Virtual-1 >>"$RUN_DIR/kwin-control.log" 2>&1
}

# KWin closes every window it has, as its window menu's Close does: a script of its own, run over
# its Scripting call.
kwin_script=0
kwin_close_all() {
    local name="close-$((kwin_script += 1))"
    echo 'workspace.clientList().forEach(function (window) { window.closeWindow(); });' \
        >"$runtime/$name.js"
    chmod 644 "$runtime/$name.js"
    as_user gdbus call --session --dest org.kde.KWin --object-path /Scripting \
        --method org.kde.kwin.Scripting.loadScript "$runtime/$name.js" "$name" >/dev/null &&
        as_user gdbus call --session --dest org.kde.KWin --object-path /Scripting \
            --method org.kde.kwin.Scripting.start >/dev/null
}

# Whether the saver has ended; while it runs, a key is pressed, again and again until it ends, for
# the compositor gives the keyboard to its surface once that is mapped.
ended_after_kwin_key() {
    saver_running || return 0
    as_user "$KWIN_CONTROL" key >>"$RUN_DIR/kwin-control.log" 2>&1
    return 1
}

check "KWin runs headless" start_kwin
if [ -n "$runtime" ] && kwin_ready; then
    check_frames kwin_shot Virtual-0 Virtual-1
    check "a key (KWin's fake input) ends it" wait_until 10 ended_after_kwin_key
    wait_saver_exit 1
    expect "a key: exit code 0" "$saver_exit" 0
    stop_saver

    # Either role, shown exactly on both outputs, also scaled, ends when KWin closes its surfaces.
    for role in fullscreen overlay; do
        start_saver -still -frame 2100 -ticks 5000 -wayland-role "$role" -zoom 1
        for output in Virtual-0 Virtual-1; do
            check "$role: $output shows render-frames' frame exactly" \
                wait_for_shot 10 "$RUN_DIR/expected-$output.png" "$RUN_DIR/shot-$output.png" kwin_shot "$output"
        done
        # Scaled, whole and fractional, at -zoom 1 the output keeps the frame unscaled in its own
        # pixels. (At 1.5, 682.67 units across, KWin's screenshot is 1025 pixels wide: not
        # comparable.)
        for scale in 2 1.25; do
            as_user "$KWIN_CONTROL" scale Virtual-0 "$scale" >>"$RUN_DIR/kwin-control.log" 2>&1
            check "$role: Virtual-0 at scale $scale shows render-frames' frame exactly in its pixels" \
                wait_for_shot 10 "$RUN_DIR/expected-Virtual-0.png" "$RUN_DIR/shot-Virtual-0.png" kwin_shot Virtual-0
        done
        as_user "$KWIN_CONTROL" scale Virtual-0 1 >>"$RUN_DIR/kwin-control.log" 2>&1
        kwin_close_all
        check "$role: KWin closing its surfaces ends it" wait_saver_exit 5
        expect "$role: closed by KWin, exit code 0" "$saver_exit" 0
        stop_saver
    done

    # The README's swayidle line, as it stands but for the saver's path and a timeout of 2 s: KWin
    # has the idle protocol swayidle speaks. Idle, swayidle starts the saver; a key runs the resume
    # command, or ends the saver itself.
    readme_swayidle=$(readme_block 'swayidle, on Wayland')
    idle_line=$(sed -e 's/timeout 300/timeout 2/' -e "s#'pellinscr #'$SAVER #" <<<"$readme_swayidle")
    started_by_swayidle() { pid=$(pgrep -n -f "^$SAVER") && [ -n "$pid" ]; }
    check "the README names KWin among the compositors of its swayidle line" \
        grep -q "swayidle, on Wayland[^:]*KWin" <(tr '\n' ' ' <README.md)
    sh -c "$idle_line" >>"$RUN_DIR/swayidle.log" 2>&1 &
    idle_pid=$!
    check "KWin idle after the timeout, swayidle starts the saver" wait_until 10 started_by_swayidle
    check "it covers both outputs with the cloud" \
        wait_until 5 shows_cloud kwin_shot Virtual-0 "$RUN_DIR/idle-0.png"
    check "and the second" wait_until 5 shows_cloud kwin_shot Virtual-1 "$RUN_DIR/idle-1.png"
    saver_pid=$pid
    check "a key ends it" wait_until 10 ended_after_kwin_key
    saver_pid=
    check "idle again, swayidle starts the saver again" wait_until 10 started_by_swayidle
    kill "$idle_pid" 2>/dev/null
    wait "$idle_pid" 2>/dev/null
    kill "$pid" 2>/dev/null
fi
stop_desktop

# ---------------------------------------------------------------------------------------------
# GNOME Shell

# GNOME Shell's monitor $1 into $2: its Screenshot call, as the screenshot tool makes it.
gnome_shot() { bus_call gnome-shot "$1" >"$2" 2>>"$RUN_DIR/shots.log"; }
overview_shown() {
    as_user gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive 2>/dev/null |
        grep -q true
}
gnome_ready() { gnome_shot Meta-0 "$RUN_DIR/ready.png" 2>/dev/null; }

# GNOME Shell with no hardware, as its own Wayland compositor with no X server, two virtual
# monitors: Meta-0 at 800 x 600 and Meta-1 at 1024 x 768. It wants a system bus (its login,
# accounts and network services, none of which need be there): one of its own. It starts with the
# overview shown, as after a login; that is put away as a user does, through the property the Shell
# offers for it. Without its display manager it cannot lock, and says so once in a notification
# above every window, full-screen ones too; the mark it leaves once it has said so is left first.
start_gnome() {
    make_runtime
    start_bus system "$runtime/system_bus"
    as_user mkdir -p "$runtime/.local/share/gnome-shell"
    as_user touch "$runtime/.local/share/gnome-shell/lock-warning-shown"
    as_user_bg "$RUN_DIR/gnome-shell.log" env DBUS_SYSTEM_BUS_ADDRESS="unix:path=$runtime/system_bus" \
        NO_AT_BRIDGE=1 gnome-shell --headless --wayland --no-x11 --wayland-display wayland-1 \
        --virtual-monitor 800x600 --virtual-monitor 1024x768
    compositor_pid=$user_pid
    wait_until 60 gnome_ready || return 1
    as_user gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.freedesktop.DBus.Properties.Set org.gnome.Shell OverviewActive '<false>' >/dev/null
    wait_until 10 eval '! overview_shown'
}

# Keys pressed until the saver ends, for up to ten seconds; its exit code is left in saver_exit.
gnome_keys_until_gone() {
    as_user_bg "$RUN_DIR/gnome-keys.log" "$PYTHON" "$DESKTOP_BUS" gnome-keys
    wait_saver_exit 10
    end_user_bg
    [ "$saver_exit" != running ]
}

check "GNOME Shell runs headless, the overview put away" start_gnome
if [ -n "$runtime" ] && gnome_ready; then
    check_frames gnome_shot Meta-1 Meta-0
    check "a key (mutter's remote desktop) ends it" gnome_keys_until_gone
    expect "a key: exit code 0" "$saver_exit" 0
    stop_saver

    # With no layer shell, the overlay asked for is refused in one line.
    start_saver -wayland-role overlay
    wait_saver_exit 10
    expect "-wayland-role overlay, which mutter lacks: exit code 1" "$saver_exit" 1
    check "and one line says what is missing" test "$(tail -1 "$RUN_DIR/saver.log")" = \
        "pellinscr: the Wayland compositor offers no overlay surface (zwlr_layer_shell_v1)"

    # The README's lines for GNOME, as they stand but for the saver's path, an idle time of 2 s and
    # a check every second: idle, the saver starts and covers both monitors; a key ends it; idle
    # again, it starts again.
    gnome_lines=$(readme_block 'idle monitor, on GNOME')
    gnome_lines_named() { grep -q IdleMonitor <<<"$gnome_lines" && grep -q '&& pellinscr$' <<<"$gnome_lines"; }
    check "the README gives GNOME's idle lines, which run pellinscr by its name" gnome_lines_named
    gnome_lines=$(sed -e 's/300000/2000/' -e 's/sleep [0-9]*/sleep 1/' \
        -e "s#&& pellinscr\$#\&\& $SAVER#" <<<"$gnome_lines")
    started_by_loop() { pid=$(pgrep -n -f "^$SAVER") && [ -n "$pid" ]; }
    as_user_bg "$RUN_DIR/gnome-idle.log" sh -c "$gnome_lines"
    idle_pid=$user_pid
    check "GNOME idle for the time given, the README's lines start the saver" wait_until 15 started_by_loop
    check "it covers Meta-0 with the cloud" wait_until 5 shows_cloud gnome_shot Meta-0 "$RUN_DIR/idle-0.png"
    check "and Meta-1" wait_until 5 shows_cloud gnome_shot Meta-1 "$RUN_DIR/idle-1.png"
    first_pid=$pid
    as_user_bg "$RUN_DIR/gnome-keys.log" "$PYTHON" "$DESKTOP_BUS" gnome-keys
    check "a key ends it" gone_within_ten_seconds "${first_pid:-0}"
    end_user_bg
    started_anew() { started_by_loop && [ "$pid" != "$first_pid" ]; }
    check "idle again, they start it again" wait_until 15 started_anew
    kill "$idle_pid" 2>/dev/null
    wait "$idle_pid" 2>/dev/null
fi
stop_desktop
# Whether no process names a runtime folder of this run, and none of them is left.
nothing_left() {
    local folder
    for folder in "${runtimes[@]}"; do
        [ ! -e "$folder" ] && ! pgrep -f "$folder" >/dev/null || return 1
    done
}
check "nothing of the compositors' runs is left running, their folders removed" nothing_left

finish
