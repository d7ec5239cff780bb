"""The bindings judge as the program does, from files and from arrays, and fail as it does."""

import os
import re
import subprocess
import sys
import threading
import time

import numpy as np
import pytest

import quorva
from conftest import make_pair, program_report

KINDS = ["same", "cast", "stripes"]


def counts(report):
    return report["verdict"], report["lumcolor"]["count"], report["contour"]["count"]


@pytest.mark.parametrize("kind", KINDS)
def test_files_and_arrays_give_the_programs_verdict_and_counts(pair_files, kind):
    (first, second), arrays = pair_files(kind)
    expected = program_report(first, second, "-d", "640")
    from_files = quorva.assess(first, second, display_resolution=640)
    from_arrays = quorva.assess(*arrays, display_resolution=640)
    assert counts(from_files) == counts(expected)
    assert counts(from_arrays) == counts(expected)
    assert from_files["geometry"] == expected["geometry"]
    merged = [o["merged"] for o in from_files["contour"]["offsets"]]
    assert [m.shape for m in merged] == [(expected["geometry"]["y_threads"], expected["geometry"]["x_threads"])] * len(merged)
    for mine, theirs in zip(merged, expected["contour"]["offsets"]):
        np.testing.assert_array_equal(mine.ravel(), np.asarray(theirs["merged"], dtype=np.float32))


def test_the_verdicts_differ_where_the_pairs_do():
    verdicts = [quorva.assess(*make_pair(kind), display_resolution=640)["verdict"] for kind in KINDS]
    assert verdicts == ["can form", "can NOT form", "can NOT form"]


def test_sixteen_bit_and_float_arrays_hold_the_values_of_the_bytes():
    first, second = make_pair("cast")
    expected = counts(quorva.assess(first, second, display_resolution=640))
    wide = [a.astype(np.uint16) * 257 for a in (first, second)]
    floats = [a.astype(np.float32) for a in (first, second)]
    assert counts(quorva.assess(*wide, display_resolution=640)) == expected
    assert counts(quorva.assess(*floats, display_resolution=640)) == expected


def test_a_session_judges_pairs_of_several_sizes_as_fresh_sessions_do():
    session = quorva.Session()
    pairs = [make_pair("cast"), make_pair("stripes", height=100, width=90), make_pair("same")]
    for first, second in pairs:
        assert counts(session.assess(first, second, display_resolution=640)) == counts(
            quorva.assess(first, second, display_resolution=640))


def without_planes(report):
    """The report with its planes taken out, and the planes as float32 arrays, for comparing."""
    planes = [np.asarray(o.pop("merged"), dtype=np.float32).ravel() for o in report["contour"]["offsets"]]
    return report, planes


@pytest.mark.parametrize("options, keywords", [
    (["--mode", "fast"], {"mode": "fast"}),
    (["--parallax", "compensate"], {"parallax": "compensate"}),
    (["--parallax", "compensate", "--comfort", "2", "--mode", "fast"],
     {"parallax": "compensate", "comfort": 2, "mode": "fast"}),
    (["--qc"], {"qc": True}),
    (["-s", "3"], {"sampling_rate": 3}),
])
def test_every_option_gives_the_report_the_program_writes_with_it(pair_files, options, keywords):
    (first, second), _ = pair_files("stripes")
    expected, expected_planes = without_planes(program_report(first, second, "-d", "640", *options))
    report, planes = without_planes(quorva.assess(first, second, display_resolution=640, **keywords))
    assert report == expected
    for mine, theirs in zip(planes, expected_planes, strict=True):
        np.testing.assert_array_equal(mine, theirs)


def test_the_sampling_rate_keeps_its_earlier_name_but_not_both():
    pair = make_pair("cast")
    assert counts(quorva.assess(*pair, display_resolution=640, sampe_rate=3)) == counts(
        quorva.assess(*pair, display_resolution=640, sampling_rate=3))
    with pytest.raises(ValueError, match=re.escape("sampling_rate=2.5: must be a whole number")):
        quorva.assess(*pair, sampling_rate=2.5)
    with pytest.raises(TypeError, match="not both"):
        quorva.assess(*pair, sampling_rate=3, sampe_rate=3)


@pytest.mark.parametrize("conditions, message", [
    ({"sampe_rate": 0}, "-s 0: the sampling rate must be at least 1"),
    ({"highest_lum": float("nan")}, "-l nan"),
    ({"ratio": -1.0}, "-r -1"),
    ({"display_resolution": float("nan")}, "display_resolution=nan: must be a whole number"),
    ({"display_resolution": float("inf")}, "display_resolution=inf: must be a whole number"),
    ({"display_resolution": 1e30}, "display_resolution=1e+30: must be a whole number"),
    ({"sampe_rate": 2.5}, "sampe_rate=2.5: must be a whole number"),
    ({"mode": "slow"}, "--mode slow: the mode must be fast or exact"),
    ({"qc": True, "parallax": "none"}, "--qc: the QC pass matches the views"),
    ({"parallax": "compensate", "comfort": 20}, "--comfort 20: the comfortable range"),
])
def test_conditions_the_program_refuses_raise_value_error_with_its_words(conditions, message):
    with pytest.raises(ValueError, match=re.escape(message)):
        quorva.assess(*make_pair("same"), **conditions)


def test_pairs_that_cannot_be_judged_raise_quorva_error_naming_the_fault(pair_files, tmp_path):
    (first, _), arrays = pair_files("same")
    missing = str(tmp_path / "missing.png")
    with pytest.raises(quorva.QuorvaError, match="missing.png"):
        quorva.assess(first, missing)
    with pytest.raises(quorva.QuorvaError, match="not the same size"):
        quorva.assess(arrays[0], arrays[1][:, :-2])
    with_alpha = [np.dstack([a, np.full(a.shape[:2], 255, np.uint8)]) for a in arrays]
    with pytest.raises(ValueError, match="height × width × 3"):
        quorva.assess(*with_alpha)
    with pytest.raises(TypeError):
        quorva.assess(arrays[0][:, :, 0], arrays[1][:, :, 0])
    with pytest.raises(TypeError):
        quorva.assess(first, arrays[1])


def test_the_interpreter_runs_while_a_pair_is_judged():
    first, second = make_pair("same", height=480, width=640)
    call = {}

    def judge():
        call["start"] = time.perf_counter()
        quorva.assess(first, second, sampe_rate=3)
        call["end"] = time.perf_counter()

    worker = threading.Thread(target=judge)
    seen = []
    worker.start()
    while worker.is_alive():
        seen.append(time.perf_counter())
    worker.join()
    # With the GIL held for the whole judgement, this thread could not run in the middle of it.
    third = (call["end"] - call["start"]) / 3
    assert any(call["start"] + third < t < call["end"] - third for t in seen)


# Small pairs under -d 320 (a window of 9 pixels): quick to judge, many windows.
SMALL = {"height": 48, "width": 64}
QUICK = {"display_resolution": 320}


def test_whole_numbers_given_as_floats_are_taken():
    first, second = make_pair("cast", **SMALL)
    assert counts(quorva.assess(first, second, display_resolution=320.0, sampe_rate=np.int64(2))) == counts(
        quorva.assess(first, second, **QUICK))


def test_one_session_shared_by_threads_gives_every_pair_its_own_verdict():
    pairs = [make_pair("same", **SMALL), make_pair("stripes", height=40, width=36), make_pair("cast", **SMALL),
             make_pair("same", height=36, width=52, seed=2)]
    expected = [counts(quorva.assess(first, second, **QUICK)) for first, second in pairs]
    session = quorva.Session()
    start = threading.Barrier(len(pairs))
    found = [[] for _ in pairs]

    def judge(i):
        start.wait()
        for _ in range(3):
            found[i].append(counts(session.assess(*pairs[i], **QUICK)))

    threads = [threading.Thread(target=judge, args=(i,)) for i in range(len(pairs))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert found == [[e] * 3 for e in expected]


def test_float_values_outside_the_range_are_read_as_the_image_readers_read_them():
    first, _ = make_pair("same", **SMALL)
    patch = (slice(12, 36), slice(16, 48))

    def with_patch(value):
        image = first.astype(np.float32)
        image[patch] = value
        return image

    read_as = {0: counts(quorva.assess(first, with_patch(0), **QUICK)),
               255: counts(quorva.assess(first, with_patch(255), **QUICK))}
    assert read_as[0][0] == read_as[255][0] == "can NOT form"
    for value, expected in [(np.nan, 0), (np.inf, 255), (-np.inf, 0), (1e30, 255), (-1e30, 0), (300.0, 255),
                            (-5.0, 0)]:
        assert counts(quorva.assess(first, with_patch(value), **QUICK)) == read_as[expected], value


def test_an_eye_of_nothing_but_nan_cannot_form_a_single_vision():
    first, _ = make_pair("same", **SMALL)
    blind = np.full(first.shape, np.nan, np.float32)
    found = counts(quorva.assess(blind, first, **QUICK))
    assert found[0] == "can NOT form"
    assert found == counts(quorva.assess(np.zeros(first.shape, np.float32), first, **QUICK))


def test_views_are_read_where_they_lie():
    first, second = make_pair("stripes", **SMALL)
    wide = np.concatenate([first, second], axis=1)
    assert counts(quorva.assess(wide[:, :64], wide[:, 64:], **QUICK)) == counts(
        quorva.assess(first, second, **QUICK))
    assert counts(quorva.assess(first[::-1, ::-1], second[::-1, ::-1], **QUICK)) == counts(
        quorva.assess(first[::-1, ::-1].copy(), second[::-1, ::-1].copy(), **QUICK))
    grey = np.full((48, 64, 3), 128, np.uint8)
    spread = np.broadcast_to(grey[:1, :1], grey.shape)
    assert counts(quorva.assess(spread, spread, **QUICK)) == counts(quorva.assess(grey, grey, **QUICK))


# Run in a process of its own whose address space is limited, so that an array that is copied or judged
# whole before it is measured ends that process, not the test run, and never takes the machine's memory.
LIMITED = """
import resource, sys
import numpy as np
import quorva
resource.setrlimit(resource.RLIMIT_AS, ({limit}, {limit}))
side = {side}
eye = np.broadcast_to(np.zeros((1, 1, 3), np.float32), (side, side, 3))
try:
    quorva.assess(eye, eye)
except quorva.QuorvaError as error:
    print(error)
"""


@pytest.mark.parametrize("side, says", [
    (30000, "the first array: 30000 x 30000 pixels is more than this program reads (at most 32768 per side"),
    (11000, "the first array: judging 11000 × 11000 pixels needs about"),
])
def test_arrays_get_the_size_limit_and_memory_estimate_files_get(side, says):
    limit = 1536 << 20
    done = subprocess.run([sys.executable, "-c", LIMITED.format(limit=limit, side=side)], capture_output=True,
                          text=True, env=os.environ, timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stdout.startswith(says), done.stdout
