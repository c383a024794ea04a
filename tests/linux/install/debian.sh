#!/usr/bin/env bash
# The Debian package of pellinscr, as a Debian or Ubuntu user meets it: built by CPack, checked by
# lintian, installed with apt-get from the file, the installed program run on a virtual screen,
# then removed with nothing of it left. It installs and removes the package on this machine (as
# root, or through sudo), so it stops at once when a pellinscr package is installed already.
set -uo pipefail
cd "$(dirname "$0")/../../.."
. tests/linux/e2e/lib.sh

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
installed() { dpkg-query -W -f='${Status}' pellinscr 2>/dev/null | grep -q 'install ok installed'; }
if installed; then
    echo "A pellinscr package is installed already: remove it first (apt-get remove pellinscr)."
    exit 1
fi
remove_package() {
    installed && "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -qq pellinscr >>"$RUN_DIR/apt.log" 2>&1
}
trap 'remove_package; cleanup_x11' EXIT

# What Debian's hardening leaves in a program, as readelf shows it: every symbol bound at start,
# so that the relocated data can be made read-only (full RELRO); position-independent code; stack
# canaries; the C library's checked calls.
hardening() {
    local dynamic segments header symbols marks=()
    dynamic=$(readelf -dW "$1") segments=$(readelf -lW "$1") header=$(readelf -hW "$1")
    symbols=$(readelf --dyn-syms -W "$1")
    grep -q 'FLAGS.*BIND_NOW' <<<"$dynamic" && marks+=(bind-now)
    grep -q GNU_RELRO <<<"$segments" && marks+=(relro)
    grep -q 'Type: *DYN' <<<"$header" && marks+=(pie)
    grep -q ' __stack_chk_fail@' <<<"$symbols" && marks+=(stack-protector)
    grep -qE ' __[a-z]+_chk@' <<<"$symbols" && marks+=(fortify)
    echo "${marks[*]}"
}
hardened="bind-now relro pie stack-protector fortify"

version=$(sed -n 's/^project(PellinScr VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb="$PWD/$BUILD_DIR/package/pellinscr_${version}-1_$(dpkg --print-architecture).deb"
rm -f "$deb"
cmake --build "$BUILD_DIR" --target package >"$RUN_DIR/package.log" 2>&1
check "the package is built as pellinscr_${version}-1_<arch>.deb" test -s "$deb"

# lintian exits non-zero on any error; warnings and notes are shown, not failed, but for the
# notes on hardening: the program must have all that Debian builds its own with.
lintian --fail-on error --display-info "$deb" >"$RUN_DIR/lintian.log" 2>&1
check "lintian finds no error in it" test $? -eq 0
expect "nor any hardening that is missing" "$(grep -o 'hardening-[a-z-]*' "$RUN_DIR/lintian.log" | sort -u | paste -sd ' ')" ""
sed 's/^/      /' "$RUN_DIR/lintian.log" | grep -v 'root privileges'
field() { dpkg-deb -f "$deb" "$1"; }
expect "its dependencies are computed from the program" \
    "$(field Depends | tr ',' '\n' | sed 's/ *(.*//; s/^ *//' | sort | tr '\n' ' ')" "libc6 libgcc-s1 libstdc++6 libwayland-client0 libx11-6 libxext6 libxrandr2 "
contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's#^\./#/#' | grep -v '/$' | sort)
expect "it holds the program, its settings description, man page, copyright and changelog" "$contents" "$(printf '%s\n' \
    /usr/libexec/xscreensaver/pellinscr /usr/share/doc/pellinscr/changelog.Debian.gz /usr/share/doc/pellinscr/copyright \
    /usr/share/man/man6/pellinscr.6.gz /usr/share/xscreensaver/config/pellinscr.xml)"

# Installed as the README says, by apt-get from the file.
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >"$RUN_DIR/apt.log" 2>&1
check "apt-get installs it" installed
program=/usr/libexec/xscreensaver/pellinscr
check "the installed program is stripped" test -z "$(readelf -S "$program" | grep -E '\.debug_|\.symtab')"
expect "it is built hardened" "$(hardening "$program")" "$hardened"
expect "and so is render-frames" "$(hardening "$RENDER_FRAMES")" "$hardened"
check "it is under half a megabyte, as the README says" test "$(stat -c %s "$program")" -lt 524288
report "installed program: $(stat -c %s "$program") bytes, package: $(stat -c %s "$deb") bytes"
check "the installed program answers --help" sh -c "'$program' --help | grep -q -- -points"
expect "man finds its page" "$(man -w pellinscr 2>/dev/null)" /usr/share/man/man6/pellinscr.6.gz

# The installed program shows the frame on a virtual screen, exactly as render-frames builds it.
open_screen
SAVER=$program
start_saver -root -frame 5500 -ticks 4321 -still
expected_window 1024 768 5500 4321 5000 "$RUN_DIR/expected.png"
check "the installed program shows the frame on the root window" wait_for_picture root "$RUN_DIR/expected.png" 10
stop_saver

"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -qq pellinscr >>"$RUN_DIR/apt.log" 2>&1
check "apt-get removes it" test "$(dpkg-query -W -f='${Status}' pellinscr 2>/dev/null | grep -c 'install ok')" -eq 0
left=$(for f in $contents /usr/share/doc/pellinscr; do [ -e "$f" ] && echo "$f"; done)
expect "nothing of it is left" "$left" ""

finish
