#!/bin/sh
# smilint (Debian's smitools) on the monitor's MIB at its strictest level: any line it prints, an
# error or a warning, fails the test (smilint itself exits 0 on most findings). The standard's
# base modules come from the machine where it has them, otherwise from the stand-ins in mibs/.
set -eu
mib=$1
standins=$(dirname "$0")/mibs
if ! command -v smilint >/dev/null 2>&1; then
    echo "smilint is not installed (Debian package smitools)"
    exit 1
fi
output=$(SMIPATH="$(dirname "$mib"):/usr/share/snmp/mibs/ietf:/usr/share/snmp/mibs/iana:/var/lib/mibs/ietf:$standins" \
    smilint -l 6 "$mib" 2>&1) || { echo "$output"; exit 1; }
if [ -n "$output" ]; then
    echo "$output"
    exit 1
fi
echo "smilint -l 6: $(basename "$mib") passes"
