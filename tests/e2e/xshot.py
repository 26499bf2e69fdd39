#!/usr/bin/env python3
# Brevane - stereo widener
# Copyright (C) 2026 Tessarine
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Helpers for the real-window checks of the Standalone under a virtual X server: reading screenshot
# pixels, finding where the editor sits in the window, and decoding the saved setting.
# Plain Python (no imaging library): pixels come from ImageMagick as raw RGB.

import subprocess
import sys

EDITOR_W, EDITOR_H = 648, 243


class Shot:
    def __init__(self, path):
        size = subprocess.run(["identify", "-format", "%w %h", path], check=True, capture_output=True, text=True)
        self.w, self.h = (int(v) for v in size.stdout.split())
        self.rgb = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout

    def px(self, x, y):
        i = (int(y) * self.w + int(x)) * 3
        return tuple(self.rgb[i:i + 3])


def find_editor(shot_path, reference_path, near_x, near_y):
    """The screen position of the editor's top-left corner, found by matching the window-size
    artwork around the window's position (title and notification bars vary in height)."""
    shot, ref = Shot(shot_path), Shot(reference_path)
    # sample points on the panel, logo and title, away from the width control
    points = [(x, y) for y in range(8, 70, 6) for x in range(14, 634, 23)] + \
             [(x, y) for y in range(214, 236, 5) for x in range(14, 320, 19)]
    best = None
    for dy in range(0, 100):
        for dx in range(0, 6):
            ox, oy = near_x + dx, near_y + dy
            if ox + ref.w > shot.w or oy + ref.h > shot.h:
                continue
            err = 0
            for (x, y) in points:
                a, b = shot.px(ox + x, oy + y), ref.px(x, y)
                err += abs(a[0] - b[0]) + abs(a[1] - b[1]) + abs(a[2] - b[2])
            err /= len(points) * 3
            if best is None or err < best[0]:
                best = (err, ox, oy)
    return best


def text_contrast(shot, bx0, by0, bx1, by1):
    """In a box, the box's most common shade and how many pixels stand out from it: its text."""
    lum = [sum(shot.px(x, y)) // 3 for y in range(by0, by1) for x in range(bx0, bx1)]
    buckets = {}
    for v in lum:
        buckets[v // 16] = buckets.get(v // 16, 0) + 1
    common = max(buckets, key=buckets.get) * 16 + 8
    return common, sum(1 for v in lum if abs(v - common) > 96)


def notice_button_contrast(shot_path):
    """Finds the Standalone's notice bar (its light yellow fill) and, in the button at the bar's
    right end, counts the pixels that stand out from the button's own most common shade: its text.
    Prints the bar's box and that count."""
    shot = Shot(shot_path)
    bar = (250, 250, 210)
    xs, ys = [], []
    for y in range(0, shot.h, 2):
        for x in range(0, shot.w, 2):
            if shot.px(x, y) == bar:
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    x0, x1, y0, y1 = min(xs), max(xs) + 1, min(ys), max(ys) + 1
    # the button: the rightmost 70 pixels inside a 5-pixel margin, less a pixel for its outline
    bx0, bx1, by0, by1 = x1 - 5 - 70 + 2, x1 - 5 - 2, y0 + 5 + 2, y1 - 5 - 2
    return (x0, y0, x1, y1) + text_contrast(shot, bx0, by0, bx1, by1)


def decode_juce_base64(text):
    """The framework's MemoryBlock base-64 form: '<size>.<chars>', six bits per character, low bits first."""
    table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    size, chars = text.split(".", 1)
    data = bytearray(int(size))
    bit = 0
    for c in chars:
        v = table.index(c)
        for i in range(6):
            if bit // 8 < len(data) and (v >> i) & 1:
                data[bit // 8] |= 1 << (bit % 8)
            bit += 1
    return bytes(data)


if __name__ == "__main__":
    cmd = sys.argv[1]
    if cmd == "find":
        err, x, y = find_editor(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]))
        print(f"{x} {y} {err:.1f}")
    elif cmd == "notice":
        found = notice_button_contrast(sys.argv[2])
        print(*(found if found else ("none",)))
    elif cmd == "contrast":
        print(*text_contrast(Shot(sys.argv[2]), *(int(v) for v in sys.argv[3:7])))
    elif cmd == "px":
        s = Shot(sys.argv[2])
        print(*s.px(int(sys.argv[3]), int(sys.argv[4])))
    elif cmd == "state":
        import re
        import struct
        text = open(sys.argv[2]).read()
        m = re.search(r'name="filterState" val="([^"]+)"', text)
        data = decode_juce_base64(m.group(1)) if m else b""
        print(struct.unpack("<f", data[:4])[0] if len(data) >= 4 else "none")
