#!/usr/bin/env bash
# Installs every Debian package that building, testing and benchmarking Brevane needs.
# Idempotent; run as root (or with sudo available) on Debian 12.
#   scripts/setup.sh          build + test dependencies
#   scripts/setup.sh --bench  also the peer LV2 plug-ins that the benchmark compares against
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

if [ "${1:-}" = "--bench" ]; then packages+=("${bench_packages[@]}"); fi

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
