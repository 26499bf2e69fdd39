#!/usr/bin/env bash
# Brevane - stereo widener
# Copyright (C) 2026 Tessarine
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Drives the Standalone in a real window under a virtual X server, the way a user would.
#   standalone.sh check <app>            drag the left wing, double-click to reset, End, Home and
#                                        Page Up on the keyboard; checks the picture and the saved
#                                        setting (exit 1 on a failure)
#   standalone.sh shoot <app> <out.png>  a screenshot of the editor with Amount about 0.6
#   standalone.sh chrome <app> [out.png] checks that the window shows no notice bar (the player
#                                        needs no live input) and that the player's own buttons are
#                                        readable (the Play button's text stands out from its fill);
#                                        with out.png, a screenshot of the whole window
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
mode=$1 app=$2
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"; fi

work=$(mktemp -d)
export HOME="$work" # a fresh settings file, and none of the user's touched

"$app" > "$work/app.log" 2>&1 &
pid=$!
cleanup() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

wid=""
for _ in $(seq 1 100); do
  wid=$(xdotool search --name '^Brevane$' 2>/dev/null | head -1 || true)
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || { echo "FAIL: no Brevane window"; cat "$work/app.log"; exit 1; }
sleep 1.5
# The window found first may be replaced while the application starts (slowly, in a sanitizer
# build): take the one there now.
geometry=""
for _ in $(seq 1 50); do
  kill -0 "$pid" 2>/dev/null || { echo "FAIL: the Standalone ended"; cat "$work/app.log"; exit 1; }
  wid=$(xdotool search --name '^Brevane$' 2>/dev/null | tail -1 || true)
  geometry=$( [ -n "$wid" ] && xdotool getwindowgeometry --shell "$wid" 2>/dev/null || true)
  [ -n "$geometry" ] && break
  sleep 0.2
done
[ -n "$geometry" ] || { echo "FAIL: no Brevane window to measure"; cat "$work/app.log"; exit 1; }
eval "$geometry"

shot() { import -window root "$1"; }
shot "$work/start.png"

ref="$here/../../docs/background.png"

read -r ox oy err < <(python3 "$here/xshot.py" find "$work/start.png" "$ref" "$X" "$Y" 2>/dev/null || \
                      /usr/bin/python3 "$here/xshot.py" find "$work/start.png" "$ref" "$X" "$Y")
echo "editor at $ox,$oy (mean difference $err)"
awk "BEGIN { exit !($err < 12) }" || { echo "FAIL: cannot find the editor in the window"; exit 1; }

if [ "$mode" = chrome ]; then
  read -r bx0 _ < <(python3 "$here/xshot.py" notice "$work/start.png" 2>/dev/null || \
                    /usr/bin/python3 "$here/xshot.py" notice "$work/start.png")
  [ "$bx0" = none ] || { echo "FAIL: the window shows a notice bar"; exit 1; }
  echo "ok: no notice bar"
  # The Play button, under the editor at the player's left.
  read -r common text < <(python3 "$here/xshot.py" contrast "$work/start.png" $((ox + 14)) $((oy + 252)) $((ox + 86)) $((oy + 274)) 2>/dev/null || \
                          /usr/bin/python3 "$here/xshot.py" contrast "$work/start.png" $((ox + 14)) $((oy + 252)) $((ox + 86)) $((oy + 274)))
  echo "the Play button's fill shade $common, $text pixels of text stand out"
  if [ -n "${3:-}" ]; then
    convert "$work/start.png" -crop "$((WIDTH))x$((HEIGHT))+$X+$Y" +repage "$3"
    echo "wrote $3"
  fi
  if [ "$text" -ge 40 ]; then echo "ok: the player's buttons are readable"; exit 0; fi
  echo "FAIL: the Play button's text does not stand out from its fill"; exit 1
fi

# editor coordinates -> screen
at() { echo $((ox + $1)) $((oy + $2)); }
move() { xdotool mousemove $(at "$1" "$2"); }
blue() { python3 "$here/xshot.py" px "$1" $(at "$2" "$3") | awk '{ print $3 }'; }

# inner-left stroke 1 and outer-left stroke 1, at their midpoints (control at 9, 76)
inner=(293 164) outer=(116 170)

move 259 166; sleep 0.2
xdotool mousedown 1; sleep 0.1
for i in $(seq 1 20); do move $((259 - i * 189 / 20)) 166; sleep 0.02; done
xdotool mouseup 1
move 600 230; sleep 0.5
shot "$work/dragged.png"

if [ "$mode" = shoot ]; then
  convert "$work/dragged.png" -crop "648x243+$ox+$oy" +repage "$3"
  echo "wrote $3"
  exit 0
fi

fail=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; fail=1; fi; }
b0=$(blue "$work/start.png" "${inner[@]}")
b1=$(blue "$work/dragged.png" "${inner[@]}")
o1=$(blue "$work/dragged.png" "${outer[@]}")
check "strokes dark at the start (blue $b0)" "[ $b0 -lt 120 ]"
check "the drag lit the inner strokes (blue $b1)" "[ $b1 -gt 150 ]"
check "and the outer strokes near the centre (blue $o1)" "[ $o1 -gt 150 ]"

move 150 166; sleep 0.3
xdotool click --repeat 2 --delay 80 1
move 600 230; sleep 0.5
shot "$work/reset.png"
o2=$(blue "$work/reset.png" "${outer[@]}")
i2=$(blue "$work/reset.png" "${inner[@]}")
check "a double-click reset: outer strokes dark again (blue $o2), inner lit (blue $i2)" "[ $o2 -lt 120 ] && [ $i2 -gt 150 ]"

# Keys as the system delivers them: the double-click left the focus on the control.
xdotool key End; sleep 0.5; shot "$work/end.png"
o3=$(blue "$work/end.png" "${outer[@]}")
xdotool key Home; sleep 0.5; shot "$work/home.png"
i3=$(blue "$work/home.png" "${inner[@]}")
check "End lit the outer strokes (blue $o3), Home darkened the inner ones (blue $i3)" "[ $o3 -gt 150 ] && [ $i3 -lt 120 ]"
for _ in $(seq 1 10); do xdotool key Page_Up; sleep 0.05; done
sleep 0.5; shot "$work/keys.png"
o4=$(blue "$work/keys.png" "${outer[@]}")
i4=$(blue "$work/keys.png" "${inner[@]}")
check "ten Page Up from 0% gave 100%: outer dark (blue $o4), inner lit (blue $i4)" "[ $o4 -lt 120 ] && [ $i4 -gt 150 ]"
# the steps add up in single precision (0.50000006 here): the reset gives the exact middle again
move 150 166; sleep 0.3
xdotool click --repeat 2 --delay 80 1
move 600 230; sleep 0.3

# close through the window's own button, so that the Standalone saves its setting
xdotool mousemove $((X + WIDTH - 12)) $((Y + 12)); sleep 0.2; xdotool click 1
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
settings="$HOME/.config/Brevane.settings"
if [ -f "$settings" ]; then
  v=$(python3 "$here/xshot.py" state "$settings")
  check "the saved setting is the reset value (Amount $v)" "[ \"$v\" = 0.5 ]"
else
  echo "FAIL: the Standalone saved no setting"; fail=1
fi
exit $fail
