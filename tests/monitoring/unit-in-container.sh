#!/bin/bash
# The installed package's monitor unit under a real systemd: a minimal Debian 12 root (built once
# by unit-root.sh, outside the clone) boots in a container with a private network, its writes kept
# in memory; the package is installed there and the set-up of docs/site-guide.md is walked: the
# options file, enable --now, the journal and curl. A simulated Tarsel-X runs in the container on a
# pseudo-terminal owned by the dialout group, as a USB adapter's port is; a drop-in adds only that
# port (and leaves the container's other ports alone). Checks: the chassis' metrics over HTTP, the
# metrics file readable by another user, Russian lines in the journal, the event log in the state
# directory, a down chassis still down after `systemctl restart`, and the sandbox refusing a write
# outside the unit's directories; node_exporter (Debian's) serving the metrics file through the
# site guide's link. SNMP as docs/snmp.md sets it up on Debian's snmpd as it comes (its AgentX
# folder made drwx------ at its first start): the monitor joins, a walk by number, a trap at
# snmptrapd for an outage and none for the healthy chassis, the outage across a restart with one
# alarm index and no second raise. Prometheus (Debian's, with its stock job "node" that reads the
# linked metrics file too) with the rules as step 5 loads them: the outage fires once. `--forget`
# as root keeps the file the monitor's. Needs root (systemd-nspawn, nsenter).
#
#   unit-in-container.sh PACKAGE.deb TARSEL-SIM
set -euo pipefail
deb=$(realpath "$1")
sim=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
serial=PSN000051170

if [ "$(id -u)" != 0 ]; then
    echo "needs root (systemd-nspawn)" >&2
    exit 1
fi
root=$("$here/unit-root.sh")
work=$(mktemp -d /var/tmp/tarsel-unit.XXXXXX)
package=$(basename "$deb")
cp "$deb" "$work/$package"
cp "$sim" "$work/tarsel-sim"
nspawn=
cleanup() {
    if [ -n "$nspawn" ] && kill -0 "$nspawn" 2> /dev/null; then
        kill -TERM "$nspawn" 2> /dev/null || true
        for _ in $(seq 1 100); do kill -0 "$nspawn" 2> /dev/null || break; sleep 0.2; done
        kill -KILL "$nspawn" 2> /dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

step() { echo "== $*"; }
fail() {
    echo "FAILED: $*" >&2
    if [ -n "${leader:-}" ]; then
        inside journalctl --no-pager -n 60 -u tarsel-monitor >&2 || true
    fi
    exit 1
}

# The writes of the boot go to memory (--volatile=overlay): the cached root stays as it was built.
systemd-nspawn --quiet --boot --register=no --keep-unit --volatile=overlay --private-network \
    --machine="tarsel-unit-$$" -D "$root" --bind-ro="$work:/mnt/test" \
    > "$work/console.log" 2>&1 < /dev/null &
nspawn=$!

# The container's init: the process named systemd below systemd-nspawn.
leader=
for _ in $(seq 1 150); do
    for pid in $(pgrep -P "$nspawn" 2> /dev/null) $(for c in $(pgrep -P "$nspawn" 2> /dev/null); do pgrep -P "$c"; done); do
        if [ "$(cat "/proc/$pid/comm" 2> /dev/null)" = systemd ]; then
            leader=$pid
        fi
    done
    [ -n "$leader" ] && break
    kill -0 "$nspawn" 2> /dev/null || { cat "$work/console.log" >&2; fail "the container did not boot"; }
    sleep 0.2
done
[ -n "$leader" ] || { cat "$work/console.log" >&2; fail "no init in the container"; }

inside() {
    nsenter --target "$leader" --mount --uts --ipc --net --pid --root --wd \
        env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"
}
# A command line of the site guide, as an administrator types it (as root: without sudo).
guide() {
    inside sh -c "cd /mnt/test && $1"
}
# Waits up to $1 seconds for the command to succeed.
until_true() {
    local seconds=$1
    shift
    for _ in $(seq 1 $((seconds * 5))); do
        if "$@" > /dev/null 2>&1; then return 0; fi
        sleep 0.2
    done
    return 1
}
# Checks on what a server answers, captured first: `grep -q` ending a pipe early would fail the
# pipe under pipefail.
scrape() { inside curl -s --max-time 5 "http://127.0.0.1:$1/metrics" || true; }
# Whether the metrics on TCP port $1 hold the line $2.
serves() {
    local text
    text=$(scrape "$1")
    grep -qxF -- "$2" <<< "$text"
}
# Whether the monitor's metrics answer and name no chassis $serial.
forgotten() {
    local text
    text=$(scrape 9738)
    grep -q '^# TYPE tarsel_chassis_up ' <<< "$text" && ! grep -qF "serial=\"$serial\"" <<< "$text"
}
# The site guide's look at the metrics.
guide_metrics() {
    local text
    text=$(guide "curl -s http://127.0.0.1:9738/metrics | grep tarsel_chassis_up" || true)
    grep -qxF -- "$1" <<< "$text"
}

step "boot"
until_true 120 inside systemctl is-system-running --wait \
    || [ "$(inside systemctl is-system-running || true)" = degraded ] \
    || fail "systemd did not finish booting"

# A root made by mmdebstrap has no /etc/hosts; an installed Debian names localhost there (Debian's
# stock Prometheus job "node" scrapes localhost:9100).
inside sh -c "[ -e /etc/hosts ] || printf '127.0.0.1 localhost\n::1 localhost ip6-localhost\n' > /etc/hosts"

step "install the package (site guide: Setting up a site, 1)"
guide "apt-get install -y ./$package" > "$work/install.log" 2>&1 \
    || { cat "$work/install.log" >&2; fail "the package did not install"; }
inside systemctl is-enabled tarsel-monitor > /dev/null 2>&1 && fail "the package enabled the unit"

step "a simulated chassis on a port of the dialout group"
inside mkdir -p /run/tarsel-sim
inside mkfifo /run/tarsel-sim/commands
# Read and write on the FIFO: the simulator never sees its commands end.
inside sh -c 'setsid /mnt/test/tarsel-sim --chassis tarselx --living off <> /run/tarsel-sim/commands > /run/tarsel-sim/out 2>&1 &'
until_true 30 inside grep -q ' on /dev/pts/' /run/tarsel-sim/out || fail "the simulator did not start"
pts=$(inside sed -n 's/^0: .* on \(\/dev\/pts\/[0-9]*\),.*/\1/p' /run/tarsel-sim/out)
inside chgrp dialout "$pts"
inside chmod 0660 "$pts"
inside ln -sf "$pts" /run/tarsel-sim/port

step "the test's drop-in: the simulator's port, no other port of the container"
execstart=$(inside systemctl show -P ExecStart tarsel-monitor | sed -n 's/.*argv\[\]=\([^;]*\) ;.*/\1/p')
case "$execstart" in
    "/usr/bin/tarselctl monitor "*) ;;
    *) fail "unexpected ExecStart: $execstart" ;;
esac
inside mkdir -p /etc/systemd/system/tarsel-monitor.service.d
inside sh -c "printf '[Service]\nExecStart=\nExecStart=%s --no-system-ports --port /run/tarsel-sim/port\n' \
    '$execstart' > /etc/systemd/system/tarsel-monitor.service.d/test-port.conf"

# A device allow-list by group is resolved when the unit starts and would keep out an adapter
# whose driver loads later. The container's systemd gets no device controller on every host, so
# the allow-list cannot be exercised here: the unit must declare none.
[ "$(inside systemctl show -P DeviceAllow tarsel-monitor)" = "" ] \
    && [ "$(inside systemctl show -P DevicePolicy tarsel-monitor)" = auto ] \
    || fail "the unit restricts devices: $(inside systemctl show -p DevicePolicy -p DeviceAllow tarsel-monitor)"

step "site guide 1: the state folder is there before the first start"
[ "$(inside stat -c %U /var/lib/tarsel-monitor)" = tarsel-monitor ] \
    || fail "no /var/lib/tarsel-monitor of the monitor's user after the installation"

step "site guide 2 and 3: options, enable --now"
guide "echo 'TARSEL_MONITOR_OPTIONS=--metrics-listen 0.0.0.0:9738 --exclude-port /dev/ttyS0' \
    | tee /etc/default/tarsel-monitor" > /dev/null
inside systemctl daemon-reload
guide "systemctl enable --now tarsel-monitor" > /dev/null 2>&1 || fail "enable --now failed"

step "the chassis' metrics over HTTP"
up="tarsel_chassis_up{model=\"Tarsel-X\",serial=\"$serial\",port=\"/run/tarsel-sim/port\"}"
until_true 60 guide_metrics "$up 1" \
    || fail "the chassis is not up in the metrics"

step "site guide 4: the metrics file through node_exporter's textfile collector"
guide "ln -s /run/tarsel-monitor/tarsel.prom /var/lib/prometheus/node-exporter/tarsel.prom"
# node_exporter sorts the labels by name.
sorted="tarsel_chassis_up{model=\"Tarsel-X\",port=\"/run/tarsel-sim/port\",serial=\"$serial\"}"
until_true 60 serves 9100 "$sorted 1" \
    || fail "node_exporter does not serve the chassis from the metrics file"
text=$(scrape 9100)
grep -q '^tarsel_monitor_textfile_timestamp_seconds ' <<< "$text" \
    || fail "node_exporter does not serve the file's time stamp"

step "Russian lines in the journal"
until_true 30 sh -c "nsenter --target $leader --mount --pid --root env -i LANG=C.UTF-8 journalctl -u tarsel-monitor | grep -F 'Найдено устройство Tarsel-X $serial на порту /run/tarsel-sim/port'" \
    || fail "no Russian line in the journal"

step "the metrics file, read by another user"
text=$(inside setpriv --reuid=nobody --regid=nogroup --clear-groups cat /run/tarsel-monitor/tarsel.prom) \
    || fail "the metrics file is not readable by nobody"
grep -q '^tarsel_monitor_textfile_timestamp_seconds ' <<< "$text" || fail "the metrics file has no time stamp"
grep -qxF "$up 1" <<< "$text" || fail "the metrics file lacks the chassis"

step "the event log in the state directory"
inside sh -c "grep -l 'Начало работы с устройством' /var/lib/tarsel-monitor/logs/${serial}_*.log" > /dev/null \
    || fail "no event log in /var/lib/tarsel-monitor/logs"

step "the sandbox: nothing writable outside the unit's directories"
mainpid=$(inside systemctl show -P MainPID tarsel-monitor)
if inside nsenter --target "$mainpid" --mount touch /usr/lib/tarsel-sandbox-check 2> "$work/touch.err"; then
    fail "the unit could write to /usr/lib"
fi
grep -q 'Read-only file system' "$work/touch.err" || { cat "$work/touch.err" >&2; fail "unexpected refusal"; }
inside nsenter --target "$mainpid" --mount touch /var/lib/tarsel-monitor/sandbox-check \
    || fail "the unit cannot write its state directory"

journal() { nsenter --target "$leader" --mount --pid --root env -i LANG=C.UTF-8 journalctl -u "$1"; }
# Whether the monitor's journal holds the line $1.
said() {
    local text
    text=$(journal tarsel-monitor || true)
    grep -qF -- "$1" <<< "$text"
}
# The notifications snmptrapd logged: $1 is 1 for tarselAlarmRaised, 2 for tarselAlarmCleared.
traps() {
    local text
    text=$(inside cat /run/trapd/traps.log 2> /dev/null || true)
    grep -c "32473\.0\.$1\b" <<< "$text" || true
}
# The index of the active chassisNotAnswering alarm (kind 1 in the alarm table's column 4).
alarm_index() {
    local text
    text=$(inside snmpwalk -v2c -c tarsel-noc -On 127.0.0.1 1.3.6.1.4.1.32473.1.3.1.4 2> /dev/null || true)
    sed -n 's/^\.1\.3\.6\.1\.4\.1\.32473\.1\.3\.1\.4\.\([0-9]*\) = INTEGER: 1$/\1/p' <<< "$text"
}
# How many TarselChassisDown alerts fire, as Prometheus' API counts them.
firing() {
    local text
    text=$(inside curl -s --max-time 5 'http://127.0.0.1:9090/api/v1/query?query=count(ALERTS%7Balertname%3D%22TarselChassisDown%22%2Calertstate%3D%22firing%22%7D)' || true)
    sed -n 's/.*"value":\[[0-9.]*,"\([0-9]*\)"\].*/\1/p' <<< "$text"
}

step "SNMP: Debian's snmpd as it comes, snmptrapd for the manager"
inside systemctl is-active snmpd > /dev/null || fail "snmpd does not run"
echo "AgentX folder as snmpd made it: $(inside stat -c '%A %U' /var/agentx 2> /dev/null || echo none)"
inside mkdir -p /run/trapd
inside sh -c "printf 'disableAuthorization yes\n' > /run/trapd/snmptrapd.conf"
inside sh -c "setsid /usr/sbin/snmptrapd -f -C -c /run/trapd/snmptrapd.conf -Lf /run/trapd/traps.log -On -F 'TRAP %v\n' udp:127.0.0.1:1162 < /dev/null > /dev/null 2>&1 &"

step "docs/snmp.md 1: the monitor's lines for snmpd, its AgentX folder"
# As written, the notifications to this container's snmptrapd and the community for its loopback
# (by address).
inside sh -c "cat > /etc/snmp/snmpd.conf.d/tarsel-monitor.conf" << 'EOF_SNMPD'
# The socket for subagents, readable and writable by the monitor's group.
agentXSocket /var/agentx/master
agentXPerms 0660 0750 Debian-snmp tarsel-monitor
trap2sink 127.0.0.1:1162 public
# A community of its own for the manager's hosts, reading the monitor's subtree only.
view tarselonly included .1.3.6.1.4.1.32473
rocommunity tarsel-noc 127.0.0.1 -V tarselonly
EOF_SNMPD
guide "install -d -m 0750 -o root -g tarsel-monitor /var/agentx && systemctl restart snmpd" \
    || fail "the AgentX folder's step failed"
until_true 30 inside test -S /var/agentx/master || fail "snmpd made no AgentX socket"
inside ls -ld /var/agentx /var/agentx/master
guide "setpriv --reuid tarsel-monitor --regid tarsel-monitor --init-groups test -w /var/agentx/master" \
    || fail "the monitor's user cannot reach the AgentX socket"

step "docs/snmp.md 2: --snmp on step 2's line"
guide "echo 'TARSEL_MONITOR_OPTIONS=--metrics-listen 0.0.0.0:9738 --exclude-port /dev/ttyS0 --snmp' \
    | tee /etc/default/tarsel-monitor" > /dev/null
inside systemctl restart tarsel-monitor
until_true 60 said 'SNMP: подключено к агенту (AgentX по умолчанию)' \
    || fail "the monitor did not join snmpd"
until_true 60 serves 9738 "$up 1" || fail "the chassis is not up after the restart with --snmp"

step "docs/snmp.md: the walk by number"
walked() {
    local text
    text=$(guide "snmpwalk -v2c -c tarsel-noc 127.0.0.1 1.3.6.1.4.1.32473" 2>&1 || true)
    grep -qF "\"$serial\"" <<< "$text"
}
until_true 30 walked \
    || fail "the walk does not show the chassis: $(guide "snmpwalk -v2c -c tarsel-noc 127.0.0.1 1.3.6.1.4.1.32473" 2>&1 | head -5)"

step "site guide 5: Prometheus with Debian's stock jobs, the rules and the job \"tarsel\""
inside sed -i 's|^rule_files:|rule_files:\n  - /usr/share/tarsel-control/prometheus/tarsel-alerts.yml|' /etc/prometheus/prometheus.yml
inside sh -c "cat >> /etc/prometheus/prometheus.yml" << 'EOF_PROMETHEUS'
  - job_name: tarsel
    scrape_interval: 15s
    static_configs:
      - targets: ['127.0.0.1:9738']
EOF_PROMETHEUS
# The server as it runs after its installation: the guide reloads it.
inside systemctl start prometheus \
    || fail "Prometheus does not start: $(journal prometheus | tail -20)"
guide "promtool check config /etc/prometheus/prometheus.yml && systemctl reload prometheus" > /dev/null \
    || fail "Prometheus' configuration as the guide makes it does not pass: $(journal prometheus | tail -20)"
scraped() {
    local text
    text=$(inside curl -s --max-time 5 'http://127.0.0.1:9090/api/v1/query?query=count(tarsel_chassis_up)' || true)
    grep -qF '"2"]' <<< "$text"
}
# The job "tarsel" and Debian's job "node" (node_exporter serving the linked file).
until_true 90 scraped || fail "Prometheus does not see the chassis under both jobs"
[ "$(traps 1)" = 0 ] || fail "a notification was raised for a chassis that answers"

step "a chassis unplugged: one trap, one alert, and it stays down through a restart"
inside sh -c 'echo unplug > /run/tarsel-sim/commands'
until_true 60 serves 9738 "$up 0" || fail "the unplugged chassis is not down"
raised_is() { [ "$(traps 1)" = "$1" ]; }
cleared_is() { [ "$(traps 2)" = "$1" ]; }
fires() { [ -n "$(firing)" ]; }
until_true 90 raised_is 1 \
    || fail "no tarselAlarmRaised at snmptrapd for the outage"
index=$(alarm_index)
[ -n "$index" ] || fail "no active alarm for the outage"
until_true 120 fires \
    || fail "TarselChassisDown did not fire"
[ "$(firing)" = 1 ] || fail "TarselChassisDown fires $(firing) times"
inside systemctl restart tarsel-monitor
until_true 60 said "Шасси Tarsel-X $serial (порт /run/tarsel-sim/port) известно по прошлой работе" \
    || fail "the restarted monitor did not name the known chassis"
until_true 60 serves 9738 "$up 0" || fail "after the restart the chassis is not reported down"
[ "$(inside systemctl show -P NRestarts tarsel-monitor)" = 0 ] || fail "the unit restarted by itself"
inside grep -q "$serial" /var/lib/tarsel-monitor/known-chassis.txt || fail "no known-chassis.txt"
# Past the hold of a minute after the start: the outage is not raised again.
sleep 70
[ "$(traps 1)" = 1 ] || fail "the outage was raised again after the restart ($(traps 1) raised)"
[ "$(traps 2)" = 0 ] || fail "the outage was cleared by the restart"
[ "$(alarm_index)" = "$index" ] || fail "the outage's alarm index changed from $index to $(alarm_index)"
[ "$(firing)" = 1 ] || fail "after the restart TarselChassisDown fires $(firing) times"

step "forgotten by the operator as root: no series any more, the file still the monitor's"
guide "tarselctl monitor --log-dir /var/lib/tarsel-monitor --forget $serial" > /dev/null \
    || fail "--forget failed"
[ "$(inside stat -c %U /var/lib/tarsel-monitor/known-chassis.txt)" = tarsel-monitor ] \
    || fail "--forget as root took the file from the monitor's user"
until_true 30 forgotten \
    || fail "the running monitor kept the forgotten chassis"
until_true 30 cleared_is 1 \
    || fail "no tarselAlarmCleared for the forgotten chassis"
cleared=$(inside cat /run/trapd/traps.log | grep "32473\.0\.2\b" || true)
grep -qF "32473.1.3.1.3.$index = INTEGER: -1" <<< "$cleared" \
    || fail "the clear does not name the outage's index $index: $cleared"
said 'Не удалось записать список известных шасси' \
    && fail "the monitor could not write its list after --forget"

step "stopped: the metrics file stays, its time stamp tells its age"
inside systemctl stop tarsel-monitor
inside test -f /run/tarsel-monitor/tarsel.prom || fail "the metrics file went with the stopped monitor"
text=$(scrape 9100)
grep -q '^tarsel_monitor_textfile_timestamp_seconds ' <<< "$text" \
    || fail "node_exporter lost the stopped monitor's file"
echo "unit under systemd: all checks passed"
