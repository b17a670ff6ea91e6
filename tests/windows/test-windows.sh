#!/usr/bin/env bash
# The Windows build under Wine, as an operator's PC would run it: the installer installs silently,
# the installed programs answer --help and --version, tarselctl.exe reads a simulated Tarsel-X
# through socket:// (Debian's ser2net on 127.0.0.1 in front of the simulator's pseudo-terminal)
# with the same output as the Linux build, the window shows the chassis and writes its event log
# with the Russian text intact, the portable test units pass as Windows executables, and the
# silent uninstall removes the programs and leaves the operator's files. Wine runs only inside
# private-wine.sh's mount namespace (no serial device of the machine, no com* link).
#   test-windows.sh <Windows build folder> <installer> <Linux build folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
windows=$(cd "$1" && pwd) installer=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
linux=$(cd "$3" && pwd)

if [ "${TARSEL_PRIVATE_WINE:-}" != inside ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$here/private-wine.sh" "$0" "$@"
fi

work=$(mktemp -d)
pids=()
stop() {
    for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
    wait 2> /dev/null || true
    rm -rf "$work"
}
trap stop EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
ok() { echo "ok: $*"; }

# The simulator, kept running by a pipe that stays open, and ser2net in front of it.
mkfifo "$work/sim.in"
"$linux/sim/tarsel-sim" --chassis tarselx --living off < "$work/sim.in" > "$work/sim.log" 2>&1 &
pids+=($!)
exec 9> "$work/sim.in"
echo list >&9
for _ in $(seq 50); do grep -q ' on /dev/' "$work/sim.log" && break; sleep 0.1; done
pty=$(sed -n 's/.* on \(\/dev\/[^,]*\),.*/\1/p' "$work/sim.log" | head -n 1)
[ -n "$pty" ] || { cat "$work/sim.log"; echo "no simulated chassis" >&2; exit 1; }
port=$(( 20000 + RANDOM % 20000 ))
cat > "$work/ser2net.yaml" << YAML
connection: &chassis
    accepter: tcp(nodelay),127.0.0.1,$port
    connector: serialdev,$pty,19200n81,local
    options:
      kickolduser: false
      chardelay: false
YAML
ser2net -n -d -c "$work/ser2net.yaml" -P "$work/ser2net.pid" > "$work/ser2net.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do ss -ltn | grep -q "127.0.0.1:$port " && break; sleep 0.1; done
address=socket://127.0.0.1:$port

# The programs speak Russian, as on the operator's PC: the Linux build by LANGUAGE, Wine's Windows
# by its locale.
export LANGUAGE=ru
win() { LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 wine "$@"; }

# --- The installer, silently.
start=$(date +%s%N)
win "$installer" /S > "$work/install.log" 2>&1 || fail "installer exit code"
echo "installed in $(( ($(date +%s%N) - start) / 1000000 )) ms"
drop_com_links
folder="$WINEPREFIX/drive_c/Program Files/Tarsel Control"
for file in tarsel-control.exe tarselctl.exe uninstall.exe Qt5Core.dll platforms/qwindows.dll \
    translations/qtbase_ru.qm libstdc++-6.dll; do
    [ -f "$folder/$file" ] || fail "installer: $file missing"
done
entry() { find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/*' -name 'Демодуляторы*.lnk' | head -n 1; }
# Wine 8 writes no shell link for NSIS' CreateShortcut (no .lnk at all in the prefix): the entry is
# checked where one is made, and said to be unchecked where none is.
if [ -n "$(entry)" ]; then ok "Start-menu entry: $(entry | sed "s|$WINEPREFIX/drive_c|C:|")"
elif [ -z "$(find "$WINEPREFIX/drive_c" -name '*.lnk' | head -n 1)" ]; then
    echo "not checked: Wine made no shell link, so the Start-menu entry cannot be seen"
else fail "no Start-menu entry"; fi
ctl="C:\\Program Files\\Tarsel Control\\tarselctl.exe"
gui="C:\\Program Files\\Tarsel Control\\tarsel-control.exe"

# --- --help and --version, as the Linux build answers them (line ends aside).
same() { # name, Windows output file, Linux output file
    if diff <(tr -d '\r' < "$2") "$3" > "$work/diff" 2>&1; then ok "$1"; else
        fail "$1 differs from the Linux build:"; head -n 20 "$work/diff" >&2
    fi
}
for program in tarselctl tarsel-control; do
    for option in --version --help; do
        exe=$ctl; [ $program = tarsel-control ] && exe=$gui
        win "$exe" $option > "$work/win.txt" 2> /dev/null || fail "$program $option exit code"
        folder_linux=ctl; [ $program = tarsel-control ] && folder_linux=app
        "$linux/$folder_linux/$program" $option > "$work/linux.txt" 2> /dev/null
        same "$program $option" "$work/win.txt" "$work/linux.txt"
    done
done

# --- info and backup over socket://, against the Linux build's on the same chassis.
"$linux/ctl/tarselctl" --no-system-ports info "$address" > "$work/info-linux.txt"
win "$ctl" --no-system-ports info "$address" > "$work/info-win.txt" 2> "$work/info-win.err" ||
    fail "tarselctl.exe info: $(cat "$work/info-win.err")"
same "tarselctl.exe info" "$work/info-win.txt" "$work/info-linux.txt"
grep -q 'МГц\|MHz' "$work/info-linux.txt" || fail "info shows no slot table"
"$linux/ctl/tarselctl" --no-system-ports backup "$address" "$work/linux.xml" > /dev/null
win "$ctl" --no-system-ports backup "$address" 'Z:'"${work//\//\\}"'\win.xml' > /dev/null 2>&1 ||
    fail "tarselctl.exe backup"
if cmp -s <(tr -d '\r' < "$work/win.xml") "$work/linux.xml"; then ok "tarselctl.exe backup"
else fail "backups differ"; fi

# What the Windows build leaves out says so when asked for.
absent() { # what, expected text, arguments...
    local what=$1 text=$2
    shift 2
    if win "$ctl" --no-system-ports "$@" > "$work/absent.txt" 2>&1; then
        fail "$what: accepted"
    elif grep -q "$text" "$work/absent.txt"; then ok "$what refused with the reason"
    else fail "$what: $(head -n 3 "$work/absent.txt")"; fi
}
absent "rfc2217://" "libtelnet" info rfc2217://127.0.0.1:$port
absent "the metrics' HTTP server" "metrics-textfile" monitor --metrics-listen 127.0.0.1:9
absent "SNMP" "net-snmp" monitor --no-metrics-listen --snmp

# The exchange's time: each run of info is one identification and one configuration exchange
# after start-up; the start-up alone is --version's.
timing() { # command...
    local times=()
    for _ in 1 2 3 4 5; do
        local t0 t1
        t0=$(date +%s%N); "$@" > /dev/null 2>&1; t1=$(date +%s%N)
        times+=($(( (t1 - t0) / 1000000 )))
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n 3p
}
linux_info=$(timing "$linux/ctl/tarselctl" --no-system-ports info "$address")
linux_start=$(timing "$linux/ctl/tarselctl" --version)
win_info=$(timing win "$ctl" --no-system-ports info "$address")
win_start=$(timing win "$ctl" --version)
echo "figures: info median ${linux_info} ms Linux (start-up ${linux_start} ms), ${win_info} ms" \
    "under Wine (start-up ${win_start} ms): exchange $((linux_info - linux_start)) ms Linux," \
    "$((win_info - win_start)) ms Wine"

# --- The window, started as the Start-menu's shortcut starts it (in the program's folder).
data="$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/AppData/Roaming/Демодуляторы Tarsel и Tarsel-X"
(cd "$folder" && win "$gui" --no-system-ports --port "$address" > "$work/gui.log" 2>&1) &
gui_pid=$!
pids+=($gui_pid)
log=""
for _ in $(seq 300); do
    log=$(find "$data/logs" "$folder/logs" -name 'PSN000051170_*.log' 2> /dev/null | head -n 1 ||
        true)
    [ -n "$log" ] && grep -q 'Vomar' "$log" 2> /dev/null && break
    sleep 0.2
done
sleep 2
import -window root "${TARSEL_WINDOWS_SCREENSHOT:-$work/window.png}" 2> /dev/null || true
if [ -n "$log" ] && grep -q 'Начало работы с устройством' "$log"; then
    ok "event log in $(dirname "$log" | sed "s|$WINEPREFIX/drive_c|C:|") with its Russian text"
else
    fail "no event log with Russian text"; [ -n "$log" ] && head -n 5 "$log" >&2
fi
# Wine lets every user write into Program Files, which Windows does not: the logs go beside the
# program there, as in a portable copy, and to the user's data folder only where it cannot write.
if touch "$folder/.writable" 2> /dev/null; then
    rm -f "$folder/.writable"
    case "$log" in "$folder"/*) ok "logs beside the program, whose folder is writable here" ;;
        *) fail "logs not beside the program in a writable folder" ;; esac
else
    case "$log" in "$data"/*) ok "logs in the user's data folder" ;;
        *) fail "logs not in the data folder" ;; esac
fi
# Closed as a logoff would: the server ends every Windows process, then starts again.
wineserver -k 2> /dev/null || true
wait "$gui_pid" 2> /dev/null || true
wineserver -p > /dev/null 2>&1 < /dev/null
drop_com_links

# --- The portable test units as Windows executables.
# Qt's test library and offscreen platform come from the Qt they were built with.
qt=$(sed -n 's/^TARSEL_WINDOWS_QT:PATH=//p' "$windows/CMakeCache.txt")
runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
export WINEPATH="Z:${qt//\//\\}\\bin;Z:${runtime//\//\\};Z:\\usr\\x86_64-w64-mingw32\\lib"
export QT_PLUGIN_PATH="Z:${qt//\//\\}\\plugins"
# Test functions whose rows hold what only Unix has (symbolic links as port aliases, /proc, a
# pseudo-terminal's error texts, the Linux help's line ends, Qt's translations installed system-wide,
# a libtelnet build): they run and their failures are shown, but only a failure of any other function,
# or a unit that ends without its totals, fails the run.
unix_only="TestCommandLine::answersWithoutDisplay TestCommandLine::helpAndManualPageNameEveryOption
TestEventLog::unwritableFolderIsNamed TestLanguage::laterChoiceReplacesEarlier
TestLanguage::russianQtTexts TestMainWindow::emptyStateShowsSearchingText
TestMainWindow::firstRunIsCentredAndGeometryIsKept TestMainWindow::messagePatternCarriesTimeAndType
TestMainWindow::unusableGeometryGivesCentredDefault
TestNameRepository::keysXmlCannotCarryDoNotSpoilTheFile TestNetworkPort::lineFailureIsTheErrorString
TestPortExclusion::linkMadeAfterTheListStillMatches TestPortExclusion::matching"
units=0
passed=0
for test in $(find "$windows/tests" -name 'tst_*.exe' | sort); do
    name=$(basename "$test" .exe)
    # It runs the host's lrelease on the sources: a check of the tree, not of the program.
    [ "$name" = tst_translationfiles ] && continue
    units=$((units + 1))
    result="$work/$name.txt"
    (cd "$(dirname "$test")" && QT_QPA_PLATFORM=offscreen LANGUAGE=ru timeout 120 \
        env LANG=ru_RU.UTF-8 wine "$test" -o "Z:${result//\//\\},txt" > /dev/null 2>&1) || true
    if ! grep -q '^Totals:' "$result" 2> /dev/null; then
        fail "$name ended without its totals"
        continue
    fi
    unexpected=0
    while read -r function; do
        case " $(echo $unix_only) " in
        *" $function "*) echo "known on Wine: $function" ;;
        *) fail "$name: $function"; unexpected=1 ;;
        esac
    done < <(sed -n 's/^FAIL!  : \([A-Za-z_:]*\).*/\1/p' "$result" | sort -u)
    [ $unexpected = 0 ] && passed=$((passed + 1))
done
echo "test units: $passed of $units passed"

# --- The silent uninstall: the programs go, the operator's files stay.
# The uninstaller runs from a copy of itself and returns at once.
win "$folder/uninstall.exe" /S > /dev/null 2>&1 || true
for _ in $(seq 100); do [ -e "$folder/tarsel-control.exe" ] || break; sleep 0.2; done
sleep 1
[ ! -e "$folder/tarsel-control.exe" ] && [ ! -e "$folder/Qt5Core.dll" ] && ok "uninstalled" ||
    fail "uninstall left programs"
[ -z "$(entry)" ] || fail "uninstall left the Start-menu entry"
[ -n "$log" ] && [ -f "$log" ] && ok "the event log stays" || fail "uninstall removed the log"

if [ $failures -gt 0 ]; then
    echo "$failures failures" >&2
    exit 1
fi
echo "all Windows checks passed"
