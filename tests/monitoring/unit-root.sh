#!/bin/bash
# Builds (once) a minimal Debian 12 root that boots systemd in a container and runs the installed
# package: its runtime libraries, systemd, D-Bus, curl, node_exporter (which reads the monitor's
# metrics file), snmpd, snmptrapd and the SNMP tools, Prometheus (with procps: its unit reloads
# with kill), and what the test itself calls. The root is
# kept outside the clone, in $TARSEL_CI_CACHE (default /var/cache/tarsel-ci), keyed by a hash of
# the package list, so a new clone or a new CI run reuses it and a changed list builds a new one.
# Prints the root's path. The mirror is the machine's own apt sources.
set -euo pipefail

PACKAGES=(systemd dbus curl libqt5core5a libqt5serialport5 libqt5widgets5 libqt5dbus5
    libqt5network5 libcivetweb1 libtelnet2 libsnmp40 qttranslations5-l10n prometheus-node-exporter
    snmpd snmptrapd snmp prometheus procps)
SUITE=bookworm
cache=${TARSEL_CI_CACHE:-/var/cache/tarsel-ci}
key=$(printf '%s\n' "$SUITE" minbase "${PACKAGES[@]}" | sha256sum | cut -c1-16)
root=$cache/unit-root-$key

if [ -e "$root/.complete" ]; then
    echo "$root"
    exit 0
fi
if ! command -v mmdebstrap > /dev/null; then
    echo "mmdebstrap is not installed (Debian package mmdebstrap)" >&2
    exit 1
fi
mkdir -p "$cache"
# One builder at a time; a second caller waits for the first one's root.
exec 9> "$cache/unit-root-$key.lock"
flock 9
if [ -e "$root/.complete" ]; then
    echo "$root"
    exit 0
fi

sources=()
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list; do
    [ -s "$file" ] && grep -q 'debian' "$file" && sources+=("$file")
done
[ ${#sources[@]} -gt 0 ] || sources=(http://deb.debian.org/debian)

rm -rf "$root"
mkdir -p "$root"
include=$(IFS=,; echo "${PACKAGES[*]}")
mmdebstrap --quiet --variant=minbase --include="$include" "$SUITE" "$root" "${sources[@]}" >&2
touch "$root/.complete"
echo "$root"
