#!/usr/bin/env bash
# Runs a command with Wine in a mount namespace of its own, where no serial device of the machine
# can be reached: every /dev/ttyS* is /dev/null there (Wine maps COM1 to /dev/ttyS0, the machine's
# console on some hosts), and the Wine prefix, in a temporary folder unless WINEPREFIX names one,
# has no com* links. The command runs with WINEPREFIX set and a persistent wineserver, which is
# stopped at the end.
#   private-wine.sh <command> [arguments...]
set -euo pipefail

if [ "${TARSEL_PRIVATE_WINE:-}" != inside ]; then
    exec unshare --mount --propagation private env TARSEL_PRIVATE_WINE=inside "$0" "$@"
fi

for device in /dev/ttyS*; do
    [ -e "$device" ] && mount --bind /dev/null "$device"
done
# Nothing of the machine's is left: a serial device still there stops the run.
for device in /dev/ttyS*; do
    if [ -e "$device" ] && ! [ "$device" -ef /dev/null ]; then
        echo "private-wine: $device is still a device" >&2
        exit 1
    fi
done

own_prefix=""
if [ -z "${WINEPREFIX:-}" ]; then
    own_prefix=$(mktemp -d)
    export WINEPREFIX=$own_prefix
fi
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}

# Wine's device manager makes com* links at every start of the prefix.
drop_com_links() {
    find "$WINEPREFIX/dosdevices" -maxdepth 1 -iname 'com*' -exec rm -f {} + 2> /dev/null || true
}

cleanup() {
    wineserver -k 2> /dev/null || true
    wineserver -w 2> /dev/null || true
    [ -n "$own_prefix" ] && rm -rf "$own_prefix"
}
trap cleanup EXIT

wineboot -i > /dev/null 2>&1 < /dev/null
wineserver -w
drop_com_links
# From now on one server for the whole command, stopped by the clean-up.
wineserver -p > /dev/null 2>&1 < /dev/null
drop_com_links
export -f drop_com_links
"$@"
