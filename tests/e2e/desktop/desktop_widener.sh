#!/usr/bin/env bash
# brevane-desktop and its filter chain in a private PipeWire: its own runtime, configuration and
# state folders, a D-Bus session of its own, two null sinks, no sound card.
#   desktop_widener.sh DESKTOP_DIR LV2_BUNDLE URI
# DESKTOP_DIR holds bin/brevane-desktop and share/brevane/pipewire/ as installed (the build tree's
# copy or an install prefix); the LV2 bundle is copied into a folder that LV2_PATH names, so that
# the test can take it away again. What it checks:
#   - refused: an Amount that is not one, and `on` while the plug-in is missing (PipeWire runs on)
#   - on: the widener's sink is the default; what is played to the default sink reaches the sink
#     that was the default, widened (correlation down from +1) and equal, bit for bit, to the
#     plug-in's offline render (lv2file) once Amount's ramp is over
#   - amount: set live, kept when the idle sink is suspended and resumed, and after PipeWire is
#     restarted (the filter chain comes back by itself)
#   - the plug-in gone while on: PipeWire and the desktop's default output go on
#   - off: the previous default is the chosen default again and audio passes unchanged, bit for bit
# Exits 77 (a skip) only when PipeWire is not installed. Every wait is bounded; every process
# started here is ended here, by its own id.
set -euo pipefail

if [ -z "${BREVANE_DESKTOP_TEST_SESSION:-}" ]; then
    for tool in pipewire wireplumber pw-cli pw-cat pw-record pw-metadata; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed (PipeWire: scripts/setup.sh installs it)"
            exit 77
        fi
    done
    # A session bus of our own for WirePlumber, ended with the test.
    export BREVANE_DESKTOP_TEST_SESSION=1
    exec dbus-run-session -- bash "$0" "$@"
fi

desktop=$(realpath "$1")
bundle=$(realpath "$2")
uri=$3
here=$(dirname "$(realpath "$0")")
command="$desktop/bin/brevane-desktop"
sink=brevane_desktop_widener
ramp=2400 # Amount's ramp on a fresh instance: 50 ms at 48 kHz

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo; echo "== $*"; }

work=$(mktemp -d)
pipewire_pid=""
wireplumber_pid=""
recorder_pid=""
# Ends one process by its id: politely, then for sure.
end_process() {
    local pid=$1
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
cleanup() {
    set +e
    end_process "$recorder_pid"
    # The command's own keeper (and its filter chain) goes with `off`, or by its id.
    timeout 20 "$command" off >/dev/null 2>&1
    if [ -f "$XDG_RUNTIME_DIR/brevane-desktop.pid" ]; then
        end_process "$(cat "$XDG_RUNTIME_DIR/brevane-desktop.pid")"
    fi
    end_process "$wireplumber_pid"
    end_process "$pipewire_pid"
    rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" HOME="$work/home"
unset PIPEWIRE_REMOTE PIPEWIRE_RUNTIME_DIR PIPEWIRE_CONFIG_DIR PULSE_SERVER
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME/pipewire/pipewire.conf.d" "$XDG_STATE_HOME" "$HOME" "$work/lv2" "$work/audio"
export LV2_PATH="$work/lv2"
cp -R "$bundle" "$work/lv2/"
conf="$XDG_CONFIG_HOME/pipewire/brevane-desktop.conf"

# Two sinks to play into: "speakers" is chosen as the default, "other" is the one PipeWire would
# choose by itself (the higher priority).
# Long periods: fewer wake-ups for a daemon that has no real-time priority on a busy machine.
cat >"$XDG_CONFIG_HOME/pipewire/pipewire.conf.d/test-sinks.conf" <<'EOF'
context.properties = {
    default.clock.rate        = 48000
    default.clock.quantum     = 4096
    default.clock.min-quantum = 4096
    default.clock.max-quantum = 4096
}
context.objects = [
    { factory = adapter
        args = { factory.name = support.null-audio-sink node.name = "test_speakers"
                 node.description = "Test speakers" media.class = Audio/Sink
                 audio.position = [ FL FR ] priority.session = 1000 monitor.channel-volumes = true } }
    { factory = adapter
        args = { factory.name = support.null-audio-sink node.name = "test_other"
                 node.description = "Test other" media.class = Audio/Sink
                 audio.position = [ FL FR ] priority.session = 2000 monitor.channel-volumes = true } }
]
EOF

# The sink in use (default.audio.sink), or the one chosen (default.configured.audio.sink).
default_sink() {
    local key=${1:-default.audio.sink}
    timeout 5 pw-metadata -n default 0 "$key" 2>/dev/null |
        sed -n "s/^update: id:0 key:'$key' value:'{ *\"name\": *\"\(.*\)\" *}' type:.*$/\1/p"
}
node_present() { grep -q "node.name = \"$1\"$" <<<"$(timeout 5 pw-cli ls Node 2>/dev/null)"; }
# Waits at most SECONDS for a check to hold.
wait_for() {
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.2
    done
}
is_default() { [ "$(default_sink)" = "$1" ]; }
daemon_answers() { timeout 5 pw-cli info 0 >/dev/null 2>&1; }

start_pipewire() {
    pipewire >>"$work/pipewire.log" 2>&1 &
    pipewire_pid=$!
    wait_for 10 test -S "$XDG_RUNTIME_DIR/pipewire-0" || { cat "$work/pipewire.log"; fail "PipeWire did not start"; }
    wireplumber >>"$work/wireplumber.log" 2>&1 &
    wireplumber_pid=$!
    wait_for 10 node_present test_speakers || { cat "$work/pipewire.log"; fail "the test sinks are missing"; }
}
stop_pipewire() {
    end_process "$wireplumber_pid"
    wireplumber_pid=""
    end_process "$pipewire_pid"
    pipewire_pid=""
}

# Plays a file to the default sink while recording what the sink SINK plays.
record_once() {
    local file=$1 out=$2 sink_to_record=$3
    pw-record -P '{ stream.capture.sink = true }' --target "$sink_to_record" --rate 48000 --channels 2 \
        --format f32 "$out" >"$work/record.log" 2>&1 &
    recorder_pid=$!
    sleep 1 # the recording stream linked and running before the first sample is played
    timeout 30 pw-cat --playback "$file" >"$work/play.log" 2>&1 || { cat "$work/play.log"; fail "pw-cat failed"; }
    sleep 0.5
    kill -INT "$recorder_pid"
    wait_for 5 bash -c "! kill -0 $recorder_pid 2>/dev/null" || true
    end_process "$recorder_pid"
    recorder_pid=""
}

# Whether the widener's sink is suspended (WirePlumber suspends a sink idle for 5 s; the plug-in
# is then instantiated anew on resume, and its Amount ramps up from 0 again).
suspended() {
    local id
    id=$(timeout 5 pw-cli ls Node 2>/dev/null | awk -v want="node.name = \"$sink\"" '
        /^[[:space:]]*id [0-9]+, type / { id = $2; sub(/,$/, "", id) }
        { line = $0; sub(/^[[:space:]]+/, "", line) }
        line == want { print id; exit }')
    [ -n "$id" ] && grep -q 'state: "suspended"' <<<"$(timeout 5 pw-cli info "$id" 2>/dev/null)"
}

# Plays INPUT and compares what SINK played with EXPECTED (wav_compare.py ... SKIP [BELOW]). A
# dropout (a period not delivered in time on a loaded machine) is no fault of the widener: that
# take is played again, five takes at most; any other difference fails at once.
check_playback() {
    local name=$1 input=$2 sink_to_record=$3 expected=$4
    shift 4
    local take status
    for take in 1 2 3 4 5; do
        # Every take starts from the suspended sink: one that is suspended while it plays would
        # start its Amount's ramp again in the middle.
        if node_present "$sink"; then
            wait_for 20 suspended || fail "the idle widener was not suspended"
        fi
        record_once "$input" "$work/$name.wav" "$sink_to_record"
        status=0
        python3 "$here/wav_compare.py" "$work/$name.wav" "$expected" "$@" || status=$?
        [ "$status" -eq 3 ] || return "$status"
        echo "($name: take $take had a dropout; playing it again)"
    done
    return 1
}

# Three seconds of noise, the same on both channels (correlation +1), and the plug-in's offline
# renders of it. Half a second of silence ends it: pw-cat may leave out the last part of a
# period, which must then be silence in both.
sox -n -r 48000 -c 1 -b 32 -e floating-point "$work/audio/mono.wav" synth 3 whitenoise vol 0.5 pad 0 0.5
sox "$work/audio/mono.wav" -c 2 "$work/audio/input.wav" remix 1 1
for amount in 0.5 0.25; do
    lv2file -i "$work/audio/input.wav" -o "$work/audio/lv2-$amount.wav" -p "amount:$amount" --ignore-clipping "$uri" \
        >"$work/lv2file.log" 2>&1 || { cat "$work/lv2file.log"; fail "lv2file failed"; }
done

start_pipewire
timeout 5 pw-metadata -n default 0 default.configured.audio.sink '{ "name": "test_speakers" }' Spa:String:JSON >/dev/null
wait_for 10 is_default test_speakers || fail "test_speakers did not become the default (it is '$(default_sink)')"

step "Amounts that are not one are refused, and nothing changes"
for bad in 1.5 -0.1 101% abc "0.5; touch $work/oops" nan inf 1e-1 0x1 " 0.5" "0.5 " "" . % 5%% 0,5; do
    status=0
    out=$("$command" amount "$bad" 2>&1) || status=$?
    [ "$status" -eq 2 ] || fail "amount '$bad' exited with $status: $out"
    grep -q "not an Amount" <<<"$out" || fail "amount '$bad' did not say why: $out"
done
[ ! -e "$XDG_STATE_HOME/brevane/desktop" ] || fail "a refused Amount was remembered: $(cat "$XDG_STATE_HOME/brevane/desktop")"
[ ! -e "$work/oops" ] || fail "an Amount ran a command"
for good in "35%:0.35" "1:1" "0:0" ".5:0.5" "100%:1" "0.125:0.125"; do
    out=$("$command" amount "${good%%:*}") || fail "amount '${good%%:*}' refused: $out"
    grep -qx "amount=${good##*:}" "$XDG_STATE_HOME/brevane/desktop" || fail "amount '${good%%:*}' not kept as ${good##*:}"
done
"$command" amount 0.5 >/dev/null

step "on, with the plug-in missing: refused; PipeWire runs on"
status=0
out=$(LV2_PATH="$work/empty" "$command" on 2>&1) || status=$?
echo "$out"
[ "$status" -eq 1 ] || fail "on without the plug-in exited with $status"
grep -q "not installed" <<<"$out" || fail "on without the plug-in did not say so"
[ ! -e "$conf" ] || fail "on without the plug-in wrote $conf"
daemon_answers || fail "PipeWire stopped"
is_default test_speakers || fail "the default sink changed"

step "on: the widener is the default sink and plays into the previous default"
"$command" on || fail "on failed"
is_default "$sink" || fail "the widener is not the default sink ($(default_sink))"
grep -q 'target.object = "test_speakers"' "$conf" || fail "the chain does not play into test_speakers: $(cat "$conf")"
grep -q 'control = { amount = 0.5 }' "$conf" || fail "the chain's Amount is not 0.5"
"$command" status | tee "$work/status"
grep -qx "Brevane stereo widener: on" "$work/status" || fail "status does not say on"
grep -q "the default sink" "$work/status" || fail "status does not say it is the default"

check_playback on "$work/audio/input.wav" test_speakers "$work/audio/lv2-0.5.wav" "$ramp" 0.5 ||
    fail "on: not the plug-in's output"

step "amount: set live, kept while the idle sink is suspended and resumed"
"$command" amount 25% | tee "$work/amount.log"
grep -q "set live" "$work/amount.log" || fail "Amount was not set live"
grep -q 'control = { amount = 0.25 }' "$conf" || fail "Amount not written into $conf"
wait_for 20 suspended || fail "the idle widener was not suspended"
check_playback live "$work/audio/input.wav" test_speakers "$work/audio/lv2-0.25.wav" "$ramp" 0.9 ||
    fail "the live Amount did not hold"

step "PipeWire restarted: the chain comes back by itself, with the Amount set"
stop_pipewire
start_pipewire
wait_for 20 node_present "$sink" || { "$command" status; cat "$XDG_STATE_HOME/brevane/desktop.log"; fail "the widener did not come back"; }
wait_for 10 is_default "$sink" || fail "the widener is not the default after the restart ($(default_sink))"
check_playback restart "$work/audio/input.wav" test_speakers "$work/audio/lv2-0.25.wav" "$ramp" 0.9 ||
    fail "Amount lost in the restart"

step "the plug-in gone while on: PipeWire and the desktop's output go on"
rm -rf "${work:?}/lv2/$(basename "$bundle")"
stop_pipewire
start_pipewire
sleep 3 # the keeper starts the chain again within a second or two; it must not bring its sink
daemon_answers || fail "PipeWire stopped without the plug-in"
node_present "$sink" && fail "a widener sink without the plug-in"
real_default() { is_default test_speakers || is_default test_other; }
wait_for 10 real_default || fail "no usable default sink ($(default_sink))"
"$command" status | tee "$work/status"
grep -q "^sink: missing" "$work/status" || fail "status does not say the sink is missing"
grep -q "^runs as: process" "$work/status" || fail "the keeper stopped"
# The module's nofail: the chain's process stays up without its plug-in (rather than failing and
# being started again and again).
read -r _ chain <"$XDG_RUNTIME_DIR/brevane-desktop.pid"
sleep 6
read -r _ chain_later <"$XDG_RUNTIME_DIR/brevane-desktop.pid"
if [ -z "$chain" ] || [ "$chain" != "$chain_later" ] || ! kill -0 "$chain" 2>/dev/null; then
    fail "the filter chain's process did not stay up without the plug-in ($chain, then $chain_later)"
fi

step "off: the previous default again, audio unchanged"
"$command" off || fail "off failed"
wait_for 10 is_default test_speakers || fail "the previous default is not the default again ($(default_sink))"
[ "$(default_sink default.configured.audio.sink)" = test_speakers ] ||
    fail "the previous default is not the chosen one again ($(default_sink default.configured.audio.sink))"
[ ! -e "$conf" ] || fail "off left $conf"
[ ! -e "$XDG_RUNTIME_DIR/brevane-desktop.pid" ] || fail "off left the keeper running"
grep -qx "Brevane stereo widener: off" <<<"$("$command" status)" || fail "status does not say off"
grep -qx "amount=0.25" "$XDG_STATE_HOME/brevane/desktop" || fail "off forgot Amount"
check_playback off "$work/audio/input.wav" test_speakers "$work/audio/input.wav" 0 ||
    fail "off: the audio is not the input"
daemon_answers || fail "PipeWire stopped"

echo
echo "desktop widener: ok"
