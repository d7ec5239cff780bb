"""Writes the calibrated "motorcycle" stereo pair of Debian's python3-skimage, with its ground-truth
disparity, for the parallax benchmark: left.ppm, right.ppm (8-bit RGB) and disparity.pfm (one float per
pixel, x_left - x_right, infinite where unknown), in the folder given."""
import os
import sys

import numpy as np
from skimage import data


def write_ppm(path, image):
    height, width, _ = image.shape
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height))
        f.write(np.ascontiguousarray(image, dtype=np.uint8).tobytes())


def write_pfm(path, values):
    height, width = values.shape
    with open(path, "wb") as f:
        f.write(b"Pf\n%d %d\n-1.0\n" % (width, height))  # little-endian rows, bottom row first
        f.write(np.ascontiguousarray(values[::-1], dtype="<f4").tobytes())


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    left, right, disparity = data.stereo_motorcycle()
    write_ppm(os.path.join(folder, "left.ppm"), left)
    write_ppm(os.path.join(folder, "right.ppm"), right)
    write_pfm(os.path.join(folder, "disparity.pfm"), disparity.astype(np.float32))


if __name__ == "__main__":
    main()
