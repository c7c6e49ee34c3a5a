#!/usr/bin/env python3
"""Compresses a plain skin (".ini") into a compressed one (".skn").

    python3 scripts/make-skn.py SKIN.ini SKIN.skn

The ".skn" form is what Qt's qCompress writes: the length of the text as a 4-byte big-endian
number, then a zlib stream of the text. The build runs this for every skin it ships.
"""

import pathlib
import struct
import sys
import zlib


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    text = pathlib.Path(sys.argv[1]).read_bytes()
    target = pathlib.Path(sys.argv[2])
    # Write beside the target, then rename, so a build that stops midway leaves no broken skin.
    partial = target.with_name(target.name + ".part")
    partial.write_bytes(struct.pack(">I", len(text)) + zlib.compress(text, 9))
    partial.replace(target)


if __name__ == "__main__":
    main()
