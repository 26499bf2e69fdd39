#!/usr/bin/env python3
# Brevane - stereo widener
# Copyright (C) 2026 Tessarine
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Helpers for the desktop app's player test, in plain Python.
#   app_player.py make OUT.wav SECONDS          a stereo 16-bit test file at 48000 Hz: a tone with
#                                               noise on the left, another tone on the right
#   app_player.py settings OUT AMOUNT [live]   the app's settings file with Amount saved (and the
#                                               live input chosen)
#   app_player.py differ REC.wav                exit 0 when the recording carries sound and its
#                                               left and right differ
#   app_player.py silent REC.wav                exit 0 when the recording is all zeros
#   app_player.py within REC.wav REF.wav [mono|FRAME]
#                                               exit 0 when the recording is a stretch of REF (in
#                                               order, to 24-bit precision); with mono, of REF's
#                                               (L + R) / 2 on both sides; with FRAME, a stretch
#                                               from that frame on
import math
import struct
import sys


def read(path):
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit("%s: not a WAV file" % path)
    i, fmt, body = 12, None, b""
    while i + 8 <= len(data):
        tag, size = data[i:i + 4], struct.unpack("<I", data[i + 4:i + 8])[0]
        if tag == b"fmt ":
            fmt = struct.unpack("<HHIIHH", data[i + 8:i + 24])
            if fmt[0] == 0xFFFE:
                fmt = (struct.unpack("<H", data[i + 32:i + 34])[0],) + fmt[1:]
        elif tag == b"data":
            body = data[i + 8:i + 8 + size]
        i += 8 + size + (size & 1)
    tag, channels, _, _, _, bits = fmt
    width = bits // 8
    count = len(body) // width
    if tag == 3:
        values = struct.unpack("<%df" % count, body[:count * 4])
    elif width == 2:
        values = [v / 32768.0 for v in struct.unpack("<%dh" % count, body[:count * 2])]
    elif width == 4:
        values = [v / 2147483648.0 for v in struct.unpack("<%di" % count, body[:count * 4])]
    elif width == 3:
        values = [int.from_bytes(body[k:k + 3], "little", signed=True) / 8388608.0 for k in range(0, count * 3, 3)]
    else:
        sys.exit("%s: %d-bit samples" % (path, bits))
    left = list(values[0::channels])
    right = list(values[1::channels]) if channels > 1 else left
    return left, right


def make(path, seconds):
    rate, n = 48000, int(48000 * float(seconds))
    seed, frames = 12345, bytearray()
    for i in range(n):
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        noise = seed / 0x7FFFFFFF - 0.5
        left = 0.35 * math.sin(2 * math.pi * 440 * i / rate) + 0.15 * noise
        right = 0.3 * math.sin(2 * math.pi * 660 * i / rate + 1.0)
        frames += struct.pack("<hh", int(left * 32767), int(right * 32767))
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(frames), b"WAVE", b"fmt ", 16, 1, 2, rate, rate * 4, 4, 16,
                         b"data", len(frames))
    open(path, "wb").write(header + frames)


def settings(path, amount, live):
    # The processor's state (Amount as a 32-bit float), in the framework's MemoryBlock base-64
    # form: '<size>.<chars>', six bits per character, low bits first.
    data = struct.pack("<f", float(amount))
    table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    bits = int.from_bytes(data, "little")
    chars = "".join(table[(bits >> (6 * i)) & 63] for i in range((len(data) * 8 + 5) // 6))
    open(path, "w").write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="filterState" val="%d.%s"/>\n'
                          '  <VALUE name="liveInput" val="%d"/>\n</PROPERTIES>\n' % (len(data), chars, 1 if live else 0))


def within(rec_path, ref_path, mono, first):
    rl, rr = read(rec_path)
    fl, fr = read(ref_path)
    if mono:
        fl = fr = [(a + b) * 0.5 for a, b in zip(fl, fr)]
    # Skip what the recorder caught before the switch had settled (its first 0.2 s).
    start = 9600
    rl, rr = rl[start:], rr[start:]
    length = min(len(rl), 24000)
    if length < 4800:
        print("recording too short (%d frames)" % len(rl))
        return 1
    tolerance = 2.0e-5
    for k in range(first, len(fl) - length):
        if abs(fl[k] - rl[0]) > tolerance or abs(fr[k] - rr[0]) > tolerance:
            continue
        worst = max(max(abs(fl[k + i] - rl[i]), abs(fr[k + i] - rr[i])) for i in range(length))
        if worst <= tolerance:
            print("matches %s from frame %d for %d frames (largest difference %.2g)" % (ref_path, k, length, worst))
            return 0
    print("no stretch of %s matches the recording" % ref_path)
    return 1


if __name__ == "__main__":
    cmd = sys.argv[1]
    if cmd == "make":
        make(sys.argv[2], sys.argv[3])
    elif cmd == "settings":
        settings(sys.argv[2], sys.argv[3], len(sys.argv) > 4 and sys.argv[4] == "live")
    elif cmd == "differ":
        left, right = read(sys.argv[2])
        loud = max(abs(v) for v in left + right) if left else 0.0
        differ = max(abs(a - b) for a, b in zip(left, right)) if left else 0.0
        print("largest sample %.3g, largest difference of left and right %.3g" % (loud, differ))
        sys.exit(0 if loud > 0.01 and differ > 0.01 else 1)
    elif cmd == "silent":
        left, right = read(sys.argv[2])
        loud = max(max(abs(v) for v in left), max(abs(v) for v in right)) if left else 0.0
        print("largest sample %.3g over %d frames" % (loud, len(left)))
        sys.exit(0 if left and loud == 0.0 else 1)
    elif cmd == "within":
        option = sys.argv[4] if len(sys.argv) > 4 else ""
        sys.exit(within(sys.argv[2], sys.argv[3], option == "mono", int(option) if option.isdigit() else 0))
