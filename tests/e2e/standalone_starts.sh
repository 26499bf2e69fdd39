#!/usr/bin/env bash
# The built Standalone application starts under a private X server and keeps running.
#   standalone_starts.sh APP
# Runs inside xvfb-run, which ends its X server with the command; the application is ended here
# by its own id.
set -euo pipefail
app=$1

if [ -z "${BREVANE_UNDER_XVFB:-}" ]; then
    BREVANE_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

log=$(mktemp)
"$app" >"$log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -f "$log"' EXIT

for _ in $(seq 30); do
    kill -0 "$pid" 2>/dev/null || { cat "$log"; echo "FAIL: the application stopped"; exit 1; }
    sleep 0.1
done

# Its window is up: one top-level window with the product's name.
windows=$(xwininfo -root -tree 2>/dev/null | grep -c '"Brevane"' || true)
[ "$windows" -ge 1 ] || { xwininfo -root -tree; echo "FAIL: no window named Brevane"; exit 1; }
echo "standalone: ok"
