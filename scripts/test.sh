#!/usr/bin/env bash
# Sets up, builds and runs every test, the way the CI does: one clang 19 build
# (the `ci` preset of CMakePresets.json, in build-ci/) under AddressSanitizer
# and UndefinedBehaviorSanitizer with libFuzzer's coverage, so that the same
# libraries serve the tests and the fuzz targets (the test programs and the
# sample host go without the coverage instrumentation, which only fuzzing
# needs). Warnings are errors here (KV_WERROR). The build also compiles every
# platform and library header alone (target check_headers). Then every fuzz
# target runs for a bounded time on its seed corpus.
#
# The `dev` preset (GCC, optimised, no sanitizers) is the everyday build; its
# tests are the same (`ctest --preset dev`), and it builds the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
# The includes against the table of allowed edges between folders, before any build.
python3 scripts/check-includes.py
# Attribute ids only as their generated SymAttr:: names, never as numbers.
python3 scripts/check-attr-ids.py
# Every method of every face of the library has its place beside a lockout:
# a row of the held-back table, or a reasoned entry of its lists.
python3 scripts/check-face-methods.py
cmake --preset ci -DKV_WERROR=ON >/dev/null
# One build for everything, the header check included, so no core waits for
# the last objects of one target list before the next starts.
cmake --build --preset ci -j "$jobs" --target all check_headers
ctest --preset ci -j "$jobs"
# A smoke run: each target for 5 seconds (30 by default when run by hand).
FUZZ_BUILD="$PWD/build-ci" FUZZ_SECONDS="${FUZZ_SECONDS:-5}" bash scripts/fuzz.sh
