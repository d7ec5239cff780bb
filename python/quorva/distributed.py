"""Many pairs on a Dask cluster: chunks of pairs are judged by the workers, each keeping one Session.

The scheduler runs a chunk again elsewhere when its worker dies; a chunk's rows are taken from the one
result the scheduler keeps for it, so no pair is lost or counted twice. Rows come back in input order.
"""

import os
import threading
import time

from . import QuorvaError, Session

__all__ = ["assess_pairs"]

_CONDITIONS = ("sampling_rate", "sampe_rate", "highest_lum", "display_resolution", "ratio", "mode", "parallax",
               "comfort", "qc", "qc_limits")

# One session per worker thread: a session judges one pair at a time.
_sessions = threading.local()


def _session():
    if not hasattr(_sessions, "session"):
        _sessions.session = Session()
    return _sessions.session


def _row(index, left, right, conditions):
    row = {"index": index, "left": _name(left), "right": _name(right), "verdict": None,
           "lumcolor_count": None, "contour_count": None, "qc_status": None, "error": None}
    start = time.perf_counter()
    try:
        report = _session().assess(left, right, **conditions)
        row["verdict"] = report["verdict"]
        row["lumcolor_count"] = report["lumcolor"]["count"]
        row["contour_count"] = report["contour"]["count"]
        row["qc_status"] = report["qc"]["status"] if "qc" in report else None
    except (QuorvaError, ValueError, TypeError) as error:
        row["error"] = str(error)
    row["seconds"] = time.perf_counter() - start
    return row


def _name(image):
    return os.fsdecode(image) if isinstance(image, (str, bytes, os.PathLike)) else "<array>"


def _judge_chunk(chunk):
    return [_row(*item) for item in chunk]


def _items(pairs, defaults):
    """(index, left, right, conditions) for every pair: (left, right), (left, right, {conditions}) or a
    dict with "left", "right" and any of the conditions."""
    for index, pair in enumerate(pairs):
        if isinstance(pair, dict):
            left, right = pair["left"], pair["right"]
            extra = {k: pair[k] for k in _CONDITIONS if k in pair}
        else:
            left, right, *rest = pair
            extra = dict(rest[0]) if rest else {}
        yield index, left, right, {**defaults, **extra}


def assess_pairs(pairs, client=None, chunk=8, as_frame=None, **conditions):
    """Judges every pair on a Dask cluster and returns one row per pair, in input order.

    ``pairs``: (left, right) paths or arrays, optionally with a dict of viewing conditions as a third item,
    or dicts with "left", "right" and conditions (the options of ``Session.assess``). Keyword
    ``conditions`` apply to every pair that does not set its own. ``client``: a ``distributed.Client``; without one a LocalCluster of single-threaded
    worker processes is started for the call. ``chunk``: pairs per task. A row holds index, left, right,
    verdict, lumcolor_count, contour_count, qc_status (with ``qc``), error (the reason when the pair could
    not be judged) and seconds. ``as_frame``: a pandas DataFrame (True), a list of dicts (False), or a DataFrame when pandas
    is installed (None)."""
    from distributed import Client, LocalCluster

    if chunk < 1:
        raise ValueError("chunk must be at least 1")
    unknown = set(conditions) - set(_CONDITIONS)
    if unknown:
        raise TypeError("unknown viewing conditions: " + ", ".join(sorted(unknown)))
    items = list(_items(pairs, conditions))
    chunks = [items[i:i + chunk] for i in range(0, len(items), chunk)]

    own_client = client is None
    if own_client:
        cluster = LocalCluster(threads_per_worker=1, processes=True, dashboard_address=None)
        client = Client(cluster)
    try:
        futures = client.map(_judge_chunk, chunks, pure=False)
        rows = [row for result in client.gather(futures) for row in result]
    finally:
        if own_client:
            client.close()
            cluster.close()
    return _as_frame(rows) if _wants_frame(as_frame) else rows


def _wants_frame(as_frame):
    if as_frame is not None:
        return as_frame
    try:
        import pandas  # noqa: F401
    except ImportError:
        return False
    return True


def _as_frame(rows):
    import pandas

    return pandas.DataFrame(rows).set_index("index")
