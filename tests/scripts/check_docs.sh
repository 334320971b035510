#!/usr/bin/env bash
# Builds the docs target of the build in $1 and fails on any doxygen warning, printing them.
set -euo pipefail
build=$1
if ! command -v doxygen >/dev/null; then
    echo "check_docs: SKIPPED, doxygen is not installed (scripts/install-deps.sh installs it)"
    exit 77
fi
cmake --build "$build" --target docs >"$build/docs/build.log" 2>&1 || {
    cat "$build/docs/build.log"
    exit 1
}
log=$build/docs/warnings.log
[ -f "$build/docs/html/index.html" ] || { echo "check_docs: no docs/html/index.html"; exit 1; }
# The doc comments reach the pages: a class brief and a member's.
page=$build/docs/html/classCL__String.html
[ -f "$page" ] || { echo "check_docs: CL_String has no page"; exit 1; }
for text in "growable, NUL-terminated array of bytes" "capacity 12"; do
    grep -q "$text" "$page" || { echo "check_docs: the CL_String page lacks \"$text\""; exit 1; }
done
if [ -s "$log" ]; then
    echo "check_docs: doxygen warned:"
    cat "$log"
    exit 1
fi
echo "check_docs: reference documentation in $build/docs/html, no warnings"
