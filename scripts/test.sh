#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   scripts/test.sh            normal build in build/
#   scripts/test.sh --asan     AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
#   --build-only (after either) builds and runs no test.
# Each step tells how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."
asan=false
build_only=false
for arg in "$@"; do
  case "$arg" in
    --asan) asan=true ;;
    --build-only) build_only=true ;;
    *) echo "usage: scripts/test.sh [--asan] [--build-only]" >&2; exit 2 ;;
  esac
done
source scripts/step.sh
step_teller=test.sh
if $asan; then step_teller="test.sh --asan"; fi
step install bash scripts/install-deps.sh
# The window-system tests skip when a program they drive is missing; here that is a fault, so
# that they run on a bare X server and under the window manager every time.
for tool in Xvfb xdotool xwininfo setxkbmap openbox wmctrl xclip dbus-daemon dbus-launch ibus-daemon ibus ss; do
  command -v "$tool" >/dev/null || { echo "missing $tool: the window-system tests cannot run" >&2; exit 1; }
done
# The printing tests start a print server of their own, with printers that write PDF files.
for tool in cupsd lpadmin; do
  PATH="$PATH:/usr/sbin" command -v "$tool" >/dev/null || { echo "missing $tool: the print server tests cannot run" >&2; exit 1; }
done
[[ -r /usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd ]] ||
  { echo "missing the PDF printer driver (cups-filters): the print server tests cannot run" >&2; exit 1; }
builddir=build
# Optimised without debug information: the suite builds markedly faster and runs the same code.
flags=(-DVYN_WERROR=ON -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG")
if $asan; then
  builddir=build-asan
  # Lightly optimised (-Og), with assertions and without debug information: the sanitizers see
  # the same memory faults as in a debug build, the suite builds and runs in a fraction of the
  # time, and reports still name each function of the stack. GCC instruments at -Og in less than
  # half the time it takes at -O1, and the suite runs as fast.
  # The benchmarks and the window-picture programs are built by the normal run, which shows that
  # they compile; no test runs them, and built again under the sanitizers they only cost time.
  flags=(-DVYN_WERROR=ON -DVYN_SANITIZE=ON -DVYN_BENCH=OFF -DVYN_PICTURE_TOOLS=OFF -DCMAKE_BUILD_TYPE=Release
         "-DCMAKE_CXX_FLAGS_RELEASE=-Og")
fi
jobs=$(nproc)
# The build runs the test programs too (to list their tests): it takes the tests' environment.
source scripts/own-environment.sh
step configure cmake -S . -B "$builddir" -G Ninja "${flags[@]}"
step build cmake --build "$builddir" -j "$jobs"
$build_only && exit 0
# A tree whose tests have not run yet takes the times they took in the other tree, where they
# have: ctest starts the longest first, and the run does not end on a long wait alone.
costs=Testing/Temporary/CTestCostData.txt
other=$($asan && echo build || echo build-asan)
if [[ ! -e "$builddir/$costs" && -e "$other/$costs" ]]; then
  mkdir -p "$(dirname "$builddir/$costs")"
  cp "$other/$costs" "$builddir/$costs"
fi
cd "$builddir"
# The tests that run in one process take twice as many at a time as there are cores: most wait
# for a print server, a port or a child. The window-system journeys each drive an X server, a
# window manager, input methods and the program under the sanitizers besides; twice as many of
# them as cores starve each other's answers past the bounds they check, so they take one a core.
status=0
step "unit tests" ctest --output-on-failure -j "$((2 * jobs))" --timeout 600 -E '^WindowSystem/' || status=$?
step journeys ctest --output-on-failure -j "$jobs" --timeout 600 -R '^WindowSystem/' || status=$?
exit "$status"
