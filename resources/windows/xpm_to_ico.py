#!/usr/bin/env python3
"""Writes the program icon of the Windows programs from the window's own picture.

    python3 xpm_to_ico.py PROGRAM.xpm OUTPUT.ico

The picture is resources/icons/program.xpm: 32 x 32 pixels in the 16 VGA colours, "None"
where it is transparent. The icon file holds that one picture as Windows keeps a 16-colour
icon: a 4-bit bitmap over the VGA palette, bottom row first, with a 1-bit mask that marks the
transparent pixels. Nothing is scaled or re-coloured, so the program file shows exactly the
picture that the window and the tray show.

Only the standard library is used, and the same picture gives the same bytes on every run.
"""

import os
import re
import struct
import sys

# The 16 VGA colours in the order of the Windows palette; a pixel of the bitmap is an index
# into this list.
VGA_PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
TRANSPARENT = None


def Fail(message):
    sys.exit(f"xpm_to_ico: {message}")


def ReadXpm(path):
    """The picture as rows of palette indices, TRANSPARENT for "None"."""
    with open(path, encoding="ascii") as file:
        strings = [match.group(1) for match in map(re.compile(r'\s*"(.*)"').match, file) if match]
    if not strings:
        Fail(f"{path}: no XPM picture")
    fields = strings[0].split()
    if len(fields) < 4:
        Fail(f"{path}: no XPM header")
    width, height, colourCount, charsPerPixel = (int(field) for field in fields[:4])
    colours = {}
    for line in strings[1 : 1 + colourCount]:
        key, rest = line[:charsPerPixel], line[charsPerPixel:].split()
        if len(rest) < 2 or rest[0] != "c":
            Fail(f"{path}: colour line {line!r} has no colour")
        value = rest[1]
        if value.lower() == "none":
            colours[key] = TRANSPARENT
            continue
        if not (value.startswith("#") and len(value) == 7):
            Fail(f"{path}: colour {value!r} is not #RRGGBB")
        rgb = tuple(int(value[i : i + 2], 16) for i in (1, 3, 5))
        if rgb not in VGA_PALETTE:
            Fail(f"{path}: colour {value} is not one of the 16 VGA colours")
        colours[key] = VGA_PALETTE.index(rgb)
    rows = strings[1 + colourCount : 1 + colourCount + height]
    if len(rows) != height:
        Fail(f"{path}: {len(rows)} rows, {height} expected")
    picture = []
    for row in rows:
        if len(row) != width * charsPerPixel:
            Fail(f"{path}: row {row!r} is not {width} pixels wide")
        keys = [row[i : i + charsPerPixel] for i in range(0, len(row), charsPerPixel)]
        unknown = [key for key in keys if key not in colours]
        if unknown:
            Fail(f"{path}: pixel {unknown[0]!r} has no colour")
        picture.append([colours[key] for key in keys])
    return picture


def IcoBytes(picture):
    """One 16-colour icon: ICONDIR, one ICONDIRENTRY, then the image as a DIB."""
    height, width = len(picture), len(picture[0])
    if width > 256 or height > 256 or width % 8 or height % 8:
        Fail(f"a {width} x {height} picture cannot be a 4-bit icon here")
    # Each row of either bitmap is padded to whole 32-bit words.
    colourStride = (width * 4 + 31) // 32 * 4
    maskStride = (width + 31) // 32 * 4
    colourBits = bytearray()
    maskBits = bytearray()
    for row in reversed(picture):
        colourRow = bytearray(colourStride)
        maskRow = bytearray(maskStride)
        for x, index in enumerate(row):
            if index is TRANSPARENT:
                # Black under a set mask bit: the screen shows through unchanged.
                maskRow[x // 8] |= 0x80 >> (x % 8)
                index = 0
            colourRow[x // 2] |= index << (4 if x % 2 == 0 else 0)
        colourBits += colourRow
        maskBits += maskRow
    # BITMAPINFOHEADER: the height counts the colour bitmap and the mask together.
    header = struct.pack(
        "<IiiHHIIiiII", 40, width, height * 2, 1, 4, 0, len(colourBits) + len(maskBits), 0, 0,
        16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in VGA_PALETTE)
    image = header + palette + bytes(colourBits) + bytes(maskBits)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, 16, 0, 1, 4, len(image),
                        len(directory) + 16)
    return directory + entry + image


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: xpm_to_ico.py PROGRAM.xpm OUTPUT.ico")
    data = IcoBytes(ReadXpm(sys.argv[1]))
    # Written whole under another name first, so a failed run leaves no half icon behind.
    temporary = sys.argv[2] + ".part"
    with open(temporary, "wb") as file:
        file.write(data)
    os.replace(temporary, sys.argv[2])


if __name__ == "__main__":
    main()
