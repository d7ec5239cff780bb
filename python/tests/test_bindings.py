"""The bindings judge as the program does, from files and from arrays, and fail as it does."""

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


@pytest.mark.parametrize("conditions, message", [
    ({"sampe_rate": 0}, "-s 0: the sampling rate must be at least 1"),
    ({"highest_lum": float("nan")}, "-l nan"),
    ({"ratio": -1.0}, "-r -1"),
])
def test_conditions_the_program_refuses_raise_value_error_with_its_words(conditions, message):
    with pytest.raises(ValueError, match=message.replace(".", r"\.")):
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
