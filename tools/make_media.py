#!/usr/bin/env python3
"""Renders the home page's panorama media: a looping video and three pictures.

The scenes are the project's own artwork: a blocky landscape of sky, clouds, far
mountains, hills and a near meadow with trees, drawn procedurally from fixed seeds so
every run gives the same pictures. Python draws each layer as a PNG with transparency;
ffmpeg stacks the layers, pans them at different speeds for the video and encodes.

The media are committed; run this only to change them:
    python3 tools/make_media.py [--out frontend/src/home/media]
Needs ffmpeg with libx264 (Debian: apt-get install ffmpeg).
"""

import argparse
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import zlib

VIDEO_SIZE = (1440, 640)
VIDEO_SECONDS = 10
VIDEO_FPS = 24
# The loop closes by fading the first second in from the frames just after the end.
OVERLAP_SECONDS = 1

PALETTES = {
    "day": {
        "sky_top": (58, 110, 186), "sky_low": (176, 214, 240), "sun": (255, 244, 214),
        "cloud": (250, 252, 255, 215), "far": (112, 140, 178), "far_top": (226, 234, 246),
        "mid": (70, 120, 86), "near_grass": (96, 168, 72), "near_dirt": (122, 86, 56),
        "trunk": (92, 64, 40), "leaves": (52, 122, 52), "haze": (176, 214, 240),
    },
    "dawn": {
        "sky_top": (40, 58, 112), "sky_low": (240, 176, 150), "sun": (255, 226, 190),
        "cloud": (255, 214, 204, 200), "far": (104, 102, 150), "far_top": (236, 206, 214),
        "mid": (66, 86, 104), "near_grass": (74, 128, 84), "near_dirt": (98, 72, 62),
        "trunk": (70, 52, 44), "leaves": (40, 92, 70), "haze": (226, 170, 160),
    },
    "evening": {
        "sky_top": (62, 46, 96), "sky_low": (255, 176, 92), "sun": (255, 222, 140),
        "cloud": (255, 190, 130, 205), "far": (150, 96, 104), "far_top": (255, 196, 150),
        "mid": (96, 72, 70), "near_grass": (128, 122, 58), "near_dirt": (104, 66, 44),
        "trunk": (66, 44, 34), "leaves": (86, 86, 40), "haze": (255, 170, 110),
    },
}


def write_png(path, width, height, rgba):
    """A plain RGBA PNG from `rgba` (bytes, rows top to bottom)."""
    stride = width * 4
    raw = b"".join(b"\x00" + rgba[y * stride:(y + 1) * stride] for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        out.write(chunk(b"IEND", b""))


class Noise1D:
    """Smooth value noise along one axis."""

    def __init__(self, rng, cells=64):
        self.values = [rng.random() for _ in range(cells + 1)]

    def at(self, t):
        t = t % (len(self.values) - 1)
        i = int(t)
        f = t - i
        f = f * f * (3 - 2 * f)
        return self.values[i] * (1 - f) + self.values[i + 1] * f


def mix(a, b, f):
    return tuple(int(round(x + (y - x) * f)) for x, y in zip(a, b))


def jitter(colour, cx, cy, seed, amount):
    # A fixed per-cell shade, so blocks read as blocks without moving noise.
    h = (cx * 73856093) ^ (cy * 19349663) ^ (seed * 83492791)
    shade = ((h & 0xFF) / 255.0 - 0.5) * 2 * amount
    return tuple(max(0, min(255, int(c * (1 + shade)))) for c in colour[:3])


class Canvas:
    """A transparent RGBA layer drawn in square cells of `block` pixels."""

    def __init__(self, width, height, block):
        self.width, self.height, self.block = width, height, block
        self.cols = -(-width // block)
        self.rows = -(-height // block)
        self.cells = [[None] * self.cols for _ in range(self.rows)]

    def set(self, cx, cy, rgba):
        if 0 <= cx < self.cols and 0 <= cy < self.rows:
            self.cells[cy][cx] = rgba

    def pixels(self):
        b = self.block
        clear = b"\x00\x00\x00\x00"
        out = bytearray()
        for cy in range(self.rows):
            row = bytearray()
            for cell in self.cells[cy]:
                row += (bytes(cell) if cell else clear) * b
            row = bytes(row[: self.width * 4])
            for _ in range(min(b, self.height - cy * b)):
                out += row
        return bytes(out)


def sky_layer(width, height, palette, sun_at):
    out = bytearray()
    horizon = 0.72 * height
    sun_x, sun_y, sun_r = sun_at[0] * width, sun_at[1] * height, 0.07 * height
    for y in range(height):
        f = min(1.0, y / horizon) ** 1.6
        colour = mix(palette["sky_top"], palette["sky_low"], f)
        row = bytearray(bytes(colour + (255,)) * width)
        dy = y - sun_y
        reach = sun_r * 3.2
        if abs(dy) < reach:
            for x in range(max(0, int(sun_x - reach)), min(width, int(sun_x + reach))):
                d = math.hypot(x - sun_x, dy)
                glow = 1.0 if d < sun_r else max(0.0, 1 - (d - sun_r) / (reach - sun_r)) ** 2 * 0.55
                if glow > 0:
                    c = mix(colour, palette["sun"], glow)
                    row[x * 4:x * 4 + 3] = bytes(c)
        out += row
    return bytes(out)


def cloud_layer(width, height, block, palette, rng):
    canvas = Canvas(width, height, block)
    colour = palette["cloud"]
    for _ in range(max(3, canvas.cols // 14)):
        cx = rng.randrange(canvas.cols)
        cy = rng.randrange(2, max(3, int(canvas.rows * 0.32)))
        length = rng.randrange(6, 16)
        for i in range(length):
            depth = 1 + (i > 1 and i < length - 2) + (rng.random() < 0.35)
            for j in range(depth):
                canvas.set(cx + i, cy - j, colour)
    return canvas.pixels()


def ridge_layer(width, height, block, rng, base, amplitude, scale, fill, top=None, top_depth=0, seed=0, haze=None):
    """Terrain whose surface follows smooth noise, quantised to cells."""
    canvas = Canvas(width, height, block)
    noise = Noise1D(rng)
    detail = Noise1D(rng)
    rows = canvas.rows
    for cx in range(canvas.cols):
        n = noise.at(cx / scale) * 0.8 + detail.at(cx / (scale / 4)) * 0.2
        surface = int(rows * base - n * rows * amplitude)
        for cy in range(max(0, surface), rows):
            colour = top if (top is not None and cy - surface < top_depth) else fill
            if haze is not None:
                colour = mix(colour, haze[0], haze[1] * max(0.0, 1 - (cy - surface) / 6))
            canvas.set(cx, cy, jitter(colour, cx, cy, seed, 0.06) + (255,))
    return canvas, noise


def near_layer(width, height, block, rng, palette, seed):
    canvas, _ = ridge_layer(
        width, height, block, rng, base=0.86, amplitude=0.08, scale=22,
        fill=palette["near_dirt"], top=palette["near_grass"], top_depth=2, seed=seed,
    )
    surface = [next((cy for cy in range(canvas.rows) if canvas.cells[cy][cx]), canvas.rows) for cx in range(canvas.cols)]
    cx = rng.randrange(3, 9)
    while cx < canvas.cols - 3:
        ground = surface[cx]
        trunk = rng.randrange(3, 6)
        for j in range(1, trunk + 1):
            canvas.set(cx, ground - j, jitter(palette["trunk"], cx, ground - j, seed, 0.08) + (255,))
        crown = ground - trunk
        radius = rng.randrange(2, 4)
        for dy in range(-radius - 1, 2):
            for dx in range(-radius, radius + 1):
                if abs(dx) + max(0, -dy - radius + 1) <= radius + (dy > -radius):
                    canvas.set(cx + dx, crown + dy, jitter(palette["leaves"], cx + dx, crown + dy, seed, 0.12) + (255,))
        cx += rng.randrange(7, 19)
    return canvas.pixels()


def draw_scene_layers(folder, width, height, palette_name, seed, pan_pixels=0):
    """Writes the scene's layers as PNGs; moving layers are wider by their pan distance."""
    palette = PALETTES[palette_name]
    rng = random.Random(seed)
    block = max(2, round(height / 80))
    speeds = {"clouds": 0.35, "far": 0.2, "mid": 0.5, "near": 1.0}
    paths = {}
    sky = os.path.join(folder, "sky.png")
    write_png(sky, width, height, sky_layer(width, height, palette, (0.7, 0.3)))
    paths["sky"] = sky

    def wide(name):
        return width + int(math.ceil(pan_pixels * speeds[name])) + block

    layers = {
        "clouds": lambda w: cloud_layer(w, height, block, palette, rng),
        "far": lambda w: ridge_layer(
            w, height, block, rng, base=0.68, amplitude=0.34, scale=18, fill=palette["far"],
            top=palette["far_top"], top_depth=2, seed=seed + 1, haze=(palette["haze"], 0.35),
        )[0].pixels(),
        "mid": lambda w: ridge_layer(
            w, height, block, rng, base=0.8, amplitude=0.16, scale=26, fill=palette["mid"], seed=seed + 2,
            haze=(palette["haze"], 0.2),
        )[0].pixels(),
        "near": lambda w: near_layer(w, height, block, rng, palette, seed + 3),
    }
    for name, draw in layers.items():
        w = wide(name)
        path = os.path.join(folder, f"{name}.png")
        write_png(path, w, height, draw(w))
        paths[name] = path
    return paths, speeds


def run(command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def stack_filter(speeds, width, height, pan_per_second):
    """Overlays the layers on the sky, each panned at its own speed, cropped to the frame."""
    parts = []
    last = "0:v"
    for index, name in enumerate(["clouds", "far", "mid", "near"], start=1):
        speed = speeds[name] * pan_per_second
        parts.append(f"[{index}:v]crop={width}:{height}:x='floor(t*{speed:.4f})':y=0[l{index}]")
        parts.append(f"[{last}][l{index}]overlay=0:0:format=auto[s{index}]")
        last = f"s{index}"
    return parts, last


def render_picture(out_path, width, height, palette, seed):
    with tempfile.TemporaryDirectory() as folder:
        paths, speeds = draw_scene_layers(folder, width, height, palette, seed)
        inputs = []
        for name in ["sky", "clouds", "far", "mid", "near"]:
            inputs += ["-i", paths[name]]
        parts, last = stack_filter(speeds, width, height, 0)
        run(["ffmpeg", "-y", "-loglevel", "error", *inputs, "-filter_complex", ";".join(parts),
             "-map", f"[{last}]", "-frames:v", "1", "-pix_fmt", "yuvj444p", "-q:v", "3", out_path])


def render_video(out_path, palette, seed):
    width, height = VIDEO_SIZE
    total = VIDEO_SECONDS + OVERLAP_SECONDS
    pan_per_second = 24.0
    with tempfile.TemporaryDirectory() as folder:
        paths, speeds = draw_scene_layers(folder, width, height, palette, seed, pan_pixels=pan_per_second * total)
        inputs = []
        for name in ["sky", "clouds", "far", "mid", "near"]:
            inputs += ["-loop", "1", "-framerate", str(VIDEO_FPS), "-t", str(total), "-i", paths[name]]
        parts, last = stack_filter(speeds, width, height, pan_per_second)
        # Frame t of the first second fades from the pan at t + 10 s to the pan at t, so the
        # last frame runs on into the first without a jump.
        parts.append(f"[{last}]split[a][b]")
        parts.append(f"[a]trim=start={VIDEO_SECONDS}:end={total},setpts=PTS-STARTPTS[tail]")
        parts.append(f"[b]trim=start=0:end={VIDEO_SECONDS},setpts=PTS-STARTPTS[body]")
        parts.append(f"[tail][body]xfade=transition=fade:duration={OVERLAP_SECONDS}:offset=0,format=yuv420p[out]")
        run(["ffmpeg", "-y", "-loglevel", "error", *inputs, "-filter_complex", ";".join(parts),
             "-map", "[out]", "-an", "-r", str(VIDEO_FPS), "-frames:v", str(VIDEO_SECONDS * VIDEO_FPS),
             "-c:v", "libx264", "-preset", "veryslow", "-crf", "30", "-tune", "animation",
             "-profile:v", "high", "-pix_fmt", "yuv420p", "-movflags", "+faststart", out_path])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    default_out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "frontend", "src", "home", "media")
    parser.add_argument("--out", default=default_out)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    jobs = [
        ("nolt-panorama.mp4", lambda p: render_video(p, "day", 11)),
        ("nolt-panorama-static.jpg", lambda p: render_picture(p, 1920, 854, "day", 11)),
        ("nolt-cinematic.jpg", lambda p: render_picture(p, 1672, 941, "dawn", 27)),
        ("nolt-evening.jpg", lambda p: render_picture(p, 1920, 854, "evening", 11)),
    ]
    for name, job in jobs:
        path = os.path.join(args.out, name)
        try:
            job(path)
        except subprocess.CalledProcessError as failure:
            sys.stderr.write(failure.stderr.decode(errors="replace"))
            return 1
        print(f"{name}: {os.path.getsize(path)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
