#!/usr/bin/env bash
# The Windows renderer (under Wine) and the Linux renderer write the same bytes: on the built-in
# demo, and on stereo noise with automation.
#   compare_renders.sh LINUX_RENDER WINE_RUN WINDOWS_RENDER
set -euo pipefail
linux_render="$1" wine_run="$2" windows_render="$3"

if [ ! -x "$linux_render" ]; then
  echo "no Linux renderer at $linux_render: build the Linux tree first (make build)" >&2
  exit 1
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/brevane-compare.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/linux" "$work/windows"

# Stereo noise, left and right independent, as the input both get.
sox -R -n -r 48000 -c 2 -b 24 "$work/noise.wav" synth 4 whitenoise whitenoise gain -6

render() { # system, arguments...
  local system="$1"; shift
  if [ "$system" = linux ]; then (cd "$work/linux" && "$linux_render" "$@"); else (cd "$work/windows" && "$wine_run" "$windows_render" "$@"); fi
}

status=0
for system in linux windows; do
  render $system -o demo-wide.wav --quiet
  render $system ../noise.wav -o noise-wide.wav --bits 32 --block 300 --amount 0.2 \
    --automation "0.5:0.9, 1.25:40 %, 2:0, 3.1:1" --quiet
done
for name in demo-wide.wav demo-dry.wav noise-wide.wav; do
  if [ ! -s "$work/linux/$name" ] || [ ! -s "$work/windows/$name" ]; then
    echo "FAIL: $name missing (linux: $(ls "$work/linux"), windows: $(ls "$work/windows"))"; status=1; continue
  fi
  if cmp -s "$work/linux/$name" "$work/windows/$name"; then
    echo "same bytes: $name ($(stat -c %s "$work/linux/$name") bytes)"
  else
    echo "FAIL: $name differs: $(cmp "$work/linux/$name" "$work/windows/$name" || true)"; status=1
  fi
done
exit $status
