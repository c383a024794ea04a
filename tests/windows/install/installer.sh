#!/usr/bin/env bash
# The packages a Windows user downloads, made by scripts/package: the zip holds what it should,
# and the installer, run as a scripted install would run it, installs, reinstalls and uninstalls
# in fresh Wine prefixes of a 64-bit and a 32-bit Windows. The .scr files in both packages must be
# byte for byte the builds that the other tests ran. The caller provides DISPLAY (scripts/test-windows
# does) and runs it from anywhere.
set -uo pipefail
cd "$(dirname "$0")/../../.."
work="$PWD/build/windows/install-run"
prefix64="$work/prefix64"
prefix32="$work/prefix32"
export WINEPREFIX=$prefix64
. tests/windows/e2e/lib.sh

version=1.13w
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
    "PellinScr-$version/32-bit/PellinScr.scr PellinScr-$version/64-bit/PellinScr.scr PellinScr-$version/INSTALL.txt "
(cd "$work/zip" && cmake -E tar xf "$zip")
check "its 64-bit program is the tested 64-bit build" cmp -s "$work/zip/PellinScr-$version/64-bit/PellinScr.scr" build/windows/PellinScr.scr
check "its 32-bit program is the tested 32-bit build" cmp -s "$work/zip/PellinScr-$version/32-bit/PellinScr.scr" build/windows32/PellinScr.scr
check "its text has Windows line ends" grep -q $'\r$' "$work/zip/PellinScr-$version/INSTALL.txt"

# ---------------------------------------------------------------------------------------------
# The installer

# Two fresh prefixes, made side by side: a 64-bit Windows (with its 32-bit side) and a 32-bit one.
(WINEPREFIX=$prefix64 timeout 300 wine wineboot --init >/dev/null 2>&1) &
boot64=$!
(WINEPREFIX=$prefix32 WINEARCH=win32 timeout 300 wine wineboot --init >/dev/null 2>&1) &
boot32=$!
wait "$boot64" "$boot32"
for p in "$prefix64" "$prefix32"; do
    WINEPREFIX=$p timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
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
run_setup() {
    timeout 120 wine "$setup" "$@" >/dev/null 2>&1
}
uninstall() {
    timeout 60 wine "C:\\Program Files\\PellinScr\\Uninstall.exe" "$@" >/dev/null 2>&1
    local deadline=$((SECONDS + 60))
    while key_exists "$uninstall_key" || [ -e "$program_files/PellinScr/Uninstall.exe" ]; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.5
    done
}

# The installed saver, started full screen with the loader of its own kind, ended by a key.
installed_saver_runs() {
    local loader=$1
    "$loader" 'C:\windows\system32\PellinScr.scr' /s >/dev/null 2>>"$work/wine.log" &
    saver_pid=$!
    wait_x_window pellinscr.scr 30 || return 1
    sleep 1
    xdotool mousemove 500 400 key a
    wait_saver_exit 15
    [ "$saver_exit" = 0 ]
}

# 64-bit Windows: the 64-bit build in the real system32, reached by the 32-bit installer with the
# redirection turned off.
export WINEPREFIX=$prefix64
reg_view=(/reg:64)
system32="$prefix64/drive_c/windows/system32"
program_files="$prefix64/drive_c/Program Files"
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
wineserver -k 2>/dev/null

# 32-bit Windows: the 32-bit build in its only system32.
export WINEPREFIX=$prefix32
reg_view=()
system32="$prefix32/drive_c/windows/system32"
program_files="$prefix32/drive_c/Program Files"
run_setup /S
expect "32-bit: a silent install ends with exit code 0" "$?" 0
check "32-bit: it puts the 32-bit build into system32" cmp -s "$system32/PellinScr.scr" build/windows32/PellinScr.scr
expect "32-bit: the uninstall entry names it" "$(reg_value "$uninstall_key" DisplayName)" "REG_SZ PellinScr screen saver"
check "32-bit: the installed saver runs full screen and ends on a key" installed_saver_runs wine
check "32-bit: a silent uninstall finishes" uninstall /S
check "32-bit: and removes the saver" test ! -e "$system32/PellinScr.scr"

finish
