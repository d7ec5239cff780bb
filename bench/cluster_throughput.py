"""Pairs per second for 1920 × 1080 pairs: a Dask LocalCluster of two single-threaded workers against one
batch process of QUORVA on two threads, on the same generated pairs.

    build/python-venv/bin/python bench/cluster_throughput.py BUILD_DIR [PAIRS]

BUILD_DIR is a build folder with the Python package built in it (build/release after the README's test
command). Every pair passes both checks, so every sampling offset runs.
"""

import os
import subprocess
import sys
import tempfile
import time


def main():
    build = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    sys.path.insert(0, os.path.join(build, "python"))
    sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "python", "tests"))
    os.environ["PYTHONPATH"] = os.path.join(build, "python")
    import distributed
    from conftest import textured, write_bmp
    from quorva.distributed import assess_pairs

    with tempfile.TemporaryDirectory() as folder:
        pairs = []
        for n in range(count):
            image = textured(1080, 1920, seed=n)
            left, right = os.path.join(folder, f"L{n}.bmp"), os.path.join(folder, f"R{n}.bmp")
            write_bmp(left, image)
            write_bmp(right, image)
            pairs.append((left, right))
        listing = os.path.join(folder, "pairs.csv")
        with open(listing, "w") as f:
            f.write("".join(f"{l},{r}\n" for l, r in pairs))

        start = time.perf_counter()
        subprocess.run([os.path.join(build, "app", "QUORVA"), "--batch", listing, "--csv"], check=True,
                       stdout=subprocess.DEVNULL, env={**os.environ, "OMP_NUM_THREADS": "2"})
        batch = time.perf_counter() - start

        os.environ["OMP_NUM_THREADS"] = "1"
        cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                           dashboard_address=None)
        with distributed.Client(cluster) as client:
            assess_pairs(pairs[:2], client=client, as_frame=False)  # workers warmed up: imports, device
            start = time.perf_counter()
            rows = assess_pairs(pairs, client=client, chunk=1, as_frame=False)
            dask = time.perf_counter() - start
        cluster.close()
        assert all(r["verdict"] == "can form" for r in rows), rows

    print(f"{count} pairs of 1920 x 1080")
    print(f"one batch process, 2 threads:       {count / batch:.2f} pairs/s ({batch:.1f} s)")
    print(f"LocalCluster, 2 workers x 1 thread: {count / dask:.2f} pairs/s ({dask:.1f} s)")


if __name__ == "__main__":
    main()
