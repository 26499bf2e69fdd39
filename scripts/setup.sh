#!/usr/bin/env bash
# Installs every Debian package that building, testing and benchmarking Brevane needs.
# Idempotent; run as root (or with sudo available) on Debian 12.
#   scripts/setup.sh          build + test dependencies
#   scripts/setup.sh --bench  also the peer LV2 plug-ins that the benchmark compares against
#   scripts/setup.sh --arm64  also the AArch64 cross compiler, the emulator and the arm64 libraries
#                             (Debian multiarch) that the 64-bit ARM build links
#   scripts/setup.sh --arm64-engine  only what the engine's own AArch64 test program needs
#   scripts/setup.sh --windows  also the MinGW-w64 cross compiler, Wine and NSIS (make windows), then
#                             the static Windows libraries from Debian's sources (windows-deps.sh)
#   scripts/setup.sh --fresh-check  also what makes a minimal Debian root (make fresh-check)
#   scripts/setup.sh --reproducible  the Windows list and diffoscope (make reproducible-check)
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config ccache git clang libclang-rt-14-dev
  # the framework and the VST2 ABI header
  juce-modules-source fst-dev
  # libraries the framework's modules link on Linux
  libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxcomposite-dev
  libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev libgl-dev libxtst-dev
  libflac-dev libogg-dev libvorbis-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev valgrind
  # LV2 checks and hosting
  lv2-dev lilv-utils liblilv-dev jalv jackd2 lv2file
  sordi  # sord_validate and sordi, which lv2_validate and the LV2 metadata test run
  # the whole-desktop widener's test: a private PipeWire with its session manager on a D-Bus session
  pipewire pipewire-bin wireplumber dbus-daemon dbus-bin
  # a CLAP host nobody here wrote, for the CLAP plug-in's end-to-end test
  qtractor
  # headless GUI checks
  xvfb xauth xdotool x11-apps x11-utils imagemagick
  # typeface and artwork tools
  fonts-dosis fonttools ttfautohint librsvg2-bin sox
  # packaging: the .deb's checks, and the man pages the install test renders
  lintian man-db groff-base
  # the browser page: the WebAssembly compiler (its optimiser needs Debian's node-acorn) and the
  # browser its test drives
  emscripten binaryen node-acorn chromium
)

bench_packages=(mda-lv2 calf-plugins zam-plugins x42-plugins swh-lv2 invada-studio-plugins-lv2)

# The 64-bit ARM build (make test-arm64): the cross compiler, Debian's user-mode emulator that runs
# its programs, and the :arm64 copies of the libraries the native build links. The engine's own
# test program (make test-arm64-engine, which make test runs) needs the first list only: the
# emulated program loads the multiarch loader, C library and C++ runtime of the arm64 packages.
arm64_engine_packages=(g++-aarch64-linux-gnu qemu-user libc6:arm64 libstdc++6:arm64 libgtest-dev:arm64)
arm64_packages=(
  "${arm64_engine_packages[@]}"
  libasound2-dev:arm64 libjack-jackd2-dev:arm64 libfreetype-dev:arm64 libfontconfig1-dev:arm64
  libx11-dev:arm64 libxcomposite-dev:arm64 libxcursor-dev:arm64 libxext-dev:arm64
  libxinerama-dev:arm64 libxrandr-dev:arm64 libxrender-dev:arm64 libgl-dev:arm64
  libflac-dev:arm64 libogg-dev:arm64 libvorbis-dev:arm64 libpng-dev:arm64 libjpeg-dev:arm64
  libgmock-dev:arm64 liblilv-dev:arm64 libxtst-dev:arm64
)

# Windows (make windows, make test-windows): the cross compiler with the posix thread model the
# framework needs, Debian's MinGW zlib, Wine to run the tests, NSIS for the installer, and
# dpkg-dev, with which apt-get unpacks the source packages windows-deps.sh builds.
windows_packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64 libz-mingw-w64-dev
                  wine nsis zip dpkg-dev)

# The reproducibility check (make reproducible-check): Debian's diffoscope, which shows where two
# packages differ, with the tools it reads ELF and PE binaries and zip files with.
reproducible_packages=(diffoscope-minimal binutils-multiarch unzip xz-utils)

if [ "${1:-}" = "--windows" ]; then packages+=("${windows_packages[@]}"); fi
if [ "${1:-}" = "--reproducible" ]; then packages+=("${windows_packages[@]}" "${reproducible_packages[@]}"); fi
if [ "${1:-}" = "--fresh-check" ]; then packages+=(mmdebstrap); fi
if [ "${1:-}" = "--bench" ]; then packages+=("${bench_packages[@]}"); fi
if [ "${1:-}" = "--arm64" ] || [ "${1:-}" = "--arm64-engine" ]; then
  if [ "$1" = "--arm64" ]; then packages+=("${arm64_packages[@]}"); else packages+=("${arm64_engine_packages[@]}"); fi
  # The arm64 packages come from the same archive once dpkg knows the architecture; the package
  # lists are fetched again below only when something is missing.
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    $SUDO dpkg --add-architecture arm64
  fi
fi

# Node and npm run the page's tests. A machine may already have a Node of its own that includes
# npm and conflicts with Debian's npm package: take Debian's only when the commands are missing.
if ! command -v node >/dev/null 2>&1; then packages+=(nodejs); fi
if ! command -v npm >/dev/null 2>&1; then packages+=(npm); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages already installed"
else
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # jackd2 asks about real-time priority; answer no so the install never stops for a prompt.
  echo "jackd2 jackd/tweak_rt_limits boolean false" | $SUDO debconf-set-selections
  # Another install on the same machine holds the lock for a while: wait for it.
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -q
  $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
fi

# The browser test's npm packages, pinned by their lock file (no browser download).
bash "$(dirname "$0")/../web/tests/install-deps.sh"

if [ "${1:-}" = "--windows" ] || [ "${1:-}" = "--reproducible" ]; then bash "$(dirname "$0")/windows-deps.sh" >/dev/null; fi
