"""Writes the menu glyphs and the application icon from their text maps in this folder.

Each map is a header line starting with '#' and then one line of characters per
pixel row, top row first. The letters name the 16 colours below; '.' is the
background: olive in a glyph (the colour the menu bar leaves transparent), a
transparent pixel in the icon.

    python3 res/make_pictures.py          write the pictures beside the maps
    python3 res/make_pictures.py --check  exit 1 if a written picture is out of date

Standard library only.
"""
# SPDX-License-Identifier: MIT

import struct
import sys
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent

# Letter -> colour name, shared by every map.
LETTERS = {
    "K": "black", "m": "maroon", "n": "green", "o": "olive",
    "b": "navy", "p": "purple", "t": "teal", "g": "grey",
    "s": "silver", "R": "red", "L": "lime", "Y": "yellow",
    "B": "blue", "F": "fuchsia", "C": "cyan", "W": "white",
}

# The usual 16 colours, in their usual order.
ICON_PALETTE = [
    ("black", (0, 0, 0)), ("maroon", (128, 0, 0)), ("green", (0, 128, 0)), ("olive", (128, 128, 0)),
    ("navy", (0, 0, 128)), ("purple", (128, 0, 128)), ("teal", (0, 128, 128)), ("silver", (192, 192, 192)),
    ("grey", (128, 128, 128)), ("red", (255, 0, 0)), ("lime", (0, 255, 0)), ("yellow", (255, 255, 0)),
    ("blue", (0, 0, 255)), ("fuchsia", (255, 0, 255)), ("cyan", (0, 255, 255)), ("white", (255, 255, 255)),
]

# The glyphs' own palette: the same, but grey (127) at 7 and light grey (191) at 8.
GLYPH_PALETTE = list(ICON_PALETTE)
GLYPH_PALETTE[7] = ("grey", (127, 127, 127))
GLYPH_PALETTE[8] = ("silver", (191, 191, 191))

GLYPH_SIDE = 16
ICON_SIDE = 32
ICON_LARGER_SIDES = (48, 64, 128, 256)
# The PNG sizes installed into the desktop's icon theme: the icon itself, then the larger ones.
ICON_THEME_SIDES = (ICON_SIDE,) + ICON_LARGER_SIDES


def read_map(name, side):
    """The rows of a map as lists of letters, checked for size and letters."""
    lines = (HERE / name).read_text(encoding="utf-8").splitlines()
    if not lines or not lines[0].startswith("#"):
        raise SystemExit(f"{name}: the first line must be a '#' line saying what the picture is")
    rows = [line for line in lines[1:] if line.strip()]
    if len(rows) != side or any(len(row) != side for row in rows):
        raise SystemExit(f"{name}: needs {side} rows of {side} pixels")
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch != "." and ch not in LETTERS:
                raise SystemExit(f"{name}: unknown letter {ch!r} at x={x}, y={y}")
    return rows


def index_of(palette, colour_name):
    return [name for name, _ in palette].index(colour_name)


def packed_4bpp_rows(indices, side):
    """Bottom-up rows, two pixels a byte, high nibble first, each row padded to 4 bytes."""
    stride = (side * 4 + 31) // 32 * 4
    out = bytearray()
    for row in reversed(indices):
        packed = bytearray((row[x] << 4) | row[x + 1] for x in range(0, side, 2))
        out += packed + bytes(stride - len(packed))
    return bytes(out)


def mask_rows(transparent, side):
    """Bottom-up 1-bit rows, set where the pixel is transparent, each row padded to 4 bytes."""
    stride = (side + 31) // 32 * 4
    out = bytearray()
    for row in reversed(transparent):
        packed = bytearray(stride)
        for x, clear in enumerate(row):
            if clear:
                packed[x // 8] |= 0x80 >> (x % 8)
        out += packed
    return bytes(out)


def palette_bytes(palette):
    return b"".join(bytes((b, g, r, 0)) for _, (r, g, b) in palette)


def info_header(width, height, image_size, colours_used):
    # BITMAPINFOHEADER: size, width, height, planes, bit count, no compression, image size,
    # no resolution, colours used, all important.
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, image_size, 0, 0, colours_used, 0)


def glyph_bmp(name):
    rows = read_map(name, GLYPH_SIDE)
    background = index_of(GLYPH_PALETTE, "olive")
    indices = [[background if ch == "." else index_of(GLYPH_PALETTE, LETTERS[ch]) for ch in row] for row in rows]
    pixels = packed_4bpp_rows(indices, GLYPH_SIDE)
    colours = palette_bytes(GLYPH_PALETTE)
    offset = 14 + 40 + len(colours)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return file_header + info_header(GLYPH_SIDE, GLYPH_SIDE, len(pixels), len(GLYPH_PALETTE)) + colours + pixels


def icon_pixels(name):
    """The icon as rows of palette indices, None where transparent."""
    rows = read_map(name, ICON_SIDE)
    return [[None if ch == "." else index_of(ICON_PALETTE, LETTERS[ch]) for ch in row] for row in rows]


def icon_ico(pixels):
    # Transparent pixels are black under a set mask bit, as icons have them.
    colour = packed_4bpp_rows([[0 if i is None else i for i in row] for row in pixels], ICON_SIDE)
    mask = mask_rows([[i is None for i in row] for row in pixels], ICON_SIDE)
    # The height counts the colour and the mask bitmaps together.
    image = info_header(ICON_SIDE, 2 * ICON_SIDE, len(colour) + len(mask), 0)
    image += palette_bytes(ICON_PALETTE) + colour + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", ICON_SIDE, ICON_SIDE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def icon_png_raw(pixels, side):
    """The PNG's header and its unfiltered RGBA scanlines, enlarged by nearest neighbour."""
    header = struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)
    lines = bytearray()
    for y in range(side):
        lines.append(0)  # no filter
        source = pixels[y * ICON_SIDE // side]
        for x in range(side):
            i = source[x * ICON_SIDE // side]
            lines += bytes((0, 0, 0, 0)) if i is None else bytes(ICON_PALETTE[i][1]) + b"\xff"
    return header, bytes(lines)


def icon_png(pixels, side):
    header, lines = icon_png_raw(pixels, side)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", zlib.compress(lines, 9))
            + png_chunk(b"IEND", b""))


def png_content(data):
    """A PNG written here as (header, scanlines), so that a different zlib doesn't count as a change."""
    chunks, at = {}, 8
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind = data[at + 4:at + 8]
        chunks[kind] = chunks.get(kind, b"") + data[at + 8:at + 8 + length]
        at += 12 + length
    return chunks.get(b"IHDR"), zlib.decompress(chunks.get(b"IDAT", b""))


def pictures():
    """File name -> (bytes to write, how to compare)."""
    icon = icon_pixels("MAINICON.txt")
    out = {
        "start.bmp": (glyph_bmp("start.txt"), bytes),
        "exit.bmp": (glyph_bmp("exit.txt"), bytes),
        "MAINICON.ico": (icon_ico(icon), bytes),
    }
    for side in ICON_THEME_SIDES:
        out[f"MAINICON-{side}.png"] = (icon_png(icon, side), png_content)
    return out


def main(argv):
    check = argv[1:] == ["--check"]
    if argv[1:] and not check:
        raise SystemExit(__doc__)
    stale = []
    for file_name, (data, content) in pictures().items():
        path = HERE / file_name
        if check:
            if not path.exists() or content(path.read_bytes()) != content(data):
                stale.append(file_name)
        else:
            path.write_bytes(data)
    if stale:
        print("out of date, run python3 res/make_pictures.py:", ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
