#!/bin/sh
# systemd-analyze verify on the monitor's unit as CMake configured it, with its ExecStart pointed
# at the freshly built tarselctl (verify insists that the command exists). Exit 77 (skipped) only
# where systemd-analyze is not installed.
set -eu
unit=$1
tarselctl=$2
installed_bindir=$3
if ! command -v systemd-analyze >/dev/null 2>&1; then
    echo "systemd-analyze is not installed (Debian package systemd): the unit is not verified"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed "s|$installed_bindir/tarselctl|$tarselctl|" "$unit" > "$work/tarsel-monitor.service"
grep -q "^ExecStart=$tarselctl monitor" "$work/tarsel-monitor.service"
# Any warning about the unit counts as a failure.
output=$(systemd-analyze verify "$work/tarsel-monitor.service" 2>&1) || { echo "$output"; exit 1; }
if [ -n "$output" ]; then
    echo "$output"
    exit 1
fi
echo "systemd-analyze verify: no findings"
