#!/usr/bin/env bash
# Builds the libFuzzer targets (Clang, address + undefined sanitizers) and runs each of them for
# KOVA_FUZZ_SECONDS seconds (default 60; the test command gives each 30) from its seed corpus:
# fuzz/corpus/<name>/ when that
# folder exists, else fuzz/corpus/. New inputs go to a scratch folder, never into the tree.
#   scripts/fuzz.sh              every target
#   scripts/fuzz.sh stream 3600  one target, an hour
set -euo pipefail
cd "$(dirname "$0")/.."
only=${1:-}
seconds=${2:-${KOVA_FUZZ_SECONDS:-60}}
bash scripts/build.sh fuzz >/dev/null
status=0
for target in build/fuzz/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=${target##*/fuzz_}
    [ -n "$only" ] && [ "$only" != "$name" ] && continue
    seeds=fuzz/corpus/$name
    [ -d "$seeds" ] || seeds=fuzz/corpus
    scratch=$(mktemp -d)
    echo "== fuzz $name for ${seconds}s"
    if ! "$target" -max_total_time="$seconds" -print_final_stats=0 "$scratch" "$seeds" \
        >"$scratch.log" 2>&1; then
        tail -n 60 "$scratch.log"
        echo "fuzz $name FAILED (crash input kept in the current folder)"
        status=1
    else
        grep -E '^Done|#[0-9]+.*DONE' "$scratch.log" | tail -n 1 || true
    fi
    rm -rf "$scratch" "$scratch.log"
done
exit $status
