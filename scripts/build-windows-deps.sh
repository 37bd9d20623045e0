#!/usr/bin/env bash
# Builds static MinGW-w64 libpng and libjpeg for the Windows cross-build, from Debian's source packages:
#   scripts/build-windows-deps.sh <folder>
# Debian's JUCE has its bundled image libraries removed and Debian ships no MinGW builds of them. The sources,
# build trees and the installed prefix (<folder>/prefix) stay in <folder>; a second run with the same source
# versions does nothing.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
deps=$(mkdir -p "$1" && cd "$1" && pwd)
prefix="$deps/prefix"
toolchain="$root/cmake/MinGW-w64-x86_64.cmake"
source "$root/scripts/jobs.sh"
jobs=$(parallel_jobs 512)
packages=(libpng1.6 libjpeg-turbo)

# The Debian archive's address and suites, from the system's Debian source list (deb822 or one-line form): the
# first entry that is not the security archive.
debian_archive() {
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        awk 'function pick() { if (uri && uri !~ /security/ && !found) { print uri suites; found = 1 } uri = "" }
             /^URIs:/ { uri = $2 } /^Suites:/ { $1 = ""; suites = $0 } /^[[:space:]]*$/ { pick() } END { pick() }' \
            /etc/apt/sources.list.d/debian.sources
    else
        awk '$1 == "deb" { sub(/\[[^]]*\][ \t]*/, ""); $0 = $0 } $1 == "deb" && $2 !~ /security/ { print $2, $3; exit }' \
            /etc/apt/sources.list
    fi
}

# apt with a private source list, package lists and cache, so the system's apt set-up stays untouched.
private_apt() {
    apt-get -qq -o Dir::Etc::SourceList="$deps/apt/sources.list" -o Dir::Etc::SourceParts="$deps/apt/sources.list.d" \
        -o Dir::State::Lists="$deps/apt/lists" -o Dir::Cache="$deps/apt/cache" "$@"
}

fetch_sources() {
    mkdir -p "$deps/apt/lists/partial" "$deps/apt/cache/archives/partial" "$deps/apt/sources.list.d" "$deps/src"
    local uri suites suite
    read -r uri suites <<<"$(debian_archive)"
    [ -n "$uri" ] || { echo "No Debian archive in the system's apt source list" >&2; exit 1; }
    for suite in $suites; do
        echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $suite main"
    done >"$deps/apt/sources.list"
    private_apt update
    rm -rf "$deps/src" && mkdir -p "$deps/src"
    (cd "$deps/src" && private_apt source "${packages[@]}" >"$deps/src/unpack.log" 2>&1)
}

source_versions() {
    (cd "$deps/src" 2>/dev/null && ls ./*.dsc 2>/dev/null) || true
}

# Configures with the project's toolchain and builds one library target.
cmake_build() {
    local name=$1 source=$2 target=$3
    shift 3
    cmake -S "$source" -B "$deps/build/$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_COMPILER_LAUNCHER="$(command -v ccache || true)" "$@" >/dev/null
    cmake --build "$deps/build/$name" --target "$target" -j"$jobs" >/dev/null
}

build_libpng() {
    local zlib=/usr/x86_64-w64-mingw32
    cmake_build libpng "$(echo "$deps"/src/libpng1.6-*/)" png_static -DPNG_SHARED=OFF -DPNG_STATIC=ON \
        -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DZLIB_INCLUDE_DIR="$zlib/include" -DZLIB_LIBRARY="$zlib/lib/libz.a"
    cmake --install "$deps/build/libpng" >/dev/null
}

build_libjpeg() {
    local source
    source=$(echo "$deps"/src/libjpeg-turbo-*/)
    # The library only (its tools take longer than it does), and no SIMD: that needs nasm, and the plug-in
    # decodes no JPEG.
    cmake_build libjpeg "$source" jpeg-static -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
        -DWITH_TURBOJPEG=OFF
    install -D -m 644 "$deps/build/libjpeg/libjpeg.a" "$prefix/lib/libjpeg.a"
    # JUCE's JPEG reader defines JPEG_INTERNALS, which includes the private jpegint.h.
    install -m 644 "$source"/{jpeglib.h,jmorecfg.h,jerror.h,jpegint.h} "$deps/build/libjpeg/jconfig.h" "$prefix/include/"
    # It also includes jpeglib.h inside a namespace of its own, where "boolean" must then be declared. MinGW's
    # headers always define __RPCNDR_H__, so drop the guard that would skip the declaration; the type is the
    # same unsigned char as the global one.
    sed -i '/#ifndef __RPCNDR_H__/,/#endif/{/#ifndef __RPCNDR_H__/d; /#endif/d}' "$prefix/include/jconfig.h"
    grep -q "^typedef unsigned char boolean;" "$prefix/include/jconfig.h"
}

stamp="$prefix/built-from"
if [ -f "$stamp" ] && [ -n "$(source_versions)" ] && [ "$(cat "$stamp")" = "$(source_versions)" ]; then
    exit 0
fi

echo "Building static MinGW-w64 libpng and libjpeg into $prefix"
fetch_sources
rm -rf "$prefix" "$deps/build"
build_libpng
build_libjpeg
source_versions >"$stamp"
