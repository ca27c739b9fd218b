#!/usr/bin/env python3
"""Writes the two small metafile fixtures: white, with the left half filled red and no
outlines. The placeable WMF is 96 x 48 pixels at 96 dots per inch, the EMF 100 x 50."""
import struct

RED = 0x000000FF  # COLORREF: red in the low byte
WHITE = 0x00FFFFFF


def wmf():
    records = b""

    def rec(func, params, fmt=None):
        nonlocal records
        data = struct.pack(fmt, *params) if fmt else b"".join(struct.pack("<h", p) for p in params)
        records += struct.pack("<IH", 3 + len(data) // 2, func) + data

    rec(0x020B, (0, 0))                                  # SETWINDOWORG y, x
    rec(0x020C, (500, 1000))                             # SETWINDOWEXT y, x
    rec(0x02FA, (5, 0, 0, 0), "<HhhI")                   # CREATEPENINDIRECT null pen -> 0
    rec(0x012D, (0,))                                    # SELECTOBJECT 0
    for colour, right in ((WHITE, 1000), (RED, 500)):
        rec(0x02FC, (0, colour, 0), "<HIH")              # CREATEBRUSHINDIRECT solid -> 1
        rec(0x012D, (1,))                                # SELECTOBJECT 1
        rec(0x041B, (500, right, 0, 0))                  # RECTANGLE bottom, right, top, left
        rec(0x01F0, (1,))                                # DELETEOBJECT 1
    rec(0x0000, ())                                      # EOF
    words = (18 + len(records)) // 2
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, words, 2, 8, 0)
    # 1000 units to the inch: 1000 x 500 units are 96 x 48 pixels.
    placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, 1000, 500, 1000, 0)
    checksum = 0
    for (w,) in struct.iter_unpack("<H", placeable):
        checksum ^= w
    return placeable + struct.pack("<H", checksum) + header + records


def emf():
    body = b""
    body += struct.pack("<III", 37, 12, 0x80000008)                 # SELECTOBJECT NULL_PEN
    for colour, right in ((WHITE, 100), (RED, 50)):
        body += struct.pack("<IIIIII", 39, 24, 1, 0, colour, 0)    # CREATEBRUSHINDIRECT -> 1
        body += struct.pack("<III", 37, 12, 1)                     # SELECTOBJECT 1
        body += struct.pack("<IIiiii", 43, 24, 0, 0, right, 50)    # RECTANGLE
        body += struct.pack("<III", 40, 12, 1)                     # DELETEOBJECT 1
    body += struct.pack("<IIIII", 14, 20, 0, 16, 20)               # EOF
    size = 108 + len(body)
    header = struct.pack("<II", 1, 108)
    header += struct.pack("<iiii", 0, 0, 99, 49)                  # bounds, device units
    header += struct.pack("<iiii", 0, 0, 2646, 1323)              # frame, 0.01 mm
    header += struct.pack("<IIII", 0x464D4520, 0x10000, size, 11)  # " EMF", version, bytes, records
    header += struct.pack("<HHIII", 2, 0, 0, 0, 0)                # handles, reserved, description, palette
    header += struct.pack("<iiii", 1920, 1080, 508, 286)          # device in pixels and millimetres
    header += struct.pack("<IIIII", 0, 0, 0, 508000, 285750)      # pixel format, OpenGL, micrometres
    assert len(header) == 108
    return header + body


with open("metafile.wmf", "wb") as f:
    f.write(wmf())
with open("metafile.emf", "wb") as f:
    f.write(emf())
