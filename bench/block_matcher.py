"""Our view matcher (census costs, semi-global paths) beside OpenCV's semi-global block matcher
(cv2.StereoSGBM) on the same two cores, in one run:

- accuracy on the calibrated "motorcycle" pair at full size (741 x 500): the share of the pixels the right
  view shows whose disparity is off by more than 1 and 2 pixels, counting the same pixels as
  bench/parallax_bench.cpp (known truth, landing inside the image, not hidden by a nearer point), with
  pixels a matcher leaves without a disparity (ours: occluded; SGBM: invalid) counted as wrong;
- time of the matching alone on a 1920 x 1080 pair, wall and process CPU seconds, images already in memory:
  SGBM on the calibrated pair scaled up to 1920 x 1080, ours on the generated pair of
  Parallax/match_beside_checks_1920x1080 (medians of its three runs).

SGBM runs at 128 disparities; again at the disparity ranges our matcher searches there (65 on the
motorcycle pair, 91 at 1920 x 1080) taken to the nearest multiple of 16; and at 128 in its 3-way mode, the
one OpenCV spreads over threads (its default mode runs on one core). Run once
`bash scripts/prepare-parallax-bench.sh` (which makes build/bench-venv with OpenCV and numpy and writes the
pair), build the benchmarks in build/bench, then:

    build/bench-venv/bin/python bench/block_matcher.py [--bench build/bench/bench/quorva_bench] [--runs 5]
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

import cv2
import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BLOCK = 5


def read_pfm(path):
    with open(path, "rb") as f:
        kind = f.readline().strip()
        width, height = (int(v) for v in f.readline().split())
        scale = float(f.readline())
        if kind != b"Pf":
            sys.exit(f"{path}: not a one-channel PFM")
        values = np.frombuffer(f.read(), dtype="<f4" if scale < 0 else ">f4", count=width * height)
    return values.reshape(height, width)[::-1].astype(np.float32)  # stored bottom row first


def visible_in_right(truth):
    """Pixels with known truth whose match lies in the right image and that no nearer point to their
    right hides (one landing at or left of theirs), as in parallax_bench.cpp."""
    height, width = truth.shape
    finite = np.isfinite(truth)
    landing = (np.arange(width, dtype=np.float32)[None, :] - truth).astype(np.float64)
    landing[~finite] = np.inf
    # Leftmost landing of the points to the right of each pixel (exclusive running minimum from the right).
    right_min = np.minimum.accumulate(landing[:, ::-1], axis=1)[:, ::-1]
    leftmost = np.full_like(landing, np.inf)
    leftmost[:, :-1] = right_min[:, 1:]
    return finite & (landing >= 0) & (landing < leftmost + 0.5)


def sgbm(disparities, mode):
    # P1 and P2 as OpenCV's documentation recommends for 3 channels; the rest as in OpenCV's own sample.
    return cv2.StereoSGBM.create(minDisparity=0, numDisparities=disparities, blockSize=BLOCK,
                                 P1=8 * 3 * BLOCK * BLOCK, P2=32 * 3 * BLOCK * BLOCK, disp12MaxDiff=1,
                                 preFilterCap=63, uniquenessRatio=10, speckleWindowSize=100, speckleRange=32,
                                 mode=mode)


def off_shares(disparity, truth, visible):
    """Shares (%) of the visible pixels off by > 1 and > 2 pixels; NaN (no disparity) counts as wrong."""
    error = np.abs(disparity[visible] - truth[visible])
    error[np.isnan(error)] = np.inf
    return 100.0 * np.mean(error > 1), 100.0 * np.mean(error > 2)


def sgbm_accuracy(left, right, truth, visible, disparities, mode):
    raw = sgbm(disparities, mode).compute(left, right)  # fixed point, 16 per pixel; negative where invalid
    disparity = np.where(raw >= 0, raw.astype(np.float32) / 16.0, np.nan)
    return off_shares(disparity, truth, visible)


def sgbm_time(left, right, disparities, mode, runs):
    matcher = sgbm(disparities, mode)
    matcher.compute(left, right)  # warm-up
    walls, cpus = [], []
    for _ in range(runs):
        wall, cpu = time.perf_counter(), time.process_time()
        matcher.compute(left, right)
        cpus.append(time.process_time() - cpu)
        walls.append(time.perf_counter() - wall)
    return statistics.median(walls), statistics.median(cpus)


def our_figures(bench):
    """Medians of our matcher's counters from one run of the benchmark binary."""
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "parallax.json")
        # The binary prints its own console table and summary, so the JSON goes to a file.
        command = [bench, "--benchmark_filter=Parallax/(motorcycle_full|match_beside_checks_1920x1080)/",
                   "--benchmark_repetitions=3", f"--benchmark_out={out}", "--benchmark_out_format=json"]
        done = subprocess.run(command, capture_output=True, text=True)
        if done.returncode != 0 or not os.path.exists(out):
            sys.exit(f"{' '.join(command)} failed:\n{done.stdout}\n{done.stderr}")
        with open(out) as f:
            runs = json.load(f)["benchmarks"]
    medians = {}
    for run in runs:
        if run.get("error_occurred"):
            sys.exit(f"{run['name']}: {run.get('error_message')}")
        if run.get("aggregate_name") == "median":
            medians["/".join(run["run_name"].split("/")[:2])] = run
    try:
        accuracy = medians["Parallax/motorcycle_full"]
        timing = medians["Parallax/match_beside_checks_1920x1080"]
        return (timing["match_s"], timing["matcher_cpu_s"], accuracy["off_1px_pct"], accuracy["off_2px_pct"])
    except KeyError as missing:
        sys.exit(f"no median of {missing} in the benchmark's output")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bench", default=os.path.join(ROOT, "build/bench/bench/quorva_bench"),
                        help="the benchmark binary (default: %(default)s)")
    parser.add_argument("--data", default=os.path.join(ROOT, "build/bench/motorcycle"),
                        help="folder of left.ppm, right.ppm and disparity.pfm (default: %(default)s)")
    parser.add_argument("--runs", type=int, default=5, help="timed SGBM runs, median taken (default: 5)")
    args = parser.parse_args()
    if not os.access(args.bench, os.X_OK):
        sys.exit(f"no benchmark binary at {args.bench}: build the benchmarks, or give --bench")

    cv2.setNumThreads(2)
    left = cv2.imread(os.path.join(args.data, "left.ppm"))
    right = cv2.imread(os.path.join(args.data, "right.ppm"))
    if left is None or right is None:
        sys.exit(f"no motorcycle pair in {args.data}: run scripts/prepare-parallax-bench.sh")
    truth = read_pfm(os.path.join(args.data, "disparity.pfm"))
    visible = visible_in_right(truth)
    # Our matcher searches 0 .. ceil(largest truth) + 4 here, and -45 .. 45 at 1920 x 1080; SGBM takes a
    # multiple of 16, the nearest.
    ours_near, ours_big = int(np.ceil(np.max(truth[np.isfinite(truth)]))) + 5, 91
    near, near_big = (round(n / 16) * 16 for n in (ours_near, ours_big))
    big_left = cv2.resize(left, (1920, 1080), interpolation=cv2.INTER_CUBIC)
    big_right = cv2.resize(right, (1920, 1080), interpolation=cv2.INTER_CUBIC)

    rows = []
    for label, mode, small, big in (
            ("OpenCV StereoSGBM", cv2.StereoSGBM_MODE_SGBM, 128, 128),
            ("OpenCV StereoSGBM, our ranges", cv2.StereoSGBM_MODE_SGBM, near, near_big),
            ("OpenCV StereoSGBM 3-way", cv2.StereoSGBM_MODE_SGBM_3WAY, 128, 128)):
        wall, cpu = sgbm_time(big_left, big_right, big, mode, args.runs)
        off1, off2 = sgbm_accuracy(left, right, truth, visible, small, mode)
        rows.append((label, f"{big} / {small}", wall, cpu, off1, off2))
    ours = our_figures(args.bench)
    rows.insert(0, ("ours (census + semi-global)", f"{ours_big} / {ours_near}") + ours)

    print(f"OpenCV {cv2.__version__}, {cv2.getNumThreads()} threads; StereoSGBM in its default mode SGBM "
          f"(5 paths) unless 3-way, blockSize {BLOCK}, P1 {8 * 3 * BLOCK * BLOCK}, P2 {32 * 3 * BLOCK * BLOCK}, "
          f"uniquenessRatio 10, speckleWindowSize 100, speckleRange 32, disp12MaxDiff 1, preFilterCap 63")
    band = [100.0 * visible[:, :n].sum() / visible.sum() for n in (128, near)]
    print(f"accuracy: motorcycle {truth.shape[1]} x {truth.shape[0]}, {int(visible.sum())} pixels counted, of "
          f"which SGBM leaves its leftmost numDisparities columns invalid: {band[0]:.1f} % at 128, "
          f"{band[1]:.1f} % at {near}")
    print(f"time: 1920 x 1080, matching only, medians (SGBM of {args.runs} runs on the pair scaled up, ours of "
          f"3 on the generated pair of Parallax/match_beside_checks_1920x1080)")
    print(f"load average {os.getloadavg()[0]:.1f} at the end\n")
    header = ("matcher", "disparities 1920 / 741", "1920x1080 wall s", "cpu s", "off > 1 px", "off > 2 px")
    widths = [max(len(header[0]), *(len(r[0]) for r in rows)), len(header[1]), len(header[2]), 7, 10, 10]
    print(" | ".join(h.ljust(w) for h, w in zip(header, widths)))
    print("-|-".join("-" * w for w in widths))
    for label, ranges, wall, cpu, off1, off2 in rows:
        cells = (label, ranges, f"{wall:.2f}", f"{cpu:.2f}", f"{off1:.1f} %", f"{off2:.1f} %")
        print(" | ".join(c.ljust(w) for c, w in zip(cells, widths)))
    print()
    for label, _, wall, cpu, _, _ in rows[1:]:
        print(f"ours / {label}: wall {rows[0][2] / wall:.2f}, cpu {rows[0][3] / cpu:.2f}")


if __name__ == "__main__":
    main()
