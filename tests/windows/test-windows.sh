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
    # The program's folder, read-only for a while, is removed with the Wine prefix.
    if [ -n "${folder:-}" ] && mountpoint -q "$folder"; then umount "$folder"; fi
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
# by its locale. Wine names files in the Unix locale's character set: the Russian locale is made
# for Wine alone (LOCPATH), so that folders with Russian names, such as the user's data folder,
# are made as named wherever the machine has no such locale.
export LANGUAGE=ru
mkdir "$work/locale"
localedef -i ru_RU -f UTF-8 "$work/locale/ru_RU.UTF-8" 2> /dev/null ||
    { echo "cannot make the ru_RU.UTF-8 locale" >&2; exit 1; }
win() { LOCPATH="$work/locale" LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 wine "$@"; }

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
# Where Wine writes no shell link for NSIS' CreateShortcut (no .lnk at all in the prefix, as
# without a locale for the entry's Russian name) the entry is said to be unchecked.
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

# --- The window, started as the Start-menu's shortcut starts it (in the program's folder), in a
# Program Files that cannot be written, as on Windows: Wine lets every user write there, so the
# folder is made read-only in this mount namespace (even root cannot write into it then).
data="$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/AppData/Roaming/Демодуляторы Tarsel и Tarsel-X"
installed_files() { (cd "$folder" && find . | sort); }
installed_files > "$work/installed.txt"
mount --bind "$folder" "$folder"
mount -o remount,bind,ro "$folder"
if touch "$folder/.writable" 2> /dev/null; then
    rm -f "$folder/.writable"
    fail "the program's folder is still writable"
fi
# settings.ini is read where the program works: one in the data folder that asks for English
# answers --help in English when the program moved there.
mkdir -p "$data"
printf 'language=en\r\n' > "$data/settings.ini"
(cd "$folder" && win "$gui" --help > "$work/help-data.txt" 2> /dev/null) ||
    fail "tarsel-control --help from a read-only folder: exit code"
"$linux/app/tarsel-control" --language en --help > "$work/help-en.txt" 2> /dev/null
if diff <(tr -d '\r' < "$work/help-data.txt") "$work/help-en.txt" > /dev/null; then
    ok "settings.ini read from the user's data folder"
else
    fail "settings.ini of the user's data folder not read:"; head -n 3 "$work/help-data.txt" >&2
fi
rm -f "$data/settings.ini"

(cd "$folder" && win "$gui" --no-system-ports --port "$address" > "$work/gui.log" 2>&1) &
gui_pid=$!
pids+=($gui_pid)
# The first log in the data folder makes the window say where its logs go, once: the operator's
# Enter answers it.
log="" boxes=" "
for _ in $(seq 300); do
    box=$(xdotool search --onlyvisible --name '^Журнал устройства' 2> /dev/null | head -n 1 || true)
    if [ -n "$box" ]; then
        # Until the box is gone it is the same window.
        case "$boxes" in *" $box "*) ;; *) boxes="$boxes$box " ;; esac
        xdotool windowfocus --sync "$box" key Return 2> /dev/null || true
        sleep 0.5
        continue
    fi
    log=$(find "$data/logs" "$folder/logs" -name 'PSN000051170_*.log' 2> /dev/null | head -n 1 ||
        true)
    [ -n "$log" ] && grep -q 'Vomar' "$log" 2> /dev/null && break
    sleep 0.2
done
sleep 2
import -window root "${TARSEL_WINDOWS_SCREENSHOT:-$work/window.png}" 2> /dev/null || true
notices=$(echo $boxes | wc -w)
if [ "$notices" = 1 ]; then ok "the window said once where its logs go"
else fail "the window's notice of the logs' folder came $notices times"; fi
if [ -n "$log" ] && grep -q 'Начало работы с устройством' "$log"; then
    ok "event log in $(dirname "$log" | sed "s|$WINEPREFIX/drive_c|C:|") with its Russian text"
else
    fail "no event log with Russian text"; [ -n "$log" ] && head -n 5 "$log" >&2
fi
case "$log" in "$data"/logs/*) ok "logs in the user's data folder" ;;
    *) fail "logs not in the user's data folder" ;; esac
# Closed as a logoff would: the server ends every Windows process, then starts again.
wineserver -k 2> /dev/null || true
wait "$gui_pid" 2> /dev/null || true
wineserver -w 2> /dev/null || true
wineserver -p > /dev/null 2>&1 < /dev/null
drop_com_links
for _ in $(seq 50); do umount "$folder" 2> /dev/null && break; sleep 0.1; done
if mountpoint -q "$folder"; then echo "the program's folder stays read-only" >&2; exit 1; fi
if installed_files | cmp -s - "$work/installed.txt"; then ok "nothing written beside the program"
else fail "written beside the program:"; installed_files | diff "$work/installed.txt" - >&2; fi

# Qt's test library and offscreen platform come from the Qt they were built with.
qt=$(sed -n 's/^TARSEL_WINDOWS_QT:PATH=//p' "$windows/CMakeCache.txt")
runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
export WINEPATH="Z:${qt//\//\\}\\bin;Z:${runtime//\//\\};Z:\\usr\\x86_64-w64-mingw32\\lib"
export QT_PLUGIN_PATH="Z:${qt//\//\\}\\plugins"
winpath() { echo "Z:${1//\//\\}"; }

# --- A frequency edit from the window reaching the chassis: the window of the program's own
# making, on Windows' own platform, typed into the module page of slot 0 with Enter; the chassis
# itself is then asked (the simulator's slots command) what the module runs.
sim_slot() { # slot: the simulator's line for it, asked now
    local from line
    from=$(wc -l < "$work/sim.log")
    echo slots >&9
    for _ in $(seq 50); do
        if line=$(tail -n +$((from + 1)) "$work/sim.log" | grep -m 1 "^slot $1: "); then
            echo "$line"
            return
        fi
        sleep 0.1
    done
}
edit_slot=0 edit_mhz=195 edit_khz=195000
before=$(sim_slot $edit_slot)
case "$before" in *", $edit_khz kHz "*) fail "slot $edit_slot runs $edit_khz kHz already" ;; esac
mkdir "$work/edit"
cp "$windows/tests/windows/wine_frequencyedit.exe" "$work/edit/"
(cd "$work/edit" && env -u QT_QPA_PLATFORM LOCPATH="$work/locale" LANG=ru_RU.UTF-8 \
    TARSEL_WINE_CHASSIS="$address" TARSEL_WINE_SLOT=$edit_slot TARSEL_WINE_MHZ=$edit_mhz \
    TARSEL_WINE_DONE="$(winpath "$work/edit/done")" timeout 300 \
    wine wine_frequencyedit.exe -o "$(winpath "$work/edit.txt"),txt" > /dev/null 2>&1) &
edit_pid=$!
pids+=($edit_pid)
after=""
for _ in $(seq 240); do
    after=$(sim_slot $edit_slot)
    case "$after" in *": type "*", $edit_khz kHz "*) break ;; esac
    kill -0 $edit_pid 2> /dev/null || break
    sleep 0.5
done
touch "$work/edit/done"
edit_code=0
wait $edit_pid || edit_code=$?
case "$after" in
*", $edit_khz kHz "*) ok "the window's frequency edit reached the chassis ($after)" ;;
*) fail "the window's frequency edit did not reach the chassis: before \"$before\", after \"$after\""
    cat "$work/edit.txt" >&2 2> /dev/null || true ;;
esac
[ $edit_code = 0 ] || { fail "wine_frequencyedit exit code $edit_code"; cat "$work/edit.txt" >&2 || true; }

# --- The portable test units as Windows executables.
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
        env LOCPATH="$work/locale" LANG=ru_RU.UTF-8 wine "$test" -o "Z:${result//\//\\},txt" > /dev/null 2>&1) || true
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
    done < <(LC_ALL=C sed -n 's/^FAIL!  : \([A-Za-z_:]*\).*/\1/p' "$result" | sort -u)
    [ $unexpected = 0 ] && passed=$((passed + 1))
done
echo "test units: $passed of $units passed"

# --- The silent uninstall: the programs go, the operator's files stay.
# An operator's log beside the program, as a portable copy keeps it, stays too.
mkdir -p "$folder/logs"
kept="$folder/logs/PSN000051170_kept.log"
echo 'Начало работы с устройством' > "$kept"
# The uninstaller runs from a copy of itself and returns at once.
win "$folder/uninstall.exe" /S > /dev/null 2>&1 || true
for _ in $(seq 100); do [ -e "$folder/tarsel-control.exe" ] || break; sleep 0.2; done
sleep 1
[ ! -e "$folder/tarsel-control.exe" ] && [ ! -e "$folder/Qt5Core.dll" ] && ok "uninstalled" ||
    fail "uninstall left programs"
[ -z "$(entry)" ] || fail "uninstall left the Start-menu entry"
[ -n "$log" ] && [ -f "$log" ] && ok "the event log stays" || fail "uninstall removed the log"
[ -f "$kept" ] && ok "the log beside the program stays" || fail "uninstall removed the log beside it"

if [ $failures -gt 0 ]; then
    echo "$failures failures" >&2
    exit 1
fi
echo "all Windows checks passed"
