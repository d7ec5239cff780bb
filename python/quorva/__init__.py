"""QUORVA from Python: whether a stereo pair of images can be fused into a comfortable single vision.

``assess(left, right)`` judges one pair; a ``Session`` keeps its device and workspace between pairs of the
same geometry, for loops over the frames of a film. Either returns the report the program writes with
``--json``, as a dict whose planes are numpy arrays. ``quorva.distributed`` runs many pairs on a Dask
cluster.
"""

import os

import numpy as np

from ._quorva import QuorvaError
from ._quorva import Session as _Session
from ._quorva import conditions as _conditions

__all__ = ["assess", "Session", "QuorvaError"]


def _is_path(image):
    return isinstance(image, (str, bytes, os.PathLike))


class Session:
    """Judges pairs one after another on one device, rebuilding its workspace only when the size of the
    images or the viewing conditions change.

    A Session may be shared between threads: their calls take turns, one pair at a time, each judged as a
    session of its own would judge it. For pairs judged side by side, give each thread its own Session."""

    def __init__(self):
        self._session = _Session()

    def assess(self, left, right, *, sampling_rate=None, highest_lum=160, display_resolution=1280, ratio=1.0,
               mode="exact", parallax=None, comfort=1.0, qc=False, qc_limits=None, sampe_rate=None):
        """Judges the pair ``left``, ``right``: two paths (any format the program reads) or two arrays of
        height × width × 3 values (uint8; uint16, taken as value · 255 / 65535; or float32 on 0–255, where
        NaN counts as 0 and values beyond the range as its ends, as the image readers take them). Arrays
        are read where they lie (views and broadcasts are not copied first), within the size limit and
        memory estimate files have.

        The options are the program's: ``sampling_rate`` (``-s``, 2 unless given; ``sampe_rate`` is its
        earlier name), ``highest_lum`` (``-l``), ``display_resolution`` (``-d``), ``ratio`` (``-r``),
        ``mode`` ("exact" or "fast"), ``parallax`` ("compensate" or "none"), ``comfort`` (degrees),
        ``qc`` (the stereo QC pass, which compensates the views) and ``qc_limits`` (a limits file). The
        report is the one ``--json`` writes with the same options: with the compensated mode it has
        "parallax", with ``qc`` also "qc".

        Raises ValueError for options the program refuses (``sampling_rate`` and ``display_resolution``
        must be whole numbers), and QuorvaError, with the program's message, for a pair that cannot be
        judged."""
        if sampling_rate is not None and sampe_rate is not None:
            raise TypeError("give sampling_rate or its earlier name sampe_rate, not both")
        named = "sampe_rate" if sampe_rate is not None else "sampling_rate"
        rate = sampling_rate if sampling_rate is not None else sampe_rate if sampe_rate is not None else 2
        conditions = _conditions(rate, named, highest_lum, display_resolution, ratio, mode, parallax or "", comfort,
                                 bool(qc), os.fsdecode(qc_limits) if qc_limits is not None else "")
        if _is_path(left) and _is_path(right):
            return self._session.assess_files(os.fsdecode(left), os.fsdecode(right), conditions)
        if not _is_path(left) and not _is_path(right):
            return self._session.assess_arrays(np.asarray(left), np.asarray(right), conditions)
        raise TypeError("give two paths or two arrays")


def assess(left, right, **conditions):
    """Judges one pair in a session of its own; see Session.assess."""
    return Session().assess(left, right, **conditions)
