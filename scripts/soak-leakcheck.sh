#!/usr/bin/env bash
# Runs a test program of a sanitizer build RUNS times under the CI's options,
# beside two other test programs looping on the same two cores, and counts
# the runs that fail: a fault that shows once in many runs (the leak check's
# at the program's end) shows here, or its absence does.
#   bash scripts/soak-leakcheck.sh [RUNS=200] [PROGRAM=test_sym_render] [CORES=0,1] [BUILD=build-ci]
# The log of each failed run is kept as $BUILD/soak/fail-<n>.log.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs=${1:-200} program=${2:-test_sym_render} cores=${3:-0,1} build=${4:-$root/build-ci}
out="$build/soak"; mkdir -p "$out"; rm -f "$out"/fail-*.log
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
cd "$build"
run() { taskset -c "$cores" "tests/$1" --gtest_shuffle --gtest_random_seed=1215; }
loop() { while :; do run "$1" >/dev/null 2>&1; done; }
loop test_kvlib & l1=$!
loop test_sym_foundation & l2=$!
trap 'kill $l1 $l2 2>/dev/null' EXIT
failed=0
for i in $(seq "$runs"); do
  run "$program" >"$out/run.log" 2>&1
  rc=$?
  echo "run $i: exit $rc"
  [ "$rc" -eq 0 ] || { failed=$((failed + 1)); cp "$out/run.log" "$out/fail-$i.log"; }
done
echo "$program: $runs runs, $failed failed"
[ "$failed" -eq 0 ]
