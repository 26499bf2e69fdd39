#!/usr/bin/env bash
# Brevane - stereo widener
# Copyright (C) 2026 Tessarine
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The desktop app as a user meets it, in a real window under a virtual X server, playing into a
# private dummy JACK server: started with a stereo file, Space plays it and the app's JACK outputs
# carry the widened file (a stretch of what brevane-render writes, to 24-bit precision); Bypass
# (A/B) plays the file itself; mono fold-down plays (L + R) / 2 on both sides; the position bar
# moves the playback; Export writes
# brevane-render's bytes. Started again with the live input chosen (in Audio settings), it widens
# what reaches its JACK inputs; started with a file it cannot read, it plays the demo clip.
#   app_player.sh APP RENDER [SHOT.png]   with SHOT.png, also a screenshot of the window playing,
#                                         after the export
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
app=$(readlink -f "$1") render=$(readlink -f "$2") shotfile=${3:-}
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"; fi
py() { /usr/bin/python3 "$here/app_player.py" "$@"; }

work=$(mktemp -d)
export HOME="$work" # a fresh settings file: JACK is chosen because a server runs
export JACK_DEFAULT_SERVER="brevane-app-$$"
app_pid="" jackd_pid=""
cleanup() {
  for pid in $app_pid $jackd_pid; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; tail -5 "$work/app.log" 2>/dev/null || true; exit 1; }

# Amount 0.75, as the app saved it last time.
mkdir -p "$HOME/.config"
py settings "$HOME/.config/Brevane.settings" 0.75
py make "$work/in.wav" 20
"$render" --quiet "$work/in.wav" --amount 0.75 -o "$work/expected.wav"

jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
jackd_pid=$!
for _ in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
jack_lsp >/dev/null 2>&1 || { cat "$work/jackd.log"; fail "the JACK server did not start"; }

(cd "$work" && exec "$app" in.wav) >"$work/app.log" 2>&1 &
app_pid=$!

wid=""
for _ in $(seq 150); do
  wid=$(xdotool search --name '^Brevane$' 2>/dev/null | tail -1 || true)
  [ -n "$wid" ] && jack_lsp 2>/dev/null | grep -q '^Brevane:out_2$' && break
  kill -0 "$app_pid" 2>/dev/null || fail "the app ended"
  sleep 0.1
done
[ -n "$wid" ] || fail "no Brevane window"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$wid")"
top=$((Y + HEIGHT - 433)) # the content's top, under the title bar: the editor (243 high) and the player (190)
echo "window at $X,$Y, $WIDTH x $HEIGHT; content from $top"

fails=0
check() { if "${@:2}"; then echo "ok: $1"; else echo "FAIL: $1"; fails=1; fi; }
connections=$(jack_lsp -c 2>/dev/null | tr -d ' ')
check "the outputs go to the system's playback ports" grep -qz 'Brevane:out_1.system:playback_1.Brevane:out_2.system:playback_2' <<<"$(tr '\n' ' ' <<<"$connections" | tr ' ' '.')"
record() { jack_rec -f "$1" -d "${2:-1}" -b 32 Brevane:out_1 Brevane:out_2 >/dev/null 2>&1; }
# The player's controls, from the content's top-left corner.
click() { xdotool mousemove $((X + $1)) $((top + $2)); sleep 0.1; xdotool click 1; sleep 0.3; }
bypass=(60 294) mono=(200 294) export=(390 325)

record "$work/before.wav"
check "nothing plays before Space" py silent "$work/before.wav"

xdotool mousemove $((X + 700)) $((Y + 600)); xdotool windowfocus "$wid" 2>/dev/null || true
xdotool key --window "$wid" space 2>/dev/null || xdotool key space
sleep 0.3
record "$work/wide.wav"
check "after Space the outputs carry the widened file" py within "$work/wide.wav" "$work/expected.wav"

click "${bypass[@]}"
record "$work/dry.wav"
check "Bypass (A/B) plays the file itself" py within "$work/dry.wav" "$work/in.wav"
click "${bypass[@]}"

click "${mono[@]}"
record "$work/mono.wav"
check "mono fold-down plays (L + R) / 2 of the widened file on both sides" py within "$work/mono.wav" "$work/expected.wav" mono
click "${mono[@]}"

# The position bar (from 172 to 758 across): a click at three quarters plays from there on.
click 611 263
record "$work/later.wav"
check "the position bar moves the playback to three quarters of the file" py within "$work/later.wav" "$work/expected.wav" 700000

# Export: the framework's file dialog takes a full path in its name field (near its bottom), then Save.
click "${export[@]}"
dialog=""
for _ in $(seq 50); do dialog=$(xdotool search --name '^Export the widened file$' 2>/dev/null | tail -1 || true); [ -n "$dialog" ] && break; sleep 0.1; done
[ -n "$dialog" ] || fail "Export opened no file dialog"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$dialog" | sed 's/^/D/')"
xdotool mousemove $((DX + DWIDTH / 2)) $((DY + DHEIGHT - 64)); sleep 0.1; xdotool click 1; sleep 0.2
xdotool key ctrl+a; xdotool type --delay 10 "$work/exported.wav"; xdotool key Return; sleep 0.3
xdotool mousemove $((DX + DWIDTH - 50)) $((DY + DHEIGHT - 25)); sleep 0.1; xdotool click 1 # Save
for _ in $(seq 100); do [ -f "$work/exported.wav" ] && break; sleep 0.1; done
sleep 0.5
check "Export writes brevane-render's bytes" cmp "$work/exported.wav" "$work/expected.wav"
sleep 0.3
[ -z "$shotfile" ] || { import -window root "$work/shot.png"; convert "$work/shot.png" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$shotfile"; echo "wrote $shotfile"; }

kill -0 "$app_pid" 2>/dev/null || fail "the app ended"

# Closed through its own button, it keeps its settings; started with the live input chosen, a
# click train on its inputs comes out widened.
xdotool mousemove $((X + WIDTH - 12)) $((Y + 12)); sleep 0.2; xdotool click 1
for _ in $(seq 200); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
check "the app closes through its close button" bash -c "! kill -0 $app_pid 2>/dev/null"
py settings "$HOME/.config/Brevane.settings" 0.75 live
(cd "$work" && exec "$app") >"$work/app.log" 2>&1 &
app_pid=$!
for _ in $(seq 150); do jack_lsp 2>/dev/null | grep -q '^Brevane:in_2$' && break; sleep 0.1; done
jack_metro -n "metro-$$" -b 600 -f 880 -D 20 >/dev/null 2>&1 &
metro_pid=$!
for _ in $(seq 100); do jack_lsp 2>/dev/null | grep -q "^metro-$$:" && break; sleep 0.1; done
source_port=$(jack_lsp 2>/dev/null | grep "^metro-$$:" | head -1)
jack_connect "$source_port" Brevane:in_1 && jack_connect "$source_port" Brevane:in_2 || fail "cannot reach the app's inputs"
sleep 0.5
record "$work/live.wav"
kill "$metro_pid" 2>/dev/null; wait "$metro_pid" 2>/dev/null || true
check "the live input comes out widened (left and right differ)" py differ "$work/live.wav"

# Started with a file it cannot read, it says why and keeps the demo clip, which Space plays.
kill "$app_pid"; wait "$app_pid" 2>/dev/null || true
py settings "$HOME/.config/Brevane.settings" 0.75
echo "some words, not audio" >"$work/notes.wav"
"$render" --quiet --amount 0.75 -o "$work/demo-wide.wav"
(cd "$work" && exec "$app" notes.wav) >"$work/app.log" 2>&1 &
app_pid=$!
wid=""
for _ in $(seq 150); do
  wid=$(xdotool search --name '^Brevane$' 2>/dev/null | tail -1 || true)
  [ -n "$wid" ] && jack_lsp 2>/dev/null | grep -q '^Brevane:out_2$' && break
  sleep 0.1
done
sleep 1
xdotool key space
sleep 0.3
record "$work/demo.wav"
check "refusing a file, the app plays the demo clip widened" py within "$work/demo.wav" "$work/demo-wide.wav"
exit $fails
