# Shared by the end-to-end scripts: the real PellinScr.scr under Wine on the X display in DISPLAY,
# driven by xdotool and looked at through screenshots. The caller provides DISPLAY and WINEPREFIX
# (scripts/test-windows does both) and sources this file from the project root. BUILD_DIR names
# the build to test, build/windows by default; WINDOWS_BITS is 32 for a 32-bit one.

BUILD_DIR=${BUILD_DIR:-build/windows}
WINDOWS_BITS=${WINDOWS_BITS:-64}
RUN_DIR="$BUILD_DIR/e2e-run"
SCR_KEY='HKCU\SOFTWARE\Pellin_s\Pellin Soft ScreenSaver'
# The version as Windows names it: the project's (CMakeLists.txt's project line) with a w.
WINDOWS_VERSION="$(sed -n 's/^project(PellinScr VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)w"
. tests/checks.sh

finish() {
    stop_saver
    if [ "$failed" -ne 0 ]; then
        for log in "$RUN_DIR"/*/wine.log; do
            [ -s "$log" ] && { echo "---- $log"; tail -20 "$log"; }
        done
    fi
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}

# A folder with the program and, when asked, the files of a double beside it, where the program
# must never load them from.
make_saver_dir() {
    local dir="$RUN_DIR/$1" double=${2:-}
    rm -rf "$dir"
    mkdir -p "$dir"
    cp "$BUILD_DIR/PellinScr.scr" "$dir/"
    [ -z "$double" ] || cp "$BUILD_DIR/doubles/$double/"* "$dir/"
    echo "$dir"
}

# Starts the program with the given arguments; saver_pid is Wine's process for it. Wine's error
# messages go to wine.log beside the program, to tell a fault of Wine's from one of ours.
start_saver() {
    local dir=$1
    shift
    (cd "$dir" && WINEDEBUG=-all,err+all exec wine PellinScr.scr "$@") >/dev/null 2>>"$dir/wine.log" &
    saver_pid=$!
}


# Whether a visible X window of the Windows program $1 (its file name) is there.
x_window_shown() { xdotool search --onlyvisible --classname "$1" >/dev/null 2>&1; }

# Waits up to $2 seconds for a visible X window of the Windows program $1.
wait_x_window() { wait_until "$2" x_window_shown "$1"; }

screenshot() { import -window root "$1"; }

# Bounding box "WxH+X+Y" of everything not black in a picture, once the rectangle given as
# "x0,y0 x1,y1" has been painted black.
lit_box() { convert "$1" -fill black -draw "rectangle $2" -format '%@' info:; }

# The distinct colours of a region "WxH+X+Y" of a picture, one "r,g,b" a line.
colours() {
    convert "$1" -crop "$2" +repage -depth 8 -format %c histogram:info: |
        sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+)\).*/\1,\2,\3/' | sort -u
}

# Every colour of the 480 x 480 frame square at ($2, $3) of a picture is a grey.
frame_is_grey() { colours "$1" "480x480+$2+$3" | awk -F, '$1 != $2 || $2 != $3 { bad = 1 } END { exit bad }'; }

# The readout in the 100 x 40 box at ($2, $3) of a picture is dark green on black (its font is
# smoothed, so its edges blend the green into the black).
readout_is_dark_green() {
    colours "$1" "100x40+$2+$3" |
        awk -F, '$1 != 0 || $3 != 0 || $2 > 31 { bad = 1 } $2 == 31 { seen = 1 } END { exit bad || !seen }'
}

set_points() { timeout 30 wine reg add "$SCR_KEY" /v NPoints /t REG_DWORD /d "$1" /f >/dev/null 2>&1; }
clear_points() { timeout 30 wine reg delete 'HKCU\SOFTWARE\Pellin_s' /f >/dev/null 2>&1 || true; }

# Another program's message to the saver (see saver_message.cpp); prints the answer.
send_message() { timeout 30 wine "$BUILD_DIR/e2e/saver_message.exe" "$@" | tr -d '\r'; }

# The prefix's system directory, the only place the program loads the password services from: a
# 32-bit program's system32 is the prefix's syswow64.
SYSTEM_DIR="$WINEPREFIX/drive_c/windows/system32"
[ "$WINDOWS_BITS" = 32 ] && SYSTEM_DIR="$WINEPREFIX/drive_c/windows/syswow64"

# Puts the double of folder $1 (file $2) into the system directory, keeping what was there;
# remove_system_double puts the original back.
install_system_double() {
    local file=$2
    [ ! -e "$SYSTEM_DIR/$file" ] || [ -e "$RUN_DIR/$file.orig" ] || cp "$SYSTEM_DIR/$file" "$RUN_DIR/$file.orig"
    cp "$BUILD_DIR/doubles/$1/$file" "$SYSTEM_DIR/$file"
}
remove_system_double() {
    local file=$1
    rm -f "$SYSTEM_DIR/$file"
    [ ! -e "$RUN_DIR/$file.orig" ] || mv "$RUN_DIR/$file.orig" "$SYSTEM_DIR/$file"
}

cleanup_e2e() {
    stop_saver
    remove_system_double PASSWORD.CPL
    remove_system_double MPR.DLL
}
mkdir -p "$RUN_DIR"
trap cleanup_e2e EXIT
