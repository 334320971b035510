#!/usr/bin/env bash
# Installs the build in $1 into a scratch prefix under $2, then compiles, links and runs a small
# program against the installed copy through pkg-config, as an outside user would.
set -euo pipefail
build=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log"
pcdir=$(dirname "$(find "$work/prefix" -name kova.pc | head -n 1)")
export PKG_CONFIG_PATH=$pcdir
# The sanitizer build's library needs the sanitizer runtime at link time too.
extra=${KOVA_SANITIZE:+-fsanitize=$KOVA_SANITIZE}
${CXX:-c++} $extra "$here/outside.cpp" -o "$work/outside" $(pkg-config --cflags --libs kova)
"$work/outside"

# The same program through the installed CMake package.
cmake -S "$here/cmake_consumer" -B "$work/cmake_build" -DCMAKE_PREFIX_PATH="$work/prefix" \
    -DCMAKE_CXX_COMPILER="${CXX:-c++}" -DCMAKE_CXX_FLAGS="$extra" \
    -DCMAKE_EXE_LINKER_FLAGS="$extra" >"$work/cmake.log"
cmake --build "$work/cmake_build" >>"$work/cmake.log"
"$work/cmake_build/outside"

# A released block reads 0x03 through a dangling pointer, in a program built optimised. The
# sanitizer runtime rightly reports that read, so the sanitizer build leaves this out.
if [ -z "${KOVA_SANITIZE:-}" ]; then
    ${CXX:-c++} -O2 "$here/released_block.cpp" -o "$work/released_block" \
        $(pkg-config --cflags --libs kova)
    "$work/released_block"
fi
