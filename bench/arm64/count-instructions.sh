#!/usr/bin/env bash
# The AArch64 engine kernels' instructions per frame, counted under qemu-aarch64 (emulated time
# says nothing about a real core). Needs scripts/setup.sh --arm64.   bench/arm64/count-instructions.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
engine="$here/../../Source/engine"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The engine's units as every build lists them (Source/engine/sources.cmake).
mapfile -t units < <(sed -n '/^set(BREVANE_ENGINE_UNITS/,/^)/s/^ *\([A-Za-z0-9_]*\.cpp\)$/\1/p' "$engine/sources.cmake")
aarch64-linux-gnu-g++ -O3 -std=c++17 -ffp-contract=off -fno-fast-math -I"$engine" "$here/InstructionCount.cpp" \
    "${units[@]/#/$engine/}" -o "$work/count"

count() {
    qemu-aarch64 -L /usr/aarch64-linux-gnu -d in_asm,exec,nochain -D "$work/log" "$work/count" "$@" >/dev/null
    python3 "$here/tally.py" "$work/log"
}

short=5120 long=10240
echo "| kernel | Amount | instructions per frame |"
echo "|---|---|---:|"
for mode in settled ramp; do
    for kernel in scalar neon; do
        a=$(count $short $kernel $mode)
        b=$(count $long $kernel $mode)
        echo "| $kernel | $mode | $(( (b - a) / (long - short) )) |"
    done
done
