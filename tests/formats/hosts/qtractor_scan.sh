#!/usr/bin/env bash
# Qtractor's own plug-in scanner (the program Qtractor runs when its Plugins dialog opens) on the
# built CLAP plug-in: it loads the binary, creates the plug-in through the factory and prints one
# line for it. Expected: one plug-in, "Brevane", stereo in and out, no MIDI, one parameter, an
# editor, real-time capable.
#   qtractor_scan.sh <Brevane.clap>
set -euo pipefail
clap=$(realpath "$1")
scanner=$(ls /usr/lib/*/qtractor/qtractor_plugin_scan 2>/dev/null | head -n 1 || true)
[ -x "$scanner" ] || { echo "qtractor is not installed (scripts/setup.sh installs it)"; exit 1; }

out=$(echo "CLAP:$clap" | timeout 60 "$scanner" 2>&1)
echo "$out"
lines=$(echo "$out" | grep -c "^CLAP|" || true)
[ "$lines" -eq 1 ] || { echo "FAIL: expected one CLAP plug-in, found $lines"; exit 1; }
IFS='|' read -r type name audio midi params modes path _ <<<"$(echo "$out" | grep "^CLAP|")"
fail=0
check() { [ "$2" = "$3" ] || { echo "FAIL: $1 is '$2', expected '$3'"; fail=1; }; }
check type "$type" CLAP
check name "$name" Brevane
check "audio ins:outs" "$audio" 2:2
check "MIDI ins:outs" "$midi" 0:0
check "parameters in:out" "$params" 1:0
check path "$path" "$clap"
for mode in GUI RT; do
  [[ ",$modes," == *",$mode,"* ]] || { echo "FAIL: modes '$modes' lack $mode"; fail=1; }
done
exit $fail
