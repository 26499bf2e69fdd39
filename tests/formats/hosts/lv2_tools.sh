#!/usr/bin/env bash
# The built LV2 bundle as the standard LV2 tools see it.
#   lv2_tools.sh lv2info BUNDLE_DIR URI   lv2info lists the plug-in with its URI, audio ports and Amount
#   lv2_tools.sh jalv    BUNDLE_DIR URI   jalv runs it as a client of a private dummy JACK server,
#                                         Amount set on its command line, then from its console
#   lv2_tools.sh lv2file BUNDLE_DIR URI RENDER
#                                         lv2file widens a WAV with Amount set on its command line,
#                                         bit for bit as brevane-render (the processor) does
#   lv2_tools.sh validate BUNDLE_DIR URI  lv2_validate finds no error or warning in its Turtle files
#   lv2_tools.sh metadata BUNDLE_DIR URI MAKER HOMEPAGE LICENSE_URI
#                                         its description names the maker (with a mailbox), home page
#                                         and licence, and gives the plug-in plug-in classes only
#   lv2_tools.sh jalv-gui BUNDLE_DIR URI  jalv.gtk3 opens the plug-in with its editor (run it under a
#                                         private X server: xvfb-run); a pointer drag on the width
#                                         control changes what the editor shows and, through the
#                                         host's control port, what the plug-in plays
# Every process started here is ended here, by its own id.
set -euo pipefail

mode=$1
bundle=$2
uri=$3
export LV2_PATH
LV2_PATH=$(dirname "$bundle")

fail() { echo "FAIL: $*" >&2; exit 1; }

case "$mode" in
lv2info)
    out=$(lv2info "$uri")
    echo "$out"
    grep -qx "$uri" <<<"$out" || fail "URI not listed"
    grep -q "Name: *Brevane$" <<<"$out" || fail "name"
    grep -q "Author: *Tessarine$" <<<"$out" || fail "author"
    grep -q "Bundle: *file://$(realpath "$bundle")/$" <<<"$out" || fail "bundle"
    for symbol in audio_in_1 audio_in_2 audio_out_1 audio_out_2; do
        grep -q "Symbol: *$symbol$" <<<"$out" || fail "port $symbol"
    done
    [ "$(grep -c 'lv2core#AudioPort' <<<"$out")" -eq 4 ] || fail "four audio ports"
    [ "$(grep -c 'lv2core#ControlPort' <<<"$out")" -eq 1 ] || fail "one control port"
    grep -q "Symbol: *amount$" <<<"$out" || fail "port amount"
    grep -A12 "Symbol: *amount$" <<<"$out" | grep -q "Minimum: *0.000000" || fail "Amount's minimum"
    grep -A12 "Symbol: *amount$" <<<"$out" | grep -q "Maximum: *1.000000" || fail "Amount's maximum"
    grep -A12 "Symbol: *amount$" <<<"$out" | grep -q "Default: *0.000000" || fail "Amount's default"
    grep -q "Author Email: *mailto:[^@]*@tessarine.example$" <<<"$out" || fail "author e-mail"
    grep -q "Required Features:" <<<"$out" && fail "a required feature"
    echo "lv2info: ok"
    ;;
validate)
    status=0
    out=$(lv2_validate "$bundle"/*.ttl 2>&1) || status=$?
    echo "$out"
    [ "$status" -eq 0 ] || fail "lv2_validate exited with $status"
    grep -qiE "^(error|warning)" <<<"$out" && fail "lv2_validate reports errors or warnings"
    grep -q "^Found 0 errors" <<<"$out" || fail "lv2_validate did not report 0 errors"
    echo "validate: ok"
    ;;
metadata)
    maker=$4
    homepage=$5
    license=$6
    # The plug-in's description as N-Triples, one statement a line.
    triples=$(sordi -o ntriples "$bundle/dsp.ttl" "file://$(realpath "$bundle")/dsp.ttl")
    has() { grep -qxF "$1" <<<"$triples" || fail "missing: $1"; }
    doap="http://usefulinc.com/ns/doap#"
    # Who makes it and where it lives are said of the project the plug-in belongs to.
    project=$(grep -F "<$uri> <http://lv2plug.in/ns/lv2core#project> " <<<"$triples" | cut -d' ' -f3)
    [ "$(wc -w <<<"$project")" -eq 1 ] || fail "one project"
    has "$project <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> <${doap}Project> ."
    has "$project <${doap}homepage> <$homepage> ."
    has "$project <${doap}license> <$license> ."
    has "<$uri> <${doap}license> <$license> ."
    maintainer=$(grep -F "$project <${doap}maintainer> " <<<"$triples" | cut -d' ' -f3)
    [ "$(wc -w <<<"$maintainer")" -eq 1 ] || fail "one maintainer"
    has "$maintainer <http://xmlns.com/foaf/0.1/name> \"$maker\" ."
    grep -qE "^$maintainer <http://xmlns.com/foaf/0.1/mbox> <mailto:[^@>]+@tessarine\.example> \.$" <<<"$triples" \
        || fail "the maintainer's mailbox"
    # Plug-in classes only: a host lists the plug-in under each class it names.
    grep -F "<$uri> <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> " <<<"$triples" | grep -q doap \
        && fail "a doap class on the plug-in"
    echo "metadata: ok"
    ;;
lv2file)
    render=$4
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    # Two seconds of different noise on the two channels, as 32-bit float.
    sox -n -r 44100 -c 2 -b 32 -e floating-point "$work/in.wav" synth 2 whitenoise whitenoise vol 0.5
    lv2file -i "$work/in.wav" -o "$work/lv2.wav" -p amount:0.5 --ignore-clipping "$uri" >"$work/lv2file.log" 2>&1 \
        || { cat "$work/lv2file.log"; fail "lv2file failed"; }
    "$render" "$work/in.wav" --amount 0.5 --bits 32 --quiet --output "$work/processor.wav" \
        || fail "brevane-render failed"
    # The samples of both files (their data chunks), byte for byte.
    data() { python3 -c '
import struct, sys
b = open(sys.argv[1], "rb").read()
i = 12
while i + 8 <= len(b):
    tag, size = b[i:i+4], struct.unpack("<I", b[i+4:i+8])[0]
    if tag == b"fmt ":
        fmt, channels = struct.unpack("<HH", b[i+8:i+12])
        bits = struct.unpack("<H", b[i+22:i+24])[0]
        sys.stderr.write("%s: format %d, %d channels, %d bits\n" % (sys.argv[1], fmt, channels, bits))
    if tag == b"data":
        sys.stdout.buffer.write(b[i+8:i+8+size])
    i += 8 + size + (size & 1)
' "$1"; }
    data "$work/lv2.wav" >"$work/lv2.raw"
    data "$work/processor.wav" >"$work/processor.raw"
    [ "$(stat -c %s "$work/lv2.raw")" -eq $((44100 * 2 * 2 * 4)) ] || fail "lv2file wrote $(stat -c %s "$work/lv2.raw") bytes of samples"
    cmp "$work/lv2.raw" "$work/processor.raw" || fail "lv2file's output differs from the processor's"
    cmp -s "$work/lv2.raw" <(data "$work/in.wav") && fail "the output is the input: Amount did not reach the plug-in"
    echo "lv2file: ok"
    ;;
jalv|jalv-gui)
    server="brevane-test-$$"
    client="brevane-jalv-$$"
    export JACK_DEFAULT_SERVER=$server
    work=$(mktemp -d)
    jackd_pid=""
    jalv_pid=""
    metro_pid=""
    cleanup() {
        exec 3>&- || true
        for pid in $metro_pid $jalv_pid $jackd_pid; do
            kill "$pid" 2>/dev/null || true
            for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
            kill -9 "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        done
        rm -rf "$work"
    }
    trap cleanup EXIT
    cd "$work"

    jackd --no-realtime -n "$server" -d dummy -r 48000 -p 512 >jackd.log 2>&1 &
    jackd_pid=$!
    for _ in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
    jack_lsp >/dev/null 2>&1 || { cat jackd.log; fail "JACK server did not start"; }

    if [ "$mode" = jalv-gui ]; then
        [ -n "${DISPLAY:-}" ] || fail "no display (run under xvfb-run)"
        jalv.gtk3 -x --jack-name "$client" "$uri" >jalv.log 2>&1 &
        jalv_pid=$!
        wid=""
        for _ in $(seq 100); do
            wid=$(xdotool search --name "^Brevane$" 2>/dev/null | head -1 || true)
            [ -n "$wid" ] && break
            sleep 0.1
        done
        [ -n "$wid" ] || { cat jalv.log; fail "jalv.gtk3 opened no window"; }
        sleep 1
        grep -q "^UI: *$uri/ui$" jalv.log || { cat jalv.log; fail "jalv.gtk3 did not load the plug-in's editor"; }
        eval "$(xdotool getwindowgeometry --shell "$wid")"
        # The editor sits at the bottom of jalv's window, under its menu bar.
        top=$((Y + HEIGHT - 243))
        shot() { import -window root -crop "648x243+$X+$top" "$1"; }

        # One source on both inputs, the outputs recorded: left and right are the same while
        # Amount is 0, and differ once the plug-in widens.
        jack_metro -n "metro-$$" -b 600 -f 880 -D 20 >metro.log 2>&1 &
        metro_pid=$!
        for _ in $(seq 100); do jack_lsp 2>/dev/null | grep -q "^metro-$$:" && break; sleep 0.1; done
        source_port=$(jack_lsp 2>/dev/null | grep "^metro-$$:" | head -1)
        [ -n "$source_port" ] || { cat metro.log; fail "no test signal"; }
        jack_connect "$source_port" "$client:audio_in_1"
        jack_connect "$source_port" "$client:audio_in_2"
        # Whether the recorded left and right channels differ anywhere (and carry sound at all).
        record() {
            jack_rec -f "$1" -d 1 -b 32 "$client:audio_out_1" "$client:audio_out_2" >/dev/null 2>&1
            python3 -c '
import struct, sys
b = open(sys.argv[1], "rb").read()
i, data = 12, b""
while i + 8 <= len(b):
    tag, size = b[i:i+4], struct.unpack("<I", b[i+4:i+8])[0]
    if tag == b"data":
        data = b[i+8:i+8+size]
    i += 8 + size + (size & 1)
frames = [data[k:k+8] for k in range(0, len(data) - 7, 8)]
sound = any(f[:4] != b"\0\0\0\0" for f in frames)
differ = any(f[:4] != f[4:] for f in frames)
print(("sound" if sound else "silence") + " " + ("differ" if differ else "same"))
' "$1"
        }
        dry=$(record dry.wav)
        echo "before the drag, left and right: $dry"
        [ "$dry" = "sound same" ] || fail "at Amount 0 the outputs should carry the input unchanged ($dry)"

        # A drag outwards on the left wing of the width control (at 9,76 in the editor, 630 wide);
        # the pointer is over the wing in both pictures, so only the value can tell them apart.
        xdotool mousemove $((X + 109)) $((top + 143)); sleep 0.5
        shot before.png
        xdotool mousedown 1; sleep 0.2
        for dx in 10 40 100; do xdotool mousemove $((X + 109 - dx)) $((top + 143)); sleep 0.2; done
        xdotool mouseup 1; sleep 0.5
        shot after.png
        kill -0 "$jalv_pid" 2>/dev/null || { cat jalv.log; fail "jalv.gtk3 stopped"; }
        changed=$(compare -metric AE before.png after.png null: 2>&1 || true)
        echo "pixels changed by the drag: $changed"
        [ "${changed%%.*}" -gt 2000 ] 2>/dev/null || fail "the drag did not change the editor ($changed pixels)"

        wide=$(record wide.wav)
        echo "after the drag, left and right: $wide"
        [ "$wide" = "sound differ" ] || fail "the drag did not reach the plug-in's control port ($wide)"
        echo "jalv-gui: ok"
        exit 0
    fi

    # jalv reads commands from its input and stops at its end: a pipe that we hold open (and
    # close on the way out) keeps it running.
    mkfifo commands
    jalv -x -n "$client" -c amount=0.5 "$uri" <commands >jalv.log 2>&1 &
    jalv_pid=$!
    exec 3>commands

    ports=""
    for _ in $(seq 100); do
        ports=$(jack_lsp 2>/dev/null | grep "^$client:" || true)
        [ "$(wc -l <<<"$ports")" -ge 4 ] && break
        sleep 0.1
    done
    echo "$ports"
    for symbol in audio_in_1 audio_in_2 audio_out_1 audio_out_2; do
        grep -qx "$client:$symbol" <<<"$ports" || { cat jalv.log; fail "jalv did not register $symbol"; }
    done

    # Audio through it for a moment: the dummy server runs the process cycle in real time.
    jack_connect system:capture_1 "$client:audio_in_1"
    jack_connect system:capture_2 "$client:audio_in_2"
    jack_connect "$client:audio_out_1" system:playback_1
    jack_connect "$client:audio_out_2" system:playback_2
    sleep 1
    kill -0 "$jalv_pid" 2>/dev/null || { cat jalv.log; fail "jalv stopped while running"; }
    # Amount moved from jalv's console while it plays, then listed.
    echo "set amount 0.25" >&3
    sleep 0.3
    echo "controls" >&3
    sleep 0.3
    kill -0 "$jalv_pid" 2>/dev/null || { cat jalv.log; fail "jalv stopped after Amount moved"; }

    # The end of its input ends jalv; then its (buffered) report is complete.
    exec 3>&-
    for _ in $(seq 100); do kill -0 "$jalv_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$jalv_pid" 2>/dev/null && fail "jalv did not stop at the end of its input"
    status=0
    wait "$jalv_pid" || status=$?
    jalv_pid=""
    cat jalv.log
    [ "$status" -eq 0 ] || fail "jalv exited with $status"
    grep -q "^Plugin: *$uri$" jalv.log || fail "jalv did not report the plug-in"
    grep -q "amount = 0.500000" jalv.log || fail "jalv did not take Amount from its command line"
    grep -q "amount = 0.250000" jalv.log || fail "jalv did not set Amount from its console"
    echo "jalv: ok"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
