#!/usr/bin/env python3
"""Writes queldbld.ico from the program's PNG icons (PNG-compressed entries, read by Windows Vista
and later, windres and makensis). Run again when src/res/queldbld*.png change:
    packaging/windows/make-icon.py
"""
import pathlib
import struct

here = pathlib.Path(__file__).resolve().parent
res = here.parent.parent / "src" / "res"
pngs = [(res / "queldbld-32.png").read_bytes(), (res / "queldbld.png").read_bytes()]

entries, offset = [], 6 + 16 * len(pngs)
for data in pngs:
    width, height = struct.unpack(">II", data[16:24])
    # A size of 256 is written as 0.
    entries.append(struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data),
                               offset))
    offset += len(data)
ico = struct.pack("<HHH", 0, 1, len(pngs)) + b"".join(entries) + b"".join(pngs)
(here / "queldbld.ico").write_bytes(ico)
