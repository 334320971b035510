#!/usr/bin/env bash
# Makes the Debian packages and the tarball of the build in $1 with cpack (into $2), checks what
# each package holds and depends on, unpacks both packages into a scratch root (dpkg -x) and
# builds and runs outside programs against that root through pkg-config, on the shared
# libraries (found through LD_LIBRARY_PATH) and on the static ones.
set -euo pipefail
build=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v dpkg-deb >/dev/null || ! command -v dpkg-shlibdeps >/dev/null; then
    echo "check_package: SKIPPED, dpkg-deb and dpkg-shlibdeps (dpkg-dev) are needed to make" \
        "and unpack the Debian packages"
    exit 77
fi
rm -rf "$work"
mkdir -p "$work"
(cd "$build" && cpack -G "DEB;TGZ" -B "$work/packages") >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log"
    exit 1
}
cxx=${CXX:-c++}
extra=${KOVA_SANITIZE:+-fsanitize=$KOVA_SANITIZE}
export KOVA_DISPLAY=headless

fail() {
    echo "check_package: $*" >&2
    exit 1
}

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")/\1/p' "$build/CPackConfig.cmake")
major=${version%%.*}
runtime=$(find "$work/packages" -maxdepth 1 -name "libkova${major}_${version}_*.deb")
dev=$(find "$work/packages" -maxdepth 1 -name "libkova-dev_${version}_*.deb")
tarball=$(find "$work/packages" -maxdepth 1 -name "kova-${version}-*.tar.gz")
[ -n "$runtime" ] || fail "no runtime package libkova${major} (packages: $(ls "$work/packages"))"
[ -n "$dev" ] || fail "no development package libkova-dev"
[ -n "$tarball" ] || fail "no tarball"

# What each package holds: the runtime the versioned shared objects only; the development
# package the headers, archives, the .so links, both pkg-config files and the CMake package.
runtime_files=$(dpkg-deb -c "$runtime" | awk '{print $6}')
dev_files=$(dpkg-deb -c "$dev" | awk '{print $6}')
for layer in base platform ui; do
    grep -qx "./usr/lib/libkova_$layer.so.$major" <<<"$runtime_files" ||
        fail "the runtime package lacks libkova_$layer.so.$major"
    grep -qx "./usr/lib/libkova_$layer.so.$version" <<<"$runtime_files" ||
        fail "the runtime package lacks libkova_$layer.so.$version"
    for file in "lib/libkova_$layer.a" "lib/libkova_$layer.so" "include/kova/$layer/"; do
        grep -qx "./usr/$file" <<<"$dev_files" || fail "the development package lacks /usr/$file"
    done
done
for file in lib/libkova_main.a lib/pkgconfig/kova.pc lib/pkgconfig/kova-static.pc \
    lib/cmake/KOVA/KOVAConfig.cmake include/kova/base/string.h include/kova/platform/pm.h; do
    grep -qx "./usr/$file" <<<"$dev_files" || fail "the development package lacks /usr/$file"
done
stray=$(grep -v -e '/$' -e '\.so\.[0-9.]*$' <<<"$runtime_files" || true)
[ -z "$stray" ] || fail "the runtime package holds more than the shared objects: $stray"
if grep -q '\.so\.[0-9]' <<<"$dev_files"; then
    fail "the development package holds versioned shared objects"
fi

# Dependencies: the runtime on the libraries it links, the development package on the runtime
# of the same version.
runtime_depends=$(dpkg-deb -f "$runtime" Depends)
for package in libfreetype libfontconfig libpng libx11 libxext libstdc++; do
    grep -q "\b$package" <<<"$runtime_depends" ||
        fail "the runtime package does not depend on $package ($runtime_depends)"
done
dev_depends=$(dpkg-deb -f "$dev" Depends)
grep -qF "libkova$major (= $version)" <<<"$dev_depends" ||
    fail "the development package does not depend on libkova$major (= $version): $dev_depends"

# The tarball holds both.
tar_files=$(tar -tzf "$tarball")
for file in "lib/libkova_base.so.$major" lib/libkova_base.a include/kova/ui/ui.h \
    lib/pkgconfig/kova.pc; do
    grep -q "/$file\$" <<<"$tar_files" || fail "the tarball lacks $file"
done

# Both packages unpacked into a scratch root, as if installed there.
root=$work/root
dpkg-deb -x "$runtime" "$root"
dpkg-deb -x "$dev" "$root"
libdir=$root/usr/lib
export PKG_CONFIG_PATH=$libdir/pkgconfig
[ "$(pkg-config --variable=libdir kova)" -ef "$libdir" ] ||
    fail "kova.pc does not point into the scratch root: $(pkg-config --variable=libdir kova)"
for package in kova kova-static; do
    for source in outside outside_app; do
        program=$work/${source}_$package
        # shellcheck disable=SC2046
        $cxx $extra "$here/$source.cpp" -o "$program" $(pkg-config --cflags --libs "$package")
        loaded=$(LD_LIBRARY_PATH=$libdir ldd "$program")
        loaded=$(grep -o '/[^ ]*libkova[^ ]*' <<<"$loaded" || true)
        if [ "$package" = kova ]; then
            [ -n "$loaded" ] || fail "$program loads no KOVA library"
            while read -r path; do
                [ "$(dirname "$path")" -ef "$libdir" ] || fail "$program loads $path"
            done <<<"$loaded"
        else
            [ -z "$loaded" ] || fail "$program, linked statically, loads $loaded"
        fi
        status=0
        LD_LIBRARY_PATH=$libdir "$program" || status=$?
        expected=0
        [ "$source" = outside_app ] && expected=7
        [ "$status" -eq "$expected" ] || fail "$program ended with $status, not $expected"
    done
done
echo "check_package: $(basename "$runtime"), $(basename "$dev") and $(basename "$tarball")" \
    "hold what they should; programs built against them ran"
