#!/usr/bin/env bash
# The Debian package of pellinscr, as a Debian or Ubuntu user meets it: built by CPack, checked by
# lintian, then installed with apt-get from the file, the installed program run by its name on a
# virtual screen, and removed with nothing of it left, all in a throwaway root: an overlay over
# this machine's own file system, in a mount namespace of the check's own, where a pellinscr the
# machine has is purged first. So the check passes whether or not this machine has pellinscr installed, and it checks
# that the machine's own install, or its absence, is left as it was. What the root changed goes
# with the namespace when the check ends. It needs root for that, and as another user runs itself
# through sudo, building the package as that user.
set -uo pipefail

# The rest runs in the namespace: the mounts it makes are seen by it alone and go when it ends.
if [ -z "${PELLINSCR_PACKAGE_NAMESPACE:-}" ]; then
    if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
    exec "${sudo[@]}" env PELLINSCR_PACKAGE_NAMESPACE=1 PELLINSCR_PACKAGE_BUILDER="$(id -un)" \
        unshare --mount --propagation private -- "$0" "$@"
fi
cd "$(dirname "$0")/../../.."
. tests/linux/e2e/lib.sh
as_builder=()
[ "${PELLINSCR_PACKAGE_BUILDER:-root}" = root ] || as_builder=(runuser -u "$PELLINSCR_PACKAGE_BUILDER" --)

# This machine's own pellinscr as dpkg records it (or that it has none), and each of its files:
# type, mode, owner, size and checksum.
own_install() {
    local path
    dpkg -s pellinscr 2>&1
    dpkg-query -L pellinscr 2>/dev/null | while IFS= read -r path; do
        if [ -d "$path" ] && [ ! -L "$path" ]; then
            echo "$path directory"
        else
            stat -c '%n %F %a %U:%G %s' "$path" 2>&1
            [ -f "$path" ] && sha256sum <"$path"
        fi
    done
}
own_install >"$RUN_DIR/own-install-before.txt"

# The throwaway root: a tmpfs holds the overlay's changes, over / as it is; the kernel's file
# systems and the X server's sockets are bound in.
root_base="$RUN_DIR/root"
root="$root_base/merged"
drop_root() { mountpoint -q "$root_base" && umount --recursive --lazy "$root_base"; }
trap 'cleanup_x11; drop_root' EXIT
mkdir -p "$root_base"
mount -t tmpfs pellinscr-root "$root_base"
mkdir "$root_base/upper" "$root_base/work" "$root"
mount -t overlay pellinscr-root -o "lowerdir=/,upperdir=$root_base/upper,workdir=$root_base/work" "$root" ||
    { echo "The throwaway root could not be made (an overlay over /)."; exit 1; }
for dir in proc sys dev; do mount --rbind "/$dir" "$root/$dir"; done
in_root() { chroot "$root" env DEBIAN_FRONTEND=noninteractive "$@"; }
installed() { in_root dpkg-query -W -f='${Status}' pellinscr 2>/dev/null | grep -q 'install ok installed'; }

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
"${as_builder[@]}" cmake --build "$BUILD_DIR" --target package >"$RUN_DIR/package.log" 2>&1
check "the package is built as pellinscr_${version}-1_<arch>.deb" test -s "$deb"

# lintian exits non-zero on any error; warnings and notes are shown, not failed, but for the
# notes on hardening: the program must have all that Debian builds its own with.
# Its temporary files go in the run's folder: it leaves some behind.
mkdir -p "$RUN_DIR/lintian-tmp"
TMPDIR="$RUN_DIR/lintian-tmp" lintian --fail-on error --display-info "$deb" >"$RUN_DIR/lintian.log" 2>&1
check "lintian finds no error in it" test $? -eq 0
expect "nor any hardening that is missing" "$(grep -o 'hardening-[a-z-]*' "$RUN_DIR/lintian.log" | sort -u | paste -sd ' ')" ""
sed 's/^/      /' "$RUN_DIR/lintian.log" | grep -v 'root privileges'
field() { dpkg-deb -f "$deb" "$1"; }
expect "its dependencies are computed from the program" \
    "$(field Depends | tr ',' '\n' | sed 's/ *(.*//; s/^ *//' | sort | tr '\n' ' ')" "libc6 libgcc-s1 libstdc++6 libwayland-client0 libx11-6 libxext6 libxrandr2 libxrender1 "
contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's#^\./#/#' | grep -v '/$' | sort)
expect "it holds the program, its link on the path, settings description, man page, copyright and changelog" \
    "$contents" "$(printf '%s\n' /usr/bin/pellinscr \
    /usr/libexec/xscreensaver/pellinscr /usr/share/doc/pellinscr/changelog.Debian.gz /usr/share/doc/pellinscr/copyright \
    /usr/share/man/man6/pellinscr.6.gz /usr/share/xscreensaver/config/pellinscr.xml)"
# Installed-Size as dpkg counts it, whatever file system the package was built on: each file's
# size in KiB rounded up, 1 for each folder and link (the top folder, ./, not among them).
counted_size() {
    dpkg-deb -c "$deb" | awk '$6 != "./" { n += substr($1, 1, 1) == "-" ? int(($3 + 1023) / 1024) : 1 } END { print n }'
}
expect "its Installed-Size counts its files, not the file system's folders" "$(field Installed-Size)" "$(counted_size)"

# Installed as the README says, by apt-get from the file, into a root that has no pellinscr.
in_root dpkg --purge pellinscr >"$RUN_DIR/apt.log" 2>&1
check "the throwaway root has no pellinscr of this machine's" test "$(installed && echo yes)" = ""
cp "$deb" "$root/tmp/"
in_root apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$deb")" >>"$RUN_DIR/apt.log" 2>&1
check "apt-get installs it" installed
program=/usr/libexec/xscreensaver/pellinscr
check "the installed program is stripped" test -z "$(readelf -S "$root$program" | grep -E '\.debug_|\.symtab')"
expect "it is built hardened" "$(hardening "$root$program")" "$hardened"
expect "and so is render-frames" "$(hardening "$RENDER_FRAMES")" "$hardened"
check "it is under 0.6 MB, as the README says" test "$(stat -c %s "$root$program")" -lt 600000
report "installed program: $(stat -c %s "$root$program") bytes, package: $(stat -c %s "$deb") bytes"
# Typed by its name, as the README's Wayland lines run it: the shell finds the link in /usr/bin,
# which leads to the program XScreenSaver runs.
expect "its name on the path is /usr/bin/pellinscr" "$(in_root sh -c 'command -v pellinscr')" /usr/bin/pellinscr
expect "a link to the program" "$(in_root readlink /usr/bin/pellinscr)" ../libexec/xscreensaver/pellinscr
expect "which the link leads to" "$(in_root readlink -f /usr/bin/pellinscr)" "$program"
answers_help() { in_root sh -c 'pellinscr --help' | grep -q -- -points; }
check "run by its name, the installed program answers --help" answers_help
expect "man finds its page" "$(in_root man -w pellinscr 2>/dev/null)" /usr/share/man/man6/pellinscr.6.gz

# The installed program shows the frame on a virtual screen, exactly as render-frames builds it:
# the X server runs outside the root, its sockets bound into it.
open_screen
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
installed_saver() { exec chroot "$root" sh -c 'exec pellinscr "$@"' pellinscr "$@"; }
SAVER=installed_saver
start_saver -root -frame 5500 -ticks 4321 -still
expected_window 1024 768 5500 4321 5000 "$RUN_DIR/expected.png"
check "run by its name, the installed program shows the frame on the root window" \
    wait_for_picture root "$RUN_DIR/expected.png" 10
stop_saver

in_root apt-get remove --purge -y -qq pellinscr >>"$RUN_DIR/apt.log" 2>&1
check "apt-get removes it" test "$(in_root dpkg-query -W -f='${Status}' pellinscr 2>/dev/null | grep -c 'install ok')" -eq 0
left=$(for f in $contents /usr/share/doc/pellinscr; do [ -e "$root$f" ] || [ -L "$root$f" ] && echo "$f"; done)
expect "nothing of it is left" "$left" ""

own_install >"$RUN_DIR/own-install-after.txt"
check "the machine's own install is left as it was" \
    diff "$RUN_DIR/own-install-before.txt" "$RUN_DIR/own-install-after.txt"

finish
