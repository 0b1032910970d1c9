#!/usr/bin/env python3
"""Draws the NOLT Client icon and writes the icon files of icons/.

The picture is a block seen from above at an angle, in the accent colour, on
a dark rounded tile. Every size is drawn from the geometry itself with 4x4
samples per pixel, so small sizes stay sharp instead of being scaled down.

    tools/make_icons.py [DIR]          writes DIR (default: icons/ of the checkout)
    tools/make_icons.py --check DIR    exits 1 when the files in DIR show other pixels

Standard library only: the PNG files are written with zlib and struct.
"""
import math
import struct
import sys
import zlib
from pathlib import Path

SAMPLES = 4
ICO_SIZES = (16, 24, 32, 48, 64, 128, 256)
PNG_FILES = {"32x32.png": 32, "128x128.png": 128, "128x128@2x.png": 256}

TILE_TOP = (0x2b, 0x2b, 0x31)
TILE_BOTTOM = (0x13, 0x13, 0x16)
TILE_RIM = (0x3d, 0x3d, 0x45)
FACE_TOP = (0xff, 0xa8, 0x55)
FACE_LEFT = (0xff, 0x8a, 0x24)
FACE_RIGHT = (0xc2, 0x5e, 0x0e)
SLOT = (0x1b, 0x1b, 0x1f)

CUBE_CENTRE = (0.5, 0.53)
CUBE_RADIUS = 0.31
FACE_GAP = 0.018
TILE_RADIUS = 0.22
TILE_INSET = 0.035
RIM_WIDTH = 0.012


def cube_faces():
    cx, cy = CUBE_CENTRE
    r = CUBE_RADIUS
    dx = r * math.cos(math.radians(30))
    top = (cx, cy - r)
    upper_right = (cx + dx, cy - r / 2)
    lower_right = (cx + dx, cy + r / 2)
    bottom = (cx, cy + r)
    lower_left = (cx - dx, cy + r / 2)
    upper_left = (cx - dx, cy - r / 2)
    centre = (cx, cy)
    return [
        ([top, upper_right, centre, upper_left], FACE_TOP),
        ([upper_left, centre, bottom, lower_left], FACE_LEFT),
        ([centre, upper_right, lower_right, bottom], FACE_RIGHT),
    ], [(centre, upper_left), (centre, upper_right), (centre, bottom)]


FACES, INNER_EDGES = cube_faces()


def inside_polygon(x, y, points):
    inside = False
    j = len(points) - 1
    for i, (xi, yi) in enumerate(points):
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def distance_to_segment(x, y, a, b):
    ax, ay = a
    bx, by = b
    vx, vy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)))
    return math.hypot(x - (ax + t * vx), y - (ay + t * vy))


def rounded_tile_distance(x, y):
    """Signed distance to the tile's edge: negative inside."""
    half = 0.5 - TILE_INSET
    qx = abs(x - 0.5) - (half - TILE_RADIUS)
    qy = abs(y - 0.5) - (half - TILE_RADIUS)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - TILE_RADIUS


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def sample(x, y):
    """Colour and coverage (0 or 1) of one point of the unit square."""
    edge = rounded_tile_distance(x, y)
    if edge > 0:
        return (0, 0, 0), 0.0
    colour = mix(TILE_TOP, TILE_BOTTOM, y)
    if edge > -RIM_WIDTH and y < 0.5:
        colour = mix(colour, TILE_RIM, 1.0 - y * 2)
    # A soft shadow below the block.
    sx, sy = (x - 0.5) / 0.34, (y - 0.86) / 0.06
    if sx * sx + sy * sy < 1.0:
        colour = mix(colour, (0, 0, 0), 0.35 * (1.0 - (sx * sx + sy * sy)))
    for points, face in FACES:
        if inside_polygon(x, y, points):
            if any(distance_to_segment(x, y, a, b) < FACE_GAP / 2 for a, b in INNER_EDGES):
                return SLOT, 1.0
            shade = 1.0 - 0.12 * (y - CUBE_CENTRE[1] + CUBE_RADIUS)
            return tuple(c * shade for c in face), 1.0
    return colour, 1.0


def render(size):
    """Straight-alpha RGBA rows of the icon at `size` pixels."""
    step = 1.0 / (size * SAMPLES)
    weight = 1.0 / (SAMPLES * SAMPLES)
    pixels = bytearray()
    for py in range(size):
        for px in range(size):
            red = green = blue = alpha = 0.0
            for sy in range(SAMPLES):
                y = (py * SAMPLES + sy + 0.5) * step
                for sx in range(SAMPLES):
                    x = (px * SAMPLES + sx + 0.5) * step
                    (r, g, b), a = sample(x, y)
                    red += r * a
                    green += g * a
                    blue += b * a
                    alpha += a
            if alpha == 0:
                pixels += b"\0\0\0\0"
                continue
            pixels += bytes((round(red / alpha), round(green / alpha), round(blue / alpha),
                             round(alpha * weight * 255)))
    return bytes(pixels)


def png_bytes(size, rgba):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    stride = size * 4
    raw = b"".join(b"\0" + rgba[row * stride:(row + 1) * stride] for row in range(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def ico_bytes(images):
    """An icon file whose images are stored as PNG, smallest first."""
    head = struct.pack("<HHH", 0, 1, len(images))
    offset = len(head) + 16 * len(images)
    entries, blobs = b"", b""
    for size, png in images:
        side = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(png), offset + len(blobs))
        blobs += png
    return head + entries + blobs


def png_pixels(data):
    """Size and RGBA rows of a PNG written by png_bytes (8-bit RGBA, no filter)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, size = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            size = struct.unpack(">I", body[:4])[0]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = size * 4 + 1
    if any(raw[row * stride] != 0 for row in range(size)):
        raise ValueError("unexpected PNG row filter")
    return size, b"".join(raw[row * stride + 1:(row + 1) * stride] for row in range(size))


def ico_pixels(data):
    count = struct.unpack("<H", data[4:6])[0]
    images = []
    for i in range(count):
        size, _, _, _, _, _, length, offset = struct.unpack("<BBBBHHII", data[6 + 16 * i:22 + 16 * i])
        images.append(png_pixels(data[offset:offset + length]))
    return images


def build():
    rendered = {size: render(size) for size in sorted(set(ICO_SIZES) | set(PNG_FILES.values()))}
    files = {name: png_bytes(size, rendered[size]) for name, size in PNG_FILES.items()}
    files["icon.ico"] = ico_bytes([(size, png_bytes(size, rendered[size])) for size in ICO_SIZES])
    return rendered, files


def check(folder):
    rendered, _ = build()
    problems = []
    for name, size in PNG_FILES.items():
        try:
            if png_pixels((folder / name).read_bytes()) != (size, rendered[size]):
                problems.append(name)
        except (OSError, ValueError, struct.error, zlib.error):
            problems.append(name)
    try:
        if ico_pixels((folder / "icon.ico").read_bytes()) != [(s, rendered[s]) for s in ICO_SIZES]:
            problems.append("icon.ico")
    except (OSError, ValueError, struct.error, zlib.error):
        problems.append("icon.ico")
    for name in problems:
        print(f"{folder / name}: differs from the drawing; run tools/make_icons.py", file=sys.stderr)
    return 1 if problems else 0


def main(argv):
    if len(argv) >= 2 and argv[0] == "--check":
        return check(Path(argv[1]))
    folder = Path(argv[0]) if argv else Path(__file__).resolve().parent.parent / "icons"
    folder.mkdir(parents=True, exist_ok=True)
    _, files = build()
    for name, data in files.items():
        (folder / name).write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
