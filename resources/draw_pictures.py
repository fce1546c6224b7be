#!/usr/bin/env python3
"""Draws the program icon and the five toolbar pictures.

Run from anywhere: python3 resources/draw_pictures.py [--preview DIR]

Writes:
- icons/program.xpm (32 x 32, 16 colours) and icons/zeroraz.png (the same icon as
  PNG, read back from the XPM): the program icon as the window shows it at 100 %;
- icons/zeroraz-N.png for N = 16, 22, 24: pixel pictures by the same drawing
  rules with smaller measures, 16 colours, so they stay sharp;
- icons/zeroraz.svg and icons/zeroraz-N.png for N = 48, 64, 128, 256: the same
  scene drawn as shapes, for the larger sizes a desktop asks for;
- toolbar/*.xpm (32 x 16: the normal picture on the left, the disabled one on
  the right) and toolbar/*@2x.xpm (64 x 32, the same at twice the size, for
  200 % scaling).
Every XPM uses the 16-colour VGA palette. A toolbar picture's bottom-left pixel
is its transparent key colour. With --preview, 8x enlarged PNG copies of the
XPMs go into DIR for looking at.

Only the standard library is used, and the output is the same on every run.
"""

import argparse
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# The 16 VGA colours, each with the letter that stands for it in the drawings
# below and in the XPM files.
PALETTE = {
    "k": "#000000",  # black
    "m": "#800000",  # maroon
    "g": "#008000",  # green
    "o": "#808000",  # olive
    "n": "#000080",  # navy
    "p": "#800080",  # purple
    "t": "#008080",  # teal
    "s": "#C0C0C0",  # silver
    "d": "#808080",  # grey
    "r": "#FF0000",  # red
    "l": "#00FF00",  # lime
    "y": "#FFFF00",  # yellow
    "b": "#0000FF",  # blue
    "f": "#FF00FF",  # fuchsia
    "c": "#00FFFF",  # aqua
    "w": "#FFFFFF",  # white
}

# "." is the background: transparent in the icon, the key colour (fuchsia,
# never used inside a picture) in the toolbar pictures.
BACKGROUND = "."
TOOLBAR_KEY = "f"


def Luminance(letter):
    value = PALETTE[letter]
    r, g, b = (int(value[i : i + 2], 16) for i in (1, 3, 5))
    return 0.299 * r + 0.587 * g + 0.114 * b


class TCanvas:
    """A grid of palette letters with a few drawing operations."""

    def __init__(self, width, height):
        self.FWidth = width
        self.FHeight = height
        self.FRows = [[BACKGROUND] * width for _ in range(height)]

    def Put(self, x, y, letter):
        if 0 <= x < self.FWidth and 0 <= y < self.FHeight:
            self.FRows[y][x] = letter

    def Fill(self, x0, y0, x1, y1, letter):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.Put(x, y, letter)

    def Paste(self, x0, y0, drawing):
        """Copies a drawing (rows of letters) onto the canvas; "." is left clear."""
        for dy, row in enumerate(drawing):
            for dx, letter in enumerate(row):
                if letter != BACKGROUND:
                    self.Put(x0 + dx, y0 + dy, letter)

    def Lines(self):
        return ["".join(row) for row in self.FRows]


def CheckDrawing(name, drawing, width, height):
    if len(drawing) != height or any(len(row) != width for row in drawing):
        sys.exit(f"{name}: drawing is not {width} x {height}")
    for row in drawing:
        for letter in row:
            if letter != BACKGROUND and letter not in PALETTE:
                sys.exit(f"{name}: unknown letter {letter!r}")


# ---------------------------------------------------------------------------
# Toolbar pictures, 16 x 16 each.

DIRECTORY = [
    ".kkkk...........",
    "kyyyykkkkk......",
    "kwwwwwwwwwk.....",
    "kwyyyyyyyok.....",
    "kwyyyyyyyok.....",
    "kkkkkkkkkkk.....",
    "..k....kkk......",
    "..k...kyyykkkkk.",
    "..kkkkkwwwwwwwk.",
    "..k...kwyyyyyok.",
    "..k...kkkkkkkkk.",
    "..k....kkk......",
    "..k...kyyykkkkk.",
    "..kkkkkwwwwwwwk.",
    "......kwyyyyyok.",
    "......kkkkkkkkk.",
]

SAVE = [
    "kkkkkkkkkkkkkkk.",
    "knkwwwwwwwwwknnk",
    "knkwwwwwwwwwknnk",
    "knkwddddddwwknnk",
    "knkwwwwwwwwwknnk",
    "knkwddddddwwknnk",
    "knkwwwwwwwwwknnk",
    "knnkkkkkkkkknnnk",
    "knnnnnnnnnnnnnnk",
    "knnnsssssssssnnk",
    "knnnssknnsssnnnk",
    "knnnssknnsssnnnk",
    "knnnssknnsssnnnk",
    "knnnsssssssssnnk",
    ".kkkkkkkkkkkkkkk",
    "................",
]

ABOUT = [
    ".kkkkkkkkkkkkkk.",
    ".kwwwwwwwwwwwdk.",
    ".kwkkkkkkkkkkdk.",
    ".kwkccttttttkdk.",
    ".kwkcttttttnkdk.",
    ".kwkttttttnnkdk.",
    ".kwkttttttnnkdk.",
    ".kwkttttnnnnkdk.",
    ".kwkkkkkkkkkkdk.",
    ".kwsssssssssldk.",
    ".kddddddddddddk.",
    ".kkkkkkkkkkkkkk.",
    "......kssk......",
    "....kkkkkkkk....",
    "...kwsssssssdk..",
    "...kkkkkkkkkkk..",
]

WEBSITE = [
    "kkkkkkk..kkkkkkk",
    "kcctttk..kcctttk",
    "kcttnnk..kcttnnk",
    "kkkkkkk..kkkkkkk",
    "..kdk......kdk..",
    ".kkkkk....kkkkk.",
    "...k........k...",
    "...kkkkkkkkkk...",
    ".......k........",
    ".......k........",
    "....kkkkkkk.....",
    "....kcctttk.....",
    "....kcttnnk.....",
    "....kkkkkkk.....",
    "......kdk.......",
    ".....kkkkk......",
]

EXIT = [
    "...........kk...",
    "..........kkkk..",
    "..........kkkk..",
    "...........kk...",
    "........kkkk....",
    "......kkkkkkk.k.",
    ".....kk.kkkkkkk.",
    "....kk..kkk.....",
    ".......kkkk.....",
    "......kkkkkk....",
    ".....kk...kkk...",
    "..kkkk......kk..",
    ".kk.........kk..",
    ".k..........kk..",
    ".............kkk",
    "................",
]


def DisabledPicture(drawing, offset=1):
    """The embossed look of a disabled button: the dark parts of the picture
    in grey, with a white copy offset pixels lower right. Light colours (silver,
    white, yellow, aqua) drop out, so a shape keeps only its outlines."""
    size = len(drawing)
    shape = [
        [letter != BACKGROUND and Luminance(letter) < 176 for letter in row]
        for row in drawing
    ]
    canvas = TCanvas(size, size)
    for y in range(size):
        for x in range(size):
            if shape[y][x]:
                canvas.Put(x + offset, y + offset, "w")
    for y in range(size):
        for x in range(size):
            if shape[y][x]:
                canvas.Put(x, y, "d")
    return canvas.Lines()


def Scale2x(drawing):
    """Doubles a drawing with the Scale2x rule: each pixel becomes four, and a
    corner takes the colour of its two neighbours where they agree, so
    diagonal edges stay sharp steps instead of growing into blocks. It adds no
    colour."""
    height, width = len(drawing), len(drawing[0])

    def At(x, y):
        x = min(max(x, 0), width - 1)
        y = min(max(y, 0), height - 1)
        return drawing[y][x]

    rows = [[""] * (2 * width) for _ in range(2 * height)]
    for y in range(height):
        for x in range(width):
            p = At(x, y)
            a, b, c, d = At(x, y - 1), At(x + 1, y), At(x - 1, y), At(x, y + 1)
            rows[2 * y][2 * x] = a if c == a and c != d and a != b else p
            rows[2 * y][2 * x + 1] = b if a == b and a != c and b != d else p
            rows[2 * y + 1][2 * x] = c if d == c and d != b and c != a else p
            rows[2 * y + 1][2 * x + 1] = d if b == d and b != a and d != c else p
    return ["".join(row) for row in rows]


def ToolbarPicture(name, drawing, scale=1):
    """The strip of a toolbar button: normal and disabled picture side by side,
    at 1x (32 x 16) or 2x (64 x 32); the disabled picture's white copy moves by
    one logical pixel at either scale."""
    CheckDrawing(name, drawing, 16, 16)
    if scale == 2:
        drawing = Scale2x(drawing)
    size = 16 * scale
    canvas = TCanvas(2 * size, size)
    canvas.Paste(0, 0, drawing)
    canvas.Paste(size, 0, DisabledPicture(drawing, scale))
    rows = [row.replace(BACKGROUND, TOOLBAR_KEY) for row in canvas.Lines()]
    if rows[-1][0] != TOOLBAR_KEY:
        sys.exit(f"{name}: the bottom-left pixel must be background")
    return rows


# ---------------------------------------------------------------------------
# The program icon, 32 x 32: a pen writing on yellow ruled paper. The same
# drawing rules, with smaller measures, give the pixel pictures at 16, 22 and
# 24, where shapes scaled down would blur.


class TIconLayout:
    """The measures of one pixel picture of the program icon."""

    def __init__(self, size, paper, ruleTop, ruleStep, margin, writingLeft, writing, penWidths,
                 metalEnd, collarEnd, highlight, shadeFrom):
        self.Size = size
        self.Paper = paper  # left, top, right, bottom of the sheet's black edge
        self.RuleTop, self.RuleStep = ruleTop, ruleStep  # the first ruled line, the distance
        self.Margin = margin  # the red margin's distance from the left edge
        self.WritingLeft = writingLeft  # where writing starts, from the left edge
        self.Writing = writing  # rows above each ruled line; the last ends at the pen
        self.PenWidths = penWidths  # (s below which, half width) from the point, then the rest
        self.MetalEnd, self.CollarEnd = metalEnd, collarEnd  # along the pen, see DrawPen
        self.Highlight = highlight  # (d, first s, s past the end) of the lit stripe, or None
        self.ShadeFrom = shadeFrom  # d from which the body is in shade


PAPER = (2, 3, 25, 29)  # left, top, right, bottom
RULE_TOP, RULE_STEP = 9, 4  # the first ruled line and the distance between lines

# Handwriting, three rows above a ruled line each; the last line is still
# being written and ends at the pen's point.
WRITING = [
    [
        "..k......k.........",
        ".k.kk.kk.k.kk..kk.k",
        "k..k.k..kk.k.kk..k.",
    ],
    [
        "k........k.......",
        "k.k.k.kk.kk..k.kk",
        ".k.k.k..k.k.k.k.k",
    ],
    [
        "..k...",
        ".kk.k.",
        "k..k.k",
    ],
]

ICON_32 = TIconLayout(32, PAPER, RULE_TOP, RULE_STEP, 4, 6, WRITING,
                      [(2, 0), (5, 1), (9, 2), (None, 3)], 12, 14, (-2, 18, 30), 2)

SMALL_ICONS = [
    TIconLayout(16, (1, 1, 12, 13), 5, 3, 2, 4,
                [["k.kk.k.k"], ["kk.k.kk"], ["k.k"]],
                [(1, 0), (None, 1)], 4, 5, None, 1),
    TIconLayout(22, (1, 2, 17, 20), 6, 3, 3, 5,
                [[".k..k..k.", "k.kk.kk.k"], [".k..k..k", "k.kk.kk."], [".k.", "k.k"]],
                [(1, 0), (3, 1), (None, 2)], 6, 8, None, 1),
    TIconLayout(24, (2, 2, 19, 22), 7, 3, 3, 5,
                [[".k..k..k..", "k.kk.kk.kk"], [".k..k..k.", "k.kk.kk.k"], [".k.", "k.k"]],
                [(1, 0), (3, 1), (None, 2)], 6, 8, None, 1),
]


def DrawPaper(canvas, layout):
    left, top, right, bottom = layout.Paper
    canvas.Fill(left + 1, top + 1, right + 1, bottom + 1, "d")  # shadow
    canvas.Fill(left, top, right, bottom, "k")
    canvas.Fill(left + 1, top + 1, right - 1, bottom - 1, "y")
    for y in range(layout.RuleTop, bottom - 1, layout.RuleStep):
        canvas.Fill(left + 1, y, right - 1, y, "b")
    canvas.Fill(left + layout.Margin, top + 1, left + layout.Margin, bottom - 1, "r")  # margin


def DrawWriting(canvas, layout):
    left = layout.Paper[0] + layout.WritingLeft
    for line, drawing in enumerate(layout.Writing):
        baseline = layout.RuleTop + line * layout.RuleStep
        canvas.Paste(left, baseline - len(drawing), drawing)


def PenTip(layout):
    """The pixel of the pen's point: at the end of the last line of writing."""
    return (
        layout.Paper[0] + layout.WritingLeft + len(layout.Writing[-1][0]),
        layout.RuleTop + (len(layout.Writing) - 1) * layout.RuleStep - 1,
    )


def DrawPen(canvas, layout):
    # The pen lies at 45 degrees, its point at the end of the last line of
    # writing and its end at the top right. Along the pen s counts from the
    # point; across it d counts diagonals, negative on the lit upper left side.
    tipX, tipY = PenTip(layout)
    length = 2 * (min(layout.Size - 1 - tipX, tipY) - 1)
    for y in range(canvas.FHeight):
        for x in range(canvas.FWidth):
            s = (x - y) - (tipX - tipY)
            d = (x + y) - (tipX + tipY)
            if s < 0 or s > length:
                continue
            halfWidth = next(w for limit, w in layout.PenWidths if limit is None or s < limit)
            if abs(d) > halfWidth:
                continue
            lit = layout.Highlight and d == layout.Highlight[0]
            lit = lit and layout.Highlight[1] <= s < layout.Highlight[2]
            if s < layout.PenWidths[0][0] or abs(d) == halfWidth or s >= length - 1:
                letter = "k"  # point, outline and end
            elif s < layout.MetalEnd:
                letter = "w" if d < 0 else "s" if d == 0 else "d"  # metal cone
            elif s < layout.CollarEnd:
                letter = "k"  # collar
            else:
                letter = "w" if lit else "r" if d < layout.ShadeFrom else "m"
            canvas.Put(x, y, letter)


def ProgramIcon(layout=ICON_32):
    canvas = TCanvas(layout.Size, layout.Size)
    DrawPaper(canvas, layout)
    DrawWriting(canvas, layout)
    DrawPen(canvas, layout)
    return canvas.Lines()


# ---------------------------------------------------------------------------
# The program icon as shapes: the same scene as the 32 x 32 picture, in its
# coordinates (a pixel x, y covers [x, x + 1) x [y, y + 1)), for the sizes a
# desktop asks for besides 32 and for the SVG. Every shape is a convex polygon
# filled with one palette colour, painted in order.

ICON_SIZES = (48, 64, 128, 256)


def Rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def Segment(a, b, halfWidth):
    """The rectangle around the line from a to b, halfWidth to either side."""
    (ax, ay), (bx, by) = a, b
    length = ((bx - ax) ** 2 + (by - ay) ** 2) ** 0.5
    nx, ny = -(by - ay) / length * halfWidth, (bx - ax) / length * halfWidth
    return [(ax + nx, ay + ny), (bx + nx, by + ny), (bx - nx, by - ny), (ax - nx, ay - ny)]


def Dot(centre, radius):
    """An octagon standing in for a round pen dot."""
    cx, cy = centre
    k = radius * 0.4142  # tan(22.5 degrees)
    return [
        (cx + radius, cy - k), (cx + radius, cy + k), (cx + k, cy + radius), (cx - k, cy + radius),
        (cx - radius, cy + k), (cx - radius, cy - k), (cx - k, cy - radius), (cx + k, cy - radius),
    ]


def WritingStrokes():
    """The handwriting as strokes through the centres of its pixels: each pixel
    a dot, joined to each neighbour it touches (diagonally only where no
    straight neighbour already joins the two)."""
    ink = set()
    left = PAPER[0] + 6
    for line, drawing in enumerate(WRITING):
        top = RULE_TOP + line * RULE_STEP - len(drawing)
        for dy, row in enumerate(drawing):
            for dx, letter in enumerate(row):
                if letter != BACKGROUND:
                    ink.add((left + dx, top + dy))
    shapes = []
    for x, y in sorted(ink):
        centre = (x + 0.5, y + 0.5)
        shapes.append(Dot(centre, 0.5))
        for dx, dy in ((1, 0), (0, 1), (1, 1), (1, -1)):
            if (x + dx, y + dy) not in ink:
                continue
            if dx and dy and ((x + dx, y) in ink or (x, y + dy) in ink):
                continue
            shapes.append(Segment(centre, (x + dx + 0.5, y + dy + 0.5), 0.5))
    return shapes


def PenPolygon(pieces):
    """Maps a polygon given along the pen (s from the point towards the end,
    d across, negative on the lit upper left side, both in the units of the
    pixel drawing) to picture coordinates."""
    tipX, tipY = (c + 0.5 for c in PenTip(ICON_32))
    return [((s + d + tipX - tipY + tipX + tipY) / 2, (d - s + tipX + tipY - tipX + tipY) / 2)
            for s, d in pieces]


def PenShapes():
    end = 31  # the far end, at the top right corner
    outer = 4.0  # half the pen's width
    rim = 1.3  # the outline
    cone = 9.0  # where the point has widened to the full width
    inner = outer - rim

    def Band(s0, s1, d0, d1):
        """The part of the pen between s0 and s1 and between d0 and d1, cut to
        the point's taper."""
        def Half(s):
            return min(1.0, (s + 1) / (cone + 1)) * inner if s < cone else inner
        points = []
        for s in (s0, s1):
            width = Half(s)
            points.append((s, max(d0, -width)))
        for s in (s1, s0):
            width = Half(s)
            points.append((s, min(d1, width)))
        return PenPolygon(points)

    shapes = [
        ("k", PenPolygon([(-1.5, 0), (cone, -outer), (end, -outer), (end, outer), (cone, outer)])),
        ("w", Band(1.5, 11.5, -outer, -0.5)),  # the metal cone, lit side
        ("s", Band(1.5, 11.5, -0.5, 0.5)),
        ("d", Band(1.5, 11.5, 0.5, outer)),  # and its shaded side
        ("r", Band(13.5, end - rim, -outer, 1.5)),  # the body
        ("m", Band(13.5, end - rim, 1.5, outer)),
        ("w", Band(18, 29, -2.6, -1.6)),  # a highlight along the body
    ]
    return shapes


def IconShapes():
    left, top, right, bottom = PAPER
    shapes = [
        ("d", Rect(left + 1, top + 1, right + 2, bottom + 2)),  # shadow
        ("k", Rect(left, top, right + 1, bottom + 1)),
        ("y", Rect(left + 1, top + 1, right, bottom)),
    ]
    for y in range(RULE_TOP, bottom - 1, RULE_STEP):
        shapes.append(("b", Rect(left + 1, y, right, y + 1)))
    shapes.append(("r", Rect(left + 4, top + 1, left + 5, bottom)))  # margin
    shapes += [("k", shape) for shape in WritingStrokes()]
    shapes += PenShapes()
    return shapes


def Clip(polygon, inside, intersect):
    """One step of Sutherland-Hodgman clipping."""
    result = []
    for i, current in enumerate(polygon):
        previous = polygon[i - 1]
        if inside(current):
            if not inside(previous):
                result.append(intersect(previous, current))
            result.append(current)
        elif inside(previous):
            result.append(intersect(previous, current))
    return result


def CoverageInPixel(polygon, x, y):
    """The area of polygon inside the pixel square [x, x + 1) x [y, y + 1)."""
    for axis, bound, keepBelow in ((0, x, False), (0, x + 1, True), (1, y, False), (1, y + 1, True)):
        def Inside(p, axis=axis, bound=bound, keepBelow=keepBelow):
            return p[axis] <= bound if keepBelow else p[axis] >= bound

        def Intersect(p, q, axis=axis, bound=bound):
            t = (bound - p[axis]) / (q[axis] - p[axis])
            return (p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1]))

        polygon = Clip(polygon, Inside, Intersect)
        if not polygon:
            return 0.0
    area = 0.0
    for i, (px, py) in enumerate(polygon):
        qx, qy = polygon[i - 1]
        area += qx * py - px * qy
    return abs(area) / 2


def RenderShapes(shapes, size):
    """Paints the shapes at size x size pixels, each pixel's share of a shape
    giving its opacity: a list of rows of RGBA tuples."""
    scale = size / 32
    canvas = [[(0.0, 0.0, 0.0, 0.0)] * size for _ in range(size)]  # premultiplied
    for letter, polygon in shapes:
        polygon = [(px * scale, py * scale) for px, py in polygon]
        value = PALETTE[letter]
        colour = tuple(int(value[i : i + 2], 16) / 255 for i in (1, 3, 5))
        xs, ys = [p[0] for p in polygon], [p[1] for p in polygon]
        for y in range(max(0, int(min(ys))), min(size, int(max(ys)) + 1)):
            for x in range(max(0, int(min(xs))), min(size, int(max(xs)) + 1)):
                cover = CoverageInPixel(polygon, x, y)
                if cover <= 0:
                    continue
                r, g, b, a = canvas[y][x]
                keep = 1 - cover
                canvas[y][x] = (
                    colour[0] * cover + r * keep,
                    colour[1] * cover + g * keep,
                    colour[2] * cover + b * keep,
                    cover + a * keep,
                )
    rows = []
    for row in canvas:
        pixels = []
        for r, g, b, a in row:
            if a <= 0:
                pixels.append((0, 0, 0, 0))
            else:
                pixels.append(tuple(round(min(1.0, c / a) * 255) for c in (r, g, b)) + (round(a * 255),))
        rows.append(pixels)
    return rows


def SvgText(shapes):
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        "<!-- Drawn by resources/draw_pictures.py; edit the script, not this file. -->",
        '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 32 32">',
    ]
    for letter, polygon in shapes:
        points = " ".join(f"{round(px, 4):g},{round(py, 4):g}" for px, py in polygon)
        lines.append(f'<polygon fill="{PALETTE[letter]}" points="{points}"/>')
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


# ---------------------------------------------------------------------------
# Output.


def XpmText(name, rows):
    used = sorted({letter for row in rows for letter in row})
    if len(used) > 16:
        sys.exit(f"{name}: {len(used)} colours, at most 16 allowed")
    lines = [
        "/* XPM */",
        "/* Drawn by resources/draw_pictures.py; edit the script, not this file. */",
        f"static const char *const {name}_xpm[] = {{",
        f'"{len(rows[0])} {len(rows)} {len(used)} 1",',
    ]
    for letter in used:
        value = "None" if letter == BACKGROUND else PALETTE[letter]
        lines.append(f'"{letter} c {value}",')
    lines += [f'"{row}",' for row in rows[:-1]]
    lines.append(f'"{rows[-1]}"')
    lines.append("};")
    return "\n".join(lines) + "\n"


def ReadXpm(path):
    """Reads back an XPM written by XpmText: a list of rows of RGBA tuples."""
    with open(path, encoding="ascii") as file:
        strings = [line.split('"')[1] for line in file if line.startswith('"')]
    width, height, count, _ = (int(part) for part in strings[0].split())
    colours = {}
    for entry in strings[1 : 1 + count]:
        letter, value = entry[0], entry.split()[-1]
        if value == "None":
            colours[letter] = (0, 0, 0, 0)
        else:
            colours[letter] = tuple(int(value[i : i + 2], 16) for i in (1, 3, 5)) + (255,)
    rows = strings[1 + count :]
    if len(rows) != height or any(len(row) != width for row in rows):
        sys.exit(f"{path}: size does not match its header")
    return [[colours[letter] for letter in row] for row in rows]


def LetterPixels(rows):
    """A drawing as rows of RGBA tuples; the background is transparent."""
    def Rgba(letter):
        if letter == BACKGROUND:
            return (0, 0, 0, 0)
        value = PALETTE[letter]
        return tuple(int(value[i : i + 2], 16) for i in (1, 3, 5)) + (255,)
    return [[Rgba(letter) for letter in row] for row in rows]


def PngBytes(pixels, scale=1):
    height, width = len(pixels) * scale, len(pixels[0]) * scale
    raw = bytearray()
    for row in pixels:
        line = bytearray([0])  # filter type: none
        for pixel in row:
            line += bytes(pixel) * scale
        raw += line * scale

    def Chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (
        b"\x89PNG\r\n\x1a\n"
        + Chunk(b"IHDR", header)
        + Chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        + Chunk(b"IEND", b"")
    )


def Write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(path, mode) as file:
        file.write(data)


def Main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--preview", metavar="DIR", help="also write 8x enlarged PNGs here")
    args = parser.parse_args()

    pictures = {"icons/program.xpm": ("program", ProgramIcon())}
    toolbar = {"directory": DIRECTORY, "save": SAVE, "about": ABOUT, "website": WEBSITE, "exit": EXIT}
    for name, drawing in toolbar.items():
        pictures[f"toolbar/{name}.xpm"] = (name, ToolbarPicture(name, drawing))
        pictures[f"toolbar/{name}@2x.xpm"] = (f"{name}_2x", ToolbarPicture(name, drawing, 2))
    for relative, (name, rows) in pictures.items():
        Write(os.path.join(HERE, relative), XpmText(name, rows))

    iconPixels = ReadXpm(os.path.join(HERE, "icons/program.xpm"))
    Write(os.path.join(HERE, "icons/zeroraz.png"), PngBytes(iconPixels))
    for layout in SMALL_ICONS:
        pixels = LetterPixels(ProgramIcon(layout))
        Write(os.path.join(HERE, f"icons/zeroraz-{layout.Size}.png"), PngBytes(pixels))
    shapes = IconShapes()
    Write(os.path.join(HERE, "icons/zeroraz.svg"), SvgText(shapes))
    for size in ICON_SIZES:
        Write(os.path.join(HERE, f"icons/zeroraz-{size}.png"), PngBytes(RenderShapes(shapes, size)))

    if args.preview:
        for relative, (name, _) in pictures.items():
            pixels = ReadXpm(os.path.join(HERE, relative))
            Write(os.path.join(args.preview, name + ".png"), PngBytes(pixels, 8))
            # As the button shows it: the key colour and transparency on button face.
            key = pixels[-1][0] if relative.startswith("toolbar/") else (0, 0, 0, 0)
            face = (192, 192, 192, 255)
            shown = [[face if p == key or p[3] == 0 else p for p in row] for row in pixels]
            Write(os.path.join(args.preview, name + "_face.png"), PngBytes(shown, 8))


if __name__ == "__main__":
    Main()
