# Instructions the emulated program executed: qemu's log of translated blocks (in_asm) gives each
# block's length, its log of executed blocks (exec, with chaining off) how often each ran.
import re
import sys

sizes, total, current, inBlock = {}, 0, None, False
for line in open(sys.argv[1], errors="replace"):
    if line.startswith("IN:"):
        inBlock, current = True, None
        continue
    if inBlock:
        m = re.match(r"0x([0-9a-f]+):\s+[0-9a-f]{8}\s", line)
        if m:
            if current is None:
                current = int(m.group(1), 16)
                sizes[current] = 0
            sizes[current] += 1
        elif line.strip() == "":
            inBlock = False
        continue
    m = re.match(r"Trace \d+: \S+ \[[0-9a-f]+/([0-9a-f]+)/", line)
    if m:
        total += sizes.get(int(m.group(1), 16), 0)
print(total)
