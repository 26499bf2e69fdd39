#!/usr/bin/env bash
# The built LV2 bundle as the standard LV2 tools see it.
#   lv2_tools.sh lv2info BUNDLE_DIR URI   lv2info lists the plug-in with its URI and audio ports
#   lv2_tools.sh jalv    BUNDLE_DIR URI   jalv runs it as a client of a private dummy JACK server
#   lv2_tools.sh validate BUNDLE_DIR URI  lv2_validate finds no error or warning in its Turtle files
#   lv2_tools.sh metadata BUNDLE_DIR URI MAKER HOMEPAGE LICENSE_URI
#                                         its description names the maker, home page and licence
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
    # The framework would write an empty e-mail address, which names the Turtle file itself.
    grep -q "Author Email:" <<<"$out" && fail "author e-mail"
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
    has "<$uri> <${doap}homepage> <$homepage> ."
    has "<$uri> <${doap}license> <$license> ."
    maintainer=$(grep -F "<$uri> <${doap}maintainer> " <<<"$triples" | cut -d' ' -f3)
    [ "$(wc -w <<<"$maintainer")" -eq 1 ] || fail "one maintainer"
    has "$maintainer <http://xmlns.com/foaf/0.1/name> \"$maker\" ."
    echo "metadata: ok"
    ;;
jalv)
    server="brevane-test-$$"
    client="brevane-jalv-$$"
    export JACK_DEFAULT_SERVER=$server
    work=$(mktemp -d)
    jackd_pid=""
    jalv_pid=""
    cleanup() {
        exec 3>&- || true
        for pid in $jalv_pid $jackd_pid; do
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

    # jalv reads commands from its input and stops at its end: a pipe that we hold open (and
    # close on the way out) keeps it running.
    mkfifo commands
    jalv -x -n "$client" "$uri" <commands >jalv.log 2>&1 &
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
    echo "jalv: ok"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
