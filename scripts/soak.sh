#!/usr/bin/env bash
# Runs the whole suite of a built tree again and again, the way the machines that run it differ:
# beside a load this script makes (busy loops, and programs starting and ending processes all the
# time) and, with --hostile, in the environment of a user's desktop session (its print server, its
# input method, its session bus and session manager, another language with a decimal comma,
# another time zone, its display, its folders and the program's own settings). Every test that
# failed is listed at the end with the runs it failed in; each run keeps its whole output and
# each failed test's own output in a folder of its own, so that the next failure can be read.
#
#   scripts/soak.sh [--build DIR] [--runs N] [--jobs J] [--busy B] [--churn C] [--hostile]
#                   [--cores LIST] [--out DIR] [-- ctest arguments...]
#
#   --build DIR   the built tree (build)               --runs N    runs of the suite (3)
#   --jobs J      ctest's parallel tests (nproc)       --busy B    busy loops beside it (nproc)
#   --churn C     loops that start and end processes (2)
#   --hostile     a desktop session's environment     --cores L   taskset's list, e.g. 0-1
#   --out DIR     where the runs are kept (/tmp/vyn-soak-<date>)
# Exits 0 when every run passed.
set -uo pipefail
cd "$(dirname "$0")/.."
build=build runs=3 jobs=$(nproc) busy=$(nproc) churn=2 hostile=0 cores="" out=""
extra=()
while (($#)); do
  case "$1" in
    --build) build=$2; shift ;;
    --runs) runs=$2; shift ;;
    --jobs) jobs=$2; shift ;;
    --busy) busy=$2; shift ;;
    --churn) churn=$2; shift ;;
    --hostile) hostile=1 ;;
    --cores) cores=$2; shift ;;
    --out) out=$2; shift ;;
    --) shift; extra=("$@"); break ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
[[ -f "$build/CTestTestfile.cmake" ]] || { echo "$build is no built tree (run scripts/test.sh first)" >&2; exit 2; }
build=$(cd "$build" && pwd)
out=${out:-/tmp/vyn-soak-$(date +%Y%m%d-%H%M%S)}
mkdir -p "$out"
out=$(cd "$out" && pwd)
scratch=$(mktemp -d /tmp/vyn-soak.XXXXXX)

# ---- the load: every process it starts is this script's, and ends with it
loads=()
stop_load() {
  local pid
  for pid in "${loads[@]}"; do kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null; done
  for pid in "${loads[@]}"; do wait "$pid" 2>/dev/null; done
  loads=()
}
hung=""
cleanup() {
  stop_load
  [[ -n "$hung" ]] && kill "$hung" 2>/dev/null && wait "$hung" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
start_load() {
  local i pin=()
  # Confined to cores, the suite meets its load on those cores.
  [[ -n "$cores" ]] && pin=(taskset -c "$cores")
  for ((i = 0; i < busy; i++)); do
    setsid "${pin[@]}" bash -c 'while :; do :; done' </dev/null >/dev/null 2>&1 &
    loads+=($!)
  done
  # Short-lived processes one after another, as a busy machine's builds and scripts start them:
  # process ids are handed out and freed all the time, and come round again.
  for ((i = 0; i < churn; i++)); do
    setsid "${pin[@]}" bash -c 'while :; do /bin/true; sh -c "sleep 0.0$((RANDOM % 9))" & /bin/true; wait; done' \
      </dev/null >/dev/null 2>&1 &
    loads+=($!)
  done
}

# ---- the hostile environment: what a user's desktop session has set
hostile_env=()
home_ro=()
if ((hostile)); then
  home="$scratch/desktop home"
  tmp="$scratch/a temporary folder, as some sessions name it"
  mkdir -p "$home/.cups" "$home/.config/Vyn" "$home/.local/share/Vyn" "$home/.config/ibus" "$scratch/run-user" \
    "$scratch/vyn-config" "$scratch/vyn-data" "$tmp"
  chmod 0700 "$scratch/run-user"
  # The user's own print server and printer choice, input method and compose table.
  printf 'ServerName 127.0.0.1:9\n' >"$home/.cups/client.conf"
  printf 'Default DesktopPrinter\n' >"$home/.cups/lpoptions"
  printf 'include "%%L"\n<Multi_key> <v> <y> : "WRONG"\n' >"$home/.XCompose"
  printf '[printer]\nname=DesktopPrinter\n' >"$scratch/vyn-config/VYN.INI"
  # A language with a decimal comma: the machine's, or one made here when it has none.
  lang=de_DE.UTF-8
  if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    if command -v localedef >/dev/null && localedef -i de_DE -f UTF-8 "$scratch/locales/de_DE.UTF-8" 2>/dev/null; then
      hostile_env+=("LOCPATH=$scratch/locales")
    else
      echo "no German locale here: the language is set without one" >&2
    fi
  fi
  # The session's parties, all of this script's own: a print server on a host that takes a
  # connection and never answers (over TCP, as a laboratory's print host is named), a session bus
  # that takes a connection and never answers, and a session manager whose socket is dead (its
  # file is there, nobody listens: the session ended without tidying up).
  python3 -c '
import os, socket, sys, time
tcp = socket.socket(socket.AF_INET)
tcp.bind(("127.0.0.1", 0))
tcp.listen(128)
held = [tcp]
bus = socket.socket(socket.AF_UNIX)
bus.bind(sys.argv[2])
bus.listen(128)
held.append(bus)
dead = socket.socket(socket.AF_UNIX)
dead.bind(sys.argv[3])
dead.close()
with open(sys.argv[1] + ".part", "w") as f:
    f.write(str(tcp.getsockname()[1]))
os.rename(sys.argv[1] + ".part", sys.argv[1])
while True:
    time.sleep(3600)
' "$scratch/print-port" "$scratch/run-user/bus" "$scratch/ice-dead" </dev/null >/dev/null 2>&1 &
  hung=$!
  for ((i = 0; i < 100; i++)); do [[ -s "$scratch/print-port" ]] && break; sleep 0.05; done
  [[ -s "$scratch/print-port" ]] || { echo "the hung print server did not start" >&2; exit 2; }
  [[ -e /tmp/.X11-unix/X4242 ]] && { echo "display :4242 is taken here: the session's display would answer" >&2; exit 2; }
  hostile_env+=(
    "CUPS_SERVER=127.0.0.1:$(cat "$scratch/print-port")" "PRINTER=DesktopPrinter" "LPDEST=DesktopPrinter"
    "CUPS_USER=labuser" "CUPS_ENCRYPTION=Required"
    "QT_IM_MODULE=ibus" "XMODIFIERS=@im=ibus" "GTK_IM_MODULE=ibus" "CLUTTER_IM_MODULE=ibus"
    "IBUS_USE_PORTAL=1" "IBUS_ENABLE_SYNC_MODE=0" "IBUS_ADDRESS_FILE=$home/.config/ibus/bus/desktop-unix-0"
    "XCOMPOSEFILE=$home/.XCompose" "XKB_DEFAULT_OPTIONS=compose:ralt"
    "DBUS_SESSION_BUS_ADDRESS=unix:path=$scratch/run-user/bus"
    "AT_SPI_BUS_ADDRESS=unix:path=$scratch/run-user/bus"
    "SESSION_MANAGER=local/desktop:$scratch/ice-dead,unix/desktop:$scratch/ice-dead"
    "DESKTOP_SESSION=gnome" "XDG_CURRENT_DESKTOP=GNOME" "XDG_SESSION_TYPE=x11" "XDG_SESSION_DESKTOP=gnome"
    "LANG=$lang" "LC_ALL=$lang" "LC_NUMERIC=$lang" "LANGUAGE=de:en" "TZ=Pacific/Chatham"
    "DISPLAY=:4242" "XAUTHORITY=$home/.Xauthority" "WAYLAND_DISPLAY=wayland-0"
    "HOME=$home" "XDG_RUNTIME_DIR=$scratch/run-user" "XDG_CONFIG_HOME=$home/.config"
    "XDG_DATA_HOME=$home/.local/share" "XDG_CACHE_HOME=$home/.cache" "XDG_DESKTOP_DIR=$home/Schreibtisch"
    "XDG_DATA_DIRS=/usr/share/gnome:/usr/local/share:/usr/share" "XDG_CONFIG_DIRS=/etc/xdg/xdg-gnome:/etc/xdg"
    "VYN_CONFIG_DIR=$scratch/vyn-config" "VYN_DATA_DIR=$scratch/vyn-data" "VYN_PROGRAM_FILES=$scratch/vyn-program"
    "TMPDIR=$tmp"
    "QT_QPA_PLATFORMTHEME=gtk3" "QT_SCALE_FACTOR=1.25" "QT_FONT_DPI=120" "QT_STYLE_OVERRIDE=fusion"
    "PATH=/usr/local/bin:/usr/bin:/bin:/usr/games"
    "QT_ACCESSIBILITY=1" "GTK_MODULES=gail:atk-bridge" "QT_QPA_PLATFORM=wayland;xcb"
  )
  # The home folder is read-only, as on a machine whose homes are served read-only: a bind mount
  # of its own in a mount namespace of the run's own (root writes through mere permissions).
  if unshare -m --propagation private true 2>/dev/null; then
    home_ro=(unshare -m --propagation private bash -c 'mount --bind -o ro "$0" "$0" && exec "$@"' "$home")
  else
    chmod -R a-w "$home"
    echo "no mount namespace here: the home folder is read-only by its permissions only" >&2
  fi
fi

# ---- the runs
declare -A failed_in=()
passes=0
for ((run = 1; run <= runs; run++)); do
  dir="$out/run-$run"
  mkdir -p "$dir"
  start_load
  started=$(date +%s)
  runner=(ctest --test-dir "$build" -j "$jobs" --timeout 600 --output-on-failure --output-log "$dir/ctest.log"
          "${extra[@]}")
  [[ -n "$cores" ]] && runner=(taskset -c "$cores" "${runner[@]}")
  # ctest sets the offscreen platform for the GUI tests itself; the rest is the session's.
  env "${hostile_env[@]}" "${home_ro[@]}" "${runner[@]}" >"$dir/console.log" 2>&1
  status=$?
  stop_load
  # The failed tests as this run's ctest listed them (the build's own list of the last failures
  # belongs to whichever run of that tree ended last).
  awk '/^The following tests FAILED:/ { list = 1; next }
       list && match($0, /^[ \t]*[0-9]+ - /) { line = substr($0, RLENGTH + 1); sub(/ \([^()]*\)$/, "", line)
                                                print "0:" line; next }
       list { list = 0 }' "$dir/console.log" >"$dir/failed.txt"
  ((status == 0)) && : >"$dir/failed.txt"
  # Each failed test's own output, out of the run's log.
  while IFS=: read -r _ name; do
    [[ -n "$name" ]] || continue
    failed_in[$name]+=" $run"
    awk -v t="$name" '
      /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / { keep = index($0, " " t " ") > 0 }
      /^[0-9]+% tests passed/ { keep = 0 }
      keep' "$dir/console.log" >"$dir/$(printf '%s' "$name" | tr '/ ' '__').log"
  done <"$dir/failed.txt"
  summary=$(grep -E '^[0-9]+% tests passed' "$dir/console.log" | tail -1)
  echo "run $run: $(($(date +%s) - started)) s, ${summary:-ctest ended with status $status}"
  ((status == 0)) && passes=$((passes + 1))
done

{
  echo "$passes of $runs runs passed (load: $busy busy loops, $churn churn loops; hostile=$hostile; jobs=$jobs${cores:+; cores $cores})"
  if ((${#failed_in[@]})); then
    echo "failed:"
    for name in "${!failed_in[@]}"; do echo "  $name: run${failed_in[$name]}"; done | sort
  fi
  echo "kept in $out"
} | tee "$out/summary.txt"
((passes == runs))
