"""Pairs judged on a Dask LocalCluster of two worker processes: the batch mode's results, in input order,
complete even when a worker dies in the middle of the run."""

import csv
import io
import os
import signal
import subprocess
import threading
import time

import pytest

distributed = pytest.importorskip("distributed")

from conftest import make_pair, write_bmp  # noqa: E402
from quorva.distributed import assess_pairs  # noqa: E402

PAIRS = 40


@pytest.fixture(scope="module")
def pairs(tmp_path_factory):
    """40 small pairs of three kinds, one of them naming a file that does not exist."""
    folder = tmp_path_factory.mktemp("pairs")
    listed = []
    for n in range(PAIRS):
        first, second = make_pair(["same", "cast", "stripes"][n % 3], height=64, width=80, seed=n)
        left, right = str(folder / f"L{n:02d}.bmp"), str(folder / f"R{n:02d}.bmp")
        write_bmp(left, first)
        write_bmp(right, second)
        listed.append((left, right))
    listed[17] = (listed[17][0], str(folder / "missing.bmp"))
    return listed


@pytest.fixture(scope="module")
def batch_rows(pairs, tmp_path_factory):
    """The batch mode's rows for the same pairs."""
    listing = tmp_path_factory.mktemp("list") / "pairs.csv"
    listing.write_text("left,right\n" + "".join(f"{left},{right}\n" for left, right in pairs))
    done = subprocess.run([os.environ["QUORVA_EXECUTABLE"], "--batch", str(listing), "--csv", "-d", "640"],
                          capture_output=True, text=True)
    assert done.returncode == 1, done.stderr  # one pair cannot be judged
    return list(csv.DictReader(io.StringIO(done.stdout)))


@pytest.fixture(scope="module")
def client():
    cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                       dashboard_address=None)
    with distributed.Client(cluster) as c:
        yield c
    cluster.close()


def outcome(row):
    """Verdict and counts as text, or that the pair failed."""
    if row["error"]:
        return ("failed",)
    return (row["verdict"], str(row["lumcolor_count"]), str(row["contour_count"]))


def test_two_workers_give_the_batch_modes_results_in_input_order(pairs, batch_rows, client):
    rows = assess_pairs(pairs, client=client, chunk=3, display_resolution=640, as_frame=False)
    assert [r["index"] for r in rows] == list(range(PAIRS))
    assert [(r["left"], r["right"]) for r in rows] == [tuple(p) for p in pairs]
    assert [outcome(r) for r in rows] == [outcome(r) for r in batch_rows]
    assert "missing.bmp" in rows[17]["error"]
    assert {r["verdict"] for r in rows} == {"can form", "can NOT form", None}


def test_a_worker_killed_mid_run_loses_and_doubles_nothing(pairs, batch_rows, client):
    result = {}
    run = threading.Thread(target=lambda: result.setdefault(
        "rows", assess_pairs(pairs, client=client, chunk=1, display_resolution=640, as_frame=False)))
    pids = client.run(os.getpid)
    run.start()
    while not any(client.processing().values()):
        time.sleep(0.01)
    busy = next(worker for worker, tasks in client.processing().items() if tasks)
    os.kill(pids[busy], signal.SIGKILL)
    killed_mid_run = run.is_alive()
    run.join(timeout=300)
    assert killed_mid_run
    rows = result["rows"]
    assert [r["index"] for r in rows] == list(range(PAIRS))
    assert [outcome(r) for r in rows] == [outcome(r) for r in batch_rows]


def test_rows_come_as_a_data_frame_when_asked(pairs, client):
    pandas = pytest.importorskip("pandas")
    frame = assess_pairs(pairs[:4], client=client, display_resolution=640, as_frame=True)
    assert isinstance(frame, pandas.DataFrame)
    assert list(frame.index) == [0, 1, 2, 3]
    assert list(frame["verdict"]) == ["can form", "can NOT form", "can NOT form", "can form"]
