#!/usr/bin/env bash
# Qt 5.15 for Windows (x86_64, mingw-w64), cross-built from Debian's own source packages into a
# cache outside the clone: $TARSEL_CI_CACHE/qt-win64-<key>, where the key is a hash of the source
# versions, the compiler's version and the configure flags, so that any change to one of them
# builds a new prefix and an unchanged one is reused as it is. Prints the prefix on its last line.
#
# Needs a deb-src entry for bookworm main (added in a file of its own when missing, then
# apt-get update) and the packages of `make windows-deps`.
set -euo pipefail

cache=${TARSEL_CI_CACHE:-/var/cache/tarsel-ci}
jobs=${JOBS:-$(nproc)}
target=x86_64-w64-mingw32
sources=(qtbase-opensource-src qtserialport-opensource-src)
# The +dfsg tarball has no wintab and no sqlite: no tablet events and no SQL module.
flags=(-xplatform win32-g++ -device-option CROSS_COMPILE=$target- -release -shared -opensource
    -confirm-license -nomake examples -nomake tests -no-opengl -no-dbus -no-openssl -no-icu
    -no-feature-sql -no-feature-tabletevent -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre
    -qt-harfbuzz -qt-freetype)

sudo_=""
[ "$(id -u)" = 0 ] || sudo_=sudo
if ! apt-cache showsrc qtbase-opensource-src 2> /dev/null | grep -q '^Version:'; then
    $sudo_ tee /etc/apt/sources.list.d/tarsel-deb-src.sources > /dev/null << 'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    $sudo_ apt-get update -qq
fi

versions=""
for source in "${sources[@]}"; do
    version=$(apt-cache showsrc "$source" | sed -n 's/^Version: //p' | sort -V | tail -n 1)
    versions+="$source=$version "
done
compiler=$($target-g++-posix --version | head -n 1)
key=$(printf '%s\n' "$versions" "$compiler" "${flags[*]}" | sha256sum | cut -c 1-16)
prefix=$cache/qt-win64-$key

if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

mkdir -p "$cache"
work=$(mktemp -d "$cache/qt-win64-build.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
start=$(date +%s)
# apt-get source as an unprivileged user would, without signature checks on a root that has no
# keyring for the uploader: the archive's Release file already vouches for the .dsc.
for source in "${sources[@]}"; do
    version=$(apt-cache showsrc "$source" | sed -n 's/^Version: //p' | sort -V | tail -n 1)
    apt-get source -qq --download-only "$source=$version" > /dev/null
done
for dsc in *.dsc; do
    dpkg-source --no-check -x "$dsc" > /dev/null
done
base=$(find . -maxdepth 1 -type d -name 'qtbase-opensource-src-*' | head -n 1)
serialport=$(find . -maxdepth 1 -type d -name 'qtserialport-opensource-src-*' | head -n 1)

rm -rf "$prefix"
mkdir -p build-base
(cd build-base && "../$base/configure" -prefix "$prefix" "${flags[@]}" > configure.log 2>&1) ||
    { tail -n 40 build-base/configure.log; exit 1; }
make -C build-base -j "$jobs" > build-base/make.log 2>&1 || { tail -n 40 build-base/make.log; exit 1; }
make -C build-base install > /dev/null
mkdir -p build-serialport
(cd build-serialport && "$prefix/bin/qmake" "../$serialport" > qmake.log 2>&1 &&
    make -j "$jobs" > make.log 2>&1 && make install > /dev/null) ||
    { tail -n 40 build-serialport/*.log; exit 1; }
printf '%s\n' "$versions" "$compiler" "${flags[*]}" > "$prefix/.key"
echo "$(( $(date +%s) - start )) s on $jobs jobs" > "$prefix/.build-time"
touch "$prefix/.complete"
echo "$prefix"
