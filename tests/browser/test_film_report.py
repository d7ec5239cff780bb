"""A generated film's report, as a supervisor opens it: headless Chromium loads index.html, and the page
must show no error, fetch nothing from outside its folder, draw one timeline mark per frame, and filter its
table by verdict and by finding to exactly the frames that have them. A run interrupted and resumed gives
the report of an uninterrupted one. The screenshot is left at $QUORVA_SCREENSHOT to be looked at."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
import film  # noqa: E402
from devtools_pipe import Browser  # noqa: E402

QUORVA = os.environ.get("QUORVA_EXECUTABLE", "QUORVA")
LAST = film.FIRST + film.FRAMES - 1


def judge(left, right, frames, report, *options, display="320"):
    return subprocess.run([QUORVA, "--left", left, "--right", right, "--frames", frames, "-d", display,
                           "--report", str(report), *options], capture_output=True, text=True, timeout=900)


def records(report):
    """The frames.jsonl records, by frame."""
    lines = (report / "frames.jsonl").read_text().splitlines()
    frames = {}
    for line in lines:
        record = json.loads(line)
        if "frame" in record:
            frames[record["frame"]] = record
    return frames


def page_rows(browser):
    return browser.evaluate("Array.from(document.querySelectorAll('#frames tbody tr')).filter(r => !r.hidden)"
                            ".map(r => Number(r.dataset.frame))")


def choose(browser, select, value):
    browser.evaluate(f"(() => {{ const s = document.getElementById('{select}'); s.value = '{value}';"
                     " s.dispatchEvent(new Event('change')); })()")


class FilmReportInABrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = Path(tempfile.mkdtemp(prefix="quorva-film-"))
        cls.left, cls.right = film.write_film(cls.folder / "film")
        cls.report = cls.folder / "report"
        cls.judged = judge(cls.left, cls.right, f"{film.FIRST}-{LAST}", cls.report)
        cls.browser = Browser()
        cls.load_seconds = cls.browser.load(cls.report / "index.html")

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def test_the_run_ends_as_a_batch_with_a_frame_it_cannot_judge_does(self):
        self.assertEqual(self.judged.returncode, 1, self.judged.stderr)
        self.assertIn("30 pairs: 19 can form, 10 can NOT form, 1 failed", self.judged.stderr)

    def test_the_page_loads_without_an_error_and_fetches_nothing_from_outside_its_folder(self):
        self.assertEqual(self.browser.console_errors(), [])
        urls = self.browser.requested_urls()
        self.assertTrue(urls)
        folder = "file://" + str(self.report.resolve())
        for url in urls:
            self.assertTrue(url.startswith(folder), url)

    def test_the_timeline_has_one_mark_per_frame_in_its_verdicts_colour(self):
        marks = self.browser.evaluate("Array.from(document.querySelectorAll('#timeline rect.mark'))"
                                      ".map(m => [Number(m.dataset.frame), m.classList[1]])")
        self.assertEqual([frame for frame, _ in marks], list(range(film.FIRST, LAST + 1)))
        for frame, verdict in marks:
            expected = ("failed" if frame == film.MISSING else
                        "cannot-form" if frame in film.CAST | film.BAR else "can-form")
            self.assertEqual(verdict, expected, frame)
        self.assertEqual(self.browser.evaluate("document.querySelectorAll('#timeline polyline').length"), 2)

    def test_filtering_by_a_finding_shows_exactly_the_frames_that_have_it(self):
        judged = records(self.report)
        codes = self.browser.evaluate("Array.from(document.getElementById('finding-filter').options)"
                                      ".map(o => o.value).filter(v => v)")
        self.assertIn("colour", codes)
        self.assertIn("contour", codes)
        try:
            for code in codes:
                choose(self.browser, "finding-filter", code)
                having = sorted(f for f, r in judged.items() if any(x["code"] == code for x in r["findings"]))
                self.assertEqual(page_rows(self.browser), having, code)
            # The faults the film was made with are where they were put.
            choose(self.browser, "finding-filter", "colour")
            self.assertEqual(page_rows(self.browser), sorted(film.CAST))
            choose(self.browser, "finding-filter", "contour")
            self.assertTrue(film.BAR <= set(page_rows(self.browser)))
            choose(self.browser, "finding-filter", "")
            choose(self.browser, "verdict-filter", "cannot-form")
            self.assertEqual(page_rows(self.browser), sorted(film.CAST | film.BAR))
            self.assertEqual(self.browser.evaluate("document.getElementById('shown').textContent"),
                             "10 of 30 frames shown")
        finally:
            choose(self.browser, "verdict-filter", "")
            choose(self.browser, "finding-filter", "")
        self.assertEqual(len(page_rows(self.browser)), film.FRAMES)

    def test_sorting_by_the_colour_count_orders_the_rows_by_it(self):
        self.browser.evaluate("document.querySelector('th[data-key=colour]').click()")
        counts = self.browser.evaluate("Array.from(document.querySelectorAll('#frames tbody tr'))"
                                       ".map(r => Number(r.dataset.colour))")
        self.assertEqual(counts, sorted(counts))
        self.assertGreater(counts[-1], 0)
        self.browser.evaluate("document.querySelector('th[data-key=frame]').click()")

    def test_failing_frames_link_their_map_and_json_and_only_they_have_them(self):
        # Thumbnails load lazily, as they come into view: each is asked for here.
        links = self.browser.evaluate(
            "Promise.all(Array.from(document.querySelectorAll('#frames tbody tr')).map(r => {"
            " const img = r.querySelector('img.thumb'); const hrefs = Array.from(r.querySelectorAll('a'))"
            ".map(a => a.getAttribute('href')); if (!img) return [Number(r.dataset.frame), hrefs, 0];"
            " img.loading = 'eager'; return img.decode().then(() => [Number(r.dataset.frame), hrefs,"
            " img.naturalWidth], () => [Number(r.dataset.frame), hrefs, 0]); }))")
        for frame, hrefs, thumbnail_width in links:
            if frame in film.CAST | film.BAR:
                self.assertIn(f"frames/frame-{frame}.png", hrefs)
                self.assertIn(f"frames/frame-{frame}.json", hrefs)
                self.assertTrue((self.report / f"frames/frame-{frame}.json").is_file())
                self.assertGreater(thumbnail_width, 0, f"the thumbnail of frame {frame} loads")
            else:
                self.assertEqual(hrefs, [], frame)
        self.assertEqual(len(list((self.report / "frames").iterdir())), 3 * len(film.CAST | film.BAR))

    def test_the_shots_sum_up_runs_of_frames_with_the_same_findings(self):
        shots = self.browser.evaluate("Array.from(document.querySelectorAll('#shots li')).map(l => l.textContent)")
        self.assertTrue(shots[0].startswith("frames 1006\u20131010: colour differs between the eyes, up to "), shots)
        self.assertTrue(any(s.startswith("frame 1025: could not be judged") for s in shots), shots)

    def test_a_screenshot_is_left_to_look_at(self):
        path = os.environ.get("QUORVA_SCREENSHOT") or str(self.folder / "report.png")
        self.browser.screenshot(path)
        self.assertGreater(os.path.getsize(path), 10000)


class FilmReportFolder(unittest.TestCase):
    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="quorva-film-"))
        self.left, self.right = film.write_film(self.folder / "film")
        self.report = self.folder / "report"

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def test_an_interrupted_run_leaves_a_report_and_resume_completes_it(self):
        first = judge(self.left, self.right, "1004-1008", self.report)
        self.assertEqual(first.returncode, 0, first.stderr)
        self.assertEqual(sorted(records(self.report)), list(range(1004, 1009)))
        resumed = judge(self.left, self.right, "1004-1012", self.report, "--resume")
        self.assertEqual(resumed.returncode, 0, resumed.stderr)
        self.assertIn("9 pairs: 4 can form, 5 can NOT form, 0 failed; ", resumed.stderr)
        self.assertIn("; 5 already in the output", resumed.stderr)
        self.assertEqual(sorted(records(self.report)), list(range(1004, 1013)))
        page = (self.report / "index.html").read_text()
        self.assertEqual(page.count('class="mark '), 9)
        self.assertIn("continued", page)
        # Begun anew without --resume, the report holds the new run only.
        again = judge(self.left, self.right, "1011-1012", self.report)
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertEqual(sorted(records(self.report)), [1011, 1012])
        self.assertEqual(list((self.report / "frames").iterdir()), [])

    def test_resume_judges_a_failed_frame_again_and_refuses_other_viewing_conditions(self):
        first = judge(self.left, self.right, "1024-1026", self.report)
        self.assertEqual(first.returncode, 1, first.stderr)
        self.assertIn("3 pairs: 2 can form, 0 can NOT form, 1 failed", first.stderr)
        resumed = judge(self.left, self.right, "1024-1026", self.report, "--resume")
        self.assertEqual(resumed.returncode, 1, resumed.stderr)
        self.assertIn("3 pairs: 2 can form, 0 can NOT form, 1 failed; ", resumed.stderr)
        self.assertIn("; 2 already in the output", resumed.stderr)
        kept = (self.report / "frames.jsonl").read_bytes()
        other = judge(self.left, self.right, "1024-1026", self.report, "--resume", display="640")
        self.assertEqual(other.returncode, 2, other.stderr)
        self.assertIn(f"QUORVA: '{self.report}' holds frame 1024 judged with -s 2 -l 160 -d 320 -r 1, and this "
                      "run judges it with -s 2 -l 160 -d 640 -r 1; nothing was added to it", other.stderr)
        self.assertEqual((self.report / "frames.jsonl").read_bytes(), kept)

    def test_with_qc_the_page_plots_each_measure_against_its_limits_and_lists_every_finding(self):
        r = judge(self.left, self.right, "1004-1008", self.report, "--qc")
        self.assertEqual(r.returncode, 0, r.stderr)
        judged = records(self.report)
        self.assertEqual(sorted(judged), list(range(1004, 1009)))
        for frame, record in judged.items():
            self.assertIn(record["qc"]["status"], ("pass", "warnings", "faults"), frame)
            frame_json = self.report / f"frames/frame-{frame}.json"
            if frame_json.is_file():
                qc = json.loads(frame_json.read_text())["qc"]
                self.assertEqual(record["qc"]["status"], qc["status"], frame)
                # Every QC finding of the frame is in its record, placed or not, so the table filters by it.
                self.assertLessEqual({f["code"] for f in qc["findings"]}, {f["code"] for f in record["findings"]})
        with Browser() as browser:
            browser.load(self.report / "index.html")
            self.assertEqual(browser.console_errors(), [])
            series = browser.evaluate("Array.from(document.querySelectorAll('#qc-timeline polyline'))"
                                      ".map(p => p.dataset.series)")
            self.assertEqual(series, ["vertical_offset", "rotation", "scale", "colour", "brightness", "nearest",
                                      "farthest"])
            limits = browser.evaluate("document.querySelectorAll('#qc-timeline line.limit').length")
            self.assertEqual(limits, 4 * len(series), "a warning and a fault level each side of zero")
            statuses = browser.evaluate("Array.from(document.querySelectorAll('#frames small.qc'))"
                                        ".map(s => s.textContent)")
            self.assertEqual(statuses, [f"stereo QC: {judged[f]['qc']['status']}" for f in sorted(judged)])

    def test_map_all_draws_every_frame(self):
        r = judge(self.left, self.right, "1001-1003", self.report, "--map-all")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(len(list((self.report / "frames").glob("*.png"))), 6)

    def test_a_folder_with_a_page_that_quorva_did_not_write_is_refused(self):
        self.report.mkdir()
        (self.report / "index.html").write_text("<html>mine</html>")
        r = judge(self.left, self.right, "1001-1002", self.report)
        self.assertEqual(r.returncode, 1)
        self.assertIn("holds an index.html that QUORVA did not write", r.stderr)
        self.assertEqual((self.report / "index.html").read_text(), "<html>mine</html>")
        self.assertEqual(sorted(p.name for p in self.report.iterdir()), ["index.html"])


if __name__ == "__main__":
    unittest.main()
