#!/usr/bin/env python3
# Compares what a sink recorded with the file it should carry, sample for sample.
#   wav_compare.py RECORDED EXPECTED SKIP [CORRELATION_BELOW]
# Both are 32-bit float stereo WAV files. The recording starts before the playback, with silence
# or the decaying tail of what the widener played before, whose left and right cancel exactly
# (the input was silent): it is aligned on its first frame whose left plus right is not 0,
# against the expected file's first such frame. From SKIP frames after that point to the expected
# file's last such frame, every sample must be equal, bit for bit (after it only the widener's tail
# rings out of a silent input, where a lost period would not show as one); the first SKIP frames
# are only counted (a plug-in instance may have started its Amount's ramp earlier than the
# offline one). Prints the correlation of left and
# right in both files and fails when the recording's is not below CORRELATION_BELOW (if given).
#
# Exits 3 for a dropout: a period that the player, the graph or the recorder did not handle in
# time on a loaded machine. Two kinds show: a gap of silence in what reached the plug-in or the
# sink (the widening keeps left plus right equal to twice the input, so a frame whose sum is 0
# where the input's is not was silence there, whatever the Amount), and a period the recorder
# lost or took twice (from there on the recording is the expected output, bit for bit, shifted).
# A third comes from the filter chain starting the plug-in afresh in the middle of a take (as it
# does when the graph renegotiates the stream's format): the input still reaches the output, but
# the widening starts again from nothing, its Amount ramping up from 0. Each is a take to play
# again (the caller plays at most five); a fault of the widener's own shows in every take. Any
# other difference is a failure (exit 1).
import math
import struct
import sys


def read_stereo_float(path):
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit("%s: not a WAV file" % path)
    i, fmt, samples = 12, None, None
    while i + 8 <= len(data):
        tag, size = data[i:i + 4], struct.unpack("<I", data[i + 4:i + 8])[0]
        body = data[i + 8:i + 8 + size]
        if tag == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
            if fmt[0] == 0xFFFE:  # extensible: the sub-format's first two bytes say which
                fmt = (struct.unpack("<H", body[24:26])[0],) + fmt[1:]
        elif tag == b"data":
            samples = body
        i += 8 + size + (size & 1)
    if fmt is None or samples is None:
        sys.exit("%s: no format or no data" % path)
    if fmt[0] != 3 or fmt[1] != 2 or fmt[5] != 32:
        sys.exit("%s: format %d, %d channels, %d bits; 32-bit float stereo expected" % (path, fmt[0], fmt[1], fmt[5]))
    frames = len(samples) // 8
    values = struct.unpack("<%df" % (frames * 2), samples[:frames * 8])
    raw = [samples[k * 8:k * 8 + 8] for k in range(frames)]
    return values[0::2], values[1::2], raw, fmt[2]


def correlation(left, right):
    lr = sum(a * b for a, b in zip(left, right))
    ll = sum(a * a for a in left)
    rr = sum(b * b for b in right)
    return lr / math.sqrt(ll * rr) if ll > 0 and rr > 0 else float("nan")


def first_input(left, right):
    for k, (a, b) in enumerate(zip(left, right)):
        if a + b != 0.0:
            return k
    return None


# Whether the recording from frame r on is the expected output from some other frame on.
def shifted(rraw, r, eraw, length=64):
    where = {frame: k for k, frame in enumerate(eraw)}
    k = where.get(rraw[r])
    if k is None or r + length > len(rraw) or k + length > len(eraw):
        return None
    return k if rraw[r:r + length] == eraw[k:k + length] else None


def main():
    rec_path, exp_path, skip = sys.argv[1], sys.argv[2], int(sys.argv[3])
    below = float(sys.argv[4]) if len(sys.argv) > 4 else None
    rl, rr, rraw, rrate = read_stereo_float(rec_path)
    el, er, eraw, erate = read_stereo_float(exp_path)
    if rrate != erate:
        sys.exit("FAIL: recorded at %d Hz, expected %d Hz" % (rrate, erate))
    start, estart = first_input(rl, rr), first_input(el, er)
    if start is None:
        sys.exit("FAIL: nothing of the input in the recording (%d frames)" % len(rraw))
    offset = start - estart
    n = max(k for k in range(len(el)) if el[k] + er[k] != 0.0) + 1 - estart
    if offset + estart + n > len(rraw):
        sys.exit("FAIL: the recording ends %d frames early" % (offset + estart + n - len(rraw)))
    head = sum(1 for k in range(estart, estart + min(skip, n)) if rraw[offset + k] != eraw[k])
    compared = 0
    for k in range(estart + skip, estart + n):
        if rraw[offset + k] != eraw[k]:
            got, want = (rl[offset + k], rr[offset + k]), (el[k], er[k])
            if got[0] + got[1] == 0.0 and want[0] + want[1] != 0.0:
                print("dropout at frame %d of %d: silence where %r was expected" % (k - estart, n, want))
                sys.exit(3)
            mid, side = (got[0] + got[1]) / 2, (got[0] - got[1]) / 2
            want_mid, want_side = (want[0] + want[1]) / 2, (want[0] - want[1]) / 2
            if abs(mid - want_mid) <= 1e-6 and abs(side) < 0.01 * abs(want_side):
                print("dropout at frame %d of %d: the widening starts again from 0 there (side %g, expected %g)"
                      % (k - estart, n, side, want_side))
                sys.exit(3)
            other = shifted(rraw, offset + k, eraw)
            if other is not None:
                print("dropout at frame %d of %d: the recording goes on from frame %d" % (k - estart, n, other - estart))
                sys.exit(3)
            sys.exit("FAIL: frame %d of %d differs: recorded %r, expected %r" % (k - estart, n, got, want))
        compared += 1
    seg = slice(offset + estart, offset + estart + n)
    rec_corr = correlation(rl[seg], rr[seg])
    exp_corr = correlation(el[estart:estart + n], er[estart:estart + n])
    print("aligned at frame %d of the recording; %d frames equal bit for bit after the first %d "
          "(of which %d differed); correlation L/R recorded %+.4f, expected %+.4f"
          % (start, compared, skip, head, rec_corr, exp_corr))
    if compared < rrate:
        sys.exit("FAIL: only %d frames compared" % compared)
    if below is not None and not rec_corr < below:
        sys.exit("FAIL: correlation %+.4f is not below %+.4f" % (rec_corr, below))


main()
