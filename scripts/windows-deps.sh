#!/usr/bin/env bash
# Builds the libraries the framework takes from the system, for 64-bit Windows with MinGW-w64:
# libjpeg-turbo, libpng, libogg, libvorbis and FLAC, static, from Debian's own source packages
# (Debian packages zlib for MinGW, not these). They go into a cache folder that later runs and
# other clones reuse; the folder's name carries a digest of this script, so a change here builds
# them again.
#   scripts/windows-deps.sh          build if needed, print the folder (SOURCES in it lists the
#                                    source packages it was built from)
#   BREVANE_WINDOWS_DEPS_CACHE=dir   where the cache folders live (default ~/.cache/brevane)
# Needs scripts/setup.sh --windows (the cross compiler, dpkg-dev for apt-get source).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
cache_root="${BREVANE_WINDOWS_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/brevane}"
digest="$(sha256sum "$here/windows-deps.sh" | cut -c1-12)"
prefix="$cache_root/mingw-x86_64-$digest"
jobs="$(nproc 2>/dev/null || echo 2)"

if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

# Clones on one machine share the folder: one builds it while the others wait, then use it.
mkdir -p "$cache_root"
exec 9>"$cache_root/.windows-deps.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

host=x86_64-w64-mingw32
export CC="$host-gcc-posix" CXX="$host-g++-posix" AR="$host-ar" RANLIB="$host-ranlib"
# zlib is Debian's MinGW package.
export CPPFLAGS="-I$prefix/include -I/usr/$host/include"
export LDFLAGS="-L$prefix/lib -L/usr/$host/lib"
export CFLAGS="-O2"
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:/usr/$host/lib/pkgconfig"
export PKG_CONFIG_PATH=""

work="$(mktemp -d "${TMPDIR:-/tmp}/brevane-windows-deps.XXXXXX")"
trap 'rm -rf "$work"' EXIT
rm -rf "$prefix" && mkdir -p "$prefix"

# The source packages, through a private package list: the machine's own apt configuration and
# lists stay as they are. apt-get source takes the newest version the lists offer, so the
# security and point-release updates come first: the renderer decodes users' own FLAC and Ogg
# files. A mirror that serves no sources for those suites (some serve none from the security
# archive) leaves bookworm's own release, said loudly.
apt_dir="$work/apt"
packages=(libjpeg-turbo libpng1.6 libogg libvorbis flac)
fetch_sources() { # sources.list lines...
  rm -rf "$apt_dir" "$work/src" && mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$work/src"
  printf '%s\n' "$@" > "$apt_dir/sources.list"
  local opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=/dev/null"
              -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache::Archives=$apt_dir/archives"
              -o "APT::Sandbox::User=root")
  apt-get "${opts[@]}" update -q >&2 && (cd "$work/src" && apt-get "${opts[@]}" source -q "${packages[@]}" >&2)
}
echo "windows-deps: fetching the source packages" >&2
if ! fetch_sources "deb-src http://deb.debian.org/debian bookworm main" \
                   "deb-src http://deb.debian.org/debian bookworm-updates main" \
                   "deb-src http://deb.debian.org/debian-security bookworm-security main"; then
  echo "windows-deps: WARNING: the updates' sources cannot be fetched here; building bookworm's release versions" >&2
  fetch_sources "deb-src http://deb.debian.org/debian bookworm main"
fi
(cd "$work/src" && ls -1 ./*.dsc | sed 's|^\./||; s|\.dsc$||') > "$prefix/SOURCES"

src() { find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1; }

autotools() {
  local dir="$1"; shift
  (cd "$dir" && ./configure --host=$host --prefix="$prefix" --disable-shared --enable-static "$@" >&2 \
     && make -j"$jobs" >&2 && make install >&2)
}

echo "windows-deps: libjpeg-turbo" >&2
jpeg_src="$(src libjpeg-turbo)"
cmake -S "$jpeg_src" -B "$work/jpeg-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=AMD64 \
  -DCMAKE_C_COMPILER="$CC" -DCMAKE_RC_COMPILER="$host-windres" -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF -DWITH_JAVA=OFF >&2
cmake --build "$work/jpeg-build" -j "$jobs" >&2
cmake --install "$work/jpeg-build" >&2
# The framework's loader includes jpegint.h, which Debian installs with the other headers.
cp "$jpeg_src/jpegint.h" "$prefix/include/"
# MinGW's rpcndr.h defines `boolean` too, and the installed jconfig.h then leaves out the
# library's own typedef; the framework's loader, which includes the library inside a namespace of
# its own and names that namespace's `boolean`, then fails to compile. The typedef is made
# unconditional: the same type (unsigned char) in both places.
python3 - "$prefix/include/jconfig.h" <<'EOF2'
import sys
path = sys.argv[1]
text = open(path).read()
guarded = "#ifndef __RPCNDR_H__            /* don't conflict if rpcndr.h already read */\ntypedef unsigned char boolean;\n#endif\n"
if guarded not in text:
    sys.exit("jconfig.h: the guarded boolean typedef was not found")
open(path, "w").write(text.replace(guarded, "typedef unsigned char boolean;\n"))
EOF2

echo "windows-deps: libpng" >&2
autotools "$(src libpng1.6)"

echo "windows-deps: libogg" >&2
autotools "$(src libogg)"

echo "windows-deps: libvorbis" >&2
autotools "$(src libvorbis)" --disable-docs --disable-examples --disable-oggtest

echo "windows-deps: flac" >&2
# Its CMake build: Debian's patches touch the autotools inputs, which would need automake. No stack
# protector and no fortified sources: a static libFLAC would otherwise need MinGW's libssp in
# every link.
cmake -S "$(src flac)" -B "$work/flac-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=AMD64 \
  -DCMAKE_C_COMPILER="$CC" -DCMAKE_RC_COMPILER="$host-windres" -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DBUILD_SHARED_LIBS=OFF -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
  -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=OFF \
  -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF >&2
cmake --build "$work/flac-build" -j "$jobs" >&2
cmake --install "$work/flac-build" >&2

date -u +%FT%TZ > "$prefix/.complete"
echo "$prefix"
