#!/usr/bin/env bash
# Prints the time the packages carry for every file in them, in seconds since 1970 (the
# reproducible-builds convention SOURCE_DATE_EPOCH): the one given in the environment, else the
# commit's time, else (sources without their history) the newest changelog entry's.
#   scripts/source-date-epoch.sh [SOURCE_DIR]
set -euo pipefail
src="${1:-$(dirname "$0")/..}"
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  echo "$SOURCE_DATE_EPOCH"
elif [ "$(git -C "$src" rev-parse --show-toplevel 2>/dev/null)" = "$(cd "$src" && pwd -P)" ] &&
     epoch="$(git -C "$src" log -1 --format=%ct 2>/dev/null)" && [ -n "$epoch" ]; then
  echo "$epoch"
else
  date -u -d "$(sed -n 's/^ -- .*>  //p' "$src/packaging/changelog" | head -n 1)" +%s
fi
