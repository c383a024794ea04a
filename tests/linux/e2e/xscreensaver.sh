#!/usr/bin/env bash
# pellinscr installed with `cmake --install` as the README says and run by the real XScreenSaver
# daemon on a virtual screen: the install puts the program, its settings description and its man
# page where XScreenSaver looks; the README's own ~/.xscreensaver lines, taken out of the README,
# once as a new file and once added to an existing one, make `xscreensaver-command -activate` show
# the cloud in the daemon's window (a still frame exactly, in a configuration of the test's own),
# and `-deactivate` ends the program with its shared memory gone; XScreenSaver's settings dialog
# reads the description without a complaint and, driven with the keyboard and the mouse, writes the
# options chosen into ~/.xscreensaver. XScreenSaver runs no hacks for root, so as root the daemon
# and the dialog run as the user nobody, with a home of its own under the run folder.
set -uo pipefail
cd "$(dirname "$0")/../../.."
. tests/linux/e2e/lib.sh

stage="$RUN_DIR/stage"
home="$RUN_DIR/home"
daemon_pid=
settings_pid=
end_daemon() {
    [ -z "$settings_pid" ] || { kill "$settings_pid" 2>/dev/null; wait "$settings_pid" 2>/dev/null; }
    [ -z "$daemon_pid" ] || { as_user xscreensaver-command -exit >/dev/null 2>&1; wait_process_exit "$daemon_pid" 10; }
    [ -z "$daemon_pid" ] || ! kill -0 "$daemon_pid" 2>/dev/null || kill "$daemon_pid"
    daemon_pid=
    cleanup_x11
}
trap end_daemon EXIT

daemon_user=$(id -u)
[ "$daemon_user" -ne 0 ] || daemon_user=$(id -u nobody)

# Runs a command as the daemon's user, with a plain environment in which the installed program
# is found by its name, as it is in XScreenSaver's own folder of savers.
as_user() {
    local run=()
    [ "$(id -u)" -ne 0 ] || run=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    "${run[@]}" env -i HOME="$home" DISPLAY="$DISPLAY" PATH="$stage/usr/libexec/xscreensaver:/usr/bin:/bin" "$@"
}

# The installed tree, installed as the README says, with DESTDIR as a package would be built.
DESTDIR="$stage" cmake --install "$BUILD_DIR" --prefix /usr --strip >"$RUN_DIR/install.log"
program="$stage/usr/libexec/xscreensaver/pellinscr"
description="$stage/usr/share/xscreensaver/config/pellinscr.xml"
check "installed: the program in libexec/xscreensaver" test -x "$program"
expect "installed: a link to it in bin, on the command line's path" \
    "$(readlink "$stage/usr/bin/pellinscr")" ../libexec/xscreensaver/pellinscr
check "installed: the settings description in share/xscreensaver/config" xmllint --noout "$description"

# The points and the speed are choices: each sets its option to a value the program takes, the
# most points it takes among them, and the choice without an option is the program's own default.
# A speed's label names the frames a second its delay gives.
choices() { xmllint --xpath "//select[@id='$1']/option/@arg-set" "$description" | sed 's/.*="\(.*\)"/\1/'; }
default_choice() { xmllint --xpath "string(//select[@id='$1']/option[not(@arg-set)]/@_label)" "$description"; }
takes() { "$program" $1 --help >/dev/null 2>&1; }
all_taken() {
    local arg
    while read -r arg; do takes "$arg" || return 1; done < <(choices "$1")
}
check "every choice of points sets -points to a number the program takes" all_taken points
check "every choice of speed sets -delay to a number the program takes" all_taken speed
read -r _ points_high points_default < <("$program" --help |
    sed -n 's/.*points in the cloud, \([0-9]*\)\.\.\([0-9]*\) (default \([0-9]*\)).*/\1 \2 \3/p')
most_points=$(choices points | sed 's/-points //' | sort -n | tail -1)
expect "the most points offered are the most the program takes" "$most_points" "$points_high"
refuses() { ! takes "$1"; }
check "and one more is refused" refuses "-points $((most_points + 1))"
expect "the points' default choice is the program's default" "$(default_choice points)" \
    "$points_default points (default)"
expect "the speed's default choice" "$(default_choice speed)" "50 frames a second (default)"
rates_named() {
    xmllint --xpath "//select[@id='speed']/option[@arg-set]" "$description" |
        sed -n 's/.*_label="\([0-9]*\) frames a second" arg-set="-delay \([0-9]*\)".*/\1 \2/p' |
        awk '{ n++; if ($1 != int(1000000 / $2 + 0.5)) bad = 1 } END { exit bad || n == 0 }'
}
check "each speed's label names the frames a second of its delay" rates_named
check "every choice of size sets -zoom to a number the program takes" all_taken zoom
expect "the sizes offered are 1x to 4x" "$(choices zoom | tr '\n' ' ')" "-zoom 1 -zoom 2 -zoom 3 -zoom 4 "
expect "the size's default choice is the desktop's" "$(default_choice zoom)" \
    "Automatic size, the desktop's scale (default)"
man_page="$stage/usr/share/man/man6/pellinscr.6.gz"
check "installed: the man page in share/man/man6, compressed" gzip -t "$man_page"
check "the man page reads without warnings" test -z "$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man_page" 2>&1 >/dev/null)"
strip -o "$RUN_DIR/stripped" "$BUILD_DIR/pellinscr"
check "the installed program is the one built, stripped" cmp -s "$program" "$RUN_DIR/stripped"
check "installed: the copyright" grep -q '^License: Expat' "$stage/usr/share/doc/pellinscr/copyright"

mkdir -p "$home"
chmod 755 "$RUN_DIR" "$stage"
[ "$(id -u)" -ne 0 ] || chown nobody:nogroup "$home"

# Whether the daemon answers a command.
daemon_answers() { as_user xscreensaver-command -time >/dev/null 2>&1; }

# Starts the daemon with the file $1 as its ~/.xscreensaver.
# Now and then (twice in some twenty runs) a daemon says that it runs and then answers nothing, for
# half a minute and more, before it opens its window; the next one started works. Such a daemon's
# state goes into the log, and it is killed and started again, up to three times in all.
start_daemon_with() {
    cp "$1" "$home/.xscreensaver"
    [ "$(id -u)" -ne 0 ] || chown nobody:nogroup "$home/.xscreensaver"
    local try
    for try in 1 2 3; do
        as_user xscreensaver -no-splash -verbose >>"$RUN_DIR/daemon.log" 2>&1 &
        daemon_pid=$!
        wait_until 10 daemon_answers && return 0
        echo "info  the daemon did not answer within 10 s (start $try of 3); its state is in daemon.log"
        {
            echo "---- the daemon, pid $daemon_pid, not answering:"
            grep -E '^(State|SigBlk|SigPnd)' "/proc/$daemon_pid/status"
            echo "waiting in: $(cat "/proc/$daemon_pid/wchan")"
            ! command -v gdb >/dev/null || gdb -p "$daemon_pid" -batch -ex 'thread apply all bt'
        } >>"$RUN_DIR/daemon.log" 2>&1
        kill -9 "$daemon_pid" 2>/dev/null
        wait "$daemon_pid" 2>/dev/null
        daemon_pid=
    done
    return 1
}

# Starts the daemon with a ~/.xscreensaver whose only program is the command $1.
start_daemon() {
    cat >"$RUN_DIR/own.xscreensaver" <<EOF
timeout:	0:30:00
lock:		False
fade:		False
unfade:		False
splash:		False
mode:		one
selected:	0
programs:	$1 \n\\

EOF
    start_daemon_with "$RUN_DIR/own.xscreensaver"
}

# The pellinscr process the daemon started, once there is one (up to thirty seconds).
hack_pid() { pellinscr_pid -u "$daemon_user"; }

# The daemon's helpers still on this screen: the one that fades the screen back in may outlive the
# daemon for a moment, and a daemon started meanwhile finds the screen taken.
helpers_on_screen() {
    local pid
    for pid in $(pgrep -u "$daemon_user" -f "^[^ ]*xscreensaver-gfx( |$)"); do
        grep -qz "^DISPLAY=$DISPLAY\$" "/proc/$pid/environ" 2>/dev/null && echo "$pid"
    done
}

no_helpers_on_screen() { [ -z "$(helpers_on_screen)" ]; }

stop_daemon() {
    as_user xscreensaver-command -exit >/dev/null 2>&1
    wait_process_exit "$daemon_pid" 10
    daemon_pid=
    wait_until 10 no_helpers_on_screen || true
}

# The cloud in the 480 x 480 square at the centre of the 1024 x 768 screen, lit in grey, and black
# all around it.
shows_the_cloud() {
    local box
    shot root "$RUN_DIR/active.png"
    box=$(convert "$RUN_DIR/active.png" -crop 480x480+272+144 +repage -format '%@' info: 2>/dev/null)
    IFS='x+' read -r w h _ <<<"$box"
    [ "$w" -gt 100 ] && [ "$h" -gt 100 ] &&
        [ "$(convert "$RUN_DIR/active.png" -fill black -draw 'rectangle 272,144 751,623' -format '%[fx:maxima]' info:)" = 0 ] &&
        [ "$(colours "$RUN_DIR/active.png" 480x480+272+144 | awk -F, '$1 != $2 || $2 != $3' | wc -l)" = 0 ]
}

# Runs the daemon with the ~/.xscreensaver made from the README for case $1 and checks that
# -activate shows the cloud and -deactivate ends it.
activate_from_readme() {
    check "$1: the XScreenSaver daemon starts" start_daemon_with "$RUN_DIR/$1.xscreensaver"
    as_user xscreensaver-command -activate >>"$RUN_DIR/daemon.log" 2>&1
    pid=$(hack_pid)
    check "$1: -activate starts pellinscr" test -n "$pid"
    if [ -n "$pid" ]; then
        check "$1: it was handed the daemon's window in XSCREENSAVER_WINDOW" \
            grep -qz '^XSCREENSAVER_WINDOW=0x[0-9a-fA-F]*$' "/proc/$pid/environ"
        check "$1: the screen shows the cloud, centred, everything else black" wait_until 30 shows_the_cloud
        as_user xscreensaver-command -deactivate >>"$RUN_DIR/daemon.log" 2>&1
        check "$1: -deactivate ends pellinscr" gone_within_ten_seconds "$pid"
        expect "$1: no shared memory is left" "$(segments_of "$pid")" 0
    fi
    stop_daemon
}

open_screen
xsetroot -solid '#3060a0'

# A new ~/.xscreensaver: the README's lines as they stand.
readme_block 'A new `~/.xscreensaver`' >"$RUN_DIR/new.xscreensaver"
check "the README gives the lines of a new ~/.xscreensaver" \
    grep -q '"PellinScr"  *pellinscr -root' "$RUN_DIR/new.xscreensaver"
activate_from_readme new

# An existing ~/.xscreensaver, as XScreenSaver's settings leave it: random mode over the stock list
# of savers, none of them installed here. The README's first two lines replace its mode and
# selection, the third goes first in its list.
readme_block 'An existing `~/.xscreensaver`' >"$RUN_DIR/readme-existing"
check "the README gives three lines for an existing ~/.xscreensaver" \
    test "$(wc -l <"$RUN_DIR/readme-existing")" -eq 3
{
    printf 'timeout:\t0:10:00\nmode:\t\trandom\nselected:\t3\n'
    sed -n '/^\*programs:/,/[^\\]$/p' /etc/X11/app-defaults/XScreenSaver | sed 's/^\*//'
} >"$RUN_DIR/stock.xscreensaver"
check "the stock list holds a hundred savers and more" \
    test "$(grep -c '\\n\\$' "$RUN_DIR/stock.xscreensaver")" -gt 100
awk -v mode="$(sed -n 1p "$RUN_DIR/readme-existing")" -v selected="$(sed -n 2p "$RUN_DIR/readme-existing")" \
    -v entry="$(sed -n 3p "$RUN_DIR/readme-existing")" '
    /^mode:/ { print mode; next }
    /^selected:/ { print selected; next }
    /^programs:/ { print; print entry; next }
    { print }' "$RUN_DIR/stock.xscreensaver" >"$RUN_DIR/existing.xscreensaver"
activate_from_readme existing

# A still frame, so that the daemon's window can be checked pixel for pixel.
expected_window 1024 768 2100 5000 5000 "$RUN_DIR/expected-daemon.png"
check "the daemon starts again with a still frame configured" \
    start_daemon "$program -root -frame 2100 -ticks 5000 -still"
as_user xscreensaver-command -activate >>"$RUN_DIR/daemon.log" 2>&1
check "-activate shows render-frames' frame exactly, centred on the screen" \
    wait_for_picture root "$RUN_DIR/expected-daemon.png" 30
pid=$(hack_pid)
as_user xscreensaver-command -deactivate >>"$RUN_DIR/daemon.log" 2>&1
check "-deactivate ends it" gone_within_ten_seconds "$pid"
stop_daemon

# XScreenSaver's settings dialog, over the README's new ~/.xscreensaver. It reads descriptions only
# from /usr/share/xscreensaver/config, so it runs in a mount namespace of its own in which the
# installed tree's folder is mounted there; the mount ends with the dialog. Mounting takes root.
# The main window is titled after the saver chosen in it, as is that saver's settings dialog: the
# shown windows of that title but the main one ($1).
shown_settings() { xdotool search --onlyvisible --name '^XScreenSaver: PellinScr Settings$' 2>/dev/null | grep -vx "${1:-}"; }
main_window_shown() { main_window=$(shown_settings | head -1); [ -n "$main_window" ]; }
dialog_shown() { [ -n "$(shown_settings "$main_window")" ]; }
dialog_hidden() { ! dialog_shown; }
# The PellinScr line of the programs: list in ~/.xscreensaver, without its name and spacing.
programs_line() { sed -n 's/^[[:space:]]*"PellinScr"[[:space:]]*\(.*[^[:space:]]\)[[:space:]]*\\n\\$/\1/p' "$home/.xscreensaver"; }
programs_line_is() { [ "$(programs_line)" = "$1" ]; }

# Opens PellinScr's settings with the main window's Settings... button, presses the keys $2 in
# it (the points' choice has the focus first; Tab goes on to the speed's, then to the size's),
# then presses its button at $3 pixels from its left (or from its right when negative) on its
# bottom row, and saves; the line ~/.xscreensaver then holds should be $1.
choose_in_dialog() {
    local want=$1 keys=$2 dialog geometry w h key
    # The main window opens 1024 x 656 at the corner of this screen, its Settings... button there.
    xdotool mousemove --window "$main_window" 809 540 click 1
    wait_until 10 dialog_shown
    dialog=$(shown_settings "$main_window")
    # With no window manager the dialog opens beside the main window, off the screen.
    xdotool windowmove --sync "$dialog" 0 0
    xdotool windowfocus --sync "$dialog"
    for key in $keys; do xdotool key "$key"; done
    geometry=$(xdotool getwindowgeometry "$dialog" | sed -n 's/.*Geometry: //p')
    w=${geometry%x*} h=${geometry#*x}
    [ -z "${3:-}" ] || xdotool mousemove --window "$dialog" $(($3 < 0 ? w + $3 : $3)) $((h - 20)) click 1
    xdotool mousemove --window "$dialog" $((w - 58)) $((h - 20)) click 1
    wait_until 10 dialog_hidden
    check "the dialog writes: $want" wait_until 10 programs_line_is "$want"
    check "and the program takes those options" takes "${want#pellinscr }"
}

if [ "$(id -u)" -eq 0 ]; then
    cp "$RUN_DIR/new.xscreensaver" "$home/.xscreensaver"
    chown nobody:nogroup "$home/.xscreensaver"
    unshare --mount --propagation private sh -c 'mount --bind "$0" /usr/share/xscreensaver/config && exec "$@"' \
        "$stage/usr/share/xscreensaver/config" setpriv --reuid=nobody --regid=nogroup --clear-groups \
        env -i HOME="$home" DISPLAY="$DISPLAY" PATH="$stage/usr/libexec/xscreensaver:/usr/bin:/bin" \
        xscreensaver-settings --debug >"$RUN_DIR/settings.log" 2>&1 &
    settings_pid=$!
    check "XScreenSaver's settings open with PellinScr chosen" wait_until 20 main_window_shown
    check "and read the installed description" wait_until 10 grep -q "reading /usr/share/xscreensaver/config/pellinscr.xml" "$RUN_DIR/settings.log"
    # One choice down from the default points, the fastest speed; then the slowest speed alone,
    # which keeps the points read back from the line; then the defaults, which write no option
    # (and -root as --root).
    choose_in_dialog "pellinscr -root -points 10000 -delay 10000" "Down Tab End"
    choose_in_dialog "pellinscr -root -points 10000 -delay 100000" "Tab Home"
    choose_in_dialog "pellinscr --root" "" 90
    # The size's choice comes after the speed's: two down from automatic is 2x, which the dialog
    # then reads back from the line, one up giving 1x.
    choose_in_dialog "pellinscr -root -zoom 2" "Tab Tab Down Down"
    choose_in_dialog "pellinscr -root -zoom 1" "Tab Tab Up"
    # The dialog names a fault of a description, or an option of the command line that it does
    # not describe, on a line that names the file or begins with WARNING.
    expect "the dialog finds no fault in it, nor in the command lines it read" \
        "$(grep -E 'pellinscr\.xml: |WARNING' "$RUN_DIR/settings.log")" ""
    kill "$settings_pid"
    wait "$settings_pid" 2>/dev/null
    settings_pid=
else
    report "not root: XScreenSaver's settings dialog is not run (mounting its folder takes root)"
fi

# The README's lines that remove a hand install, run on the staged tree (the list cmake wrote
# names the files without the stage): none of its files and folders is left.
sed "s#^/#$stage/#" "$BUILD_DIR/install_manifest.txt" >"$RUN_DIR/install_manifest.txt"
readme_block 'A hand install is removed' |
    sed -e 's/^sudo //; s/ sudo / /' -e "s#build/native/install_manifest.txt#$RUN_DIR/install_manifest.txt#" \
        -e "s# /usr/# $stage/usr/#" >"$RUN_DIR/uninstall.sh"
check "the README's lines remove the hand install" sh -e "$RUN_DIR/uninstall.sh"
expect "and leave nothing of it" "$(cd "$stage" && find . -path '*pellinscr*')" ""

finish
