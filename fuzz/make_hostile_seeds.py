#!/usr/bin/env python3
"""Writes the hostile metafile seeds of fuzz/corpus/wmf (run from the project folder:
`python3 fuzz/make_hostile_seeds.py`).

- wild-font.wmf: text in a font whose height, width, escapement and weight are
  all far out of range; the glyph rasteriser crashed drawing it under unequal
  x and y scales.
- scattered-polygon.wmf: one polygon of 32,767 points spread over the whole
  16-bit plane with a wide pen; drawn in one call it took two minutes.
"""
import random
import struct


def metafile(records, box, objects=8, units_per_inch=1000):
    body = b"".join(records) + struct.pack("<IH", 3, 0)
    max_record = max(len(r) // 2 for r in records)
    left, top, right, bottom = box
    head = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, left, top, right, bottom, units_per_inch, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", head):
        checksum ^= word
    head += struct.pack("<H", checksum)
    standard = struct.pack("<HHHIHIH", 1, 9, 0x0300, 9 + len(body) // 2, objects, max_record, 0)
    return head + standard + body


def record(function, params):
    if len(params) % 2:
        params += b"\0"
    return struct.pack("<IH", 3 + len(params) // 2, function) + params


def words(*values):
    return struct.pack("<%dh" % len(values), *values)


def wild_font():
    font = words(3464, 28265, 19560, 19560, 8499, 0, 0, 0, 0) + b"Liberation Serif".ljust(32, b"\0")
    return metafile(
        [
            record(0x02FB, font),  # CreateFontIndirect
            record(0x012D, words(0)),  # SelectObject
            record(0x0A32, words(500, 100, 6, 0) + b"Wwwwww"),  # ExtTextOut
        ],
        (0, 0, 1000, 1000),
    )


def scattered_polygon():
    rng = random.Random(12345)
    points = [rng.randint(-32767, 32767) for _ in range(2 * 32767)]
    return metafile(
        [
            record(0x02FA, words(0, 40, 0, 0, 0)),  # CreatePenIndirect, 40 units wide
            record(0x012D, words(0)),
            record(0x0324, words(32767, *points)),  # Polygon
        ],
        (-32767, -32767, 32767, 32767),
    )


if __name__ == "__main__":
    for name, data in (("wild-font.wmf", wild_font()), ("scattered-polygon.wmf", scattered_polygon())):
        with open("fuzz/corpus/wmf/" + name, "wb") as f:
            f.write(data)
