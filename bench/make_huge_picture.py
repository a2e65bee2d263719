#!/usr/bin/env python3
"""Writes a map picture (.mw0) of N small square areas, written from the
format's description rather than by our own writer, for the export timing of
the largest picture the reader accepts.
    bench/make_huge_picture.py OUT.mw0 [AREAS]
"""
import struct
import sys

out = sys.argv[1]
areas = int(sys.argv[2]) if len(sys.argv) > 2 else 249_995
side = int(areas ** 0.5) + 1
width = side * 10.0

body = bytearray()
FIRST = 16
layers = {"Background": FIRST, "Areas": FIRST + 1, "Frame": FIRST + 2}
# The sea behind the map and the frame's own rectangle, as the library draws them.
rects = {"Background": FIRST + 3, "Frame": FIRST + 4}
first_area = FIRST + 5
last = first_area + areas - 1


def s(text):
    b = text.encode()
    return struct.pack("<I", len(b)) + b


def style(fill=0xFFFFFF):
    # line style, back style, status, line width, line colour, fill colour
    return struct.pack("<BBidII", 0, 0, 0, 0.2, 0, fill)


# Areas draw their fill only (borders are lines of their own): a chequer of
# colours that shows every one.
COLOURS = [0x9FD8F5, 0xB5E6C3, 0xF2D0A4, 0xD5B8E8]


records = []
for name, handle in layers.items():
    members = list(range(first_area, last + 1)) if name == "Areas" else [rects[name]]
    r = struct.pack("<iBB", handle, 20, 1 | 32) + style()
    r += struct.pack("<I", 1) + s(name) + s("Layer")
    r += struct.pack("<I", len(members)) + struct.pack("<%di" % len(members), *members)
    r += struct.pack("<B", 0)
    records.append(r)
for name, handle in rects.items():
    r = struct.pack("<iBB", handle, 2, 1 | (4 if name == "Frame" else 0)) + style()
    r += struct.pack("<4d", 0, 0, width, width) + struct.pack("<B", 0)
    records.append(r)
for i in range(areas):
    x, y = (i % side) * 10.0, (i // side) * 10.0
    colour = COLOURS[(i % side + i // side) % 2 + 2 * ((i // side) % 2)]
    r = struct.pack("<iBB", first_area + i, 9, 1) + style(colour)
    r += struct.pack("<I8f", 4, x, y, x + 9, y, x + 9, y + 9, x, y + 9)
    r += struct.pack("<Ii", 1, 4) + struct.pack("<B", 0)  # one ring, no levels
    r += struct.pack("<B", 0)  # fill pattern
    records.append(r)

head = b"KVPIC\r\n\x1a" + struct.pack("<HHIddIiII", 1, 2, 0, width, width, 0xFFFFFFFF, last,
                                        len(records), len(layers))
head += struct.pack("<3i", *layers.values())
body = bytearray(head)
for r in records:
    body += struct.pack("<I", len(r)) + r

# Fletcher-style sums over little-endian 32-bit words.
n = len(body)
pad = body + b"\0" * ((4 - n % 4) % 4)
words = struct.unpack("<%dI" % (len(pad) // 4), pad)
a = b = 0
mask = (1 << 64) - 1
full = n // 4
for w in words[:full]:
    a = (a + w) & mask
    b = (b + a) & mask
tail = words[full] if n % 4 else 0
a = (a + tail + n) & mask
b = (b + a) & mask
check = ((b << 32) ^ a) & mask
with open(out, "wb") as f:
    f.write(body + b"KVEN" + struct.pack("<Q", check))
