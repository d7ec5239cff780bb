"""Pairs made in code, written as BMP files, and the QUORVA program run on them for comparison."""

import json
import os
import struct
import subprocess

import numpy as np
import pytest


def write_bmp(path, pixels):
    """An uncompressed 24-bit BMP file of an H × W × 3 uint8 array (red, green, blue; row 0 at the top)."""
    height, width, _ = pixels.shape
    padding = (4 - (3 * width) % 4) % 4
    rows = [np.ascontiguousarray(pixels[y, :, ::-1]).tobytes() + b"\0" * padding for y in range(height - 1, -1, -1)]
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def textured(height, width, seed):
    """A smooth random texture: soft contours everywhere, as in photographs."""
    rng = np.random.default_rng(seed)
    coarse = rng.uniform(40, 215, size=(height // 8 + 2, width // 8 + 2, 3))
    y = np.linspace(0, coarse.shape[0] - 1.001, height)
    x = np.linspace(0, coarse.shape[1] - 1.001, width)
    y0, x0 = y.astype(int), x.astype(int)
    fy, fx = (y - y0)[:, None, None], (x - x0)[None, :, None]
    c = coarse
    top = c[y0][:, x0] * (1 - fx) + c[y0][:, x0 + 1] * fx
    bottom = c[y0 + 1][:, x0] * (1 - fx) + c[y0 + 1][:, x0 + 1] * fx
    return np.clip(top * (1 - fy) + bottom * fy, 0, 255).astype(np.uint8)


def make_pair(kind, height=120, width=160, seed=1):
    """(first, second) arrays: "same" (identical), "cast" (a colour cast over the second eye's right half),
    "stripes" (hard stripes in the second eye only)."""
    first = textured(height, width, seed)
    second = first.copy()
    if kind == "cast":
        second[:, width // 2:, 0] = np.clip(second[:, width // 2:, 0].astype(int) + 90, 0, 255)
    elif kind == "stripes":
        second[height // 3:2 * height // 3, width // 4:3 * width // 4] = (np.arange(width // 2) // 2 % 2 * 255)[None, :, None]
    return first, second


@pytest.fixture
def pair_files(tmp_path):
    """Writes a pair of a given kind as BMP files and returns their paths and arrays."""

    def write(kind, name=None, **size):
        first, second = make_pair(kind, **size)
        stem = tmp_path / (name or kind)
        paths = (str(stem) + "_left.bmp", str(stem) + "_right.bmp")
        write_bmp(paths[0], first)
        write_bmp(paths[1], second)
        return paths, (first, second)

    return write


def program_report(first, second, *options):
    """The program's JSON report of a pair."""
    done = subprocess.run([os.environ["QUORVA_EXECUTABLE"], first, second, *options, "--json", "-"],
                          capture_output=True, text=True, check=True)
    return json.loads(done.stdout)
