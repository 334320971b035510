#!/usr/bin/env bash
# Installs the build in $1 into a scratch prefix under $2, then compiles, links and runs small
# programs against the installed copy as an outside user would: through pkg-config (kova: the
# shared libraries, kova-static: the archives) and through the CMake package (shared by
# default, static with KOVA_USE_STATIC_LIBS). Programs on the shared libraries must really load
# them from the prefix, and the libraries must export the public interface and nothing else.
set -euo pipefail
build=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log"
pcdir=$(dirname "$(find "$prefix" -name kova.pc | head -n 1)")
libdir=$(dirname "$pcdir")
export PKG_CONFIG_PATH=$pcdir
export KOVA_DISPLAY=headless
cxx=${CXX:-c++}
# The sanitizer build's library needs the sanitizer runtime at link time too.
extra=${KOVA_SANITIZE:+-fsanitize=$KOVA_SANITIZE}
shared=0
[ -e "$libdir/libkova_base.so" ] && shared=1
major=$(sed -n 's/^Version: *\([0-9]*\)\..*/\1/p' "$pcdir/kova.pc")

fail() {
    echo "check_install: $*" >&2
    exit 1
}

# Runs an outside program; outside_app must end with ApplicationMain's status, 7.
run() {
    local program=$1 status=0
    "$program" || status=$?
    case "$(basename "$program")" in
    outside_app*) [ "$status" -eq 7 ] || fail "$program ended with $status, not 7" ;;
    *) [ "$status" -eq 0 ] || fail "$program ended with $status" ;;
    esac
}

# A program on the archives loads no library of KOVA's.
check_links() {
    local program=$1 kind=$2 loaded
    loaded=$(ldd "$program")
    loaded=$(grep -o '/[^ ]*libkova[^ ]*' <<<"$loaded" || true)
    if [ "$kind" = static ]; then
        [ -z "$loaded" ] || fail "$program, linked statically, loads $loaded"
        return
    fi
    # Every program loads the foundation layer, whose operator new it takes; each layer it
    # loads comes from the prefix.
    grep -qx "$libdir/libkova_base.so.$major" <<<"$loaded" ||
        fail "$program does not load $libdir/libkova_base.so.$major (ldd: $loaded)"
    while read -r path; do
        [ "$(dirname "$path")" = "$libdir" ] || fail "$program loads $path"
    done <<<"$loaded"
}

build_pkg_config() {
    local package=$1 name=$2 source=$3
    local cflags libs
    cflags=$(pkg-config --cflags "$package")
    libs=$(pkg-config --libs "$package")
    # shellcheck disable=SC2086
    $cxx $extra "$here/$source" -o "$work/$name" $cflags $libs -Wl,-rpath,"$libdir"
}

# The libraries themselves: the soname carries the major version, the public interface is
# exported and the layers' internals (the kova:: namespaces) are not.
if [ "$shared" = 1 ]; then
    for layer in base platform ui; do
        lib=$libdir/libkova_$layer.so
        soname=$(readelf -d "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
        [ "$soname" = "libkova_$layer.so.$major" ] || fail "$lib has soname '$soname'"
        [ -e "$libdir/$soname" ] || fail "$libdir/$soname is missing"
        exported=$(nm -DC --defined-only "$lib")
        internal=$(echo "$exported" | grep -c '^[0-9a-f]* [A-Za-z] kova::' || true)
        [ "$internal" -eq 0 ] || fail "$lib exports $internal internal symbols"
    done
    # (grep -q reads from variables: ending a pipe early would fail it under pipefail.)
    base_symbols=$(nm -DC --defined-only "$libdir/libkova_base.so")
    platform_symbols=$(nm -DC --defined-only "$libdir/libkova_platform.so")
    grep -q ' T CL_String::Find(' <<<"$base_symbols" ||
        fail "libkova_base.so does not export CL_String::Find"
    grep -q ' T operator new(unsigned long)$' <<<"$base_symbols" ||
        fail "libkova_base.so does not export operator new"
    grep -q ' T WinInitialize(' <<<"$platform_symbols" ||
        fail "libkova_platform.so does not export WinInitialize"
    archive_symbols=$(nm -C --defined-only "$libdir/libkova_platform.a" 2>/dev/null)
    internal=$(sed -n 's/^[0-9a-f]* T \(kova::pm::[A-Za-z_:]*\)(.*/\1/p' <<<"$archive_symbols" |
        sed -n 1p)
    [ -n "$internal" ] || fail "found no internal function in libkova_platform.a to look for"
    if grep -qF " $internal(" <<<"$platform_symbols"; then
        fail "libkova_platform.so exports the internal $internal"
    fi
fi

# pkg-config, each kind.
kinds=(static)
[ "$shared" = 1 ] && kinds+=(shared)
for kind in "${kinds[@]}"; do
    package=kova-static
    [ "$kind" = shared ] && package=kova
    for source in outside outside_app; do
        build_pkg_config "$package" "${source}_pc_$kind" "$source.cpp"
        check_links "$work/${source}_pc_$kind" "$kind"
        run "$work/${source}_pc_$kind"
    done
done

# The CMake package, each kind.
for kind in "${kinds[@]}"; do
    static=OFF
    [ "$kind" = static ] && static=ON
    dir=$work/cmake_$kind
    cmake -S "$here/cmake_consumer" -B "$dir" -DCMAKE_PREFIX_PATH="$prefix" \
        -DKOVA_USE_STATIC_LIBS=$static -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$extra" \
        -DCMAKE_EXE_LINKER_FLAGS="$extra" >"$work/cmake_$kind.log"
    cmake --build "$dir" >>"$work/cmake_$kind.log"
    for program in outside outside_app; do
        check_links "$dir/$program" "$kind"
        run "$dir/$program"
    done
done

# A released block reads 0x03 through a dangling pointer, in a program built optimised, with
# either kind of library. The sanitizer runtime rightly reports that read, so the sanitizer
# build leaves this out.
if [ -z "${KOVA_SANITIZE:-}" ]; then
    for kind in "${kinds[@]}"; do
        package=kova-static
        [ "$kind" = shared ] && package=kova
        # shellcheck disable=SC2046
        $cxx -O2 "$here/released_block.cpp" -o "$work/released_block_$kind" \
            $(pkg-config --cflags --libs "$package") -Wl,-rpath,"$libdir"
        check_links "$work/released_block_$kind" "$kind"
        run "$work/released_block_$kind"
    done
fi
echo "check_install: every program built and ran (${kinds[*]})"
