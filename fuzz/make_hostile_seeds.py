#!/usr/bin/env python3
"""Writes the hostile metafile seeds of fuzz/corpus/wmf (run from the project folder:
`python3 fuzz/make_hostile_seeds.py`).

- wild-font.wmf: text in a font whose height, width, escapement and weight are
  all far out of range; the glyph rasteriser crashed drawing it under unequal
  x and y scales.
- scattered-polygon.wmf: one polygon of 32,767 points spread over the whole
  16-bit plane with a wide pen; drawn in one call it took two minutes.
- scattered-fill-4096.wmf, scattered-fill-8192.wmf: 4,096 and 8,192 points
  spread the same way, filled with a null pen (no outline to stroke in
  pieces); the fill alone took 30 and 62 seconds.

And in fuzz/corpus/picture and fuzz/corpus/worksheet:

- scattered-polygon.mw2: a canvas picture with one filled polygon of 500
  points spread a million units round its 10,000 x 7,000 frame; Qt's raster
  filler walked every cell the edges crossed, seen or not (minutes).
- areas.mw2: not hostile, a start for the fuzzer among areas (minor version
  2, a fill pattern in every record): a layer of two areas, one filled with a pattern and made of an
  outline, a hole and an island with a coarser level that drops the hole,
  one unfilled borrowing the style of the one before, and a rectangle with
  a pattern.
- areas/countries.mw0 (the areas fuzzer's start, minor version 2): a map
  of three countries and two states of one of them, each tagged as the map
  compiler tags its areas (code, name, kind, country, the neighbours it
  touches), and a frame layer with its outline.
- page-top-int-min.mw1: a sample worksheet whose page top is INT_MIN, which
  overflowed a sum of the frame's layout.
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


def scattered_fill(count, seed):
    rng = random.Random(seed)
    points = [rng.randint(-32767, 32767) for _ in range(2 * count)]
    return metafile(
        [
            record(0x02FA, words(5, 0, 0, 0, 0)),  # CreatePenIndirect, PS_NULL
            record(0x012D, words(0)),
            record(0x02FC, words(0, 0x40C0, 0x0020, 0)),  # CreateBrushIndirect, solid
            record(0x012D, words(1)),
            record(0x0324, words(count, *points)),  # Polygon
        ],
        (-32767, -32767, 32767, 32767),
    )


def checksum(data):
    mask = (1 << 64) - 1
    a = b = 0
    whole = len(data) - len(data) % 4
    for (word,) in struct.iter_unpack("<I", data[:whole]):
        a = (a + word) & mask
        b = (b + a) & mask
    tail = int.from_bytes(data[whole:], "little")
    a = (a + tail + len(data)) & mask
    b = (b + a) & mask
    return ((b << 32) ^ a) & mask


def scattered_polygon_picture(count=500, spread=1e6):
    rng = random.Random(500)
    points = b"".join(
        struct.pack("<ff", 5000 + rng.uniform(-spread, spread), 3500 + rng.uniform(-spread, spread))
        for _ in range(count)
    )
    handle = 16
    # handle, polygon, visible; solid thin black line, opaque; filled green
    body = struct.pack("<iBBBBidII", handle, 7, 1, 0, 0, 3, 0.3, 0, 0x40C020)
    body += struct.pack("<I", count) + points + b"\0"
    head = b"KVPIC\r\n\x1a" + struct.pack("<HHIddIiII", 1, 0, 0, 10000.0, 7000.0, 0xFFFFFF, handle, 1, 1)
    data = head + struct.pack("<i", handle) + struct.pack("<I", len(body)) + body
    return data + b"KVEN" + struct.pack("<Q", checksum(data))


def areas_picture():
    def string(text):
        data = text.encode()
        return struct.pack("<I", len(data)) + data

    def vertices(points):
        return struct.pack("<I", len(points)) + b"".join(struct.pack("<ff", x, y) for x, y in points)

    def rings(counts):
        return struct.pack("<I", len(counts)) + b"".join(struct.pack("<i", n) for n in counts)

    def box(x0, y0, x1, y1):
        return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]

    style = struct.pack("<BBidII", 0, 0, 0, 0.0, 0, 0xC06020)
    outline, hole, island = box(100, 100, 900, 900), box(300, 300, 500, 500), box(1000, 100, 1200, 300)
    records = [
        # layer "Areas": visible, tags
        struct.pack("<iBB", 16, 20, 1 | 32) + style + struct.pack("<I", 1) + string("Areas") + string("Layer")
        + struct.pack("<Iii", 2, 17, 18) + b"\0",
        # a filled area of three rings (the layer's style), one level of two, pattern 1
        struct.pack("<iBB", 17, 9, 1 | 64) + vertices(outline + hole + island) + rings([4, 4, 4])
        + b"\1" + struct.pack("<f", 4.0) + vertices(outline + island) + rings([4, 4]) + b"\1",
        # an unfilled area with the style of the one before
        struct.pack("<iBB", 18, 9, 1 | 4 | 64) + vertices(box(600, 600, 800, 800)) + rings([4]) + b"\0\0",
        # a rectangle in checks
        struct.pack("<iBB", 19, 2, 1 | 64) + struct.pack("<dddd", 50, 1000, 400, 300) + b"\6",
    ]
    top = [16, 19]
    head = b"KVPIC\r\n\x1a" + struct.pack("<HHIddIiII", 1, 2, 0, 2000.0, 1500.0, 0xFFFFFFFF, 19, len(records), len(top))
    data = head + b"".join(struct.pack("<i", h) for h in top)
    data += b"".join(struct.pack("<I", len(r)) + r for r in records)
    return data + b"KVEN" + struct.pack("<Q", checksum(data))


def areas_map():
    def string(text):
        data = text.encode()
        return struct.pack("<I", len(data)) + data

    def tags(pairs):
        return struct.pack("<I", len(pairs)) + b"".join(string(n) + string(v) for n, v in pairs)

    def box(x0, y0, x1, y1):
        points = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
        return (struct.pack("<I", 4) + b"".join(struct.pack("<ff", x, y) for x, y in points)
                + struct.pack("<Ii", 1, 4) + b"\0")

    style = struct.pack("<BBidII", 0, 0, 0, 0.3, 0x404040, 0xFFFFFF)
    areas = [
        # handle, box, code, name, kind, country, touches
        (17, (100, 100, 900, 700), "FR", "France", "country", "FR", "DE CH"),
        (18, (900, 100, 1500, 500), "DE", "Germany", "country", "DE", "FR CH"),
        (19, (900, 500, 1500, 700), "CH", "Switzerland", "country", "CH", "FR DE"),
        (20, (900, 500, 1200, 700), "CH-BE", "Bern", "subdivision", "CH", "CH-ZH"),
        (21, (1200, 500, 1500, 700), "CH-ZH", "Zurich", "subdivision", "CH", "CH-BE"),
    ]
    records = [
        struct.pack("<iBB", 16, 20, 1 | 32) + style + tags([("Areas", "Layer")])
        + struct.pack("<I", len(areas)) + b"".join(struct.pack("<i", a[0]) for a in areas) + b"\0",
    ]
    for handle, (x0, y0, x1, y1), code, name, kind, country, touches in areas:
        # transparent (unfilled) areas with the layer's style
        records.append(struct.pack("<iBB", handle, 9, 1 | 4 | 32 | 64)
                       + tags([("Area", code), ("AreaName", name), ("AreaKind", kind),
                               ("Country", country), ("Touches", touches)])
                       + box(x0, y0, x1, y1) + b"\0")
    records.append(struct.pack("<iBB", 22, 20, 1 | 32) + style + tags([("Frame", "Layer")])
                   + struct.pack("<Ii", 1, 23) + b"\0")
    records.append(struct.pack("<iBB", 23, 2, 1 | 4 | 64) + struct.pack("<dddd", 0, 0, 1600, 800) + b"\0")
    top = [16, 22]
    head = b"KVPIC\r\n\x1a" + struct.pack("<HHIddIiII", 1, 2, 0, 1600.0, 800.0, 0xFFFFFFFF, 23,
                                            len(records), len(top))
    data = head + b"".join(struct.pack("<i", h) for h in top)
    data += b"".join(struct.pack("<I", len(r)) + r for r in records)
    return data + b"KVEN" + struct.pack("<Q", checksum(data))


def page_top_int_min(sample):
    """The sample worksheet with settings position 8 (the page top) INT_MIN."""
    data = bytearray(sample)
    at = 3
    (n,) = struct.unpack_from("<H", data, at)
    at += 2 + n  # worksheet type
    dims, count, _ = struct.unpack_from("<hii", data, at)
    assert dims == 1 and count == 51
    at += 10
    sizes = {0: 0, 2: 2, 3: 4, 4: 4, 5: 8, 11: 2, 17: 1}
    for position in range(count):
        (code,) = struct.unpack_from("<h", data, at)
        at += 2
        if position == 8:
            assert code == 3
            struct.pack_into("<i", data, at, -(2**31))
            return bytes(data)
        if code == 8:
            (n,) = struct.unpack_from("<H", data, at)
            at += 2 + n
        else:
            at += sizes[code]
    raise ValueError("no page top")


if __name__ == "__main__":
    with open("fuzz/corpus/picture/scattered-polygon.mw2", "wb") as f:
        f.write(scattered_polygon_picture())
    with open("fuzz/corpus/picture/areas.mw2", "wb") as f:
        f.write(areas_picture())
    with open("fuzz/corpus/areas/countries.mw0", "wb") as f:
        f.write(areas_map())
    with open("fuzz/corpus/worksheet/auto_numbers.mw1", "rb") as f:
        sample = f.read()
    with open("fuzz/corpus/worksheet/page-top-int-min.mw1", "wb") as f:
        f.write(page_top_int_min(sample))
    for name, data in (
        ("wild-font.wmf", wild_font()),
        ("scattered-polygon.wmf", scattered_polygon()),
        ("scattered-fill-4096.wmf", scattered_fill(4096, 4096)),
        ("scattered-fill-8192.wmf", scattered_fill(8192, 8192)),
    ):
        with open("fuzz/corpus/wmf/" + name, "wb") as f:
            f.write(data)
