#!/usr/bin/env bash
# The whole test suite: installs what is missing, then builds and runs every test twice,
# once with GCC and once with Clang under the address and undefined-behaviour sanitizers,
# both with warnings as errors, then gives every fuzz target a short run. Exits non-zero on any
# failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export KOVA_DISPLAY=headless

for flavour in release sanitize; do
    echo "== $flavour build"
    bash scripts/build.sh "$flavour"
    echo "== $flavour tests"
    ctest --test-dir "build/$flavour" --output-on-failure -j "$(nproc)" --timeout 600
done

echo "== fuzzing (short runs; longer ones: scripts/fuzz.sh NAME SECONDS)"
KOVA_FUZZ_SECONDS=${KOVA_FUZZ_SECONDS:-30} bash scripts/fuzz.sh
