#!/usr/bin/env bash
# Builds the browser page into a folder (default build-web/): the engine, the width control's
# geometry and the demo clip compiled to WebAssembly twice (with the SIMD kernel, and scalar
# only for browsers without SIMD), the page's files and the editor's pictures.
#   web/build.sh [OUTDIR]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build-web}"
mkdir -p "$out"

if ! command -v em++ >/dev/null 2>&1; then
  echo "web: em++ not found (Debian's emscripten; scripts/setup.sh installs it)" >&2
  exit 1
fi
# em++'s optimiser is a Node program that needs Debian's acorn.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

# The engine's units are those of every other build (Source/engine/sources.cmake).
mapfile -t engine_units < <(sed -n '/^set(BREVANE_ENGINE_UNITS/,/^)/s/^ *\([A-Za-z0-9_]*\.cpp\)$/\1/p' \
  "$root/Source/engine/sources.cmake")
if [ "${#engine_units[@]}" -eq 0 ]; then echo "web: no engine units in Source/engine/sources.cmake" >&2; exit 1; fi
sources=(
  "$root/web/wasm/BrevaneWeb.cpp"
  "${engine_units[@]/#/$root/Source/engine/}"
  "$root/tools/render/DemoSynth.cpp"
)
# No JavaScript glue (-sSTANDALONE_WASM, --no-entry): the page, the worklet, the worker and
# Node instantiate the bare module themselves. Never contract into FMA, never fast-math.
flags=(
  -std=c++17 -O2 -ffp-contract=off -fno-fast-math -fno-exceptions -fno-rtti
  -Wall -Wextra -Wshadow -Wconversion -Werror
  -I"$root/Source" -I"$root/Source/engine" -I"$root/tools/render"
  -sSTANDALONE_WASM=1 --no-entry -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=4194304 -sTOTAL_STACK=131072
  -sERROR_ON_UNDEFINED_SYMBOLS=1
)

build() {
  local target="$1"; shift
  local tmp="$out/.partial-$target" # ends in .wasm: emcc then writes the bare module alone
  em++ "${flags[@]}" "$@" "${sources[@]}" -o "$tmp"
  mv "$tmp" "$out/$target"
}

build brevane.wasm
build brevane-simd.wasm -msimd128

# The editor shows "v" and the major and minor version from the identity file.
version="$(sed -n 's/^set(BREVANE_VERSION *"\([0-9]*\)\.\([0-9]*\).*/\1.\2/p' "$root/cmake/BrevaneIdentity.cmake")"
if [ -z "$version" ]; then echo "web: no version in cmake/BrevaneIdentity.cmake" >&2; exit 1; fi
printf '// Written by web/build.sh from cmake/BrevaneIdentity.cmake.\nexport const shortVersion = %s;\n' "'$version'" > "$out/version.js"

cp "$root"/web/index.html "$root"/web/*.js "$root"/web/*.css "$out/"
cp "$root/Resources/background.png" "$root/Resources/BrevaneSans-Regular.ttf" "$out/"
echo "web: page built in $out"
