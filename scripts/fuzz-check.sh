#!/usr/bin/env bash
# Builds every libFuzzer target with clang and runs each over its seed corpus, which the build
# writes with the program's own writers, then fuzzes it for a few seconds beyond the seeds with
# a fixed seed of the random generator, so that a run can be repeated. A target that no longer
# compiles, trips over one of its seeds or over an input found in its seconds fails the run;
# the input is kept as BUILD_DIR/fuzz/TARGET-crash-... (and its like) to be replayed with
# "BUILD_DIR/fuzz/TARGET FILE". Only the fuzz targets and the libraries they need are built,
# lightly optimised and without debug information, so the step stays short.
#   scripts/fuzz-check.sh [--build-only] [BUILD_DIR]      (default build-fuzz-check)
# --build-only builds the targets and seeds and runs none.
# FUZZ_SECONDS (default 5) sets each target's time beyond its seeds, FUZZ_SEED (default 1)
# the random generator's seed. Longer fuzzing of one target: fuzz/run.sh (see the README).
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=false
if [[ "${1:-}" == "--build-only" ]]; then
  build_only=true
  shift
fi
source scripts/step.sh
step_teller=fuzz-check.sh
step install bash scripts/install-deps.sh
builddir=${1:-build-fuzz-check}
jobs=$(nproc)
CC=clang CXX=clang++ step configure cmake -S . -B "$builddir" -G Ninja -DVYN_FUZZ=ON -DVYN_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1"
step build cmake --build "$builddir" -j "$jobs" --target fuzz_targets
$build_only && exit 0
runs_began=$SECONDS

# The targets start the toolkit: none of the caller's session (its buses, input method,
# display) reaches them, as none reaches the tests.
source scripts/own-environment.sh
# Leaks are judged with the test suites' suppressions, as fuzz/run.sh does.
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LSAN_OPTIONS
seconds=${FUZZ_SECONDS:-5}
seed=${FUZZ_SEED:-1}
found=$(mktemp -d)
trap 'rm -rf "$found" "$own_home"' EXIT
# One target's check; what it has to say goes to $found/TARGET.said, and a file
# $found/TARGET.passed marks a pass.
check() {
  local target=$1
  local seeds="$builddir/fuzz/seeds/$target"
  if [ -z "$(ls -A "$seeds" 2>/dev/null)" ]; then
    echo "fuzz target $target: FAILED (no seeds in $seeds)" >"$found/$target.said"
    return
  fi
  # What the seconds find goes to a folder of its own: the seeds stay as the build wrote them.
  mkdir -p "$found/$target"
  local args=(-seed="$seed" -max_total_time="$seconds" -timeout=60 -print_final_stats=1
              "-artifact_prefix=$builddir/fuzz/$target-")
  [ -f "fuzz/$target.dict" ] && args+=("-dict=fuzz/$target.dict")
  local log="$builddir/fuzz/$target.log"
  if "$builddir/fuzz/$target" "${args[@]}" "$found/$target" "$seeds" >"$log" 2>&1; then
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz target $target: $(find "$seeds" -type f | wc -l) seeds and ${runs:-?} runs in ${seconds} s, passed" \
      >"$found/$target.said"
    touch "$found/$target.passed"
  else
    { echo "fuzz target $target: FAILED (its output follows; repeat with -seed=$seed)"
      tail -n 60 "$log"; } >"$found/$target.said"
  fi
}
# A target is one process on one core, fuzzing for its seconds of the clock: as many run at a time
# as there are cores, each with the same seconds and seed as alone, and the step takes a fraction
# of the time. What each said is told in the targets' order once all have ended.
targets=()
for src in fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
running=0
for target in "${targets[@]}"; do
  if ((running >= jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
  check "$target" &
  running=$((running + 1))
done
wait
passed=0
failed=()
for target in "${targets[@]}"; do
  cat "$found/$target.said" 2>/dev/null || echo "fuzz target $target: FAILED (its check ended before it could tell why)"
  if [ -e "$found/$target.passed" ]; then
    passed=$((passed + 1))
  else
    failed+=("$target")
  fi
done
echo "fuzz-check.sh: runs took $(took "$runs_began")"
echo "fuzz: $passed passed, ${#failed[@]} failed"
((${#failed[@]} == 0))
