#!/usr/bin/env python3
"""Small JPEG helpers for the benchmark, standard library only.

  jpeg_streams.py dims FILE...              prints "WIDTH HEIGHT FILE" per JPEG file
  jpeg_streams.py carve-largest BLOB OUT    copies the largest JPEG stream found inside BLOB
                                            (an Enlightenment .edj theme keeps each background
                                            as plain JPEG streams, at several sizes) to OUT
  jpeg_streams.py scale BOXW BOXH FILE...   prints "N FILE": the largest N of 1, 2, 4, 8 whose
                                            1/N-scale decode still covers the picture fitted into
                                            the box, so that djpeg -scale 1/N never goes below it
"""
import sys

SOI = b"\xff\xd8\xff"
# Start-of-frame markers carry the dimensions; C4 (DHT), C8 (JPG) and CC (DAC) share the range.
SOF_MARKERS = {0xC0, 0xC1, 0xC2, 0xC3, 0xC5, 0xC6, 0xC7, 0xC9, 0xCA, 0xCB, 0xCD, 0xCE, 0xCF}
STANDALONE = {0x01} | set(range(0xD0, 0xD8))


def walk(data, start):
    """Walks the segments of the stream at `start`; returns (width, height, end) or None."""
    pos = start + 2
    size = None
    while pos + 2 <= len(data):
        if data[pos] != 0xFF:
            return None
        marker = data[pos + 1]
        if marker == 0xFF:  # fill byte before a marker
            pos += 1
            continue
        if marker == 0xD9:
            return (size[0], size[1], pos + 2) if size else None
        if marker in STANDALONE:
            pos += 2
            continue
        if pos + 4 > len(data):
            return None
        length = int.from_bytes(data[pos + 2:pos + 4], "big")
        if marker in SOF_MARKERS and pos + 9 <= len(data):
            height = int.from_bytes(data[pos + 5:pos + 7], "big")
            width = int.from_bytes(data[pos + 7:pos + 9], "big")
            size = (width, height)
        pos += 2 + length
        if marker == 0xDA:
            # Entropy-coded data: FF is stuffed as FF00 and restart markers may sit inside,
            # so the scan ends at the first other marker.
            while True:
                pos = data.find(b"\xff", pos)
                if pos < 0 or pos + 1 >= len(data):
                    return None
                if data[pos + 1] != 0x00 and data[pos + 1] not in STANDALONE:
                    break
                pos += 2
    return None


def streams(data):
    pos = data.find(SOI)
    while pos >= 0:
        found = walk(data, pos)
        if found:
            yield pos, found
            pos = data.find(SOI, found[2])
        else:
            pos = data.find(SOI, pos + 1)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def dims(path):
    data = read(path)
    if not data.startswith(SOI):
        sys.exit(f"{path}: not a JPEG file")
    found = walk(data, 0)
    if not found:
        sys.exit(f"{path}: no complete JPEG stream")
    return found[0], found[1]


def cmd_dims(paths):
    for path in paths:
        w, h = dims(path)
        print(w, h, path)


def cmd_carve_largest(blob, out):
    data = read(blob)
    best = max(streams(data), key=lambda s: s[1][0] * s[1][1], default=None)
    if best is None:
        sys.exit(f"{blob}: no JPEG stream inside")
    start, (_, _, end) = best
    with open(out, "wb") as f:
        f.write(data[start:end])


def cmd_scale(box_w, box_h, paths):
    for path in paths:
        w, h = dims(path)
        # The fitted size is the picture times min(box_w / w, box_h / h); a 1/N decode covers
        # it while N is at most the inverse of that factor.
        factor = min(box_w / w, box_h / h)
        n = 1
        while n < 8 and factor * 2 * n <= 1:
            n *= 2
        print(n, path)


def main(argv):
    if len(argv) >= 2 and argv[0] == "dims":
        cmd_dims(argv[1:])
    elif len(argv) == 3 and argv[0] == "carve-largest":
        cmd_carve_largest(argv[1], argv[2])
    elif len(argv) >= 4 and argv[0] == "scale":
        cmd_scale(int(argv[1]), int(argv[2]), argv[3:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
