#!/bin/sh
# Runs a test with a name resolver of its own, so that no name it looks up ever reaches the
# machine's name server:
#
#   private-resolver.sh COMMAND [ARGUMENTS...]
#
# The command runs in private mount and network namespaces. Its network has only the loopback
# interface, up, with 127.0.0.1 and ::1 (and 192.0.2.1 and fd53::1): whatever it starts (a serial device server, a fake name
# server) is its own, and nothing it sends can leave. /etc/resolv.conf names the loopback name
# server 127.0.0.254 (where nothing listens unless the test starts its own server there, on port
# 53) with one attempt of one second, and /etc/nsswitch.conf asks the hosts file, then that name
# server. The command sees TARSEL_PRIVATE_RESOLVER=127.0.0.254.
#
# Where the namespaces cannot be made the test fails here, loudly: it never runs against the
# machine's resolver.
set -eu

NAMESERVER=127.0.0.254

fail() {
    echo "private-resolver.sh: $*; the test does not run against the machine's resolver" >&2
    exit 125
}

if [ "$#" -eq 0 ]; then
    echo "usage: private-resolver.sh COMMAND [ARGUMENTS...]" >&2
    exit 2
fi

if [ "${TARSEL_PRIVATE_RESOLVER_INSIDE:-}" != 1 ]; then
    command -v unshare >/dev/null 2>&1 || fail "unshare is not installed"
    export TARSEL_PRIVATE_RESOLVER_INSIDE=1
    # A user namespace only where root's own namespaces are out of reach.
    options="--mount --propagation private --net"
    [ "$(id -u)" -eq 0 ] || options="--map-root-user $options"
    # Tried first, so that the namespaces' failure is told apart from the test's.
    # shellcheck disable=SC2086
    unshare $options true || fail "cannot make private mount and network namespaces"
    # shellcheck disable=SC2086
    exec unshare $options -- "$0" "$@"
fi

# Inside the namespaces. The files are removed once mounted: the mounts keep them.
files=$(mktemp -d "${TMPDIR:-/tmp}/private-resolver.XXXXXX") || fail "cannot make a folder"
printf 'nameserver %s\noptions timeout:1 attempts:1\n' "$NAMESERVER" >"$files/resolv.conf"
printf 'hosts: files dns\n' >"$files/nsswitch.conf"

ip link set lo up 2>/dev/null || fail "cannot bring up the loopback interface (ip from iproute2)"
# Programs that ask for addresses "as configured" (AI_ADDRCONFIG: ser2net's listening address) find
# none on a network of loopback addresses only; one documentation address of each family on the
# loopback interface counts as configured, and still reaches nothing beyond it.
ip addr add 192.0.2.1/32 dev lo && ip addr add fd53::1/128 dev lo \
    || fail "cannot give the loopback interface its addresses"
mount --bind "$files/resolv.conf" /etc/resolv.conf || fail "cannot replace /etc/resolv.conf"
mount --bind "$files/nsswitch.conf" /etc/nsswitch.conf || fail "cannot replace /etc/nsswitch.conf"
# What the command will read is checked, not assumed.
grep -qx "nameserver $NAMESERVER" /etc/resolv.conf || fail "/etc/resolv.conf was not replaced"
grep -qx 'hosts: files dns' /etc/nsswitch.conf || fail "/etc/nsswitch.conf was not replaced"
[ "$(ip -o link show up | grep -vc ': lo:')" -eq 0 ] || fail "the network is not private"

rm -rf "$files"

export TARSEL_PRIVATE_RESOLVER="$NAMESERVER"
unset TARSEL_PRIVATE_RESOLVER_INSIDE
exec "$@"
