#!/usr/bin/env bash
# Builds every libFuzzer target with clang and runs each once over its seed corpus: a target
# that no longer compiles, or that trips over one of its own seeds, fails the run. Only the
# fuzz targets and the libraries they need are built, lightly optimised and without debug
# information, so the step stays short.
#   scripts/fuzz-check.sh [BUILD_DIR]      (default build-fuzz-check)
# Longer fuzzing of one target: fuzz/run.sh (see the README).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
builddir=${1:-build-fuzz-check}
jobs=$(nproc)
CC=clang CXX=clang++ cmake -S . -B "$builddir" -G Ninja -DVYN_FUZZ=ON -DVYN_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1"
cmake --build "$builddir" -j "$jobs" --target fuzz_targets

# Leaks are judged with the test suites' suppressions, as fuzz/run.sh does.
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LSAN_OPTIONS
empty=$(mktemp -d)
trap 'rm -rf "$empty"' EXIT
passed=0
failed=()
for src in fuzz/fuzz_*.cpp; do
  target=$(basename "$src" .cpp)
  seeds="$builddir/fuzz/seeds/$target"
  # A target without seeds of its own runs once on the empty input.
  [ -d "$seeds" ] || seeds=$empty
  args=(-runs=0 -timeout=60 "-artifact_prefix=$builddir/fuzz/$target-")
  [ -f "fuzz/$target.dict" ] && args+=("-dict=fuzz/$target.dict")
  log="$builddir/fuzz/$target.log"
  if "$builddir/fuzz/$target" "${args[@]}" "$seeds" >"$log" 2>&1; then
    echo "fuzz target $target: $(find "$seeds" -type f | wc -l) seeds, passed"
    passed=$((passed + 1))
  else
    echo "fuzz target $target: FAILED (its output follows)"
    tail -n 60 "$log"
    failed+=("$target")
  fi
done
echo "fuzz: $passed passed, ${#failed[@]} failed"
((${#failed[@]} == 0))
