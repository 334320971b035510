#!/usr/bin/env bash
# Configures and builds one flavour of KOVA.
#   scripts/build.sh release   GCC, -Werror, build/release
#   scripts/build.sh sanitize  Clang, address + undefined sanitizers, -Werror, build/sanitize
#   scripts/build.sh bench     GCC, optimised, benchmarks on, build/bench
# Extra arguments go to cmake. KOVA_TARGETS="a b" builds only those targets (and what they need).
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=${1:-release}
shift || true
jobs=$(nproc)
case "$flavour" in
release)
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DKOVA_WERROR=ON "$@" ;;
sanitize)
    cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKOVA_WERROR=ON \
        -DKOVA_SANITIZE=address,undefined "$@" ;;
bench)
    cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DKOVA_BENCH=ON -DKOVA_TESTS=OFF "$@" ;;
fuzz)
    cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKOVA_FUZZ=ON -DKOVA_TESTS=OFF \
        -DKOVA_SHARED=OFF "$@" ;;
*)
    echo "usage: scripts/build.sh release|sanitize|bench|fuzz [cmake args]" >&2
    exit 2 ;;
esac
targets=()
for target in ${KOVA_TARGETS:-}; do
    targets+=(--target "$target")
done
cmake --build "build/$flavour" -j "$jobs" "${targets[@]}"
