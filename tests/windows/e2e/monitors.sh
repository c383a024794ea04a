#!/usr/bin/env bash
# The full-screen saver (/s) on a desk of two monitors side by side: a 1024 x 768 primary with an
# 800 x 600 monitor to its left, whose coordinates are negative. An X server of its own with two
# outputs (Xorg's dummy driver, placed with xrandr) and a Wine server started on it, since Wine
# reads the monitors when its server starts; then a mode change made while the saver runs, and
# the same desk at 144 DPI. Checked on screenshots of the whole desk.
set -uo pipefail
cd "$(dirname "$0")/../../.."
. tests/windows/e2e/lib.sh

desk_dir="$PWD/$RUN_DIR/desk"
desktop_colour='#3060a0'
xorg_pid=

# Wine's server for the desk ends with it, so that the next program starts one on the caller's
# own screen.
restart_wine_server() {
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    return 0
}
end_desk() {
    cleanup_e2e
    timeout 30 wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1
    restart_wine_server
    [ -z "$xorg_pid" ] || kill "$xorg_pid" 2>/dev/null
}
trap end_desk EXIT

rm -rf "$desk_dir"
mkdir -p "$desk_dir"
start_desk "$desk_dir"
xsetroot -solid "$desktop_colour"
xrandr --listmonitors
restart_wine_server

# The monitors as Wine sees them: the virtual screen's corner in vx, vy and one
# "LEFT TOP RIGHT BOTTOM primary|other" a monitor in monitors.
read_monitors() {
    local out
    out=$(timeout 30 wine "$BUILD_DIR/e2e/monitors.exe" | tr -d '\r')
    echo "$out" | sed 's/^/      /'
    read -r _ vx vy _ <<<"$(grep '^virtual ' <<<"$out")"
    mapfile -t monitors < <(grep '^monitor ' <<<"$out" | cut -d' ' -f2-6)
}

# The picture rectangle "WxH+X+Y" of monitor $1 and of the 480 x 480 square centred on it, in
# mon_box and square_box, and their corners in mon_x, mon_y, square_x, square_y.
monitor_boxes() {
    local l t r b
    read -r l t r b kind <<<"${monitors[$1]}"
    mon_x=$((l - vx)) mon_y=$((t - vy))
    square_x=$((mon_x + ((r - l - 480) >> 1))) square_y=$((mon_y + ((b - t - 480) >> 1)))
    mon_box="$((r - l))x$((b - t))+$mon_x+$mon_y"
    square_box="480x480+$square_x+$square_y"
}

crop() { convert "$1" -crop "$2" +repage "$3"; }

# The desk's picture $1 as the README shows it, in $2: black where no monitor is (under the
# smaller one), as around screens on a dark page, and each monitor's edge, its two outermost rows
# and columns of pixels (black under the saver), drawn grey, so that the page shows where each
# screen ends. No time stamps in the PNG.
readme_picture() {
    local m w h x y r b lit=() edges=()
    for m in "${!monitors[@]}"; do
        monitor_boxes "$m"
        IFS='x+' read -r w h x y <<<"$mon_box"
        r=$((x + w - 1)) b=$((y + h - 1))
        lit+=(-draw "rectangle $x,$y $r,$b")
        edges+=(-draw "rectangle $x,$y $r,$b" -draw "rectangle $((x + 1)),$((y + 1)) $((r - 1)),$((b - 1))")
    done
    convert "$1" \( +clone -fill black -colorize 100 -fill white "${lit[@]}" \) -compose multiply -composite \
        +antialias -fill none -stroke '#606060' -strokewidth 1 "${edges[@]}" \
        -define png:exclude-chunks=date,time "$2"
}

# Nothing but black on monitor $2 of picture $1 outside its frame square and, on the primary, the
# readout's box: no desktop left showing, no points outside the square.
monitor_black_outside_square() {
    local part="$desk_dir/part.png" w
    monitor_boxes "$2"
    crop "$1" "$mon_box" "$part"
    local sx=$((square_x - mon_x)) sy=$((square_y - mon_y)) readout="0,0 -1,-1"
    [ "$kind" = primary ] && readout="0,0 99,39"
    w=$(convert "$part" 2>/dev/null -fill black -draw "rectangle $sx,$sy $((sx + 479)),$((sy + 479))" \
        -draw "rectangle $readout" -format '%w %@' info: | cut -d' ' -f2 | cut -dx -f1)
    [ "$w" = 0 ]
}

# The cloud fills much of the square: a lit box larger than 100 x 100 inside it.
square_shows_cloud() {
    local w h
    monitor_boxes "$2"
    crop "$1" "$square_box" "$desk_dir/square.png"
    IFS='x+' read -r w h _ <<<"$(lit_box "$desk_dir/square.png" "0,0 -1,-1")"
    [ "$w" -gt 100 ] && [ "$h" -gt 100 ]
}

# One of the monitors Wine reports is $1 x $2 pixels; monitor_now_sized asks Wine again first.
has_monitor_sized() {
    printf '%s\n' "${monitors[@]}" | awk -v w="$1" -v h="$2" '$3 - $1 == w && $4 - $2 == h { found = 1 } END { exit !found }'
}
monitor_now_sized() { read_monitors >/dev/null && has_monitor_sized "$@"; }

# Every monitor's square in one screenshot holds the same picture; alike_tries counts the tries.
alike_tries=0
one_screenshot_alike() {
    local m
    alike_tries=$((alike_tries + 1))
    screenshot "$desk_dir/alike.png"
    monitor_boxes 0
    crop "$desk_dir/alike.png" "$square_box" "$desk_dir/first.png"
    for m in "${!monitors[@]}"; do
        monitor_boxes "$m"
        crop "$desk_dir/alike.png" "$square_box" "$desk_dir/other.png"
        compare -metric AE "$desk_dir/first.png" "$desk_dir/other.png" null: 2>/dev/null || return 1
    done
}
# A screenshot may fall between two monitors' blits of one turn, the more often the busier the
# machine, so screenshots are taken until one shows the same frame everywhere.
squares_alike() {
    alike_tries=0
    wait_until 20 one_screenshot_alike
    local status=$?
    [ "$alike_tries" -le 1 ] || echo "      the same frame everywhere after $alike_tries screenshots (status $status)"
    return $status
}

# Every check of the desk's picture $1, named after $2, each verdict given to $3 (check, or
# quietly).
check_desk() {
    local shot=$1 what=$2 verdict=${3:-check} m
    for m in "${!monitors[@]}"; do
        monitor_boxes "$m"
        $verdict "$what: monitor $mon_box is black outside its centred frame square" monitor_black_outside_square "$shot" "$m"
        $verdict "$what: monitor $mon_box shows the cloud in the square $square_box" square_shows_cloud "$shot" "$m"
        $verdict "$what: monitor $mon_box draws it in grey" frame_is_grey "$shot" "$square_x" "$square_y"
        [ "$kind" = primary ] &&
            $verdict "$what: the readout in dark green at (10, 10) of the primary" readout_is_dark_green "$shot" "$mon_x" "$mon_y"
    done
    $verdict "$what: every monitor shows the same frame" squares_alike
}

# Takes screenshots of the desk into $1 until one passes every check of the desk, for up to 30
# seconds: on a busy machine the saver may take a while to cover every monitor and show the
# readout. The checks are then made on the last one.
desk_ok=
quietly() { shift; "$@" || desk_ok=no; }
desk_passes() { desk_ok=yes; check_desk "$1" "" quietly; [ "$desk_ok" = yes ]; }
shot_passes() { screenshot "$1" && desk_passes "$1"; }
settled_desk() { wait_until 30 shot_passes "$1" || true; }

# A key press on the primary ends the saver with exit code 0.
press_key_on_primary() {
    xdotool mousemove $((10 - vx + 500)) $((10 - vy + 300)) key a
    wait_saver_exit 15
    expect "$1: a key press ends it with exit code 0" "$saver_exit" 0
}

clear_points
read_monitors
expect "Wine sees two monitors" "${#monitors[@]}" 2
expect "the virtual screen starts 800 pixels left of the primary" "$vx $vy" "-800 0"
screenshot "$desk_dir/desktop.png"
check "before the saver, the desktop shows on both monitors" test \
    "$(colours "$desk_dir/desktop.png" "1824x600+0+0")" = "$(printf '%d,%d,%d' 0x30 0x60 0xa0)"

dir=$(make_saver_dir on-the-desk)
start_saver "$dir" /s
check "full screen opens a window" wait_x_window pellinscr.scr 20
settled_desk "$desk_dir/two-monitors.png"
check_desk "$desk_dir/two-monitors.png" "two monitors"
readme_picture "$desk_dir/two-monitors.png" "$desk_dir/two-monitors-readme.png"
check "the README's picture of the desk is black where no monitor is" \
    test "$(colours "$desk_dir/two-monitors-readme.png" 800x168+0+600)" = 0,0,0

# A mode change made inside Wine reaches the running saver as WM_DISPLAYCHANGE; Wine may move the
# monitors as it applies it, so the new layout is read, not assumed.
expect "the left monitor is switched to 640 x 480" \
    "$(timeout 30 wine "$BUILD_DIR/e2e/monitors.exe" mode '\\.\DISPLAY2' 640 480 | tr -d '\r')" "staged 0 applied 0"
check "Wine sees a 640 x 480 monitor now" wait_until 30 monitor_now_sized 640 480
read_monitors
settled_desk "$desk_dir/after-change.png"
check "the saver is still running" saver_running
check_desk "$desk_dir/after-change.png" "after the change"
press_key_on_primary "after the change"

# Back to 800 x 600 for the next run, which starts a Wine server of its own at 144 DPI. Each
# monitor still gets its frame in physical pixels.
timeout 30 wine "$BUILD_DIR/e2e/monitors.exe" mode '\\.\DISPLAY2' 800 600 >/dev/null
timeout 30 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
restart_wine_server
read_monitors
start_saver "$dir" /s
wait_x_window pellinscr.scr 20
settled_desk "$desk_dir/at-144-dpi.png"
check_desk "$desk_dir/at-144-dpi.png" "at 144 DPI"
press_key_on_primary "at 144 DPI"

finish
