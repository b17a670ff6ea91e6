#!/usr/bin/env bash
# Installs the built package with apt-get, runs both installed programs the way a site would
# first try them (no serial port of the machine, no display), purges the package and checks that
# it left nothing behind. Usage: tests/package/test-deb.sh build-deb/tarsel-control_<v>_<arch>.deb
set -euo pipefail

deb=$1
here=$(cd "$(dirname "$0")" && pwd)
sudo=""
[ "$(id -u)" = 0 ] || sudo=sudo
apt_get() { $sudo env DEBIAN_FRONTEND=noninteractive apt-get -y -qq --no-install-recommends "$@"; }
fail() { echo "test-deb: FAIL: $*" >&2; exit 1; }

case $deb in /*) ;; *) deb=./$deb ;; esac # apt-get takes a file only by its path
package=$(dpkg-deb -f "$deb" Package)
version=$(dpkg-deb -f "$deb" Version)
mapfile -t expected < <(grep -v '^#' "$here/installed-files" | grep .)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What the package holds.
dpkg-deb -c "$deb" | awk '{ sub(/^\./, "", $6); print $6 }' >"$work/contents"
for path in "${expected[@]}"; do
    grep -qxF "$path" "$work/contents" || fail "the package lacks $path"
done

# A package left installed by an interrupted run would hide what this one leaves behind.
if dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null | grep -q '^[ihc]'; then
    apt_get purge "$package"
fi

# The dependencies first, so that the snapshots differ by this package alone.
apt_get satisfy "$(dpkg-deb -f "$deb" Depends)"
snapshot() {
    find /usr /etc /opt /srv /var/lib/systemd -xdev 2>/dev/null | LC_ALL=C sort
}
snapshot >"$work/before"

apt_get install "$deb"
for path in "${expected[@]}"; do
    [ -e "$path" ] || fail "installing did not put $path in place"
done

# Run where a site would: an empty working directory and home, no display.
mkdir "$work/cwd" "$work/home"
cd "$work/cwd"
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" timeout 120 "$@"; }

if ! list=$(run /usr/bin/tarselctl --no-system-ports --simulate tarselx,tarsel list); then
    fail "tarselctl list exited with an error"
fi
printf '%s\n' "$list"
for serial in PSN000051170 02107; do
    grep -q "$serial" <<<"$list" || fail "tarselctl list did not show the chassis $serial"
done

if ! shown=$(run /usr/bin/tarsel-control --version); then
    fail "tarsel-control --version exited with an error without a display"
fi
printf '%s\n' "$shown"
grep -qF "${version%%-*}" <<<"$shown" || fail "tarsel-control --version does not say ${version%%-*}"
cd /

apt_get purge "$package"
if dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null | grep -q '^[ihc]'; then
    fail "$package is still known to dpkg after the purge"
fi
snapshot >"$work/after"
if ! diff "$work/before" "$work/after" >"$work/left"; then
    cat "$work/left" >&2
    fail "purging $package left the file system changed (above)"
fi
echo "test-deb: $package $version installs, runs and purges cleanly"
