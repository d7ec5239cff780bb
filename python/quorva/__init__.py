"""QUORVA from Python: whether a stereo pair of images can be fused into a comfortable single vision.

``assess(left, right)`` judges one pair; a ``Session`` keeps its device and workspace between pairs of the
same geometry, for loops over the frames of a film. Either returns the report the program writes with
``--json``, as a dict whose planes are numpy arrays. ``quorva.distributed`` runs many pairs on a Dask
cluster.
"""

import json
import os

import numpy as np

from ._quorva import QuorvaError
from ._quorva import Session as _Session
from ._quorva import conditions as _conditions

__all__ = ["assess", "Session", "QuorvaError"]


def _is_path(image):
    return isinstance(image, (str, bytes, os.PathLike))


def _with_planes(report):
    """The report with its planes as numpy arrays: each offset's merged plane, windows down × across."""
    geometry = report["geometry"]
    shape = (geometry["y_threads"], geometry["x_threads"])
    for offset in report["contour"]["offsets"]:
        offset["merged"] = np.asarray(offset["merged"], dtype=np.float32).reshape(shape)
    return report


class Session:
    """Judges pairs one after another on one device, rebuilding its workspace only when the size of the
    images or the viewing conditions change.

    A Session may be shared between threads: their calls take turns, one pair at a time, each judged as a
    session of its own would judge it. For pairs judged side by side, give each thread its own Session."""

    def __init__(self):
        self._session = _Session()

    def assess(self, left, right, *, sampe_rate=2, highest_lum=160, display_resolution=1280, ratio=1.0,
               mode="exact"):
        """Judges the pair ``left``, ``right``: two paths (any format the program reads) or two arrays of
        height × width × 3 values (uint8; uint16, taken as value · 255 / 65535; or float32 on 0–255, where
        NaN counts as 0 and values beyond the range as its ends, as the image readers take them). Arrays
        are read where they lie (views and broadcasts are not copied first), within the size limit and
        memory estimate files have.

        Raises ValueError for viewing conditions the program refuses (``sampe_rate`` and
        ``display_resolution`` must be whole numbers), and QuorvaError, with the program's message, for a
        pair that cannot be judged."""
        conditions = _conditions(sampe_rate, highest_lum, display_resolution, ratio, mode)
        if _is_path(left) and _is_path(right):
            text = self._session.assess_files(os.fsdecode(left), os.fsdecode(right), conditions)
        elif not _is_path(left) and not _is_path(right):
            text = self._session.assess_arrays(np.asarray(left), np.asarray(right), conditions)
        else:
            raise TypeError("give two paths or two arrays")
        return _with_planes(json.loads(text))


def assess(left, right, **conditions):
    """Judges one pair in a session of its own; see Session.assess."""
    return Session().assess(left, right, **conditions)
