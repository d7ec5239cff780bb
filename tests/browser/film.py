"""A generated 30-frame film with known faults, written as two numbered BMP sequences."""
import struct
from pathlib import Path

WIDTH, HEIGHT = 128, 96
FIRST = 1001
FRAMES = 30
# Frames whose second eye has a colour cast over a block, and frames whose second eye alone shows a dark bar.
CAST = set(range(1006, 1011)) | {1020}
BAR = set(range(1014, 1018)) | {1020}
# A frame whose second eye is missing: it cannot be judged.
MISSING = 1025


def write_bmp(path, pixel):
    """A 24-bit BMP of WIDTH x HEIGHT; pixel(x, y) gives (red, green, blue), row 0 at the top."""
    row_bytes = (WIDTH * 3 + 3) // 4 * 4
    data = bytearray()
    for y in range(HEIGHT - 1, -1, -1):
        row = bytearray()
        for x in range(WIDTH):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        data += row + bytes(row_bytes - len(row))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    Path(path).write_bytes(header + info + data)


def ramp(x, y):
    return 110 + x // 4, 100 + y // 4, 90


def write_film(folder):
    """Writes L/NNNN.bmp and R/NNNN.bmp in `folder`; returns the two patterns."""
    folder = Path(folder)
    (folder / "L").mkdir(parents=True, exist_ok=True)
    (folder / "R").mkdir(parents=True, exist_ok=True)
    for frame in range(FIRST, FIRST + FRAMES):
        write_bmp(folder / "L" / f"{frame}.bmp", ramp)
        if frame == MISSING:
            continue

        def second(x, y, frame=frame):
            if frame in CAST and 60 <= x < 110 and 20 <= y < 70:
                return 230, 40, 200
            if frame in BAR and 40 <= x < 44 and 30 <= y < 42:
                return 0, 0, 0
            return ramp(x, y)

        write_bmp(folder / "R" / f"{frame}.bmp", second)
    return str(folder / "L" / "%d.bmp"), str(folder / "R" / "%d.bmp")
