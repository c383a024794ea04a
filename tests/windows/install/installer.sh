#!/usr/bin/env bash
# The packages a Windows user downloads, made by scripts/package: the zip holds what it should,
# and the installer, run as a scripted install would run it, installs, reinstalls and uninstalls
# in fresh Wine prefixes of a 64-bit and a 32-bit Windows: where /D= puts it, an install elsewhere
# taking the older uninstaller and its folder away, a saver that cannot be written failing the
# install with nothing registered, and the current screen saver reset however it names this one. The .scr files in both packages must be byte for byte the builds that
# the other tests ran. The caller provides DISPLAY (scripts/test-windows does) and runs it from
# anywhere.
set -uo pipefail
cd "$(dirname "$0")/../../.."
work="$PWD/build/windows/install-run"
prefix64="$work/prefix64"
prefix32="$work/prefix32"
export WINEPREFIX=$prefix64
. tests/windows/e2e/lib.sh

version=$WINDOWS_VERSION
packages=build/windows/package
setup="$PWD/$packages/PellinScr-$version-setup.exe"
zip="$PWD/$packages/PellinScr-$version.zip"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\PellinScr'
desktop_key='HKCU\Control Panel\Desktop'
wine64_loader=/usr/lib/wine/wine64

end_install() {
    stop_saver
    WINEPREFIX=$prefix64 wineserver -k 2>/dev/null
    WINEPREFIX=$prefix32 wineserver -k 2>/dev/null
    return 0
}
trap end_install EXIT

# ---------------------------------------------------------------------------------------------
# The zip

rm -rf "$work"
mkdir -p "$work/zip"
expect "the zip holds both programs and the text on installing by hand" \
    "$(cmake -E tar tf "$zip" | grep -v '/$' | sort | tr '\n' ' ')" \
    "PellinScr-$version/32-bit/PellinScr.scr PellinScr-$version/64-bit/PellinScr.scr PellinScr-$version/INSTALL.txt PellinScr-$version/LICENSE.txt "
(cd "$work/zip" && cmake -E tar xf "$zip")
check "its 64-bit program is the tested 64-bit build" cmp -s "$work/zip/PellinScr-$version/64-bit/PellinScr.scr" build/windows/PellinScr.scr
check "its 32-bit program is the tested 32-bit build" cmp -s "$work/zip/PellinScr-$version/32-bit/PellinScr.scr" build/windows32/PellinScr.scr
check "its texts have Windows line ends" grep -q $'\r$' "$work/zip/PellinScr-$version/INSTALL.txt" "$work/zip/PellinScr-$version/LICENSE.txt"
check "its licence is the project's" diff -q <(tr -d '\r' <"$work/zip/PellinScr-$version/LICENSE.txt") LICENSE

# ---------------------------------------------------------------------------------------------
# The installer

# Two fresh prefixes, made side by side: a 64-bit Windows (with its 32-bit side) and a 32-bit one.
(WINEPREFIX=$prefix64 timeout 300 wine wineboot --init >/dev/null 2>&1) &
boot64=$!
(WINEPREFIX=$prefix32 WINEARCH=win32 timeout 300 wine wineboot --init >/dev/null 2>&1) &
boot32=$!
wait "$boot64" "$boot32"
# Windows' own fonts for title bars and dialogs: the pages then have one size whatever other
# fonts this machine has.
for p in "$prefix64" "$prefix32"; do
    WINEPREFIX=$p timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    scripts/wine-prefix-fonts "$p"
done

# A registry value as `reg query` shows it ("TYPE DATA"), or "none"; on 64-bit Windows in the
# 64-bit view, where the installer writes.
reg_view=()
reg_value() {
    local out
    out=$(timeout 30 wine reg query "$1" /v "$2" "${reg_view[@]}" 2>/dev/null | tr -d '\r' |
        awk -v name="$2" '$1 == name { $1 = ""; sub(/^ +/, ""); print }')
    echo "${out:-none}"
}
key_exists() { timeout 30 wine reg query "$1" "${reg_view[@]}" >/dev/null 2>&1; }
key_absent() { ! key_exists "$1"; }

# Runs the installer or an uninstaller with the given arguments; the uninstaller hands over to a
# copy of itself and returns at once, so for it the end is waited for as the entry going away.
# uninstall_dir is where the uninstaller is, as Windows names it.
run_setup() {
    timeout 120 wine "$setup" "$@" >/dev/null 2>&1
}
uninstall_dir='C:\Program Files\PellinScr'
uninstall() {
    local here="$WINEPREFIX/drive_c/$(echo "${uninstall_dir#C:\\}" | tr '\\' /)/Uninstall.exe"
    timeout 60 wine "$uninstall_dir\\Uninstall.exe" "$@" >/dev/null 2>&1
    wait_until 60 uninstalled "$here"
}
# Whether the uninstall entry and the uninstaller $1 are both gone.
uninstalled() { key_absent "$uninstall_key" && [ ! -e "$1" ]; }

# A saver that cannot be written (here a folder of its name, as a file in use or access denied
# would be on Windows): the install fails with a non-zero exit code and leaves no entry, no
# uninstaller and the current screen saver as it was. $1 names the case.
install_fails_when_blocked() {
    mkdir "$system32/PellinScr.scr"
    timeout 30 wine reg add "$desktop_key" /v SCRNSAVE.EXE /d 'C:\windows\system32\other.scr' /f >/dev/null 2>&1
    run_setup /S /SETCURRENT
    local status=$?
    check "$1: a saver that cannot be written fails the install (exit code $status)" test "$status" -ne 0
    check "$1: and leaves no uninstall entry" key_absent "$uninstall_key"
    check "$1: and no uninstaller" test ! -e "$program_files/PellinScr"
    expect "$1: and the current screen saver as it was" "$(reg_value "$desktop_key" SCRNSAVE.EXE)" \
        'REG_SZ C:\windows\system32\other.scr'
    rmdir "$system32/PellinScr.scr"
    timeout 30 wine reg delete "$desktop_key" /v SCRNSAVE.EXE /f >/dev/null 2>&1
}

# An install that fails after writing the saver (here as its uninstaller cannot be written where
# /D= says, a folder of its name standing there, as a read-only or full drive would refuse it)
# takes back what it wrote: a first install leaves no saver, an upgrade the older one it replaced, and neither an
# entry of its own nor another current screen saver. $1 names the case; $2 is a program that
# stands in for the older version.
failed_install_rolls_back() {
    local blocked="$WINEPREFIX/drive_c/Blocked" status
    mkdir -p "$blocked/PellinScr/Uninstall.exe"
    timeout 30 wine reg add "$desktop_key" /v SCRNSAVE.EXE /d 'C:\windows\system32\other.scr' /f >/dev/null 2>&1
    run_setup /S /SETCURRENT '/D=C:\Blocked\PellinScr'
    status=$?
    check "$1: an uninstaller that cannot be written fails the install (exit code $status)" test "$status" -ne 0
    check "$1: which takes back the saver it wrote" test ! -e "$system32/PellinScr.scr"
    check "$1: and leaves no uninstall entry" key_absent "$uninstall_key"
    expect "$1: and the current screen saver as it was" "$(reg_value "$desktop_key" SCRNSAVE.EXE)" \
        'REG_SZ C:\windows\system32\other.scr'

    run_setup /S
    cp "$2" "$system32/PellinScr.scr"
    run_setup /S /SETCURRENT '/D=C:\Blocked\PellinScr'
    status=$?
    check "$1: an upgrade that fails so fails (exit code $status)" test "$status" -ne 0
    check "$1: and puts back the older saver" cmp -s "$system32/PellinScr.scr" "$2"
    expect "$1: whose entry stays as it was" "$(reg_value "$uninstall_key" UninstallString)" \
        'REG_SZ "C:\Program Files\PellinScr\Uninstall.exe"'
    expect "$1: as does the current screen saver" "$(reg_value "$desktop_key" SCRNSAVE.EXE)" \
        'REG_SZ C:\windows\system32\other.scr'
    uninstall /S
    rm -r "$blocked"
    timeout 30 wine reg delete "$desktop_key" /v SCRNSAVE.EXE /f >/dev/null 2>&1
}

# The saver running full screen while it is uninstalled: the uninstaller ends it, as a key would,
# and removes it. $2 is the loader of the saver's kind.
uninstall_ends_running_saver() {
    run_setup /S /SETCURRENT
    "$2" 'C:\windows\system32\PellinScr.scr' /s >/dev/null 2>>"$work/wine.log" &
    saver_pid=$!
    check "$1: the installed saver runs full screen" wait_x_window pellinscr.scr 30
    check "$1: uninstalling it while it runs finishes" uninstall /S
    wait_saver_exit 15
    expect "$1: the uninstaller ended the saver" "$saver_exit" 0
    stop_saver
    check "$1: and removed it" test ! -e "$system32/PellinScr.scr"
    expect "$1: it is no longer the current screen saver" "$(reg_value "$desktop_key" SCRNSAVE.EXE)" none
}

# A saver that cannot be removed (here a folder of its name, as the settings' preview holding it
# or access denied would be on Windows): the uninstaller, run so that its exit code is seen (_?=),
# fails with exit code 2 and changes nothing, so that it can be run again: the entry, the
# uninstaller and the current screen saver stay. Run as usual (/S alone), it keeps them too. It
# is installed where the folder's name has no blank: Wine would quote such an argument, and _?=
# is read only unquoted.
uninstall_fails_when_saver_stays() {
    run_setup /S /SETCURRENT '/D=C:\Tools\PellinScr'
    uninstall_dir='C:\Tools\PellinScr'
    rm "$system32/PellinScr.scr"
    mkdir "$system32/PellinScr.scr"
    timeout 60 wine "$uninstall_dir\\Uninstall.exe" /S "_?=$uninstall_dir" >/dev/null 2>&1
    expect "$1: a saver that cannot be removed fails the uninstall" "$?" 2
    check "$1: which keeps the uninstall entry" key_exists "$uninstall_key"
    check "$1: and the uninstaller" test -f "$WINEPREFIX/drive_c/Tools/PellinScr/Uninstall.exe"
    expect "$1: and the current screen saver" "$(reg_value "$desktop_key" SCRNSAVE.EXE)" \
        'REG_SZ C:\windows\system32\PellinScr.scr'
    # The copy it hands over to has ended once the Wine server has.
    timeout 60 wine "$uninstall_dir\\Uninstall.exe" /S >/dev/null 2>&1
    timeout 60 wineserver -w
    check "$1: run as usual, it keeps the entry too" key_exists "$uninstall_key"
    rmdir "$system32/PellinScr.scr"
    check "$1: once the saver is gone, it uninstalls" uninstall /S
    uninstall_dir='C:\Program Files\PellinScr'
}

# /D= puts the uninstaller where it says, on either Windows, and the entry knows it.
install_elsewhere() {
    run_setup /S '/D=C:\Tools\PellinScr'
    expect "$1: /D= installs with exit code 0" "$?" 0
    check "$1: the uninstaller is where /D= says" test -f "$WINEPREFIX/drive_c/Tools/PellinScr/Uninstall.exe"
    expect "$1: and the entry says so" "$(reg_value "$uninstall_key" UninstallString)" \
        'REG_SZ "C:\Tools\PellinScr\Uninstall.exe"'
    uninstall_dir='C:\Tools\PellinScr'
    check "$1: and it uninstalls from there" uninstall /S
    check "$1: leaving nothing there" test ! -e "$WINEPREFIX/drive_c/Tools/PellinScr"
    uninstall_dir='C:\Program Files\PellinScr'
}

# Installing again elsewhere moves everything of ours there: the older uninstaller and its folder
# go, the entry names the new one, and an uninstall then leaves nothing of ours, neither file,
# folder nor entry. A file of the user's beside the older uninstaller stays, and so does its
# folder. The same folder spelt otherwise (letters' case, short name) keeps its uninstaller.
reinstall_elsewhere() {
    local tools="$WINEPREFIX/drive_c/Tools/PellinScr" default="$program_files/PellinScr" short spelling
    run_setup /S
    run_setup /S '/D=C:\Tools\PellinScr'
    expect "$1: installing again elsewhere ends with exit code 0" "$?" 0
    check "$1: the older uninstaller goes, with its folder" test ! -e "$default"
    check "$1: the new one is where /D= says" test -f "$tools/Uninstall.exe"
    expect "$1: and the entry names it" "$(reg_value "$uninstall_key" UninstallString)" \
        'REG_SZ "C:\Tools\PellinScr\Uninstall.exe"'
    expect "$1: and its folder" "$(reg_value "$uninstall_key" InstallLocation)" 'REG_SZ C:\Tools\PellinScr'

    short=$(timeout 30 wine winepath -s 'C:\Tools\PellinScr' 2>/dev/null | tr -d '\r')
    check "$1: the folder has a short name of its own ($short)" test "${short##*\\}" != PellinScr -a -n "$short"
    for spelling in 'C:\TOOLS\PELLINSCR' "$short"; do
        run_setup /S "/D=$spelling"
        check "$1: installing again in the same folder spelt [$spelling] keeps its uninstaller" \
            test -f "$tools/Uninstall.exe"
    done

    mkdir -p "$tools"
    echo "the user's own" >"$tools/notes.txt"
    run_setup /S
    check "$1: installing again in Program Files puts the uninstaller there" test -f "$default/Uninstall.exe"
    check "$1: and takes the older uninstaller away" test ! -e "$tools/Uninstall.exe"
    check "$1: but keeps the user's file beside it, and its folder" grep -qx "the user's own" "$tools/notes.txt"
    check "$1: uninstalling then finishes" uninstall /S
    check "$1: leaving no uninstaller or folder of ours" test ! -e "$default" -a ! -e "$tools/Uninstall.exe"
    check "$1: no saver" test ! -e "$system32/PellinScr.scr"
    check "$1: and no uninstall entry" key_absent "$uninstall_key"
    check "$1: the user's file is still there" grep -qx "the user's own" "$tools/notes.txt"
    rm -r "$WINEPREFIX/drive_c/Tools"
}

# The current screen saver written as Windows accepts it but not as the installer wrote it: each
# spelling is reset by the uninstaller. The short name is the 64-bit system directory's.
current_saver_reset_in_every_spelling() {
    local short spelling
    run_setup /S
    short=$(timeout 30 "$wine64_loader" winepath -s 'C:\windows\system32\PellinScr.scr' 2>/dev/null | tr -d '\r')
    check "$1: the saver has a short name of its own ($short)" test "${short##*\\}" != PellinScr.scr -a -n "$short"
    for spelling in '"C:\windows\system32\PellinScr.scr"' 'C:\windows\system32\PellinScr.scr  ' \
        'C:\WINDOWS\SYSTEM32\PELLINSCR.SCR' 'C:\windows\system32\..\system32\PellinScr.scr' "$short"; do
        run_setup /S
        timeout 30 wine reg add "$desktop_key" /v SCRNSAVE.EXE /d "$spelling" /f >/dev/null 2>&1
        uninstall /S
        expect "$1: the uninstaller resets the current screen saver written [$spelling]" \
            "$(reg_value "$desktop_key" SCRNSAVE.EXE)" none
    done
}

# Whether the saver draws full screen: points lit on the screen outside the readout's corner.
saver_drawing() {
    import -window root "$work/screen.png" 2>/dev/null &&
        [ "$(lit_box "$work/screen.png" "0,0 99,39" 2>/dev/null | cut -dx -f1)" -gt 0 ]
}

# The installed saver, started full screen with the loader of its own kind, ended by a key once
# it draws.
installed_saver_runs() {
    local loader=$1
    "$loader" 'C:\windows\system32\PellinScr.scr' /s >/dev/null 2>>"$work/wine.log" &
    saver_pid=$!
    wait_x_window pellinscr.scr 30 || return 1
    wait_until 30 saver_drawing
    xdotool mousemove 500 400 key a
    wait_saver_exit 15
    [ "$saver_exit" = 0 ]
}

# ---------------------------------------------------------------------------------------------
# The installer's and the uninstaller's pages, clicked through with real keys as a user would; a
# screenshot of each is kept in $pages (docs/installer/ holds those of one run).

pages="$work/pages"
mkdir -p "$pages"
page_window=
shot_count=0

# Whether a window of the program $1 (its file name, lower case) is shown; it is left in
# page_window.
page_window_shown() {
    page_window=$(xdotool search --onlyvisible --classname "^$1\$" 2>/dev/null | head -1) && [ -n "$page_window" ]
}

# Waits up to 30 seconds for a window of the program $1 and leaves it in page_window.
wait_page_window() { wait_until 30 page_window_shown "$1"; }

# Whether screenshot $1 shows another page than screenshot $2: more than a blinking caret differs.
another_page() {
    local n
    n=$(differing_pixels "$1" "$2")
    case $n in
        '' | *[!0-9]*) return 0 ;;  # another size, or a count too large to print plainly
    esac
    [ "$n" -gt 500 ]
}

# Whether the window shows a new page drawn whole: its screenshot $1 shows another page than the
# one kept, and the same page as a screenshot half a second later (but for a caret).
new_page_shown() {
    timeout 10 import -window "$page_window" "$1" 2>/dev/null &&
        { [ -z "$kept" ] || another_page "$1" "$kept"; } && sleep 0.5 &&
        timeout 10 import -window "$page_window" "$pages/next.png" 2>/dev/null &&
        ! another_page "$pages/next.png" "$1"
}

# Waits up to 15 seconds for the window to show a new page, drawn whole, and keeps its screenshot
# as $pages/NN-$1.png.
kept=
page() {
    local shot
    shot_count=$((shot_count + 1))
    shot="$pages/$(printf '%02d' "$shot_count")-$1.png"
    wait_until 15 new_page_shown "$shot" || return 1
    rm -f "$pages/next.png"
    kept=$shot
}
# A key pressed in the page's window, as a user's would be.
press() {
    xdotool windowfocus --sync "$page_window" 2>/dev/null
    xdotool key "$1"
}

# Whether picture $2 fills its place on screenshot $1 pixel for pixel, at the window's $3 (west for
# the side picture, east for the header) top corner: standing whole in that corner, with the page's
# line right under it and the window's frame beside it, so no gap of the page's white is left
# below or beside it.
pictures=build/windows/packaging/pictures
fills_place() {
    local shot=$1 picture=$2 corner=$3 size w h found x y
    size=$(identify -format '%w %h' "$picture") || return 1
    read -r w h <<<"$size"
    convert "$shot" -gravity "north$corner" -crop "$((w + 8))x$((h + 40))+0+0" +repage "$pages/part.png" || return 1
    found=$(compare -metric AE -subimage-search "$pages/part.png" "$picture" null: 2>&1)
    if [ "${found%% *}" != 0 ]; then
        echo "      $picture is not on $shot whole (${found%%@*})"
        return 1
    fi
    found=${found##*@ }
    x=${found%,*} y=${found#*,}
    local below="${w}x1+$x+$((y + h))" beside
    if [ "$corner" = west ]; then beside="1x$h+$((x - 1))+$y"; else beside="1x$h+$((x + w))+$y"; fi
    [ "$(convert "$pages/part.png" -crop "$below" +repage -fill black -opaque '#a6a6a6' -format '%[max]' info:)" = 0 ] ||
        { echo "      under $picture: not the page's line"; return 1; }
    [ "$(convert "$pages/part.png" -crop "$beside" +repage -fill black +opaque white -format '%[max]' info:)" = 0 ] ||
        { echo "      beside $picture: the page's white"; return 1; }
}

# An interactive install, from the welcome page to the finish page, leaving the box that makes it
# the current screen saver checked and the one that opens the settings unchecked.
click_through_install() {
    timeout 120 wine "$setup" >/dev/null 2>&1 &
    setup_pid=$!
    wait_page_window "pellinscr-$version-setup.exe" || return 1
    check "pages: the welcome page" page welcome
    check "pages: it shows the side picture drawn from the saver's frames" \
        fills_place "$kept" "$pictures/side-164x314.bmp" west
    press Return
    check "pages: the licence page" page licence
    check "pages: with the header picture drawn from the saver's frames" \
        fills_place "$kept" "$pictures/header-150x57.bmp" east
    press Return
    check "pages: the options page" page options
    press Return
    check "pages: the finish page, once installed" page finish
    check "pages: with the side picture" fills_place "$kept" "$pictures/side-164x314.bmp" west
    press alt+o
    press Return
    wait_process_exit "$setup_pid" 30
    expect "pages: the installer ends with exit code 0" "$exit_code" 0
}

# The welcome and licence pages at display scale $1 (125 or 150), that is at LogPixels $2, which
# Wine's server reads when it starts: each shows the picture made for its control's size there,
# $3 the side picture's and $4 the header's, filling it. The installer is then ended with the
# server.
click_through_scaled() {
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    timeout 30 wine reg add "$desktop_key" /v LogPixels /t REG_DWORD /d "$2" /f >/dev/null 2>&1
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    timeout 120 wine "$setup" >/dev/null 2>&1 &
    setup_pid=$!
    wait_page_window "pellinscr-$version-setup.exe" || return 1
    kept=
    check "pages at $1%: the welcome page" page "welcome-$1"
    check "pages at $1%: it shows the side picture made for that scale, filling its place" \
        fills_place "$kept" "$pictures/side-$3.bmp" west
    press Return
    check "pages at $1%: the licence page" page "licence-$1"
    check "pages at $1%: with the header picture made for that scale, filling its place" \
        fills_place "$kept" "$pictures/header-$4.bmp" east
    wineserver -k 2>/dev/null
    wait "$setup_pid" 2>/dev/null
    return 0
}

# The uninstaller's page and its end.
click_through_uninstall() {
    timeout 60 wine "C:\\Program Files\\PellinScr\\Uninstall.exe" >/dev/null 2>&1
    # The uninstaller runs as a copy of itself, un.exe.
    wait_page_window un.exe || return 1
    check "pages: the uninstaller's page" page uninstall
    press Return
    wait_page_window un.exe
    check "pages: the uninstaller's last page" page uninstalled
    check "pages: with the side picture" fills_place "$kept" "$pictures/side-164x314.bmp" west
    press Return
}

# Two windows of the installer: a page and a message box over it.
two_windows() {
    [ "$(xdotool search --onlyvisible --classname "^pellinscr-$version-setup.exe\$" 2>/dev/null | wc -l)" -ge 2 ]
}
# The page window drawn whole (two screenshots in a row alike but for a caret), kept in
# $pages/settled.png; page_changed: it shows another page than that one.
page_settled() {
    timeout 10 import -window "$page_window" "$pages/settled.png" 2>/dev/null && sleep 0.3 &&
        timeout 10 import -window "$page_window" "$pages/now.png" 2>/dev/null &&
        ! another_page "$pages/now.png" "$pages/settled.png"
}
page_changed() {
    timeout 10 import -window "$page_window" "$pages/now.png" 2>/dev/null &&
        another_page "$pages/now.png" "$pages/settled.png"
}

# A saver that cannot be written, installed interactively: a message says so, and the install ends
# as failed.
click_through_failure() {
    mkdir "$system32/PellinScr.scr"
    timeout 120 wine "$setup" >/dev/null 2>&1 &
    setup_pid=$!
    wait_page_window "pellinscr-$version-setup.exe" || return 1
    local main=$page_window
    # Through the welcome, licence and options pages, each key once the page before has given way
    # to the next; the last starts the install.
    wait_until 15 page_settled
    press Return
    wait_until 15 page_changed && wait_until 15 page_settled
    press Return
    wait_until 15 page_changed && wait_until 15 page_settled
    press Return
    # The message box is a second window of the same name.
    wait_until 30 two_windows
    page_window=$(xdotool search --onlyvisible --classname "^pellinscr-$version-setup.exe\$" 2>/dev/null | grep -vx "$main" | head -1)
    check "pages: a saver that cannot be written is reported in a message" test -n "$page_window"
    [ -n "$page_window" ] && page cannot-write && press Return
    page_window=$main
    check "pages: the install then ends as failed" page failed
    # Closed, and the question whether to quit answered once it is asked.
    press Return
    wait_until 30 two_windows
    xdotool key Return
    wait_process_exit "$setup_pid" 30
    expect "pages: and the installer ends with exit code 2" "$exit_code" 2
    check "pages: with no uninstall entry" key_absent "$uninstall_key"
    rmdir "$system32/PellinScr.scr"
}

# 64-bit Windows: the 64-bit build in the real system32, reached by the 32-bit installer with the
# redirection turned off.
export WINEPREFIX=$prefix64
reg_view=(/reg:64)
system32="$prefix64/drive_c/windows/system32"
program_files="$prefix64/drive_c/Program Files"
install_fails_when_blocked 64-bit
failed_install_rolls_back 64-bit build/windows32/PellinScr.scr
run_setup /S
expect "64-bit: a silent install ends with exit code 0" "$?" 0
check "64-bit: it puts the 64-bit build into system32" cmp -s "$system32/PellinScr.scr" build/windows/PellinScr.scr
check "64-bit: and nothing into the 32-bit side's syswow64" test ! -e "$prefix64/drive_c/windows/syswow64/PellinScr.scr"
check "64-bit: its uninstaller is in Program Files" test -f "$program_files/PellinScr/Uninstall.exe"
expect "64-bit: the uninstall entry names it" "$(reg_value "$uninstall_key" DisplayName)" "REG_SZ PellinScr screen saver"
expect "64-bit: with its version" "$(reg_value "$uninstall_key" DisplayVersion)" "REG_SZ $version"
expect "64-bit: its publisher" "$(reg_value "$uninstall_key" Publisher)" "REG_SZ Pellin_s Soft"
expect "64-bit: and how to uninstall it" "$(reg_value "$uninstall_key" UninstallString)" \
    'REG_SZ "C:\Program Files\PellinScr\Uninstall.exe"'
size=$(reg_value "$uninstall_key" EstimatedSize)
echo "      EstimatedSize $size"
check "64-bit: and its size" test "$((${size#REG_DWORD }))" -gt 500
expect "64-bit: a silent install leaves the current screen saver alone" "$(reg_value "$desktop_key" SCRNSAVE.EXE)" none
check "64-bit: the installed saver runs full screen and ends on a key" installed_saver_runs "$wine64_loader"

set_points 250
run_setup /S /SETCURRENT
expect "64-bit: installing again ends with exit code 0" "$?" 0
expect "64-bit: and keeps the stored number of points" "$(reg_value 'HKCU\SOFTWARE\Pellin_s\Pellin Soft ScreenSaver' NPoints)" "REG_DWORD 0xfa"
expect "64-bit: /SETCURRENT makes it the current screen saver" "$(reg_value "$desktop_key" SCRNSAVE.EXE)" \
    'REG_SZ C:\windows\system32\PellinScr.scr'
expect "64-bit: and turns the screen saver on" "$(reg_value "$desktop_key" ScreenSaveActive)" "REG_SZ 1"

# The user has since picked another saver: the uninstaller leaves that choice alone.
timeout 30 wine reg add "$desktop_key" /v SCRNSAVE.EXE /d 'C:\windows\system32\other.scr' /f >/dev/null 2>&1
check "64-bit: a silent uninstall finishes" uninstall /S
check "64-bit: and removes the saver" test ! -e "$system32/PellinScr.scr"
check "64-bit: its uninstaller and folder" test ! -e "$program_files/PellinScr"
check "64-bit: and its uninstall entry" key_absent "$uninstall_key"
expect "64-bit: another current screen saver stays" "$(reg_value "$desktop_key" SCRNSAVE.EXE)" \
    'REG_SZ C:\windows\system32\other.scr'
expect "64-bit: and so do the user's settings" "$(reg_value 'HKCU\SOFTWARE\Pellin_s\Pellin Soft ScreenSaver' NPoints)" "REG_DWORD 0xfa"

# Still the current saver when it goes: no screen saver is current then; asked to, the uninstaller
# removes the settings too.
run_setup /S /SETCURRENT
check "64-bit: uninstalling the current saver, settings too, finishes" uninstall /S /REMOVESETTINGS
expect "64-bit: it is no longer the current screen saver" "$(reg_value "$desktop_key" SCRNSAVE.EXE)" none
check "64-bit: and the settings are gone" key_absent 'HKCU\SOFTWARE\Pellin_s'
install_elsewhere 64-bit
reinstall_elsewhere 64-bit
current_saver_reset_in_every_spelling 64-bit
uninstall_ends_running_saver 64-bit "$wine64_loader"
uninstall_fails_when_saver_stays 64-bit

click_through_install
check "pages: it installed the saver" cmp -s "$system32/PellinScr.scr" build/windows/PellinScr.scr
expect "pages: and made it the current screen saver, as the box said" "$(reg_value "$desktop_key" SCRNSAVE.EXE)" \
    'REG_SZ C:\windows\system32\PellinScr.scr'
click_through_uninstall
check "pages: the uninstaller removed it" test ! -e "$system32/PellinScr.scr"
click_through_failure
click_through_scaled 125 120 191x386 175x70
click_through_scaled 150 144 245x458 225x83
timeout 30 wine reg delete "$desktop_key" /v LogPixels /f >/dev/null 2>&1
wineserver -k 2>/dev/null

# 32-bit Windows: the 32-bit build in its only system32.
export WINEPREFIX=$prefix32
reg_view=()
system32="$prefix32/drive_c/windows/system32"
program_files="$prefix32/drive_c/Program Files"
install_fails_when_blocked 32-bit
failed_install_rolls_back 32-bit build/windows/PellinScr.scr
run_setup /S
expect "32-bit: a silent install ends with exit code 0" "$?" 0
check "32-bit: it puts the 32-bit build into system32" cmp -s "$system32/PellinScr.scr" build/windows32/PellinScr.scr
expect "32-bit: the uninstall entry names it" "$(reg_value "$uninstall_key" DisplayName)" "REG_SZ PellinScr screen saver"
check "32-bit: the installed saver runs full screen and ends on a key" installed_saver_runs wine
check "32-bit: a silent uninstall finishes" uninstall /S
check "32-bit: and removes the saver" test ! -e "$system32/PellinScr.scr"
install_elsewhere 32-bit
reinstall_elsewhere 32-bit
uninstall_ends_running_saver 32-bit wine
uninstall_fails_when_saver_stays 32-bit

finish
